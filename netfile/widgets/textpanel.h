#pragma once

#include <QColor>
#include <QLabel>

namespace korvane::netfile {

// A 3-D panel holding one notice line: light grey, bold text centred in the given colour. A
// panel taller than one line wraps its text. Where the installed font is wider than the one the
// layout names, the text is set a little smaller so that it is never cut off.
class TextPanel : public QLabel {
    Q_OBJECT
public:
    TextPanel(const QString &text, const QRect &geometry, const QColor &colour, qreal pointSize,
              QWidget *parent);
};

} // namespace korvane::netfile
