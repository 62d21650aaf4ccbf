#pragma once

#include "core/widgets/fittedlabel.h"

#include <QColor>

namespace korvane::netfile {

// A 3-D panel holding one notice line: light grey, bold text centred in the given colour. A
// panel taller than one line wraps its text. The notice fits its panels as one group
// (core::fitTogether), so that no line is ever cut off and all are drawn at one size.
class TextPanel : public core::FittedLabel {
    Q_OBJECT
public:
    TextPanel(const QString &text, const QRect &geometry, const QColor &colour, qreal pointSize,
              QWidget *parent);
};

} // namespace korvane::netfile
