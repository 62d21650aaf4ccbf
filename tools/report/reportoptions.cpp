/*
 * Turns the command line into ReportOptions, or into a UsageError at the first check that fails.
 * The parser works in three steps: a loop reads the options and sets plain words aside, then
 * combinations are checked, then the words become instrument ids. The first word decides between
 * board, diff and a list of instruments, and it may stand after options, so combinations are
 * judged only when the loop has ended. The smaller functions match typed text against the
 * instrument and statistics tables and derive the PNG name for each of several instruments.
 * Nothing is kept between calls.
 */
#include "tools/report/reportoptions.h"

#include "instrument/chartlogic/chartoperations.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"

namespace korvane::report {

namespace {

// Only case is ignored, not spaces, so callers trim what was typed before they compare.
bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "--file=PATH" and "--file PATH" alike; null when arg is not this option.
std::optional<QString> optionValue(const QString &arg, const QString &name, const QStringList &args,
                                   qsizetype &i, bool &missing)
{
    // The separate form moves the caller's index onto the value, so the loop does not read it
    // again as an argument. The value is taken as it stands, even if it begins with a dash.
    if (arg == name) {
        if (i + 1 >= args.size()) {
            // The result is an empty string, not null, so that the caller enters the branch of
            // this option and reports the error there instead of trying the next option.
            missing = true;
            return QString();
        }
        return args.at(++i);
    }
    // The equals sign is part of the match, so "--files=x" is not taken for "--file". "--file="
    // gives an empty string, which the callers refuse.
    if (arg.startsWith(name + QLatin1Char('=')))
        return arg.mid(name.size() + 1);
    return std::nullopt;
}

} // namespace

// The rules told here are enforced in parseReportArguments, so a change to an option there needs
// the same change in this text.
QString usageText()
{
    return QStringLiteral(
        "usage: korvane-report [--file PATH] [--json | --csv] [--stats] [--png PATH [--chart "
        "FIELD]]\n"
        "                      INSTRUMENT...\n"
        "       korvane-report [--file PATH] [--json] --trust INSTRUMENT...\n"
        "       korvane-report board [--file PATH] [--json | --csv] [--today YYYY-MM-DD]\n"
        "       korvane-report diff [--json] [--exit-code] OLD NEW\n"
        "       korvane-report --html DIR [--file PATH] [--since OLDFILE] [--today YYYY-MM-DD]\n"
        "                      [INSTRUMENT...]\n"
        "       korvane-report --live [--file PATH] [--json] [INSTRUMENT...]\n"
        "  INSTRUMENT  an id 1 to 24, a menu entry (\"S&P 500\", \"US$-DM\", SP500, DEM, IBM),\n"
        "              or all for the 24 in id order\n"
        "  --file PATH the network file (default: KOR.ntw in the program's folder, else in\n"
        "              $XDG_DATA_HOME/korvane/, by default ~/.local/share/korvane/)\n"
        "  --json      one JSON object per instrument and line\n"
        "  --stats     add the statistics grid (CSV in text, \"stats\" in JSON)\n"
        "  --csv       only the statistics rows, as CSV the same in every locale (ISO dates,\n"
        "              numbers at full precision), the instrument's id first\n"
        "  --png PATH  write the net-profit chart as a PNG; with several instruments the id goes\n"
        "              before the extension (chart-8.png)\n"
        "  --chart FIELD  chart the statistics column FIELD instead (e.g. HitRatio)\n"
        "  --trust     the trust sheet: drawdowns, profit per month, recent against all-time\n"
        "              figures, signal changes, and the stop levels of every day tested against\n"
        "              the closes that followed\n"
        "  --version   the program's version; -h, --help this text\n"
        "board: the Signal Board, one line per instrument: newest signal, stop levels, trading\n"
        "  days late (counted to --today, default the computer's date), recent net profit\n"
        "diff: what changed from the network file OLD to NEW: signal flips, days added, new\n"
        "  training, advice, rewritten history (--json: one object per changed instrument;\n"
        "  --exit-code: end with status 6 when something changed)\n"
        "--html DIR: the daily briefing, one self-contained page DIR/index.html: the board of\n"
        "  the instruments named (default all 24), each one's trust figures, equity, drawdown\n"
        "  and month table, and their live record when the data folder holds a ledger;\n"
        "  --since OLDFILE marks each signal that changed since that file\n"
        "--live: the live record of the instruments named (default all 24): the signals and\n"
        "  stop levels as each recorded file published them (the ledger, ledger.sqlite in the\n"
        "  data folder above), judged by the closes of the network file, beside what the file\n"
        "  now says for the same days, and the signals it shows differently\n"
        "An option's value may also follow an equals sign: --file=PATH.\n"
        "Dates and numbers follow the locale (LANG, LC_ALL); the JSON member \"values\" and --csv\n"
        "do not.\n"
        "exit status: 0 ok, 1 output not written (standard output or a PNG), 2 usage, 3 network\n"
        "file not opened, 4 an instrument without data, 5 KORVANE not installed completely,\n"
        "6 diff --exit-code: the files differ\n");
}

// Null means no match or more than one. A short run of digits is looked up as an id only; anything
// else is compared with the names of each instrument.
std::optional<int> instrumentIdFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Nine digits at most keep toInt within range: 999999999 still fits a 32-bit int. Longer runs
    // of digits go to the name search.
    bool digits = t.size() <= 9;
    for (QChar c : t)
        digits = digits && c.isDigit() && c.unicode() < 128;
    if (digits) {
        const int id = t.toInt();
        return instrument::instrumentById(id) ? std::optional<int>(id) : std::nullopt;
    }
    std::optional<int> found;
    for (const instrument::Instrument &in : instrument::instruments()) {
        QString bareName = in.menuName;
        // A menu name "mnuSP500" can thus be typed as "SP500" too; the full name still matches
        // below.
        if (bareName.startsWith(QLatin1String("mnu")))
            bareName = bareName.mid(3);
        if (sameText(t, in.menuCaption) || sameText(t, in.menuName) || sameText(t, bareName) ||
            sameText(t, in.toolTip.trimmed())) {
            // The search goes on after a hit to find such a clash. An instrument that fits by
            // several of its own names is no clash, as it is tested once.
            if (found && *found != in.id)
                return std::nullopt; // names two instruments
            found = in.id;
        }
    }
    return found;
}

