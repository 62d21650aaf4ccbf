/*
 * Builds the download instructions as a stack of panels in a frame and hosts them in an MDI
 * subwindow. The constructor lays everything out at its designed size, then fits the texts and
 * passes the extra height on to frame, window and button. createIn() adds the subwindow, which
 * owns the window from then on, and places it. OK closes the subwindow if there is one, and the
 * close event reports closed() before okPressed() follows. Links go through one replaceable
 * function shared by all windows.
 */
#include "dialogs/widgets/downloadwindow.h"

#include "core/twips.h"
#include "core/vendor.h"
#include "core/widgets/fittedlabel.h"
#include "core/widgets/layoutfont.h"
#include "core/widgets/screenpointer.h"
#include "dialogs/downloadtexts.h"
#include "dialogs/placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <algorithm>

namespace korvane::dialogs {

using core::twips;
using core::twipsRect;
using core::twipsSize;

namespace {

// A function-local static, so the default opener is in place at the first use, whichever function
// asks first.
DownloadWindow::LinkOpener &linkOpener()
{
    static DownloadWindow::LinkOpener opener = [](const QUrl &url) {
        QDesktopServices::openUrl(url);
    };
    return opener;
}

QRect rectOf(const TwipsBox &box)
{
    return twipsRect(box.left, box.top, box.width, box.height);
}

const QColor lightGrey(192, 192, 192);

core::FittedLabel *makePanel(const TextLine &line, const QColor &colour, double pointSize,
                             QWidget *parent)
{
    auto *panel = new core::FittedLabel(line.text, parent);
    panel->setGeometry(rectOf(line.box));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    // Without this the grey Window colour set below would not be painted behind the text.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, lightGrey);
    palette.setColor(QPalette::WindowText, colour);
    // Rich text draws links in the Link role, so it gets the same colour to make the address match
    // the rest of its line.
    palette.setColor(QPalette::Link, colour);
    panel->setPalette(palette);
    panel->setDesignedFont(core::layoutFont(QStringLiteral("MS Sans Serif"), pointSize, true));
    panel->setIndent(6);
    return panel;
}

} // namespace

DownloadWindow::DownloadWindow(const QString &fullAddress, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DownLoad"));
    setWindowTitle(QString::fromUtf8(download::caption));
    setFixedSize(twipsSize(download::width, download::height));
    setFont(core::layoutFont(QStringLiteral("MS Sans Serif"), download::stepPointSize, true));

    auto *frame = new QGroupBox(QString::fromUtf8(download::heading), this);
    frame->setObjectName(QStringLiteral("Frame3D1"));
    frame->setGeometry(rectOf(download::frame));
    // Children inherit a parent's font, so the panels in this frame are each given their own
    // designed font rather than the heading's 12 points.
    frame->setFont(
        core::layoutFont(QStringLiteral("MS Sans Serif"), download::headingPointSize, true));

    m_titleLine = makePanel(download::titleLine(), Qt::red, download::titlePointSize, frame);
    m_titleLine->setObjectName(QStringLiteral("SSPanel1"));
    m_titleLine->setAlignment(Qt::AlignCenter);

    const auto steps = download::stepLines(fullAddress);
    // Panels keep the order of the steps, which lets addressStep serve as an index into
    // m_stepLines below.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        core::FittedLabel *panel = makePanel(steps[i], Qt::blue, download::stepPointSize, frame);
        panel->setObjectName(QStringLiteral("Panel3D1_%1").arg(i));
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panel->setWordWrap(true);
        m_stepLines[i] = panel;
    }

    // The address becomes a link; the panel's text stays the plain line around it.
    if (!fullAddress.isEmpty()) {
        core::FittedLabel *panel = m_stepLines[download::addressStep];
        // Must come before setText(): text() still returns the plain line here, and afterwards it
        // would return the markup, tags included.
        panel->setFitText(panel->text());
        panel->setTextFormat(Qt::RichText);
        // Both uses of the address are escaped, since it stands in an attribute and in visible
        // text. An & in it becomes &amp; in the markup and is read back as & by the label.
        panel->setText(QString::fromUtf8(download::connectPrefix).toHtmlEscaped() +
                       QStringLiteral("<a href=\"%1\">%2</a>")
                           .arg(fullAddress.toHtmlEscaped(), fullAddress.toHtmlEscaped()));
        panel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        panel->setToolTip(fullAddress);
        connect(panel, &QLabel::linkActivated, this, &DownloadWindow::openLink);
    }

