#pragma once

#include <string>
#include <vector>

namespace korvane::netfile {

inline constexpr char helpFileName[] = "KORVANE.hlp";

// What is missing from KORVANE's installation, or unusable in it.
struct InstallationCheck {
    // Each part and what is wrong with it: "/usr/libexec/korvane/korvane-jetread is missing".
    std::vector<std::string> problems;
    // False when the program cannot work at all (the reader process is missing or unusable);
    // a missing help file or font leaves it working.
    bool canRun = true;

    void add(std::string problem, bool fatal)
    {
        problems.push_back(std::move(problem));
        canRun = canRun && !fatal;
    }
};

// The reader process, as the network file is read (jet::readerProgramPath()): there, executable
// and starting.
void checkReaderProgram(InstallationCheck &check);

// The help file: KORVANE.hlp beside the program in programDir, else in the installation's
// share/korvane/; where it was expected when neither holds it.
std::string helpFilePath(const std::string &programDir);

// The help file of the program in programDir.
void checkHelpFile(InstallationCheck &check, const std::string &programDir);

} // namespace korvane::netfile