// Returns the spelling of the column table, not the typed one: "hitratio" comes back as "HitRatio"
// if that is the column's field. Later lookups can then rely on the exact name.
std::optional<QString> statFieldFromText(const QString &field)
{
    for (const instrument::StatGridColumn &column : instrument::statGridColumns)
        if (sameText(field.trimmed(), QString::fromLatin1(column.field)))
            return QString::fromLatin1(column.field);
    return std::nullopt;
}

QString pngPathFor(const QString &path, int id, bool several)
{
    if (!several)
        return path;
    // Without a slash lastIndexOf gives -1, so the name starts at 0. For "out/chart.png" and id 8
    // the name starts at 4 and the dot is at 9, which gives "out/chart-8.png".
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString tag = QLatin1Char('-') + QString::number(id);
    // A dot that starts the file name (".png") marks no extension.
    if (dot <= nameStart)
        return path + tag;
    return path.left(dot) + tag + path.mid(dot);
}

// When an option is repeated, the last value counts. On success help and version must be looked at
// first, since with either of them the checks and the ids are skipped.
std::variant<ReportOptions, UsageError> parseReportArguments(const QStringList &args)
{
    ReportOptions options;
    QStringList instruments;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // A lone "-" counts as a word, and so does everything after "--". The words board and diff
        // are gathered here as well and told apart from instruments later.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            instruments.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            options.help = true;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            options.version = true;
            continue;
        }
        if (arg == QLatin1String("--json")) {
            options.json = true;
            continue;
        }
        if (arg == QLatin1String("--stats")) {
            options.stats = true;
            continue;
        }
        if (arg == QLatin1String("--trust")) {
            options.trust = true;
            continue;
        }
        if (arg == QLatin1String("--live")) {
            options.live = true;
            continue;
        }
        if (arg == QLatin1String("--csv")) {
            options.csv = true;
            continue;
        }
        if (arg == QLatin1String("--exit-code")) {
            options.exitCode = true;
            continue;
        }
        bool missing = false;
        // The condition asks whether the option was matched, not whether its value is empty. Empty
        // values are refused inside, so from here on an empty string in options.pngPath, htmlDir,
        // sinceFile or chartField means that the option was not given.
        if (auto v = optionValue(arg, QStringLiteral("--file"), args, i, missing)) {
            if (missing || v->isEmpty())
                return UsageError{QStringLiteral("--file needs a path")};
            options.file = *v;
            continue;
        }
        if (auto v = optionValue(arg, QStringLiteral("--png"), args, i, missing)) {
            if (missing || v->isEmpty())
                return UsageError{QStringLiteral("--png needs a path")};
            options.pngPath = *v;
            continue;
        }
        if (auto v = optionValue(arg, QStringLiteral("--today"), args, i, missing)) {
            // A missing value arrives as an empty string and gives an invalid date, just as
            // 2024-02-30 does, so both end in the same message.
            const QDate date = QDate::fromString(*v, Qt::ISODate);
            if (missing || !date.isValid())
                return UsageError{QStringLiteral("--today needs a date as YYYY-MM-DD")};
            options.today = date;
            continue;
        }
        if (auto v = optionValue(arg, QStringLiteral("--html"), args, i, missing)) {
            if (missing || v->isEmpty())
                return UsageError{QStringLiteral("--html needs a folder")};
            options.htmlDir = *v;
            continue;
        }
        if (auto v = optionValue(arg, QStringLiteral("--since"), args, i, missing)) {
            if (missing || v->isEmpty())
                return UsageError{QStringLiteral("--since needs a network file")};
            options.sinceFile = *v;
            continue;
        }
        if (auto v = optionValue(arg, QStringLiteral("--chart"), args, i, missing)) {
            if (missing || v->isEmpty())
                return UsageError{QStringLiteral("--chart needs a field")};
            options.chartField = *v;
            continue;
        }
        return UsageError{QStringLiteral("unknown option %1").arg(arg)};
    }
    // Comes before the combination checks, so "--help --csv --json" still shows the help. An
    // unknown option or a missing value has already ended the loop with an error.
    if (options.help || options.version)
        return options;
    if (options.csv && options.json)
        return UsageError{QStringLiteral("--csv and --json cannot be combined")};
    // The mode is not set yet, so the first word is asked directly.
    if (options.exitCode && (instruments.isEmpty() || instruments.first() != QLatin1String("diff")))
        return UsageError{QStringLiteral("--exit-code is for diff")};
    const bool briefing = !options.htmlDir.isEmpty();
    if (options.live) {
        // Asked before the general list below, so that the message names the mode the user typed.
        if (!instruments.isEmpty() && (instruments.first() == QLatin1String("board") ||
                                       instruments.first() == QLatin1String("diff")))
            return UsageError{QStringLiteral("%1 takes no --live").arg(instruments.first())};
        if (briefing || options.csv || options.stats || options.trust || options.today ||
            !options.sinceFile.isEmpty() || !options.pngPath.isEmpty() ||
            !options.chartField.isEmpty())
            return UsageError{QStringLiteral("--live takes only --file, --json and instruments")};
    }
    // This also turns --since away from board and diff, which is why their branch below does not
    // test it.
    if (!options.sinceFile.isEmpty() && !briefing)
        return UsageError{QStringLiteral("--since is for --html")};
    // The words must match exactly, in lower case, and come first; "Board" would be looked up as
    // an instrument.
    if (!instruments.isEmpty() && (instruments.first() == QLatin1String("board") ||
                                   instruments.first() == QLatin1String("diff"))) {
        const bool board = instruments.first() == QLatin1String("board");
        options.mode = board ? ReportMode::Board : ReportMode::Diff;
        const QString mode = instruments.first();
        if (briefing)
            return UsageError{QStringLiteral("%1 takes no --html").arg(mode)};
        if (options.stats || !options.pngPath.isEmpty() || !options.chartField.isEmpty())
            return UsageError{QStringLiteral("%1 takes no --stats, --png or --chart").arg(mode)};
        if (options.trust)
            return UsageError{QStringLiteral("%1 takes no --trust").arg(mode)};
        // The list still holds the word board itself, so a size above 1 means something follows
        // it.
        if (board && instruments.size() > 1)
            return UsageError{QStringLiteral("board takes no instrument")};
        if (!board) {
            if (options.csv || options.file || options.today)
                return UsageError{QStringLiteral("diff takes no --csv, --file or --today")};
            // Three entries are the word diff and the two paths, older first.
            if (instruments.size() != 3)
                return UsageError{QStringLiteral("diff needs two files: OLD NEW")};
            options.olderFile = instruments.at(1);
            options.newerFile = instruments.at(2);
        }
        // Returning here keeps the paths of diff and the word board from being looked up as
        // instruments.
        return options;
    }
    if (briefing) {
        options.mode = ReportMode::Briefing;
        if (options.json || options.csv || options.stats || options.trust ||
            !options.pngPath.isEmpty() || !options.chartField.isEmpty())
            return UsageError{QStringLiteral("--html cannot be combined with --json, --csv, "
                                             "--stats, --trust, --png or --chart")};
    } else if (options.today)
        return UsageError{QStringLiteral("--today is for board and --html")};
    // --json is allowed with --trust. --chart needs no test here, because it cannot pass without
    // --png.
    if (options.trust && (options.csv || options.stats || !options.pngPath.isEmpty()))
        return UsageError{
            QStringLiteral("--trust cannot be combined with --csv, --stats or --png")};
    if (!options.chartField.isEmpty()) {
        if (options.pngPath.isEmpty())
            return UsageError{QStringLiteral("--chart needs --png")};
        // The name is resolved first, so that columnChartStyle is asked with the table's own
        // spelling. Style 0 means the column has no graph, which is refused even though the field
        // exists.
        const std::optional<QString> field = statFieldFromText(options.chartField);
        if (!field)
            return UsageError{
                QStringLiteral("--chart: %1 is no statistics column").arg(options.chartField)};
        if (instrument::columnChartStyle(*field) == 0)
            return UsageError{QString::fromLatin1(instrument::noGraphMessage), exitUsage, false};
        options.chartField = *field;
    }
    // Adding the word all sends the default through the same loop as typed names.
    if (instruments.isEmpty() && options.live)
        instruments << QStringLiteral("all");
    // A briefing without names passes with ids empty, so the reader of the options has to supply
    // the default of all instruments.
    if (instruments.isEmpty() && !briefing)
        return UsageError{QStringLiteral("name at least one instrument")};
    // Ids keep the order in which they were typed, and repeats stay: "8 8" gives two entries.
    for (const QString &text : instruments) {
        if (sameText(text.trimmed(), QStringLiteral("all"))) {
            for (const instrument::Instrument &in : instrument::instruments())
                options.ids.push_back(in.id);
            continue;
        }
        const std::optional<int> id = instrumentIdFromText(text);
        // A name that fits two instruments ends here too, as the lookup returns null for it.
        if (!id)
            return UsageError{QStringLiteral("unknown instrument \"%1\"").arg(text)};
        options.ids.push_back(*id);
    }
    return options;
}

} // namespace korvane::report
