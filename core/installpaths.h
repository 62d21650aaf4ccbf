#pragma once

#include <string>
#include <vector>

namespace korvane::core {

// Where KORVANE's programs find the rest of their installation. A program first looks beside
// itself (the build tree, or the programs copied into a folder of their own); installed, its parts
// lie where `cmake --install` puts them relative to its own folder (bin/): the reader process in
// libexec/korvane/, the help file in share/korvane/.
enum class InstalledPart { Program, Data };

// The folders searched for a part, in order, each ending in '/': programDir itself, then the
// installed folder worked out from it (lexically: /usr/bin/ gives /usr/libexec/korvane/).
std::vector<std::string> installFolders(const std::string &programDir, InstalledPart part);

struct InstalledFile {
    std::string path;   // the file found, or where it was expected
    bool found = false; // a regular file (or a link to one) is there
};

// Looks for name in installFolders(programDir, part). When none holds it, path names where it was
// expected: in the installed folder when that folder exists (an installation that lost the file),
// else beside the program.
InstalledFile findInstalledFile(const std::string &programDir, InstalledPart part,
                                const std::string &name);

// True when the program in programDir runs from an installation rather than from a folder of its
// own: the installation's data folder (share/korvane/ relative to programDir) exists.
bool runsInstalled(const std::string &programDir);

// The folder of the running program (from /proc/self/exe, so links to it do not count), ending
// in '/'. Empty when the system does not say.
std::string executableFolder();

// "KORVANE is not installed completely: " + what, e.g. what = "/usr/share/korvane/KORVANE.hlp
// is missing". The one text for every part of the installation that is missing or unusable.
inline constexpr char notInstalledCompletely[] = "KORVANE is not installed completely: ";
inline constexpr char isMissing[] = " is missing";
std::string notInstalledText(const std::string &what);

} // namespace korvane::core
