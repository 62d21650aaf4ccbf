// The live record end to end: ten daily network files (liveseries.h) recorded into a ledger, and
// the live figures of three instruments against the newest file, worked out by hand.
// moc cannot parse the standard library's concepts, which these pull in.
#ifndef Q_MOC_RUN
#include "instrument/live/livefigures.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/trust/trustsheet.h"
#include "ledger/ledger.h"
#include "ledger/recording.h"
#include "liveseries.h"
#include "netfile/networkfile.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <memory>
#endif

using namespace korvane;
using instrument::Signal;
using instrument::live::LiveFigures;
using korvane::ledger::Ledger;
using korvane::testsupport::TempDir;

namespace {

std::unique_ptr<netfile::NetworkFile> openFile(const std::string &path)
{
    return netfile::NetworkFile::openFile(path);
}

instrument::InstrumentSelection selectionOf(netfile::NetworkFile &file, int id)
{
    return instrument::computeSelection(file, instrument::instrumentById(id)->window, id);
}

QStringList isoDates(const std::vector<QDate> &dates)
{
    QStringList out;
    for (const QDate &d : dates)
        out << d.toString(Qt::ISODate);
    return out;
}

QStringList rewriteTexts(const LiveFigures &f)
{
    QStringList out;
    for (const auto &r : f.rewrites)
        out << QStringLiteral("%1 %2>%3")
                   .arg(r.date.toString(Qt::ISODate), instrument::signalWord(r.published),
                        instrument::signalWord(r.now));
    return out;
}

using Shares = QList<double>; // stop profit within 1 and 5 days, stop loss within 1 and 5 days

} // namespace

class LiveRecordTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ledgerHoldsWhatTheWindowShowed();
    void anyOrderGivesTheSameLedger();
    void handWorked_data();
    void handWorked();
    void verdictOfTheRetrainedNetwork();
    void ntwLedgerAdd();

private:
    TempDir m_dir;
    std::vector<std::string> m_files;
    std::unique_ptr<Ledger> m_ledger;
    std::unique_ptr<netfile::NetworkFile> m_newest;
};

void LiveRecordTest::initTestCase()
{
    m_files = testsupport::writeLiveSeries(m_dir.path());
    m_ledger = Ledger::open(m_dir.file("ledger.sqlite"));
    // The folder stands for its files; each is recorded once.
    const auto outcomes = ledger::recordFiles(*m_ledger, {m_dir.path()}, openFile);
    QCOMPARE(outcomes.size(), m_files.size());
    for (const auto &o : outcomes) {
        QVERIFY2(o.result && o.result->newFile, qPrintable(o.failure));
        QCOMPARE(o.result->daysAdded, 3);
    }
    QCOMPARE(ledger::summaryText(outcomes), QStringLiteral("10 files recorded (30 days added)."));
    m_newest = openFile(m_files.back());
}

void LiveRecordTest::ledgerHoldsWhatTheWindowShowed()
{
    for (const int id : {6, 1, 13}) {
        const auto days = m_ledger->days(id);
        QCOMPARE(days.size(), m_files.size());
        for (std::size_t k = 0; k < m_files.size(); ++k) {
            auto file = openFile(m_files[k]);
            const auto s = selectionOf(*file, id);
            const auto &day = days[k];
            QCOMPARE(day.date, s.newestRow->date);
            QVERIFY(day.signal == s.signal());
            QCOMPARE(day.close, s.newestRow->close);
            QCOMPARE(day.nextSignalDate, s.summary->nextSignalDate);
            QVERIFY(day.stops[0] == s.stop->advice.profit->stop);
            QVERIFY(day.stops[1] == s.stop->advice.profit->again);
            QVERIFY(day.stops[2] == s.stop->advice.loss->stop);
            QVERIFY(day.stops[3] == s.stop->advice.loss->again);
            QCOMPARE(day.fileNewest, day.date);
            QCOMPARE(day.fileVersion, QStringLiteral("1.100"));
        }
    }
}

void LiveRecordTest::anyOrderGivesTheSameLedger()
{
    TempDir dir;
    auto reversed = Ledger::open(dir.file("ledger.sqlite"));
    std::vector<std::string> files(m_files.rbegin(), m_files.rend());
    ledger::recordFiles(*reversed, files, openFile);
    // Recorded again, in name order: nothing changes.
    for (const auto &o : ledger::recordFiles(*reversed, m_files, openFile))
        QVERIFY(o.result && !o.result->newFile);
    for (const int id : {6, 1, 13})
        QVERIFY(reversed->days(id) == m_ledger->days(id));
}

