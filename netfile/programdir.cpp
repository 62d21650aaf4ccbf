#include "netfile/programdir.h"

namespace korvane::netfile {

std::string programDirFrom(std::string_view dir)
{
    std::string result(dir);
    // No folder at all stays empty (the current folder), rather than becoming the root.
    if (result.empty() || result.back() == '\\' || result.back() == '/')
        return result;
    const bool windowsStyle =
        result.find('\\') != std::string::npos || (result.size() == 2 && result[1] == ':');
    result.push_back(windowsStyle ? '\\' : '/');
    return result;
}

} // namespace korvane::netfile