    // The heading line and the steps share one size; a panel that needs more room grows and
    // moves what lies below it down, the frame, the button and the window with it.
    QList<core::FittedLabel *> lines{m_titleLine};
    lines.append(QList<core::FittedLabel *>(m_stepLines.begin(), m_stepLines.end()));
    // Runs once the texts and fonts are final, as the lines they need decide the growth. The
    // result is in pixels and is added after the twips conversion: with 12, the frame and the
    // window get 12 taller and the button moves 12 down.
    const int growth = core::fitStack(lines);
    frame->resize(frame->width(), frame->height() + growth);
    setFixedSize(twipsSize(download::width, download::height) + QSize(0, growth));

    m_okButton = new QPushButton(QString::fromUtf8(download::okText), this);
    m_okButton->setObjectName(QStringLiteral("Command1"));
    m_okButton->setGeometry(rectOf(download::okButton).translated(0, growth));
    // Return presses the button only while it has the focus, as this is no QDialog. That is why
    // createIn() focuses it.
    m_okButton->setAutoDefault(true);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &DownloadWindow::pressOk);
    setFocusProxy(m_okButton);
}

DownloadWindow *DownloadWindow::createIn(QMdiArea *area, const QString &fullAddress)
{
    auto *window =
        new DownloadWindow(fullAddress.isEmpty() ? core::vendorWebAddress() : fullAddress, nullptr);
    // A fixed tool-style frame with a title and no buttons (no system menu either).
    QMdiSubWindow *sub =
        area->addSubWindow(window, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Set on the subwindow, which deletes this window as its child. A window shown on its own has
    // no such attribute and stays with its creator or parent.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->setOption(QMdiSubWindow::RubberBandResize, false);
    sub->adjustSize();
    sub->setFixedSize(sub->sizeHint());
    // A third of the screen's height down, as the window was designed, measured within the
    // frame's window area and kept inside it.
    const QScreen *screen = area->screen();
    // The height comes from the whole screen but the position is used inside the viewport, hence
    // the clamping below.
    const QSize screenSize = screen ? screen->size() : area->viewport()->size();
    QPoint at = placeAtUpperThird(screenSize, sub->size());
    const QSize room = area->viewport()->size() - sub->size();
    // With a screen height of 1080 and a subwindow of 330, y is 360 - 165 = 195; a viewport of 400
    // leaves 70, so y becomes 70. The inner max keeps the upper bound from going below 0, which
    // std::clamp does not allow.
    at.setX(std::clamp(at.x(), 0, std::max(0, room.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, room.height())));
    sub->move(at);
    sub->show();
    window->m_okButton->setFocus();

    // The command that opened this window may have set the hourglass.
    core::ScreenPointer::setNormal();
    return window;
}

QMdiSubWindow *DownloadWindow::subWindow() const
{
    // The cast gives null for a missing parent as well as for one of another type.
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

// The old opener is moved out before the new one takes its place. Passing the returned value back
// in restores it, and an empty function turns link clicks into no action.
DownloadWindow::LinkOpener DownloadWindow::setLinkOpener(LinkOpener opener)
{
    LinkOpener previous = std::move(linkOpener());
    linkOpener() = std::move(opener);
    return previous;
}

void DownloadWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The flag is never reset, so a further close event does not emit closed() again. A refused
    // close emits nothing and leaves it unset.
    if (event->isAccepted() && !m_closedEmitted) {
        m_closedEmitted = true;
        emit closed();
    }
}

// Closing the subwindow also closes this widget, so closeEvent() has run by the time close()
// returns. Deletion is deferred to the event loop, which keeps this object valid for the last
// emit.
void DownloadWindow::pressOk()
{
    if (QMdiSubWindow *sub = subWindow())
        sub->close();
    else
        close();
    emit okPressed();
}

void DownloadWindow::openLink(const QString &link)
{
    // Calling an empty std::function throws, so the opener is tested first.
    if (linkOpener())
        linkOpener()(QUrl(link));
}

} // namespace korvane::dialogs
