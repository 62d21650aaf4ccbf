/*
 * Sets up, once in the constructor, a sunken grey label with bold, centred, wrapping text; drawing
 * is left to the base label.
 */
#include "netfile/widgets/textpanel.h"

#include "core/widgets/layoutfont.h"

namespace korvane::netfile {

TextPanel::TextPanel(const QString &text, const QRect &geometry, const QColor &colour,
                     qreal pointSize, QWidget *parent)
    : core::FittedLabel(text, parent)
{
    setGeometry(geometry);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAlignment(Qt::AlignCenter);
    // Without this the grey set as the Window colour below would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
    setWordWrap(true);
    setDesignedFont(core::layoutFont(QStringLiteral("MS Sans Serif"), pointSize, true));
}

} // namespace korvane::netfile
