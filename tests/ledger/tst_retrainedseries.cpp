// A series of daily demo files with one retraining (korvane-ntw demo --retrain-at), recorded into a
// ledger: the live figures of the retrained instruments part from the newest file, whose history
// now flatters them; every other instrument's agree with it.
// moc cannot parse the standard library's concepts, which these pull in.
#ifndef Q_MOC_RUN
#include "instrument/live/livefigures.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/trust/trustsheet.h"
#include "ledger/ledger.h"
#include "ledger/recording.h"
#include "netfile/networkfile.h"
#include "tests/support/tempdir.h"
#include "tools/ntw/demo/demonetwork.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <memory>
#endif

using namespace korvane;
using instrument::live::LiveFigures;
using korvane::testsupport::TempDir;

namespace {

constexpr std::uint64_t seed = 7;
// Five weeks of weekdays from Monday 2026-11-09; the networks are retrained on the 21st,
// Monday 2026-12-07, so 20 recorded days lie before it.
constexpr int seriesDays = 25;
const QDate firstDay(2026, 11, 9);
const QDate retrainDay(2026, 12, 7);

QDate seriesDay(int k) // k = 1 .. seriesDays
{
    const int before = k - 1;
    return firstDay.addDays(before / 5 * 7 + before % 5);
}

// Runs korvane-ntw demo for the day and returns the file's path, or "" with a failure recorded.
QString writeDemo(const QString &path, const QDate &end, bool retrained)
{
    QStringList args = {
        QStringLiteral("demo"),  QStringLiteral("--out"),   path,
        QStringLiteral("--end"), end.toString(Qt::ISODate), QStringLiteral("--years"),
        QStringLiteral("1"),     QStringLiteral("--seed"),  QString::number(seed)};
    if (retrained)
        args << QStringLiteral("--retrain-at") << retrainDay.toString(Qt::ISODate);
    QProcess p;
    p.start(QStringLiteral(KORVANE_NTW_EXE), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("korvane-ntw demo failed: %s", p.readAllStandardError().constData());
        return {};
    }
    return path;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::unique_ptr<netfile::NetworkFile> openFile(const std::string &path)
{
    return netfile::NetworkFile::openFile(path);
}

} // namespace

class RetrainedSeriesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void filesBeforeTheDateAreTheFilesWithoutIt();
    void retrainedInstrumentsPartFromTheNewestFile();

private:
    TempDir m_dir;
    QStringList m_files;
    std::unique_ptr<ledger::Ledger> m_ledger;
};

void RetrainedSeriesTest::initTestCase()
{
    for (int k = 1; k <= seriesDays; ++k) {
        const QDate d = seriesDay(k);
        const QString name = d.toString(QStringLiteral("'KOR'MMddyy'.ntw'"));
        m_files << writeDemo(QString::fromStdString(m_dir.file(name.toStdString())), d, true);
        QVERIFY(!m_files.back().isEmpty());
    }
    QCOMPARE(seriesDay(21), retrainDay);
    m_ledger = ledger::Ledger::open(m_dir.file("ledger.sqlite"));
    for (const auto &o : ledger::recordFiles(*m_ledger, {m_dir.path()}, openFile))
        QVERIFY2(o.result && o.result->newFile, qPrintable(o.failure));
}

void RetrainedSeriesTest::filesBeforeTheDateAreTheFilesWithoutIt()
{
    TempDir dir;
    for (const int k : {20, 21}) {
        const QString plain =
            writeDemo(QString::fromStdString(dir.file("plain.ntw")), seriesDay(k), false);
        QVERIFY(!plain.isEmpty());
        const bool same = bytesOf(plain) == bytesOf(m_files[k - 1]);
        QCOMPARE(same, k < 21);
    }
}

void RetrainedSeriesTest::retrainedInstrumentsPartFromTheNewestFile()
{
    const auto newest = openFile(m_files.back().toStdString());
    const int remainder = demo::retrainedRemainder(seed, jet::DateTime::fromCivil(2026, 12, 7));
    int retrained = 0;
    for (int id = 1; id <= 24; ++id) {
        const auto s =
            instrument::computeSelection(*newest, instrument::instrumentById(id)->window, id);
        const LiveFigures f =
            instrument::live::liveFigures(m_ledger->days(id), instrument::trust::trustSheet(s));
        const QByteArray name = QByteArray::number(id);
        QCOMPARE(f.recorded, std::size_t{seriesDays});
        QCOMPARE(f.judged, std::size_t{seriesDays - 1});
        QVERIFY(f.missing.empty());
        if (id % 3 != remainder) {
            QVERIFY2(f.rewrites.empty(), name);
            QCOMPARE(*f.hitRatio.published, *f.hitRatio.file);
            QCOMPARE(f.publishedNet->raw(), f.fileNet->raw());
            for (const auto &share : f.stopShares)
                QCOMPARE(share.published, share.file);
            continue;
        }
        ++retrained;
        // Only signals that lost were changed, before the retraining day: the file now shows a
        // better network than the one published.
        QVERIFY2(!f.rewrites.empty(), name);
        for (const auto &r : f.rewrites)
            QVERIFY2(r.date < retrainDay, qPrintable(r.date.toString(Qt::ISODate)));
        QVERIFY2(*f.hitRatio.file > *f.hitRatio.published, name);
        QVERIFY2(f.fileNet->raw() > f.publishedNet->raw(), name);
    }
    QCOMPARE(retrained, 8);
}

QTEST_GUILESS_MAIN(RetrainedSeriesTest)
#include "tst_retrainedseries.moc"
