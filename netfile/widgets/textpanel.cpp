#include "netfile/widgets/textpanel.h"

#include "core/widgets/layoutfont.h"

#include <QFontMetrics>

namespace korvane::netfile {

namespace {
constexpr int oneLineHeight = 17; // 255 twips: a panel of this height or less holds one line

bool fits(const QFont &font, const QString &text, const QSize &room, bool wrap)
{
    const QFontMetrics metrics(font);
    if (!wrap)
        return metrics.horizontalAdvance(text) <= room.width();
    const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 10000),
                                              Qt::AlignCenter | Qt::TextWordWrap, text);
    return needed.height() <= room.height();
}
} // namespace

TextPanel::TextPanel(const QString &text, const QRect &geometry, const QColor &colour,
                     qreal pointSize, QWidget *parent)
    : QLabel(text, parent)
{
    setGeometry(geometry);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);

    const bool wrap = geometry.height() > oneLineHeight;
    setWordWrap(wrap);
    const QSize room(geometry.width() - 6, geometry.height() - 2);
    QFont font = core::layoutFont(QStringLiteral("MS Sans Serif"), pointSize, true);
    while (font.pointSizeF() > 6.0 && !fits(font, text, room, wrap))
        font.setPointSizeF(font.pointSizeF() - 0.25);
    setFont(font);
}

} // namespace korvane::netfile
