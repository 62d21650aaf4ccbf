// korvane-report run as a program on a network file written for the test.
#include "core/twips.h"
#include "instrument/board/networkdiff.h"
#include "instrument/board/signalboard.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/selection/selectionchart.h"
#include "ledger/ledger.h"
#include "ledger/recording.h"
#include "liveseries.h"
#include "netfile/networkfile.h"
#include "reportfixture.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tools/report/boardoutput.h"
#include "tools/report/reportoutput.h"
#include "tools/report/reporttrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace korvane;

namespace {

// The tests start korvane-report as a separate process and check its exit status and what it
// writes to its two output streams. runReport starts the program in the environment made by
// reportEnvironment, and ReportCli::report adds the fixture file that the suite setup wrote once
// for the whole suite. Several tests also compute the expected result in this process through the
// same library and compare it with the printed text. InstalledLayout copies the programs into an
// installed folder tree, and runIntoClosedPipe starts the program with fork and execve to control
// its signals and pipes.
struct ReportRun {
    int status = -1;
    QString out, err;
};

// The environment of a report run: the locale named, glibc's locale files from locPath when
// given, no display. dataHome: XDG_DATA_HOME of the run; by default a folder that does not exist,
// so that no run depends on this machine's data folder.
QProcessEnvironment
reportEnvironment(const QString &locale, const QString &locPath = {},
                  const QString &dataHome = QStringLiteral("/nonexistent/korvane-test-data"))
{
    // Starts from the environment of the test process, so PATH and the like stay, and then
    // overrides what would change the output.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    if (!locPath.isEmpty())
        env.insert("LOCPATH", locPath);
    env.insert("XDG_DATA_HOME", dataHome);
    // A platform plugin chosen for the test process must not be passed on, or a chart might be
    // drawn only thanks to it.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    return env;
}

ReportRun runReport(const QStringList &args,
                    const QString &program = QStringLiteral(KORVANE_REPORT_EXE),
                    const QString &standardOutputFile = {},
                    const QProcessEnvironment &env = reportEnvironment("de_DE.UTF-8"))
{
    QProcess p;
    // With standard output sent to a file, run.out stays empty. Append opens the target without
    // truncating it.
    if (!standardOutputFile.isEmpty())
        p.setStandardOutputFile(standardOutputFile, QIODevice::Append);
    p.setProcessEnvironment(env);
    p.start(program, args);
    // An EXPECT, since the ASSERT macros return without a value and so cannot stand in a function
    // that returns one.
    EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
    ReportRun run;
    // QProcess gives a meaningful exit code only after a normal exit. A crash therefore gets a
    // number outside the statuses 0 to 6 that the tests expect.
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2; // -2: crashed
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// The static members are set up once and shared by the tests of the suite. Tests that put further
// files into s_dir, such as other.ntw and locale-other.ntw, need names of their own so that they
// do not overwrite each other's.
class ReportCli : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir;
        s_path = QString::fromStdString(reporttest::writeReportFixture(s_dir->file("fixture.ntw")));
        s_notJet = QString::fromStdString(s_dir->file("notjet.ntw"));
        QFile text(s_notJet);
        // Long enough to be judged by its content: the reason expected for this file is that it is
        // no Jet database, while s_short is the one refused for its size.
        if (text.open(QIODevice::WriteOnly))
            text.write(QByteArray(4096, 'x'));
        // The first two pages of a Jet file: its header is sound, but a database needs more.
        s_short = QString::fromStdString(s_dir->file("short.ntw"));
        QFile whole(s_path), part(s_short);
        if (whole.open(QIODevice::ReadOnly) && part.open(QIODevice::WriteOnly))
            part.write(whole.read(2 * 4096));
    }
    static void TearDownTestSuite() { delete s_dir; }
    // A data folder whose ledger holds the ten daily files of the live series (liveseries.h),
    // recorded as the viewer records them; s_liveFile is the newest of them.
    static QString liveDataHome()
    {
        // An empty s_liveFile marks that the ledger has not been made yet, so the first test to
        // ask makes it, in whatever order or selection the tests run. A test has to call this
        // function before it reads s_liveFile, because this call sets it.
        if (s_liveFile.isEmpty()) {
            const std::vector<std::string> files = testsupport::writeLiveSeries(s_dir->file(""));
            // The path below "data" is the one the program looks for under XDG_DATA_HOME, which is
            // why the function returns the folder two levels up from the ledger.
            auto book = ledger::Ledger::open(s_dir->file("data/korvane/ledger.sqlite"));
            for (const std::string &path : files)
                ledger::recordFile(*book, *netfile::NetworkFile::openFile(path));
            s_liveFile = QString::fromStdString(files.back());
        }
        return QString::fromStdString(s_dir->file("data"));
    }
    // For runs on the fixture file. Tests that need another file, no file or another environment
    // call runReport directly.
    static ReportRun report(QStringList args)
    {
        return runReport(QStringList{"--file", s_path} + args);
    }

    static inline testsupport::TempDir *s_dir = nullptr;
    static inline QString s_path;
    static inline QString s_notJet; // a file that is no database
    static inline QString s_short;  // a Jet file cut after two pages
    static inline QString s_liveFile;
};

// A line that does not parse is reported and gives an empty object, so the caller's lookups then
// fail as ordinary expectations instead of stopping the test.
QJsonObject parseLine(const QString &line)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

