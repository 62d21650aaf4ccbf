#include "netfile/widgets/noticedialog.h"

#include "core/twips.h"
#include "core/widgets/contrast.h"
#include "core/widgets/layoutfont.h"
#include "core/widgets/screenpointer.h"
#include "netfile/widgets/textpanel.h"

#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <vector>

namespace korvane::netfile {

namespace {

using core::twips;
using core::twipsRect;

const QColor red(0xFF, 0x00, 0x00);
const QColor blue(0x00, 0x00, 0xFF);

struct LineLayout {
    int top, height;
    QColor colour;
    qreal pointSize;
    int width = 0; // 0: the panel width of the notice
};

// Places and sizes in twips: the window's inner area, the frame, the OK button and the lines.
struct NoticeLayout {
    int width, height;
    int frameTop, frameWidth, frameHeight;
    int panelWidth;
    int okLeft, okTop;
    std::vector<LineLayout> lines;
};

NoticeLayout layoutOf(NoticeKind kind)
{
    switch (kind) {
    case NoticeKind::NetworkNew:
        return {6600,
                5025,
                240,
                6375,
                4215,
                5775,
                3000,
                4560,
                {{360, 375, red, 9.75, 6015},
                 {840, 495, blue, 8.25},
                 {1440, 255, blue, 8.25},
                 {1800, 255, blue, 8.25},
                 {2160, 735, red, 8.25},
                 {3000, 615, blue, 8.25},
                 {3720, 255, blue, 8.25}}};
    case NoticeKind::NetworkUp:
        return {6240,
                3735,
                120,
                6015,
                3015,
                5535,
                2760,
                3240,
                {{360, 375, red, 9.75},
                 {840, 255, blue, 8.25},
                 {1200, 255, blue, 8.25},
                 {1560, 255, blue, 8.25},
                 {1920, 495, blue, 8.25},
                 {2520, 255, blue, 8.25}}};
    case NoticeKind::NetworkNo:
        return {6315,
                3120,
                240,
                6015,
                2295,
                5535,
                2760,
                2640,
                {{360, 375, red, 9.75},
                 {840, 495, blue, 8.25},
                 {1440, 255, blue, 8.25},
                 {1800, 255, blue, 8.25}}};
    case NoticeKind::Network:
    case NoticeKind::NewTraining:
    case NoticeKind::Installation:
        break;
    }
    return {6270,
            3300,
            240,
            6015,
            2535,
            5535,
            2760,
            2880,
            {{360, 255, red, 8.25},
             {720, 255, blue, 8.25},
             {1080, 255, blue, 8.25},
             {1440, 495, blue, 8.25},
             {2040, 255, blue, 8.25}}};
}

// Lines of our own go under a notice's designed lines, each on a panel of this height this far
// below the one above; frame, button and window grow by that much for each.
constexpr int ownLineGap = 105;
constexpr int ownLineHeight = 375;

} // namespace

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize own = window->frameGeometry().size();
    window->move(area.left() + area.width() / 2 - own.width() / 2,
                 area.top() + area.height() / 2 - own.height() / 2);
}

NoticeDialog::NoticeDialog(const Notice &notice, QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(noticeName(notice.kind)));
    setWindowTitle(QString::fromStdString(notice.caption));
    setModal(true);
    if (notice.kind == NoticeKind::NetworkNo) {
        // Fixed single border with the system menu and the close box, which does what OK does.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    } else {
        // Resizable border, no title-bar buttons.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }

    NoticeLayout layout = layoutOf(notice.kind);
    std::vector<std::string> lines = notice.lines;
    // Why the file is unusable (red) and the folder of the file (blue), under the designed lines.
    const auto addOwnLine = [&](const std::string &text, const QColor &colour) {
        const LineLayout above = layout.lines.back();
        layout.lines.push_back(
            {above.top + above.height + ownLineGap, ownLineHeight, colour, 8.25});
        lines.push_back(text);
        layout.height += ownLineGap + ownLineHeight;
        layout.frameHeight += ownLineGap + ownLineHeight;
        layout.okTop += ownLineGap + ownLineHeight;
    };
    if (notice.kind == NoticeKind::Network && !notice.reason.empty())
        addOwnLine(notice.reason, red);
    if (!notice.folder.empty())
        addOwnLine(folderLine(notice), blue);

    m_frame = new QGroupBox(QString::fromLatin1(texts::informationFrame), this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setGeometry(twipsRect(120, layout.frameTop, layout.frameWidth, layout.frameHeight));
    m_frame->setFont(core::layoutFont(QStringLiteral("MS Sans Serif"), 12));
    // The caption sits on the frame's top line, so that the first line at 360 twips lies inside
    // the frame.
    // The caption's designed blue, or its readable shade on a dark desktop.
    const QColor caption = core::designedTextColour(blue, palette().color(QPalette::Window));
    m_frame->setStyleSheet(
        QStringLiteral(
            "QGroupBox#Frame1 { border: 1px solid #808080; border-radius: 2px; margin-top: 10px; }"
            "QGroupBox#Frame1::title { subcontrol-origin: margin; subcontrol-position: top left;"
            " left: 8px; top: 0px; padding: 0 3px; color: %1; }")
            .arg(caption.name()));

    for (std::size_t i = 0; i < lines.size() && i < layout.lines.size(); ++i) {
        const LineLayout &line = layout.lines[i];
        const int width = line.width ? line.width : layout.panelWidth;
        auto *panel = new TextPanel(QString::fromStdString(lines[i]),
                                    twipsRect(240, line.top, width, line.height), line.colour,
                                    line.pointSize, m_frame);
        panel->setObjectName(QStringLiteral("Panel3D%1").arg(i + 1));
        m_panels.append(panel);
    }
    // The lines share one size; a panel that needs more room than its place grows downwards,
    // and what lies below it moves down with the frame, the button and the window.
    const int growth = core::fitStack(QList<core::FittedLabel *>(m_panels.begin(), m_panels.end()));
    m_frame->resize(m_frame->width(), m_frame->height() + growth);

    m_ok = new QPushButton(QString::fromLatin1(texts::ok), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setGeometry(twipsRect(layout.okLeft, layout.okTop, 855, 375).translated(0, growth));
    m_ok->setFont(core::layoutFont(QStringLiteral("MS Sans Serif"), 8.25));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    resize(core::twipsSize(layout.width, layout.height) + QSize(0, growth));
    if (notice.kind == NoticeKind::NetworkNo)
        setFixedSize(size());
    core::ScreenPointer::setNormal();
}

void NoticeDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
}

} // namespace korvane::netfile
