#pragma once

#include "netfile/networkfile.h"

#include <memory>
#include <string>

namespace korvane::netfile {

// The program-wide values, set during start-up and read by the windows. The main window owns one
// and hands it to the windows it opens.
struct Session {
    std::string programDir; // ProgramDir: the program's folder, one trailing separator
    std::string networkDir; // NetworkDir: where KOR.ntw is read from
    std::unique_ptr<NetworkFile> network; // NetworkDatabase and its four record sets
    long long networkFileAge = 0;         // NetworkFileAge, in days
};

} // namespace korvane::netfile
