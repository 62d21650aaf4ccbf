#pragma once

#include <string>

// Where the programs under test and the shared inputs are; set by this folder's CMakeLists.txt.
namespace korvane::robust {

inline std::string ntwProgram()
{
    return KORVANE_NTW_PROGRAM;
}
inline std::string jetreadProgram()
{
    return KORVANE_JETREAD_PROGRAM;
}
inline std::string reportProgram()
{
    return KORVANE_REPORT_PROGRAM;
}
inline std::string realDbDir()
{
    return KORVANE_REALDB_DIR;
}
inline std::string fixturesDir()
{
    return KORVANE_ROBUST_FIXTURES;
}

} // namespace korvane::robust