TEST_F(ReportCli, JsonLinesHoldTheFieldsAndTheTextsAsStored)
{
    // Instruments can be named by caption or by id, and the lines come in the order asked for: 6
    // (DAX 40), 16 (IBM), 7 (FTSE).
    const ReportRun run = report({"--json", "--stats", "DAX 40", "16", "7"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // These keys have to be present in each line, even when their value is empty. stopProblem is
    // left out of the list because it appears only where the stops could not be worked out: absent
    // for DAX, present for FTSE.
    const QStringList always = {
        "id",          "name",      "window", "signal", "signalCaption", "adviceCaption",
        "stopCaption", "stopLines", "advice", "rows",   "stats"};
    QList<QJsonObject> objects;
    for (const QString &line : lines) {
        const QJsonObject o = parseLine(line);
        for (const QString &key : always)
            EXPECT_TRUE(o.contains(key)) << key.toStdString();
        EXPECT_EQ(o.value("stopLines").toArray().size(), 4);
        const QJsonArray stats = o.value("stats").toArray();
        // The row count and the rows printed have to agree, and each row carries the 16 columns.
        EXPECT_EQ(stats.size(), o.value("rows").toInt());
        for (const QJsonValue &row : stats)
            EXPECT_EQ(row.toArray().size(), 16);
        objects.append(o);
    }
    const QJsonObject dax = objects[0];
    EXPECT_EQ(dax.value("id").toInt(), 6);
    EXPECT_EQ(dax.value("name").toString(), QStringLiteral("DAX 40"));
    EXPECT_EQ(dax.value("window").toString(), QStringLiteral("Indx"));
    EXPECT_EQ(dax.value("signal").toString(), QStringLiteral("BUY"));
    // The locale comes from LC_ALL, as the window's does.
    EXPECT_EQ(dax.value("signalCaption").toString(),
              QStringLiteral("02.01.1998  Close  Basic Signal: BUY 100,00"));
    // The decimal commas show the run's German locale. The 97,10 is the same figure that the
    // locale test below reads as the number 97.1 from stopLossAgain.
    EXPECT_EQ(dax.value("stopLines").toArray().at(3).toString(),
              QStringLiteral("BUY Again   <= 97,10 - Or BUY Again >= 99,25"));
    EXPECT_FALSE(dax.contains("stopProblem"));

    const QJsonObject ibm = objects[1];
    EXPECT_EQ(ibm.value("name").toString(), QStringLiteral("IBM \"Big Blue\""));
    EXPECT_EQ(ibm.value("stats").toArray().at(2).toArray().at(1).toString(),
              QStringLiteral("99,7500"));
    const QJsonArray advice = ibm.value("advice").toArray();
    ASSERT_EQ(advice.size(), 2);
    // Both advice texts have to come through the JSON escaping unchanged and as separate entries,
    // in their stored order.
    EXPECT_EQ(advice.at(0).toString(), QString::fromStdString(reporttest::awkwardAdvice()));
    EXPECT_EQ(advice.at(1).toString(), QString::fromStdString(reporttest::longAdvice()));

    const QJsonObject ftse = objects[2];
    EXPECT_EQ(ftse.value("signal").toString(), QStringLiteral("SELL"));
    EXPECT_TRUE(ftse.value("stopProblem").toString().contains("AvgLoss"));
    // When the stops cannot be worked out, the four lines are still there but empty, so a reader
    // of the JSON can index them without checking the length.
    for (const QJsonValue &line : ftse.value("stopLines").toArray())
        EXPECT_EQ(line.toString(), QString());
}

TEST_F(ReportCli, TextIsTheSelectionsText)
{
    // The third way to name an instrument: mnuIBM selects the same one as id 16, which the
    // expected text below is computed for.
    const ReportRun run = report({"--stats", "mnuIBM"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The expected text is computed here with the library functions, so this comparison pins the
    // choices the program makes: window, instrument, locale and cell format. The literal row
    // checked at the end does not depend on that shared code.
    std::unique_ptr<netfile::NetworkFile> file =
        netfile::NetworkFile::openFile(s_path.toStdString());
    instrument::SelectionOptions options;
    options.locale = QLocale(QLocale::German, QLocale::Germany);
    const instrument::InstrumentSelection s =
        instrument::computeSelection(*file, instrument::WindowKind::Nyse1, 16, options);
    EXPECT_EQ(run.out, QString::fromStdString(report::selectionText(
                           s, true, instrument::StatCellWriter(options.locale))));
    // The German decimal comma would split the field, so the number is quoted.
    EXPECT_TRUE(run.out.contains(QStringLiteral("04.01.2024,\"99,7500\",SELL,")));
}

TEST_F(ReportCli, TrustSheetTestsEveryRowsLevelsWithTheWindowsComputation)
{
    const ReportRun run = report({"--json", "--trust", "6", "7"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject dax = parseLine(lines[0]);
    EXPECT_EQ(dax.value("rows").toInt(), 2);
    // The older SELL row (Close 90) gives 74 and 106, which the next close, 100, reaches
    // neither; the newest row's levels are the ones the window and the report show.
    const QJsonObject stops = dax.value("stops").toObject();
    const QJsonArray levels = stops.value("levels").toArray();
    ASSERT_EQ(levels.size(), 2);
    // Index 2 is the profit level and index 3 the loss level. For a SELL at 90 the profit lies
    // below and the loss above, each 16 away. Since 74 < 100 < 106, neither was reached and both
    // places for that are null rather than 0.
    EXPECT_EQ(levels.at(0).toArray(),
              QJsonArray({"1998-01-01", "S", 74, 106, QJsonValue::Null, QJsonValue::Null, 1}));
    // A second, ordinary run supplies the levels of the plain report. They are compared as JSON
    // values without a tolerance, so both outputs have to give the same number.
    const QJsonObject values =
        parseLine(report({"--json", "6"}).out.trimmed()).value("values").toObject();
    EXPECT_EQ(levels.at(1).toArray().at(2), values.value("stopProfit"));
    EXPECT_EQ(levels.at(1).toArray().at(3), values.value("stopLoss"));
    EXPECT_EQ(levels.at(1).toArray().at(2).toDouble(), 103.5);
    EXPECT_EQ(stops.value("summary").toString(),
              "stop profit reached within 1 day in 0 % of days; stop loss reached within 1 day "
              "in 0 % of days");
    // DailyProfit 7 and 1.5: two winning days of two.
    EXPECT_EQ(dax.value("rolling").toObject().value("allTimeWinRate").toDouble(), 1.0);
    const QJsonArray years = dax.value("months").toObject().value("years").toArray();
    ASSERT_EQ(years.size(), 1);
    // Month 0 is January, whose profit is the sum of the two days: 7 + 1.5 = 8.5.
    EXPECT_EQ(years.at(0).toObject().value("months").toArray().at(0).toDouble(), 8.5);

    // The row whose levels cannot be worked out is named with why.
    const QJsonObject one = parseLine(lines[1]);
    const QJsonArray without = one.value("stops").toObject().value("withoutLevels").toArray();
    ASSERT_EQ(without.size(), 1);
    EXPECT_EQ(without.at(0).toObject().value("date").toString(), "1998-01-02");
    EXPECT_TRUE(without.at(0).toObject().value("reason").toString().startsWith("no value for"));
    EXPECT_TRUE(one.value("stops").toObject().value("summary").toString().endsWith(
        "; 1 day without levels"));

    // The text is the sheet's, in the locale of the run.
    const ReportRun text = report({"--trust", "DAX 40"});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    std::unique_ptr<netfile::NetworkFile> file =
        netfile::NetworkFile::openFile(s_path.toStdString());
    const QLocale german(QLocale::German, QLocale::Germany);
    instrument::SelectionOptions options;
    options.locale = german;
    const instrument::InstrumentSelection s =
        instrument::computeSelection(*file, instrument::WindowKind::Indx, 6, options);
    // Expected and printed text come from the same function; the literal best month below ties the
    // result to the 8.5 found above, written the German way.
    EXPECT_EQ(text.out, report::trustText(s, instrument::trust::trustSheet(s), german));
    EXPECT_TRUE(text.out.contains(QStringLiteral("Best month: Jan 1998, 8,50")));

    // The sheet exists as text and JSON only; together with --csv or --png it is refused as a
    // wrong command line.
    EXPECT_EQ(report({"--trust", "--csv", "6"}).status, 2);
    EXPECT_EQ(report({"--trust", "--png", "x.png", "6"}).status, 2);
}

TEST_F(ReportCli, ExitStatuses)
{
    // withFile decides whether the fixture's --file is put before the arguments. Cases that name
    // their own file, or none, are run without it.
    struct Case {
        QStringList args;
        bool withFile;
        int status;
        const char *onStderr;
    };
    const QString folder = QString::fromStdString(s_dir->path());
    // Status 2 stands for a wrong command line, 3 for a network file that cannot be opened and 4
    // for an instrument without data. 0 and 25 lie just outside the ids 1 to 24, "-1" is taken for
    // an option and so gets the usage text, and the number of twenty digits does not fit into 64
    // bits. Where arguments and file are both at fault, as with diff --csv, the arguments are
    // named first.
    const Case cases[] = {
        {{}, true, 2, "usage:"},
        {{"0"}, true, 2, "unknown instrument"},
        {{"25"}, true, 2, "unknown instrument"},
        {{"-1"}, true, 2, "usage:"},
        {{"99999999999999999999"}, true, 2, "unknown instrument"},
        {{""}, true, 2, "unknown instrument"},
        {{"--json", "nonsense"}, true, 2, "unknown instrument"},
        {{"--png", "x.png", "--chart", "Date", "6"}, true, 2, "No Graph For This Data Set"},
        {{"--file", folder, "6"},
         false,
         3,
         "You Have Tried To Run KORVANE Without The NetWork File"},
        {{"--file", "/dev/null", "6"}, false, 3, "Missing Network File"},
        {{"--file", s_notJet, "6"}, false, 3, "Missing Network File"},
        {{"--file", folder + "/none.ntw", "6"}, false, 3, "Now Run KORVANE Again"},
        {{"6", "3 com"}, true, 4, "3 COM"},
        {{"--help"}, true, 0, ""},
        {{"--seed", "1", "6"}, true, 2, "unknown option --seed"},
        {{"board", "6"}, true, 2, "board takes no instrument"},
        {{"board", "--today", "2024-13-01"}, true, 2, "--today needs a date"},
        {{"--today", "2024-01-08", "6"}, true, 2, "--today is for board"},
        {{"diff", s_path}, false, 2, "diff needs two files"},
        {{"diff", "--csv", s_path, s_path}, false, 2, "diff takes no --csv"},
        {{"diff", s_path, s_notJet}, false, 3, "Missing Network File"},
        {{"diff", "--exit-code", s_path, s_notJet}, false, 3, "Missing Network File"},
        {{"--exit-code", "6"}, true, 2, "--exit-code is for diff"},
        {{"board", "--exit-code"}, true, 2, "--exit-code is for diff"},
        {{"--file", s_notJet, "board"}, false, 3, "Missing Network File"},
        {{"--html", "", "6"}, true, 2, "--html needs a folder"},
        {{"--since", s_path, "6"}, true, 2, "--since is for --html"},
        {{"--html", folder + "/page", "--json"}, true, 2, "--html cannot be combined"},
        {{"--html", folder + "/page", "--trust", "6"}, true, 2, "--html cannot be combined"},
        {{"board", "--html", folder + "/page"}, true, 2, "board takes no --html"},
        {{"--html", folder + "/page", "nonsense"}, true, 2, "unknown instrument"},
        {{"--html", folder + "/page", "--since", s_notJet, "6"}, true, 3, "Missing Network File"},
    };
    for (const Case &c : cases) {
        const ReportRun run = c.withFile ? report(c.args) : runReport(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString() << "\n"
                                        << run.err.toStdString();
        // An empty expected text is contained in any output, so for --help this checks nothing and
        // only the status counts.
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.onStderr))) << c.onStderr << " not in\n"
                                                                     << run.err.toStdString();
    }
}

// The briefing page: the instruments named (all without one), compared with --since, an instrument
// without data named as on the board, a folder that cannot be made reported with status 1.
TEST_F(ReportCli, BriefingPageOfTheInstrumentsNamed)
{
    // A folder of the test's own, without a "briefing" in it: the program has to create the output
    // folder itself.
    testsupport::TempDir dir;
    const QString folder = QString::fromStdString(dir.file("briefing"));
    const QString page = folder + QStringLiteral("/index.html");
    // A page that cannot be read gives an empty string, so the checks on its content fail instead
    // of the test stopping.
    const auto readPage = [&page] {
        QFile file(page);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    ReportRun run = report({"--html", folder, "--today", "1998-01-06", "6", "16"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The page goes into the folder and the message about it to standard error, so standard output
    // stays free.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("korvane-report: briefing written to ") + page))
        << run.err.toStdString();
    QString html = readPage();
    EXPECT_TRUE(html.contains(QLatin1String("id=\"i6\"")));
    EXPECT_TRUE(html.contains(QLatin1String("id=\"i16\"")));
    EXPECT_FALSE(html.contains(QLatin1String("id=\"i1\"")));
    // The advisor's worked example, in the locale of the run (de_DE).
    EXPECT_TRUE(html.contains(QLatin1String(">103,50<"))) << html.toStdString();
    EXPECT_TRUE(
        html.contains(QLatin1String("Days late are counted to <time datetime=\"1998-01-06\">")));

    // No instrument named means all of them, so the ones without data give status 4 although the
    // page is written. Comparing the file with itself has to yield no changes. The page replaces
    // the earlier one in the same folder.
    run = report({"--html", folder, "--since", s_path});
    EXPECT_EQ(run.status, 4);
    EXPECT_TRUE(run.err.contains(QLatin1String("korvane-report: 20 ")));
    html = readPage();
    EXPECT_TRUE(html.contains(QLatin1String("compared with fixture.ntw")));
    EXPECT_TRUE(html.contains(QLatin1String("<li>No changes.</li>")));
    EXPECT_TRUE(html.contains(QLatin1String("id=\"i1\"")));

    // A plain file stands where a folder would be needed. Creating "sub" below it fails whatever
    // rights the user has, which a folder without write permission would not ensure for root.
    QFile plain(QString::fromStdString(dir.file("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    run = report({"--html", plain.fileName() + QStringLiteral("/sub"), "6"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("the briefing was not written")))
        << run.err.toStdString();
}

// Why a file cannot be opened is said once, after the path that was tried (also with --file).
TEST_F(ReportCli, CannotOpenNamesThePathTriedOnceAndWhy)
{
    const QString folder = QString::fromStdString(s_dir->path());
    const std::pair<QString, const char *> cases[] = {
        {folder, "it is a folder, not a file"},
        {folder + "/none.ntw", "the file does not exist"},
        {"/dev/null", "it is not a regular file"},
        {s_notJet, "it is not a Jet (Access) database"},
        {s_short, "it is too small to be a database"},
    };
    for (const auto &[path, why] : cases) {
        const ReportRun run = runReport({"--file", path, "6"});
        EXPECT_EQ(run.status, 3);
        EXPECT_TRUE(run.err.contains(
            QStringLiteral("korvane-report: cannot open %1: %2").arg(path, QString::fromUtf8(why))))
            << run.err.toStdString();
        // The notice names the folder on a line of its own; the reason's line names the path once.
        const QStringList lines = run.err.split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("korvane-report: cannot open "))) {
                // Counts the path in the reason's line only. A second occurrence would mean that a
                // lower layer's message, already naming the path, was joined to the prefix. The
                // line is known to exist from the check above.
                EXPECT_EQ(line.count(path), 1) << line.toStdString();
            }
        }
    }
}

TEST_F(ReportCli, HelpAndVersionOnStandardOutput)
{
    // Run without --file: help has to work when there is no network file, and has to leave
    // standard error empty.
    for (const char *option : {"--help", "-h"}) {
        const ReportRun run = runReport({option});
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: korvane-report"))) << option;
        EXPECT_EQ(run.err, QString());
    }
    const ReportRun version = runReport({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QStringLiteral("korvane-report 1.100\n"));
}

// A full disk must not pass for success: the report, the JSON and the PNG alike.
TEST_F(ReportCli, FailedWritesEndWithAMessageAndStatus1)
{
    const QString full = QStringLiteral("/dev/full");
    // "all" would end with 4 because of the instruments without data, as
    // NoDataNamesTheInstrumentAndReportsTheOthers shows. Status 1 is expected here, so a failed
    // write outranks missing data.
    for (const QStringList &args :
         {QStringList{"all"}, QStringList{"--json", "--stats", "all"}, QStringList{"--help"}}) {
        // Linux lets /dev/full be opened but refuses each write with "no space left". With
        // buffered output the error may appear only at the final flush, so the program has to
        // check that too.
        const ReportRun run = runReport(QStringList{"--file", s_path} + args,
                                        QStringLiteral(KORVANE_REPORT_EXE), full);
        EXPECT_EQ(run.status, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral(
            "korvane-report: cannot write standard output: No space left on device")))
            << run.err.toStdString();
    }
    const ReportRun png = report({"--png", full, "6"});
    // Writing a picture to a temporary file and renaming it over the target would replace the
    // device node, and the write would seem to succeed.
    EXPECT_FALSE(QFileInfo(full).isFile()) << "the device was replaced by a file";
    EXPECT_EQ(png.status, 1);
    EXPECT_TRUE(png.err.contains(QStringLiteral(
        "korvane-report: no chart of 6: cannot write /dev/full: No space left on device")))
        << png.err.toStdString();
}

// The same "values" and the same --csv in every locale, while the display texts follow it. The
// locales are made for the test with localedef (their sources come with the Debian package
// locales, which scripts/install-deps brings), so the outcome does not depend on the locales a
// machine happens to have.
TEST_F(ReportCli, ValuesAndCsvAreTheSameInEveryLocale)
{
    testsupport::TempDir locales;
    const QString locPath = QString::fromStdString(locales.path());
    const QStringList names = {"C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    // The first name, C.UTF-8, is not built here. For the others the source is the part before the
    // dot, de_DE for de_DE.UTF-8, while the output folder keeps the full name, by which glibc
    // looks it up under LOCPATH.
    for (const QString &name : names.mid(1)) {
        QProcess localedef;
        localedef.start("localedef", {"-i", name.section('.', 0, 0), "-f", "UTF-8",
                                      locPath + QLatin1Char('/') + name});
        ASSERT_TRUE(localedef.waitForFinished(120000)) << name.toStdString();
        ASSERT_EQ(localedef.exitCode(), 0)
            << "localedef " << name.toStdString() << ": "
            << localedef.readAllStandardError().toStdString()
            << " (scripts/install-deps installs the package locales)";
    }

    // Each list gets one entry per locale, in the order of names, so entry 0, from C.UTF-8, is the
    // reference for the comparisons after the loop.
    QList<QJsonArray> values;
    QStringList csvs, captions, boards, diffs, lives;
    const QString other =
        QString::fromStdString(testsupport::writeNetworkFile(s_dir->file("locale-other.ntw"), {}));
    const QString dataHome = liveDataHome();
    for (const QString &name : names) {
        const QProcessEnvironment env = reportEnvironment(name, locPath);
        const QString program = QStringLiteral(KORVANE_REPORT_EXE);
        // Only this run is given the data folder with the ledger. The others keep the folder that
        // does not exist.
        const ReportRun live = runReport({"--file", s_liveFile, "--live", "--json", "1", "6", "13"},
                                         program, {}, reportEnvironment(name, locPath, dataHome));
        EXPECT_EQ(live.status, 0) << live.err.toStdString();
        lives.append(live.out);
        const ReportRun json = runReport(
            {"--file", s_path, "--json", "--stats", "1", "6", "7", "16"}, program, {}, env);
        ASSERT_EQ(json.status, 0) << name.toStdString() << ": " << json.err.toStdString();
        // No complaint about a locale that is not there.
        EXPECT_EQ(json.err, QString()) << name.toStdString();
        QJsonArray perInstrument;
        QString caption;
        for (const QString &line : json.out.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject o = parseLine(line);
            // "values" is the machine form that must not change with the locale; the captions are
            // collected as its counterpart, which must.
            perInstrument.append(o.value("values"));
            caption += o.value("signalCaption").toString() + QLatin1Char('|');
        }
        ASSERT_EQ(perInstrument.size(), 4);
        values.append(perInstrument);
        captions.append(caption);
        const ReportRun csv =
            runReport({"--file", s_path, "--csv", "1", "6", "7", "16"}, program, {}, env);
        ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
        csvs.append(csv.out);
        QString board;
        for (const char *form : {"--json", "--csv"})
            board += runReport({"--file", s_path, "board", form, "--today", "2024-03-12"}, program,
                               {}, env)
                         .out;
        boards.append(board);
        // diff takes its two files as arguments, the older first, and is therefore run without
        // --file.
        diffs.append(runReport({"diff", "--json", other, s_path}, program, {}, env).out);
    }
    for (qsizetype i = 1; i < names.size(); ++i) {
        EXPECT_EQ(values[i], values[0]) << names[i].toStdString();
        EXPECT_EQ(csvs[i], csvs[0]) << names[i].toStdString();
        EXPECT_EQ(boards[i], boards[0]) << names[i].toStdString();
        EXPECT_EQ(diffs[i], diffs[0]) << names[i].toStdString();
        EXPECT_EQ(lives[i], lives[0]) << names[i].toStdString();
    }
    // The retrained network's record: its first six published days, later rewritten, in
    // machine text (the figures themselves are worked out in the ledger's tests).
    const QStringList liveLines = lives[0].split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(liveLines.size(), 3);
    const QJsonObject dem = parseLine(liveLines[0]);
    EXPECT_EQ(dem.value("first").toString(), QStringLiteral("2026-03-02"));
    EXPECT_EQ(dem.value("netProfit").toObject().value("published").toDouble(), -0.01);
    EXPECT_EQ(dem.value("rewrites").toArray().size(), 6);
    EXPECT_EQ(dem.value("rewrites").toArray().at(0).toObject().value("date").toString(),
              QStringLiteral("2026-03-02"));
    EXPECT_TRUE(dem.value("verdict").toString().startsWith(QStringLiteral("Since 2026-03-02")))
        << dem.value("verdict").toString().toStdString();
    // The new-training date as machine text, with its time of day.
    EXPECT_TRUE(boards[0].contains(QStringLiteral("\"newTrainDate\":\"2024-03-11 17:26:25\"")))
        << boards[0].toStdString();
    EXPECT_TRUE(boards[0].contains(QStringLiteral(",2024-03-11 17:26:25,,\n")));
    EXPECT_TRUE(diffs[0].contains(QStringLiteral("\"newTrainDate\":\"2024-03-11 17:26:25\"")))
        << diffs[0].toStdString();
    // The locales were in force: each shows the dates and numbers its own way.
    EXPECT_EQ(QSet<QString>(captions.begin(), captions.end()).size(), names.size())
        << captions.join('\n').toStdString();

    // Entry 1 is id 6, the second of the ids asked for.
    const QJsonObject dax = values[0].at(1).toObject();
    EXPECT_EQ(dax.value("date").toString(), QStringLiteral("1998-01-02"));
    // 1998-01-02 was a Friday, so the next signal is due on Monday, the 5th.
    EXPECT_EQ(dax.value("nextSignalDate").toString(), QStringLiteral("1998-01-05"));
    EXPECT_EQ(dax.value("close").toDouble(), 100.0);
    EXPECT_EQ(dax.value("signal").toString(), QStringLiteral("B"));
    EXPECT_EQ(dax.value("stopLossAgain").toDouble(), 97.1);
    EXPECT_EQ(dax.value("columns").toArray().size(), 16);
    EXPECT_EQ(dax.value("stats").toArray().at(1).toArray().at(0).toString(),
              QStringLiteral("1998-01-02"));
    // Entry 2 is id 7, whose stops cannot be worked out. The level is null, which a reader can
    // tell from a price of 0.
    EXPECT_TRUE(values[0].at(2).toObject().value("stopLoss").isNull());
    const QStringList csvLines = csvs[0].split('\n', Qt::SkipEmptyParts);
    // One header line, then the rows of ids 1, 6, 7 and 16: 1 + 3 + 2 + 1 + 3 = 10. Index 6 is
    // therefore the single row of id 7: the header is 0, id 1 has 1 to 3 and id 6 has 4 and 5.
    EXPECT_EQ(csvLines.size(), 1 + 3 + 2 + 1 + 3);
    EXPECT_TRUE(csvLines[0].startsWith(QStringLiteral("id,Date,Close,Sign,DailyProfit,")));
    EXPECT_TRUE(csvLines[6].startsWith(QStringLiteral("7,1998-01-02,100,SELL,")))
        << csvLines[6].toStdString();
}

// --live reads the ledger of the user's data folder and only reads it: none yet is a record
// without days, a damaged one is named and left where it is.
TEST_F(ReportCli, LiveRecordFromTheLedger)
{
    const QString dataHome = liveDataHome();
    const QProcessEnvironment english = reportEnvironment(QStringLiteral("C.UTF-8"), {}, dataHome);
    const QString program = QStringLiteral(KORVANE_REPORT_EXE);
    const ReportRun text =
        runReport({"--file", s_liveFile, "--live", "US$-DEM"}, program, {}, english);
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.startsWith(QStringLiteral("1 US$-DEM (Cur): live record\nSince ")))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QStringLiteral("Signals changed later:\n  2026-03-02: "
                                                 "published SELL, now BUY\n")))
        << text.out.toStdString();

    // The board's Live group from the same ledger.
    const ReportRun board = runReport(
        {"--file", s_liveFile, "board", "--json", "--today", "2026-03-16"}, program, {}, english);
    const QStringList boardLines = board.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(boardLines.size(), 24) << board.err.toStdString();
    const QJsonObject dem = parseLine(boardLines[0]);
    EXPECT_EQ(dem.value("id").toInt(), 1);
    EXPECT_EQ(dem.value("rewritten").toInt(), 6);
    // One ninth has no exact binary form, hence the comparison within rounding.
    EXPECT_DOUBLE_EQ(dem.value("liveHitRatio").toDouble(), 1.0 / 9);

    // A data folder without a korvane subfolder. A ledger that does not exist yet is a normal
    // state with status 0, unlike the damaged one below.
    testsupport::TempDir empty;
    const ReportRun none = runReport(
        {"--file", s_liveFile, "--live", "6"}, program, {},
        reportEnvironment(QStringLiteral("C.UTF-8"), {}, QString::fromStdString(empty.path())));
    EXPECT_EQ(none.status, 0) << none.err.toStdString();
    EXPECT_TRUE(none.out.contains(QStringLiteral("Nothing recorded yet")));

    QDir().mkpath(QString::fromStdString(empty.file("korvane")));
    const std::string damaged = empty.file("korvane/ledger.sqlite");
    // The text is no SQLite header, so the file cannot be opened as a ledger. The temporary stream
    // closes at the end of the statement, before the program runs.
    std::ofstream(damaged, std::ios::binary) << std::string(8192, 'x');
    const ReportRun broken = runReport(
        {"--file", s_liveFile, "--live", "6"}, program, {},
        reportEnvironment(QStringLiteral("C.UTF-8"), {}, QString::fromStdString(empty.path())));
    EXPECT_EQ(broken.status, 3);
    EXPECT_TRUE(broken.err.contains(QStringLiteral("is damaged"))) << broken.err.toStdString();
    // The unchanged size shows that the program did not replace the damaged ledger with a new,
    // empty one.
    EXPECT_EQ(std::filesystem::file_size(damaged), 8192u);

    EXPECT_EQ(report({"--live", "--csv"}).status, 2);
    EXPECT_EQ(report({"board", "--live"}).status, 2);
}

// The briefing with a ledger in the data folder: the board's Live group and, per instrument, the
// verdict and the figures --live prints, with their notes; a valid page. Without a ledger none of
// it; a damaged one leaves the page without it and says so.
TEST_F(ReportCli, BriefingHoldsTheLiveRecordOfTheLedger)
{
    const QString program = QStringLiteral(KORVANE_REPORT_EXE);
    testsupport::TempDir dir;
    const QString folder = QString::fromStdString(dir.file("briefing"));
    // Each call writes to the same folder and replaces the page before it, so the content is
    // returned instead of being read later. The messages come with it for the case of the damaged
    // ledger.
    const auto briefing = [&](const QString &dataHome) {
        const ReportRun run = runReport(
            {"--file", s_liveFile, "--html", folder, "--today", "2026-03-16", "1", "6", "13"},
            program, {}, reportEnvironment(QStringLiteral("C.UTF-8"), {}, dataHome));
        // The status has to be 0 for the damaged ledger too: here the live record is an addition
        // to the page, whereas --live has nothing else to print and ends with 3.
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        QFile page(folder + QStringLiteral("/index.html"));
        EXPECT_TRUE(page.open(QIODevice::ReadOnly));
        return std::pair{QString::fromUtf8(page.readAll()), run.err};
    };
    const QString dataHome = liveDataHome();
    const QString html = briefing(dataHome).first;
    EXPECT_TRUE(
        html.contains(QLatin1String("<th scope=\"col\" class=\"num\">Live Hit Ratio</th>"
                                    "<th scope=\"col\" class=\"num\">Live Rewritten</th>")));
    EXPECT_TRUE(html.contains(QLatin1String("data-label=\"Live Rewritten\">6</td>")));
    for (const char *note : {"note-livecolumns", "note-live", "note-rewrite"})
        EXPECT_TRUE(html.contains(QStringLiteral("<li id=\"%1\">").arg(QLatin1String(note))))
            << note;

    // Each instrument's verdict and table as --live prints them.
    const ReportRun live = runReport({"--file", s_liveFile, "--live", "1", "6", "13"}, program, {},
                                     reportEnvironment(QStringLiteral("C.UTF-8"), {}, dataHome));
    ASSERT_EQ(live.status, 0) << live.err.toStdString();
    // The text table separates its columns by at least two spaces, so splitting there keeps a
    // label such as one of several words in one piece.
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    int verdicts = 0, rows = 0;
    for (const QString &line : live.out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Since "))) {
            ++verdicts;
            // The printed line has to be escaped before it can be found in the page. toHtmlEscaped
            // leaves the apostrophe alone, but the page writes it as &#39;, so that is replaced
            // separately.
            EXPECT_TRUE(html.contains(
                QStringLiteral("<p>%1<sup>")
                    .arg(line.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")))))
                << line.toStdString();
        }
        const QStringList cells = line.trimmed().split(gap);
        // A row of figures has a label and three values. The heading row splits into four cells
        // too and is recognised by its first word.
        if (cells.size() == 4 && cells[0] != QLatin1String("Figure")) {
            ++rows;
            EXPECT_TRUE(html.contains(
                QStringLiteral("<tr><th scope=\"row\">%1</th><td class=\"num\">%2</td><td "
                               "class=\"num\">%3</td><td class=\"num\">%4</td></tr>")
                    .arg(cells[0], cells[1], cells[2], cells[3])))
                << line.toStdString();
        }
    }
    // Three instruments give three verdicts and, with six figures each, 18 rows. Without these
    // counts the loop would also pass when it recognised no line at all.
    EXPECT_EQ(verdicts, 3);
    EXPECT_EQ(rows, 3 * 6);
    EXPECT_TRUE(html.contains(QLatin1String("<li>2026-03-02: published SELL, now BUY</li>")));

    QProcess tidy;
    tidy.start(QStringLiteral("tidy"), {"-q", "-e", "-utf8"});
    tidy.write(html.toUtf8());
    // tidy reads the page from standard input until it ends; without closing the channel it would
    // wait for more until the timeout.
    tidy.closeWriteChannel();
    ASSERT_TRUE(tidy.waitForFinished(60000));
    // tidy exits with 1 for warnings and 2 for errors, so 0 means that it found neither.
    EXPECT_EQ(tidy.exitCode(), 0) << tidy.readAllStandardError().toStdString();

    // No ledger: the page without the live record.
    testsupport::TempDir empty;
    const QString plain = briefing(QString::fromStdString(empty.path())).first;
    for (const char *text : {"Live Hit Ratio", "Live record", "note-live"})
        EXPECT_FALSE(plain.contains(QLatin1String(text))) << text;

    QDir().mkpath(QString::fromStdString(empty.file("korvane")));
    std::ofstream(empty.file("korvane/ledger.sqlite"), std::ios::binary) << std::string(8192, 'x');
    const auto [damagedPage, err] = briefing(QString::fromStdString(empty.path()));
    // Apart from the message on standard error, a damaged ledger has to give the same page as no
    // ledger, character for character. The fixed --today makes the two runs comparable.
    EXPECT_EQ(damagedPage, plain);
    EXPECT_TRUE(err.contains(QLatin1String("korvane-report: no live record: ")))
        << err.toStdString();
}

TEST_F(ReportCli, NoDataNamesTheInstrumentAndReportsTheOthers)
{
    const ReportRun run = report({"--json", "all"});
    EXPECT_EQ(run.status, 4);
    // Ids 1, 6, 7 and 16 have rows; the other twenty are named on standard error.
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // Instruments without data do not keep the others from being printed. The lines are in id
    // order, so the last is 16.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(parseLine(lines[3]).value("id").toInt(), 16);
    EXPECT_TRUE(run.err.contains(instrument::noStatisticsText(20)));
    // One message for each of the missing ones: 24 - 4 = 20.
    EXPECT_EQ(run.err.count(QStringLiteral("no STAT rows")), 20);
}

TEST_F(ReportCli, ChartPicturesAtTheSizeOfGraph1)
{
    testsupport::TempDir out;
    // With a single instrument the picture is written to the very path given.
    const QString one = QString::fromStdString(out.file("one.png"));
    ReportRun run = report({"--png", one, "6"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(one));
    // The expected size is converted from the window's twips by the same function and constants,
    // so it follows when they change.
    const QSize graph1 = core::twipsSize(instrument::graph1Width, instrument::graph1Height);
    QImage image(one);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), graph1);
    QSet<QRgb> colours;
    // Every third pixel in both directions is enough to count colours; an empty picture would show
    // a single one.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3); // something is drawn

    const QString several = QString::fromStdString(out.file("col.png"));
    // The column is matched whatever its case. With several instruments each picture gets the id
    // before the extension, col-6.png for id 6, and the name given is itself not written, as
    // checked below.
    run = report({"--png", several, "--chart", "closE", "6", "16", "20"});
    EXPECT_EQ(run.status, 4); // id 20 has no data, and no picture
    for (const char *name : {"col-6.png", "col-16.png"}) {
        const QImage picture(QString::fromStdString(out.file(name)));
        EXPECT_EQ(picture.size(), graph1) << name;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out.file("col-20.png"))));
    EXPECT_FALSE(QFile::exists(several));

    // The folder of the picture has to exist; it is not created.
    run = report({"--png", QString::fromStdString(out.file("no/such/dir.png")), "6"});
    EXPECT_EQ(run.status, 1);
}

TEST_F(ReportCli, DefaultFileIsFoundBesideTheProgramWhateverItsCase)
{
    namespace fs = std::filesystem;
    testsupport::TempDir programDir;
    const fs::path dir(programDir.path());
    // The program is copied because it looks for the network file in its own folder, which has to
    // be one the test can fill. The reader goes along, since without it the run would end as an
    // incomplete installation before the file is looked for.
    fs::copy_file(KORVANE_REPORT_EXE, dir / "korvane-report");
    fs::copy_file(KORVANE_JETREAD_EXE, dir / fs::path(KORVANE_JETREAD_EXE).filename());
    const QString program = QString::fromStdString((dir / "korvane-report").string());

    ReportRun run = runReport({"6"}, program);
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Missing Network File")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("Folder of the network file: %1/\n")
                                     .arg(QString::fromStdString(programDir.path()))))
        << run.err.toStdString();

    // The name differs from KOR.ntw in case only and still has to be found on a file system that
    // tells the two apart.
    fs::copy_file(s_path.toStdString(), dir / "kor.NTW");
    run = runReport({"6"}, program);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Basic Signal: BUY 100,00")));
}

} // namespace

namespace {

// The programs laid out as `cmake --install` lays them out, under a prefix of the test's own.
struct InstalledLayout {
    // Declared first, and with an initialised path before the constructor body uses it through
    // file() and reader().
    testsupport::TempDir prefix;
    std::string reader() const { return prefix.file("libexec/korvane/korvane-jetread"); }
    QString program() const { return QString::fromStdString(prefix.file("bin/korvane-report")); }
    InstalledLayout()
    {
        namespace fs = std::filesystem;
        for (const char *folder : {"bin", "libexec/korvane", "share/korvane"})
            fs::create_directories(prefix.file(folder));
        fs::copy_file(KORVANE_REPORT_EXE, prefix.file("bin/korvane-report"));
        fs::copy_file(KORVANE_JETREAD_EXE, reader());
    }
};

} // namespace

TEST_F(ReportCli, InstalledTheFileIsLookedForInTheUsersDataFolder)
{
    // The installation and the data folder are separate temporary folders, so a file found in one
    // cannot be mistaken for the other's.
    InstalledLayout installed;
    testsupport::TempDir dataHome;
    const QString home = QString::fromStdString(dataHome.path());

    // Found in neither place: expected in the data folder, since bin/ is no place for it.
    ReportRun run =
        runReport({"6"}, installed.program(), {}, reportEnvironment("de_DE.UTF-8", {}, home));
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Folder of the network file: %1/korvane/\n").arg(home)))
        << run.err.toStdString();

    // The same command as before, with the file now in the korvane subfolder: the only difference
    // between the two runs is its presence.
    std::filesystem::create_directories(dataHome.file("korvane"));
    std::filesystem::copy_file(s_path.toStdString(), dataHome.file("korvane/KOR.ntw"));
    run = runReport({"6"}, installed.program(), {}, reportEnvironment("de_DE.UTF-8", {}, home));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Basic Signal: BUY 100,00")));
}

// A reader that starts but writes nothing (not even the signature it sends before it looks at the
// file) is the installation's fault, named with how it ended; never a missing network file.
TEST_F(ReportCli, AReaderThatWritesNothingIsAnIncompleteInstallation)
{
    InstalledLayout installed;
    std::filesystem::remove(installed.reader());
    {
        // The inner block closes the script before it is run, because Linux refuses to execute a
        // file that is still open for writing.
        std::ofstream script(installed.reader());
        script << "#!/bin/sh\nexit 0\n";
    }
    // A file made by ofstream has no execute permission. Without it the reader could not be
    // started, which is a different failure from the one tested.
    std::filesystem::permissions(installed.reader(), std::filesystem::perms::owner_all);
    const ReportRun run = runReport({"--file", s_path, "6"}, installed.program());
    EXPECT_EQ(run.status, 5) << run.err.toStdString();
    // The whole of standard error is compared, so no further line may follow the message.
    EXPECT_EQ(run.err,
              QStringLiteral("korvane-report: KORVANE is not installed completely: "
                             "%1 ended without writing anything: it exited with status 0\n")
                  .arg(QString::fromStdString(installed.reader())));
    EXPECT_FALSE(run.err.contains(QStringLiteral("Missing Network File")));
}

TEST_F(ReportCli, AMissingReaderIsAnIncompleteInstallationNotAMissingFile)
{
    InstalledLayout installed;
    std::filesystem::remove(installed.reader());
    // The second form names no file and none is there, yet the status is 5 and not 3: the reader
    // is checked before the network file is looked for.
    for (const QStringList &args : {QStringList{"--file", s_path, "6"}, QStringList{"6"}}) {
        const ReportRun run = runReport(args, installed.program());
        EXPECT_EQ(run.status, 5);
        EXPECT_EQ(run.err, QStringLiteral("korvane-report: KORVANE is not installed completely: "
                                          "%1 is missing\n")
                               .arg(QString::fromStdString(installed.reader())));
        EXPECT_TRUE(run.out.isEmpty());
    }
}

namespace {

// The board as korvane-report prints it is the board the window shows: the same rows, from the
// same code, as CSV byte for byte and as JSON lines of the same values.
TEST_F(ReportCli, BoardPrintsTheWindowsRows)
{
    const auto file = netfile::NetworkFile::openFile(s_path.toStdString());
    // Computed for the date given to the program below and in the C locale, because CSV and JSON
    // are machine text even though the program itself runs in de_DE.
    const std::vector<instrument::BoardRow> rows =
        instrument::signalBoard(*file, QDate(2024, 1, 8), QLocale::c());

    // Instruments without data are printed and named on standard error, and say so by the
    // status, as when they are named one by one.
    const auto withoutData =
        std::count_if(rows.begin(), rows.end(), [](const auto &r) { return !r.problem.isEmpty(); });
    // Makes sure the fixture has such rows, as otherwise the status 4 below could not be expected.
    ASSERT_GT(withoutData, 0);
    const ReportRun csv = report({"board", "--csv", "--today", "2024-01-08"});
    EXPECT_EQ(csv.status, 4) << csv.err.toStdString();
    EXPECT_EQ(csv.out, instrument::boardCsv(rows));
    // One line of standard error for each instrument without data, and nothing else.
    EXPECT_EQ(csv.err.count(QLatin1Char('\n')), withoutData);
    EXPECT_TRUE(csv.err.contains(QStringLiteral("korvane-report: 2 US$-JPY (Cur): ")))
        << csv.err.toStdString();

    // The date is joined to the option by an equals sign here and given as a separate argument
    // above; both forms have to work.
    const ReportRun json = report({"board", "--json", "--today=2024-01-08"});
    EXPECT_EQ(json.status, 4) << json.err.toStdString();
    const QStringList lines = json.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(json.out, QString::fromStdString(report::boardJsonLines(rows)));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonObject o = parseLine(lines.at(i));
        const instrument::BoardRow &row = rows.at(static_cast<std::size_t>(i));
        EXPECT_EQ(o.value("id").toInt(), row.id);
        // An instrument without a signal gets a JSON null, not an empty text.
        EXPECT_EQ(o.value("signal").isNull(), !row.signal);
        EXPECT_EQ(o.value("lateness").toString(), instrument::latenessName(row.lateness));
        if (!row.problem.isEmpty()) {
            EXPECT_EQ(o.value("lateness").toString(), QStringLiteral("no data"));
        }
        // A stop level may be absent from a row, so it is compared only where there is one. The
        // first of them is the profit level.
        if (row.stops[0]) {
            EXPECT_DOUBLE_EQ(o.value("stopProfit").toDouble(), row.stops[0]->toDouble());
        }
    }

    // As text, in the locale of the run, with what the empty cells stand for.
    const ReportRun text = report({"board", "--today", "2024-01-08"});
    EXPECT_EQ(text.status, 4) << text.err.toStdString();
    EXPECT_TRUE(text.out.startsWith(QLatin1String("Window"))) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QLatin1String("Stop Profit")));
    // A heading and 24 instruments make 25 lines. One more follows for each row with a problem, be
    // it missing data or stops that cannot be worked out.
    EXPECT_EQ(text.out.count(QLatin1Char('\n')),
              25 + static_cast<int>(
                       std::count_if(rows.begin(), rows.end(), [](const instrument::BoardRow &r) {
                           return !r.problem.isEmpty() || !r.stopProblem.isEmpty();
                       })));
}

