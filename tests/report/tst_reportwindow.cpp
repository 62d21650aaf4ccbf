// One test drives both: the instrument window selects an instrument in a network file, and
// korvane-report reports the same instrument of the same file; every caption, stop line, advice
// line and grid cell must be the same text.
#include "instrument/logic/instrumenttable.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/widgets/advicegridmodel.h"
#include "instrument/widgets/captionedgrid.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/statgridmodel.h"
#include "netfile/session.h"
#include "reportfixture.h"
#include "tests/support/tempdir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace korvane;
using namespace korvane::instrument;

namespace {

// Runs the report program to its end and hands back both streams and the exit code. Only LC_ALL is
// changed in the inherited environment, and it outranks LANG and the other LC_ variables, so the
// machine's own settings cannot alter the number and date formats.
QProcess::ExitStatus runReport(const QStringList &args, QByteArray &out, QByteArray &err,
                               int &status)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "de_DE.UTF-8");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVANE_REPORT_EXE), args);
    p.waitForFinished(60000);
    out = p.readAllStandardOutput();
    err = p.readAllStandardError();
    status = p.exitCode();
    return p.exitStatus();
}

// toString() gives an empty text for a value that is not a JSON string, so a cell written as a
// number would show up as a difference from the window.
QStringList strings(const QJsonArray &array)
{
    QStringList list;
    for (const QJsonValue &v : array)
        list.append(v.toString());
    return list;
}

} // namespace

// The fixture file is written once and then only read. Each test opens it in a session of its own,
// so no window state passes from one to the next.
class ReportWindowTest : public QObject {
    Q_OBJECT

private:
    testsupport::TempDir m_dir;
    QString m_path;

private slots:
    // The default locale has to be set before a window is built, and Qt Test runs this slot ahead
    // of the tests.
    void initTestCase()
    {
        // The window takes the default locale; the report the system's, from LC_ALL.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_path = QString::fromStdString(reporttest::writeReportFixture(m_dir.file("KOR.ntw")));
    }

    // One row for each instrument of the fixture that has statistics. The one without them, id 20,
    // has its own test below.
    void sameTexts_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("Cur US$-DEM") << 1;
        QTest::newRow("Indx worked example") << 6;
        QTest::newRow("Indx empty AvgLoss") << 7;
        QTest::newRow("Nyse1 awkward advice") << 16;
    }
    // The window is filled first and serves as the expected side; the report program then reads
    // the same file in a process of its own. The two share no state, so equal texts mean that both
    // came to the same result.
    void sameTexts()
    {
        QFETCH(int, id);
        netfile::Session session;
        session.network = netfile::NetworkFile::openFile(m_path.toStdString());
        InstrumentWindow window(instrumentById(id)->window, session, QSize(1000, 700));
        // An empty pump, so that calling it handles no events in the middle of the selection.
        window.setEventPump([] {});
        window.resize(1000, 700);
        window.show();
        QVERIFY(window.selectInstrument(id));
        QVERIFY2(window.problem().isEmpty(), qPrintable(window.problem()));

        QByteArray out, err;
        int status = -1;
        QCOMPARE(runReport({"--file", m_path, "--json", "--stats", QString::number(id)}, out, err,
                           status),
                 QProcess::NormalExit);
        QCOMPARE(status, 0);
        const QJsonObject report = QJsonDocument::fromJson(out).object();
        // Output that isn't a JSON object parses to an empty one. Stopping here shows the raw
        // output instead of a string of puzzling differences.
        QVERIFY2(!report.isEmpty(), out.constData());

        QCOMPARE(report.value("window").toString(), window.traits().name);
        QCOMPARE(report.value("signalCaption").toString(), window.signalCaption());
        QCOMPARE(report.value("adviceCaption").toString(), window.adviceGrid()->caption());
        QCOMPARE(report.value("stopCaption").toString(), window.stopCaption());
        const QStringList lines = strings(report.value("stopLines").toArray());
        // Guards the indexing in the loop below.
        QCOMPARE(lines.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(lines[i], window.panelText(i));
        // The report leaves this member out when there is no problem; a missing member reads as an
        // empty text, which then equals the window's empty one.
        QCOMPARE(report.value("stopProblem").toString(), window.stopProblem());
        QCOMPARE(report.value("name").toString() + QStringLiteral(" - Net Profit"),
                 window.chart().title());

        const QStringList advice = strings(report.value("advice").toArray());
        QCOMPARE(advice.size(), window.adviceModel().rowCount());
        for (int r = 0; r < advice.size(); ++r)
            QCOMPARE(advice[r], window.adviceModel().index(r, 0).data().toString());

        const QJsonArray stats = report.value("stats").toArray();
        // The "rows" member and the length of "stats" are checked separately, since the count is
        // written on its own.
        QCOMPARE(report.value("rows").toInt(), window.statModel().rowCount());
        QCOMPARE(stats.size(), window.statModel().rowCount());
        for (int r = 0; r < stats.size(); ++r) {
            const QStringList cells = strings(stats.at(r).toArray());
            QCOMPARE(cells.size(), window.statModel().columnCount());
            for (int c = 0; c < cells.size(); ++c)
                QCOMPARE(cells[c], window.statModel().index(r, c).data().toString());
        }
    }

    // Id 20 has a name but no statistics. Selecting it still succeeds, and the window states the
    // trouble in problem(). The report must end with status 4, leave standard output empty for
    // whoever reads it as data, and give the same sentence on standard error.
    void sameProblemWithoutStatistics()
    {
        netfile::Session session;
        session.network = netfile::NetworkFile::openFile(m_path.toStdString());
        InstrumentWindow window(WindowKind::Nasdaq1, session, QSize(1000, 700));
        window.setEventPump([] {});
        QVERIFY(window.selectInstrument(20));
        QVERIFY(!window.problem().isEmpty());

        QByteArray out, err;
        int status = -1;
        runReport({"--file", m_path, "20"}, out, err, status);
        QCOMPARE(status, 4);
        QVERIFY(out.isEmpty());
        QVERIFY2(QString::fromUtf8(err).contains(window.problem()), err.constData());
    }
};

QTEST_MAIN(ReportWindowTest)
#include "tst_reportwindow.moc"