void LiveRecordTest::handWorked_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("judged");
    QTest::addColumn<int>("awaiting");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<double>("publishedHitRatio");
    QTest::addColumn<double>("fileHitRatio");
    QTest::addColumn<qlonglong>("publishedNet"); // ten-thousandths
    QTest::addColumn<qlonglong>("fileNet");
    QTest::addColumn<QStringList>("rewrites");
    QTest::addColumn<Shares>("publishedStops");
    QTest::addColumn<Shares>("fileStops");

    // DAX 40: closes 100 102 101 103 104 102 105 107 106 108, signals B B S B B S B B S B, never
    // changed. Day d is judged by day d+1's close: +2 -1 -2 +1 -2 -3 +2 -1 -2 (days 1, 4, 7 hit).
    // Levels 1 above and below the close: stop profit reached after 1 on days 1, 4, 7 and after 2
    // on days 2, 5, 8; stop loss after 1 on days 2, 3, 5, 6, 8, 9 and after 2 on day 4. Within 1
    // day: days 1-9 count; within 5: days 1-5.
    QTest::newRow("DAX 40, never changed")
        << 6 << 9 << 1 << QStringList() << 3.0 / 9 << 3.0 / 9 << -60000LL << -60000LL
        << QStringList() << Shares{3.0 / 9, 4.0 / 5, 6.0 / 9, 4.0 / 5}
        << Shares{3.0 / 9, 4.0 / 5, 6.0 / 9, 4.0 / 5};

    // US$-DEM, in steps of 0.0001 from 1.6000: 0 10 5 20 0 30 40 35 50 60 (moves +10 -5 +15 -20
    // +30 +10 -5 +15 +10). Published S B S B S S B S B B: only day 9 hits, net -100. Retrained
    // from the seventh file to B S B S B B for days 1-6: days 1-6 and 9 hit, net +80.
    // Levels 0.0010 from the close. As published: stop profit after 2 on days 2, 4, 7 and after
    // 1 on day 9; stop loss after 1 on days 1, 3, 4, 5, 6, 8 and after 3 on day 2. The file now:
    // stop profit after 1 on days 1, 3, 4, 5, 6, 9, after 3 on day 2, after 2 on day 7; stop
    // loss after 2 on days 2 and 4, after 1 on day 8.
    QTest::newRow("US$-DEM, retrained")
        << 1 << 9 << 1 << QStringList() << 1.0 / 9 << 7.0 / 9 << -100LL << 80LL
        << QStringList{"2026-03-02 SELL>BUY", "2026-03-03 BUY>SELL", "2026-03-04 SELL>BUY",
                       "2026-03-05 BUY>SELL", "2026-03-06 SELL>BUY", "2026-03-09 SELL>BUY"}
        << Shares{1.0 / 9, 2.0 / 5, 6.0 / 9, 5.0 / 5} << Shares{6.0 / 9, 5.0 / 5, 1.0 / 9, 2.0 / 5};

    // Coca Cola, always BUY: closes 50 51 52 51 53 54 53 55 56 57, day 2 no longer in the newest
    // file. Its rows: 50 52 51 53 54 53 55 56 57; day 1 is judged by the next row it has (day
    // 3): +2 -1 +2 +1 -1 +2 +1 +1, six hits of eight, net +7. Levels 1 from the close: stop
    // profit after 1 on days 1, 4, 5, 7, 8, 9 and after 2 on days 3, 6; stop loss after 1 on
    // days 3 and 6. Within 1 day: the eight judged days; within 5: days 1, 3, 4, 5.
    QTest::newRow("Coca Cola, a day dropped")
        << 13 << 8 << 1 << QStringList{"2026-03-03"} << 6.0 / 8 << 6.0 / 8 << 70000LL << 70000LL
        << QStringList() << Shares{6.0 / 8, 4.0 / 4, 2.0 / 8, 1.0 / 4}
        << Shares{6.0 / 8, 4.0 / 4, 2.0 / 8, 1.0 / 4};
}