TEST_F(ReportCli, DiffOfTwoFiles)
{
    const ReportRun same = runReport({"diff", s_path, s_path});
    EXPECT_EQ(same.status, 0) << same.err.toStdString();
    EXPECT_EQ(same.out, QStringLiteral("No changes.\n"));
    // The JSON form prints a line per changed instrument and so nothing at all here; only the text
    // form says that there are no changes.
    EXPECT_EQ(runReport({"diff", "--json", s_path, s_path}).out, QString());

    // Against the default test file, every changed instrument on a line of its own, as the
    // window's comparison words it.
    const QString other = QString::fromStdString(
        testsupport::writeNetworkFile(s_dir->file("other.ntw"), testsupport::NetworkFixture{}));
    const auto older = netfile::NetworkFile::openFile(other.toStdString());
    const auto newer = netfile::NetworkFile::openFile(s_path.toStdString());
    // The older file comes first, in the same order as on the command line; swapped, the
    // differences would be reported the other way round.
    const instrument::NetworkDiff diff = instrument::compareNetworkFiles(*older, *newer);
    ASSERT_FALSE(diff.identical());
    const ReportRun json = runReport({"diff", "--json", other, s_path});
    EXPECT_EQ(json.status, 0) << json.err.toStdString();
    EXPECT_EQ(json.out, QString::fromStdString(report::diffJsonLines(diff)));
    for (const QString &line : json.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(parseLine(line).contains(QStringLiteral("rewrittenDays")));

    // --exit-code: status 6 when something changed, in either form, with the same output.
    for (const QStringList &form : {QStringList{}, QStringList{"--json"}}) {
        const ReportRun changed =
            runReport(QStringList{"diff", "--exit-code"} + form + QStringList{other, s_path});
        EXPECT_EQ(changed.status, 6) << form.join(' ').toStdString() << changed.err.toStdString();
        EXPECT_EQ(changed.out,
                  runReport(QStringList{"diff"} + form + QStringList{other, s_path}).out);
    }
    const ReportRun unchanged = runReport({"diff", "--exit-code", s_path, s_path});
    EXPECT_EQ(unchanged.status, 0) << unchanged.err.toStdString();
    EXPECT_EQ(unchanged.out, QStringLiteral("No changes.\n"));
}

struct PipeRun {
    // The raw status from waitpid, to be read with the WIF macros: it tells an exit from a death
    // by signal, which a plain exit code cannot.
    int waitStatus = 0;
    std::string err;
};

// korvane-report with its standard output a pipe whose reading end is already closed, as after
// `| head -1` has quit, and SIGPIPE at its default or ignored (as a shell's `trap '' PIPE`
// passes it on).
PipeRun runIntoClosedPipe(const QStringList &args, bool ignoreSigpipe)
{
    std::vector<std::string> texts{KORVANE_REPORT_EXE};
    for (const QString &a : args)
        texts.push_back(a.toStdString());
    std::vector<std::string> envTexts;
    for (const QString &e : reportEnvironment(QStringLiteral("C.UTF-8")).toStringList())
        envTexts.push_back(e.toStdString());
    // The pointers are taken only after both text vectors are complete, because growing a vector
    // may move its strings. Both arrays end with a null pointer, as execve requires. All of this
    // happens before the fork, so the child needs no memory allocation.
    std::vector<char *> argv, envp;
    for (std::string &t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    for (std::string &t : envTexts)
        envp.push_back(t.data());
    envp.push_back(nullptr);

    PipeRun run;
    int out[2], err[2];
    // With O_CLOEXEC the program does not inherit the original descriptors; the copies made by
    // dup2 lack the flag and stay open as its standard output and standard error.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    ::close(out[0]);
    // The reading end is closed before the fork, so neither process holds it. Were one still open,
    // the program's text would fit into the pipe's buffer and the write would succeed.
    const pid_t pid = ::fork();
    if (pid == 0) {
        struct sigaction action = {};
        // Both cases are set explicitly, since an ignored signal stays ignored across execve and
        // the test process may itself have been started that way.
        action.sa_handler = ignoreSigpipe ? SIG_IGN : SIG_DFL;
        ::sigaction(SIGPIPE, &action, nullptr);
        // The signal mask is inherited across execve too. A blocked SIGPIPE would stay pending
        // instead of ending the program. Should execve fail, _exit gives 127, which matches
        // neither expected outcome.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    char buffer[4096];
    ssize_t got = 0;
    // This ends when the last writing end is closed, which is why the parent has closed its own
    // copy. Reading before waiting also keeps the program from blocking on a full pipe.
    while ((got = ::read(err[0], buffer, sizeof buffer)) > 0)
        run.err.append(buffer, static_cast<std::size_t>(got));
    ::close(err[0]);
    EXPECT_GT(pid, 0);
    // After a failed fork pid is -1, and waitpid would take that to mean any child process.
    if (pid > 0)
        ::waitpid(pid, &run.waitStatus, 0);
    return run;
}

// A reader that stops early: with SIGPIPE at its default the program dies of it quietly, as most
// tools do; with SIGPIPE ignored the write fails with EPIPE, a failed output (status 1) with its
// reason.
TEST_F(ReportCli, AClosedPipeEndsTheProgramBySigpipeOrWithStatus1)
{
    const PipeRun killed = runIntoClosedPipe({"--file", s_path, "6"}, false);
    EXPECT_TRUE(WIFSIGNALED(killed.waitStatus) && WTERMSIG(killed.waitStatus) == SIGPIPE)
        << "wait status " << killed.waitStatus;
    EXPECT_EQ(killed.err, "");

    const PipeRun failed = runIntoClosedPipe({"--file", s_path, "6"}, true);
    EXPECT_TRUE(WIFEXITED(failed.waitStatus) && WEXITSTATUS(failed.waitStatus) == 1)
        << "wait status " << failed.waitStatus;
    EXPECT_EQ(failed.err, "korvane-report: cannot write standard output: Broken pipe\n");
}

} // namespace
