#pragma once

#include <string>
#include <string_view>

namespace korvane::netfile {

// ProgramDir: the folder the program was started from, ending in exactly one separator. A folder
// that already ends in one (a drive's root "D:\", or "/") stays as it is. The separator appended
// is the one the path uses: a backslash for Windows paths, a slash otherwise.
std::string programDirFrom(std::string_view dir);

} // namespace korvane::netfile
