#pragma once

#include "netfile/installation.h"

#include <string>

namespace korvane::app {

// What the viewer in programDir needs besides itself: the reader process (without it nothing can
// be read), the help file and the font families its windows are drawn with.
netfile::InstallationCheck checkInstallation(const std::string &programDir);

// The families of requiredFontFamilies that the font database lacks, as "the font "X"".
void checkFonts(netfile::InstallationCheck &check);

// The faces that stand in for the windows' designed fonts (from Debian's fonts-liberation):
// Liberation Sans for "MS Sans Serif", Liberation Sans Narrow for "Small Fonts", Liberation
// Serif for "MS Serif".
inline constexpr const char *requiredFontFamilies[] = {"Liberation Sans", "Liberation Sans Narrow",
                                                       "Liberation Serif"};

} // namespace korvane::app
