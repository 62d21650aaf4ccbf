// korvane-report run as a program on a network file written for the test.
#include "core/twips.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/selection/selectionchart.h"
#include "reportfixture.h"
#include "tempdir.h"
#include "tools/report/reportoutput.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <filesystem>
#include <gtest/gtest.h>

using namespace korvane;

namespace {

struct ReportRun {
    int status = -1;
    QString out, err;
};

ReportRun runReport(const QStringList &args,
                    const QString &program = QStringLiteral(KORVANE_REPORT_EXE))
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "de_DE.UTF-8");
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
    ReportRun run;
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2; // -2: crashed
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

class ReportCli : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir;
        s_path = QString::fromStdString(reporttest::writeReportFixture(s_dir->file("fixture.ntw")));
        s_notJet = QString::fromStdString(s_dir->file("notjet.ntw"));
        QFile text(s_notJet);
        if (text.open(QIODevice::WriteOnly))
            text.write(QByteArray(4096, 'x'));
    }
    static void TearDownTestSuite() { delete s_dir; }
    static ReportRun report(QStringList args)
    {
        return runReport(QStringList{"--file", s_path} + args);
    }

    static inline testsupport::TempDir *s_dir = nullptr;
    static inline QString s_path;
    static inline QString s_notJet; // a file that is no database
};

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
    const ReportRun run = report({"--json", "--stats", "DAX 40", "16", "7"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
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
    EXPECT_EQ(dax.value("stopLines").toArray().at(3).toString(),
              QStringLiteral("BUY Again   <= 97,10 - Or BUY Again >= 99,25"));
    EXPECT_FALSE(dax.contains("stopProblem"));

    const QJsonObject ibm = objects[1];
    EXPECT_EQ(ibm.value("name").toString(), QStringLiteral("IBM \"Big Blue\""));
    EXPECT_EQ(ibm.value("stats").toArray().at(2).toArray().at(1).toString(),
              QStringLiteral("99,7500"));
    const QJsonArray advice = ibm.value("advice").toArray();
    ASSERT_EQ(advice.size(), 2);
    EXPECT_EQ(advice.at(0).toString(), QString::fromStdString(reporttest::awkwardAdvice()));
    EXPECT_EQ(advice.at(1).toString(), QString::fromStdString(reporttest::longAdvice()));

    const QJsonObject ftse = objects[2];
    EXPECT_EQ(ftse.value("signal").toString(), QStringLiteral("SELL"));
    EXPECT_TRUE(ftse.value("stopProblem").toString().contains("AvgLoss"));
    for (const QJsonValue &line : ftse.value("stopLines").toArray())
        EXPECT_EQ(line.toString(), QString());
}

TEST_F(ReportCli, TextIsTheSelectionsText)
{
    const ReportRun run = report({"--stats", "mnuIBM"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    std::unique_ptr<netfile::NetworkFile> file =
        netfile::NetworkFile::openFile(s_path.toStdString());
    instrument::SelectionOptions options;
    options.locale = QLocale(QLocale::German, QLocale::Germany);
    options.statTexts = true;
    const instrument::InstrumentSelection s =
        instrument::computeSelection(*file, instrument::WindowKind::Nyse1, 16, options);
    EXPECT_EQ(run.out, report::selectionText(s, true));
    EXPECT_TRUE(run.out.contains(QStringLiteral("04.01.2024,\"99,7500\",SELL,")));
}

TEST_F(ReportCli, ExitStatuses)
{
    struct Case {
        QStringList args;
        bool withFile;
        int status;
        const char *onStderr;
    };
    const QString folder = QString::fromStdString(s_dir->path());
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
    };
    for (const Case &c : cases) {
        const ReportRun run = c.withFile ? report(c.args) : runReport(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString() << "\n"
                                        << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.onStderr))) << c.onStderr << " not in\n"
                                                                     << run.err.toStdString();
    }
}

TEST_F(ReportCli, NoDataNamesTheInstrumentAndReportsTheOthers)
{
    const ReportRun run = report({"--json", "all"});
    EXPECT_EQ(run.status, 4);
    // Ids 1, 6, 7 and 16 have rows; the other twenty are named on standard error.
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(parseLine(lines[3]).value("id").toInt(), 16);
    EXPECT_TRUE(run.err.contains(instrument::noStatisticsText(20)));
    EXPECT_EQ(run.err.count(QStringLiteral("no STAT rows")), 20);
}

TEST_F(ReportCli, ChartPicturesAtTheSizeOfGraph1)
{
    testsupport::TempDir out;
    const QString one = QString::fromStdString(out.file("one.png"));
    ReportRun run = report({"--png", one, "6"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(one));
    const QSize graph1 = core::twipsSize(instrument::graph1Width, instrument::graph1Height);
    QImage image(one);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), graph1);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3); // something is drawn

    const QString several = QString::fromStdString(out.file("col.png"));
    run = report({"--png", several, "--chart", "closE", "6", "16", "20"});
    EXPECT_EQ(run.status, 4); // id 20 has no data, and no picture
    for (const char *name : {"col-6.png", "col-16.png"}) {
        const QImage picture(QString::fromStdString(out.file(name)));
        EXPECT_EQ(picture.size(), graph1) << name;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out.file("col-20.png"))));
    EXPECT_FALSE(QFile::exists(several));

    run = report({"--png", QString::fromStdString(out.file("no/such/dir.png")), "6"});
    EXPECT_EQ(run.status, 1);
}

TEST_F(ReportCli, DefaultFileIsFoundBesideTheProgramWhateverItsCase)
{
    namespace fs = std::filesystem;
    testsupport::TempDir programDir;
    const fs::path dir(programDir.path());
    fs::copy_file(KORVANE_REPORT_EXE, dir / "korvane-report");
    fs::copy_file(KORVANE_JETREAD_EXE, dir / fs::path(KORVANE_JETREAD_EXE).filename());
    const QString program = QString::fromStdString((dir / "korvane-report").string());

    ReportRun run = runReport({"6"}, program);
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Missing Network File")));

    fs::copy_file(s_path.toStdString(), dir / "kor.NTW");
    run = runReport({"6"}, program);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Basic Signal: BUY 100,00")));
}

} // namespace
