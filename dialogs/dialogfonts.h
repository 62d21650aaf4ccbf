#pragma once

#include <QFont>

// The windows were laid out for the classic Windows bitmap fonts; where those are missing the
// nearest installed family stands in, ending with the system's own font.
namespace korvane::dialogs {

QFont sansFont(double pointSize, bool bold = true);  // "MS Sans Serif"
QFont serifFont(double pointSize, bool bold = true); // "MS Serif"
QFont smallFont(double pointSize, bool bold = true); // "Small Fonts"

} // namespace korvane::dialogs
