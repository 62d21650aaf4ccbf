#pragma once

#include "tools/common/tooloutput.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

namespace korvane::report {

// Exit statuses of korvane-report, with the meanings korvane-ntw gives them too.
inline constexpr int exitOk = tools::exitOk;
inline constexpr int exitOutputFailed = tools::exitOutputFailed; // standard output or a PNG
inline constexpr int exitUsage =
    tools::exitUsage; // bad arguments, unknown instrument, refused chart
inline constexpr int exitNoFile = tools::exitInputFailed; // the network file cannot be opened
inline constexpr int exitNoData = tools::exitNoData; // an instrument has no data (named on stderr)
inline constexpr int exitNotInstalled = tools::exitNotInstalled; // the reader is missing
// diff --exit-code: the two files differ. A status of its own, so that a script tells a change
// from a failure.
inline constexpr int exitChanged = 6;

// What korvane-report prints: instruments' reports, the Signal Board of all 24, what changed
// from one file to another, or the briefing page it writes.
enum class ReportMode { Instruments, Board, Diff, Briefing };

struct ReportOptions {
    ReportMode mode = ReportMode::Instruments;
    QString olderFile, newerFile; // diff OLD NEW
    bool exitCode = false;        // diff --exit-code: end with exitChanged when the files differ
    std::optional<QDate> today;   // --today: the day lateness is counted to (board, briefing)
    std::optional<QString> file;  // --file; none: KOR.ntw found as the viewer finds it
    bool json = false;
    bool stats = false;
    bool csv = false;   // the statistics rows as locale-free CSV instead of the report
    bool trust = false; // the trust sheet instead of the report
    QString chartField; // --chart, spelled as the grid's data field ("HitRatio"); "" = net profit
    QString pngPath;    // --png; "" = no picture
    QString htmlDir;    // --html: the folder the briefing's index.html goes into
    QString sinceFile;  // --since: the older network file the briefing compares with
    std::vector<int> ids;
    bool help = false;
    bool version = false;
};

// A usage error: what was wrong, and the status to end with.
struct UsageError {
    QString message;
    int status = exitUsage;
    bool showUsage = true; // false for the chart refusal, which is the program's own message
};

// Parses the arguments after the program name. A first word "board" or "diff" chooses that
// mode: board takes --file, --json, --csv and --today; diff takes OLD NEW, --json and --exit-code.
// --html DIR writes the briefing of the instruments named (all without one) and takes --file,
// --today and --since OLDFILE, nothing else. An unknown option, a missing value, no instrument, an
// unknown instrument, --chart without --png or with a field that is no statistics column are usage
// errors; --chart Date or Sign gives the program's "No Graph For This Data Set".
std::variant<ReportOptions, UsageError> parseReportArguments(const QStringList &args);

// The instrument meant by an argument: an id 1..24, a menu caption ("S&P 500", "US$-DM"), a menu
// entry's name with or without its "mnu" prefix ("SP500", "IBM", "mnuIBM") or a toolbar button's
// tool tip ("US$-DEM"), without regard to case or surrounding blanks. None for anything else.
std::optional<int> instrumentIdFromText(const QString &text);

// The statistics column whose data field is field (any case), spelled as the grid spells it.
std::optional<QString> statFieldFromText(const QString &field);

// Where the chart of id goes: path itself for a single instrument; with several, the id is put
// before the extension ("chart.png" gives "chart-8.png", "chart" gives "chart-8").
QString pngPathFor(const QString &path, int id, bool several);

QString usageText();

} // namespace korvane::report
