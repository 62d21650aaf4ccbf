#pragma once

#include <string>

namespace korvane::netfile {

// Where the program looks for the network file.
struct NetworkFileSearch {
    std::string programDir;  // ProgramDir: the program's folder, ending in a separator
    std::string userDataDir; // the user's data folder for KORVANE (userDataFolder()); "" if none
    std::string argument;    // a file (or folder) named on the command line; "" if none
    // The program runs from an installation (core::runsInstalled): its own folder, /usr/bin say,
    // is no place for the user's file, so a missing file is expected in userDataDir.
    bool installed = false;
    // The user may write in programDir (folderWritable). When not, a newer file is installed into
    // userDataDir, so a file there wins over the one beside the program.
    bool programDirWritable = true;
};

struct NetworkFileLocation {
    std::string path;   // the file to open: the one found, else where it was expected
    std::string folder; // NetworkDir: the folder of path, ending in a separator
    bool found = false; // a regular file is at path
};

// A file named as the argument wins and is the only place looked at (a folder named there is
// searched for KOR.ntw in any case). Otherwise KOR.ntw, in any case, beside the program, then in
// the user's data folder; the data folder's first when the program's folder is not writable.
// When neither holds it, it is expected beside the program, or in the user's data folder for an
// installed program.
NetworkFileLocation locateNetworkFile(const NetworkFileSearch &search);

// The user's data folder for KORVANE, ending in '/': $XDG_DATA_HOME/korvane/ when that variable
// holds an absolute path, else $HOME/.local/share/korvane/; "" when neither is set. Null or empty
// values count as unset; a relative XDG_DATA_HOME is ignored, as the XDG rules ask.
std::string userDataFolder(const char *xdgDataHome, const char *home);

// The same from the process environment.
std::string userDataFolder();

// Whether files can be made in folder: the folder when it exists, else the nearest folder above
// it that does (where the folder would be made).
bool folderWritable(const std::string &folder);

} // namespace korvane::netfile
