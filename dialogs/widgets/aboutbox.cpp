/*
 * Shows one shared About window, built from fixed texts and boxes that are converted from twips to
 * pixels. showSingle() creates it or brings the open one forward, and a guarded static pointer
 * remembers it between calls. Closing clears that pointer at once, while Qt deletes the widget
 * later. Each label carries its designed colour as a property, from which the shown colour is
 * worked out again whenever the palette changes.
 */
#include "dialogs/widgets/aboutbox.h"

#include "core/twips.h"
#include "core/vendor.h"
#include "core/widgets/contrast.h"
#include "core/widgets/layoutfont.h"
#include "dialogs/abouttexts.h"
#include "dialogs/placement.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace korvane::dialogs {

using core::twips;
using core::twipsRect;
using core::twipsSize;

namespace {

// QPointer turns null by itself if the box is destroyed without a close event, so callers never
// see a dangling pointer.
QPointer<AboutBox> &single()
{
    static QPointer<AboutBox> box;
    return box;
}

const QColor navy(0, 0, 128);
// The colour the design gives a label's text, which colourLabels() fits to the desktop.
constexpr char designedColour[] = "designedColour";

QLabel *makeLabel(const TwipsBox &box, const QString &text, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(twipsRect(box.left, box.top, box.width, box.height));
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    // Plain text keeps Qt from reading an address or other text as markup.
    label->setTextFormat(Qt::PlainText);
    // The original colour is kept here because the palette will hold the adapted one. Every later
    // adaptation starts from this value, so repeated theme changes do not add up.
    label->setProperty(designedColour, colour);
    return label;
}

} // namespace

AboutBox::AboutBox(const QString &fullAddress, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("About1"));
    // showSingle() creates the box without a parent, so closing is what frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(about::caption));
    setFixedSize(twipsSize(about::width, about::height));
    setFont(core::layoutFont(QStringLiteral("MS Sans Serif"), about::textPointSize, true));

    QLabel *title = makeLabel(about::titleBox, QString::fromUtf8(about::title), navy, this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setFont(core::layoutFont(QStringLiteral("MS Serif"), about::titlePointSize, true));
    const std::pair<TwipsBox, QString> headings[] = {
        {about::companyBox, QString::fromUtf8(about::company)},
        {about::copyrightBox, QString::fromUtf8(core::copyrightLine)},
        {about::addressBox, fullAddress},
    };
    // The title is already Label1, so these three become Label2 to Label4.
    int number = 2;
    for (const auto &[box, text] : headings) {
        QLabel *label = makeLabel(box, text, navy, this);
        label->setObjectName(QStringLiteral("Label%1").arg(number++));
    }
    // Must run before the contact lines are made: at this point only the four heading labels
    // exist, and the later ones are to stay left-aligned.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAlignment(Qt::AlignCenter);

    auto *rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameStyle(QFrame::HLine | QFrame::Plain);
    rule->setLineWidth(1);
    rule->setGeometry(twips(about::ruleLeft), twips(about::ruleTop),
                      twips(about::ruleRight - about::ruleLeft), 1);

    int index = 0;
    for (const TextLine &line : about::contactLines(fullAddress)) {
        QLabel *label = makeLabel(line.box, line.text, Qt::blue, this);
        label->setObjectName(QStringLiteral("Contact_%1").arg(index++));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setIndent(4);
    }

    // Needs the labels to exist already, since it finds them among the children.
    colourLabels();

    auto *ok = new QPushButton(QString::fromUtf8(about::okText), this);
    ok->setObjectName(QStringLiteral("Command1"));
    const TwipsBox &b = about::okButton;
    ok->setGeometry(twipsRect(b.left, b.top, b.width, b.height));
    ok->setFont(core::layoutFont(QStringLiteral("Small Fonts"), about::okPointSize, true));
    // A plain QWidget has no dialog handling of Return, so autoDefault is what lets the focused
    // button react to it.
    ok->setAutoDefault(true);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    setFocusProxy(ok);
}

// The design's navy and blue on a light desktop, their readable shades on a dark one.
void AboutBox::colourLabels()
{
    const QColor background = palette().color(QPalette::Window);
    for (QLabel *label : findChildren<QLabel *>()) {
        const QVariant designed = label->property(designedColour);
        if (!designed.isValid())
            continue;
        // Starts from an empty palette and sets one role, so the other colours are still inherited
        // from the window and follow the desktop.
        QPalette colours;
        colours.setColor(QPalette::WindowText,
                         core::designedTextColour(designed.value<QColor>(), background));
        label->setPalette(colours);
    }
}

void AboutBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Setting a label's palette notifies the label and not this window, so the recolouring does
    // not call itself.
    if (event->type() == QEvent::PaletteChange)
        colourLabels();
}

AboutBox *AboutBox::showSingle()
{
    QPointer<AboutBox> &box = single();
    if (!box) {
        box = new AboutBox(core::vendorWebAddress());
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            // The client area is centred: the window manager's frame is unknown until shown.
            box->setGeometry(
                QRect(placeCentred(screen->availableGeometry(), box->size()), box->size()));
    }
    box->show();
    box->raise();
    box->activateWindow();
    // The focus proxy passes this on to the OK button.
    box->setFocus();
    return box;
}

AboutBox *AboutBox::instance()
{
    return single();
}

// The comparison with this matters because the constructor is public: closing a box made directly
// must not make showSingle() forget its own. A refused close leaves the pointer set.
void AboutBox::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Deletion waits for the event loop; a new request meanwhile gets a fresh box.
    if (event->isAccepted() && single() == this)
        single().clear();
}

// Receives the keys that the focused child does not use, such as Escape from the OK button.
void AboutBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace korvane::dialogs
