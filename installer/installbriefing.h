#pragma once

#include "installer/installhooks.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <string>

// The briefing written beside the archive after an install: the page korvane-report --html writes
// for the installed file, compared with the file it replaced.
namespace korvane::installer {

// The viewer's "Write the briefing after each install": the setting install/briefingAfterInstall,
// off unless set.
bool briefingAfterInstallSetting();
void setBriefingAfterInstallSetting(bool on);

// Where the briefing of an installed file goes: briefing-YYYY-MM-DD in the archive beside it,
// named by the file's newest date (briefing-undated without one).
std::string installedBriefingFolder(const InstalledFile &file);

struct InstalledBriefingOptions {
    QDate today; // lateness is counted to it; invalid: the computer's date
    QLocale locale;
    std::string dataFolder; // the user's data folder, whose ledger gives the live record
};

struct InstalledBriefing {
    QString page;          // the page written; "" when none was
    QString ledgerProblem; // why the page has no live record although a ledger is there
};

// Writes the briefing of the installed file, compared with the archived file it replaced, into
// installedBriefingFolder (the page replaced whole). A file restored from the archive gets none:
// its page was written when it came. Throws std::runtime_error("the briefing was not written:
// ...") when a file cannot be read or the page cannot be written; the install stays as it is.
InstalledBriefing writeInstalledBriefing(const InstalledFile &file,
                                         const InstalledBriefingOptions &options);

} // namespace korvane::installer
