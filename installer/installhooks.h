#pragma once

#include <QDate>
#include <functional>
#include <string>
#include <vector>

// What runs after a network file has been installed, by the viewer and by korvane-ntw install
// alike: the place for a record of the files installed.
namespace korvane::installer {

// A file just installed.
struct InstalledFile {
    std::string source;    // the file offered (a download, or an archived file restored)
    std::string path;      // where it was installed
    std::string archived;  // the file it replaced, kept in the archive ("" for none)
    QDate newest;          // its newest STAT date; invalid without one
    bool restored = false; // an earlier file installed again from the archive
};

using InstalledHook = std::function<void(const InstalledFile &file)>;

// Adds a hook that afterInstall runs, for the rest of the program's life.
void addInstalledHook(InstalledHook hook);

// Called after every successful install, once the new file is in place: runs the hooks in the
// order added. A hook that throws does not undo the install nor stop the others; what each threw
// comes back as a problem to report.
std::vector<std::string> afterInstall(const InstalledFile &file);

} // namespace korvane::installer