void LiveRecordTest::handWorked()
{
    QFETCH(int, id);
    QFETCH(int, judged);
    QFETCH(int, awaiting);
    QFETCH(QStringList, missing);
    QFETCH(double, publishedHitRatio);
    QFETCH(double, fileHitRatio);
    QFETCH(qlonglong, publishedNet);
    QFETCH(qlonglong, fileNet);
    QFETCH(QStringList, rewrites);
    QFETCH(Shares, publishedStops);
    QFETCH(Shares, fileStops);

    const auto sheet = instrument::trust::trustSheet(selectionOf(*m_newest, id));
    const LiveFigures f = instrument::live::liveFigures(m_ledger->days(id), sheet);
    QCOMPARE(f.recorded, std::size_t{10});
    QCOMPARE(f.first, QDate(2026, 3, 2));
    QCOMPARE(f.last, QDate(2026, 3, 13));
    QCOMPARE(f.judged, std::size_t(judged));
    QCOMPARE(f.awaiting, std::size_t(awaiting));
    QCOMPARE(isoDates(f.missing), missing);
    QCOMPARE(*f.hitRatio.published, publishedHitRatio);
    QCOMPARE(*f.hitRatio.file, fileHitRatio);
    QCOMPARE(f.publishedNet->raw(), publishedNet);
    QCOMPARE(f.fileNet->raw(), fileNet);
    QCOMPARE(rewriteTexts(f), rewrites);
    QVERIFY(f.withStops);
    for (int i = 0; i < 4; ++i) {
        const auto &share = f.stopShares[static_cast<std::size_t>(i)];
        QCOMPARE(*share.published, publishedStops[i]);
        QCOMPARE(*share.file, fileStops[i]);
    }
}

void LiveRecordTest::verdictOfTheRetrainedNetwork()
{
    const auto s = selectionOf(*m_newest, 1);
    const auto sheet = instrument::trust::trustSheet(s);
    const LiveFigures f = instrument::live::liveFigures(m_ledger->days(1), sheet);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(instrument::live::verdictText(f, s.pricePlaces, us),
             QStringLiteral("Since 3/2/2026 (10 days recorded, 9 judged): as published, hit ratio "
                            "11 % and net profit -0.0100; the file now says 78 % and +0.0080 for "
                            "the same days; 6 published signals were later changed. The file now "
                            "flatters the network by 67 points of hit ratio: judge it by the "
                            "record."));
}

void LiveRecordTest::ntwLedgerAdd()
{
    // korvane-ntw ledger add on a folder of earlier downloads: the network files recorded as the
    // program records them, the rest named with why, and the status says a file was not read.
    TempDir dir;
    const std::string folder = dir.file("downloads");
    QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
    for (int k : {3, 1, 2})
        testsupport::writeLiveSeriesFile(folder + "/KOR030" + std::to_string(k + 1) + "26.ntw", k);
    for (const char *junk : {"/KOR030926.zip", "/notes.ntw"}) {
        QFile f(QString::fromStdString(folder + junk));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a network file");
    }
    const QString ledgerPath = QString::fromStdString(dir.file("ledger.sqlite"));
    const auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral(KORVANE_NTW_EXE),
                QStringList{QStringLiteral("ledger"), QStringLiteral("add"),
                            QStringLiteral("--ledger"), ledgerPath} +
                    args);
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    const auto [status, out] = run({QString::fromStdString(folder)});
    QCOMPARE(status, 3);
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], QStringLiteral("KOR030226.ntw: data to 2026-03-02, 3 days added"));
    QVERIFY2(lines[3].startsWith(QStringLiteral("KOR030926.zip: cannot be read: ")),
             qPrintable(out));
    QVERIFY2(lines[4].startsWith(QStringLiteral("notes.ntw: cannot be read: ")), qPrintable(out));
    QCOMPARE(lines[5], QStringLiteral("3 files recorded (9 days added), 2 not read."));

    const auto again = run({QString::fromStdString(folder + "/KOR030326.ntw")});
    QCOMPARE(again.first, 0);
    QCOMPARE(again.second, QStringLiteral("KOR030326.ntw: data to 2026-03-03, already recorded\n"
                                          "1 file already recorded.\n"));
    auto written = Ledger::open(ledgerPath.toStdString(), Ledger::Mode::ReadOnly);
    for (const int id : {6, 1, 13}) {
        const auto days = m_ledger->days(id);
        QVERIFY(written->days(id) == std::vector(days.begin(), days.begin() + 3));
    }
}

QTEST_GUILESS_MAIN(LiveRecordTest)
#include "tst_liverecord.moc"
