#pragma once

#include <QFont>
#include <QString>

namespace korvane::netfile {

// The font a window of the old design names ("MS Sans Serif", "Small Fonts", "MS Serif"), or,
// where it is not installed, a font of similar widths and then the system's own sans (or serif)
// font, so that the fixed texts still fit their panels.
QFont legacyFont(const QString &family, qreal pointSize, bool bold = false);

} // namespace korvane::netfile
