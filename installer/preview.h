#pragma once

// moc cannot parse the standard library's concepts, which this pulls in.
#ifndef Q_MOC_RUN
#include "instrument/board/networkdiff.h"
#include "netfile/networkfile.h"
#endif

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What a new network file holds and how it differs from the installed one, before anything is
// replaced: the facts, the comparison and the warnings, as values that the install dialog and
// korvane-ntw install both show.
namespace korvane::installer {

// What a network file holds, in brief.
struct FileFacts {
    QDate newest;                         // the newest STAT date; invalid when there is none
    std::set<int> instruments;            // ids 1 to 24 with STAT rows
    std::optional<std::string> version;   // Version.VerNo; none without a value
    std::vector<std::string> newTraining; // the new-training list's lines
    std::uint64_t size = 0;               // bytes
};

// Reads the facts from an open file (moves its IDname and Version record sets).
FileFacts factsOf(netfile::NetworkFile &file, std::uint64_t size);

enum class WarningKind { Older, MissingInstruments, RewritesHistory, OtherVersion };

struct Warning {
    WarningKind kind;
    QString text;
};

// The warnings about installing a file with facts `incoming` over one with facts `installed`
// (none: nothing is installed), given their comparison: older data than the installed file's,
// instruments without rows (that the installed file has, or of the 24 when nothing is
// installed), rows of common days that differ, a Version other than the program's (in the
// new-version notice's words). Dates in the locale's short form.
std::vector<Warning> warningsFor(const FileFacts &incoming, const FileFacts *installed,
                                 const instrument::NetworkDiff *diff,
                                 const QLocale &locale = QLocale());

struct Preview {
    std::string source; // the file offered, as named
    FileFacts incoming;
    std::optional<FileFacts> installed; // none: no file is installed (or it cannot be read)
    std::string installedPath;          // where the installed file lies, or "" for none
    QString installedProblem;           // why the installed file cannot be read, when it cannot
    std::optional<instrument::NetworkDiff> diff; // none without an installed file
    bool identical = false;                      // the same bytes as the installed file
    std::vector<Warning> warnings;

    bool has(WarningKind kind) const;
    bool older() const { return has(WarningKind::Older); }
};

// What changed, in a few lines over all instruments: signals that flipped, days added and no
// longer in the file (grouped where instruments agree), history rewritten, new training, advice
// and names changed. "No changes." when nothing did.
QStringList changeSummary(const instrument::NetworkDiff &diff, const QLocale &locale = QLocale());

// The preview as lines of text, as korvane-ntw install prints it and the dialog shows it: the new
// file's facts, the installed file's, the summary of changes, the warnings.
QStringList previewLines(const Preview &preview, const QLocale &locale = QLocale());

// "data to 14/12/2026, 24 of 24 instruments, version 1.100, 974,848 bytes": a file's facts on
// one line.
QString factsLine(const FileFacts &facts, const QLocale &locale = QLocale());

} // namespace korvane::installer
