#pragma once

#include <QFont>
#include <QString>

namespace korvane::core {

// The font a window's layout names ("MS Sans Serif", "Small Fonts", "MS Serif") where it is
// installed; else a family of similar widths, and last the system's own font, sans serif or serif
// as the named one, so that the fixed texts still fit their places.
QFont layoutFont(const QString &family, qreal pointSize, bool bold = false);

} // namespace korvane::core
