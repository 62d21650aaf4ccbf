// A network file replaced while the program runs: offered in the reload bar, taken over only on
// Reload, a damaged replacement reported with the data shown kept. Qt Test, offscreen, with the
// real file watcher.
#include "app/commands.h"
#include "app/mainwindow.h"
#include "app/networkfilewatcher.h"
#include "app/reloadbar.h"
#include "frameharness.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/signalboardwindow.h"
#include "netfile/startupdecisions.h"
#include "networkfixture.h"
#include "tempdir.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <filesystem>

using namespace korvane;
using testsupport::day;

namespace {

// Every instrument but 24 with `days` weekdays of rows from Monday 2026-11-30.
QByteArray networkFileBytes(int days)
{
    testsupport::NetworkFixture f;
    std::vector<testsupport::StatRow> stat;
    for (int id = 1; id <= 23; ++id) {
        std::vector<double> closes;
        for (int d = 0; d < days; ++d)
            closes.push_back(100.0 + id + d);
        const auto rows = testsupport::statSeries(id, day(2026, 11, 30), closes);
        stat.insert(stat.end(), rows.begin(), rows.end());
    }
    f.stat = stat;
    testsupport::TempDir dir;
    QFile file(QString::fromStdString(testsupport::writeNetworkFile(dir.file("x.ntw"), f)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), bytes.size());
}

QDate newestDate(app::MainWindow &main)
{
    const auto newest = netfile::newestStatDate(main.session().network->statSet());
    return newest ? QDate(newest->toCivil().year, newest->toCivil().month, newest->toCivil().day)
                  : QDate();
}

} // namespace

class ReloadTest : public QObject {
    Q_OBJECT
private slots:
    void replacedByRenameOrCopyIsOfferedAndReloaded();
    void truncatedReplacementIsReportedAndTheDataStay();
    void anOlderFileIsSaidToBeOlderAndAskedAbout();

private:
    std::unique_ptr<testsupport::FrameHarness> start(testsupport::TempDir &dir)
    {
        writeFile(QString::fromStdString(dir.file("KOR.ntw")), networkFileBytes(5));
        auto h = std::make_unique<testsupport::FrameHarness>(dir.path(), QDate(2026, 12, 8));
        h->commands->fileWatcher()->setSettleTime(50);
        return h;
    }
};

void ReloadTest::replacedByRenameOrCopyIsOfferedAndReloaded()
{
    testsupport::TempDir dir;
    auto h = start(dir);
    const QString path = QString::fromStdString(dir.file("KOR.ntw"));
    app::ReloadBar *bar = h->main->reloadBar();
    QVERIFY(!bar->isVisible());
    h->run(QStringLiteral("mnuIBM"));
    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), 16);

    // A newer file written beside it and renamed onto the name.
    const QString part = path + QStringLiteral(".part");
    writeFile(part, networkFileBytes(6));
    std::filesystem::rename(part.toStdString(), path.toStdString());
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->text(), QStringLiteral("A newer network file is here (data to 2026-12-07)."));
    QVERIFY(bar->reloadButton()->isVisible());
    // Nothing changes before the user says so.
    QTest::qWait(200);
    QCOMPARE(newestDate(*h->main), QDate(2026, 12, 4));
    QCOMPARE(h->openChild(), QStringLiteral("Nyse1"));

    bar->reloadButton()->click();
    QVERIFY(!bar->isVisible());
    QCOMPARE(newestDate(*h->main), QDate(2026, 12, 7));
    QCOMPARE(h->openChild(), QStringLiteral("Nyse1"));
    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), 16);
    QCOMPARE(h->disabledButtons(), QStringLiteral("4"));

    // Written over in place: watched still, although the file it watched was renamed away.
    writeFile(path, networkFileBytes(7));
    QTRY_COMPARE(bar->text(), QStringLiteral("A newer network file is here (data to 2026-12-08)."));
    QVERIFY(bar->isVisible());
    // The board compared with the first file, then reloaded: the comparison was with the file
    // replaced, so the new board shows none.
    const QString first = QString::fromStdString(dir.file("first.ntw"));
    writeFile(first, networkFileBytes(5));
    h->commands->setOlderFileChooser([&](QWidget *) { return first; });
    h->run(QStringLiteral("Compare"));
    QVERIFY(!h->commands->boardWindow()->changes().isEmpty());
    bar->reloadButton()->click();
    QCOMPARE(newestDate(*h->main), QDate(2026, 12, 8));
    QCOMPARE(h->openChild(), QStringLiteral("SignalBoard"));
    QVERIFY(h->commands->boardWindow()->changes().isEmpty());
    QVERIFY(h->failures.isEmpty());
}

void ReloadTest::truncatedReplacementIsReportedAndTheDataStay()
{
    testsupport::TempDir dir;
    auto h = start(dir);
    const QString path = QString::fromStdString(dir.file("KOR.ntw"));
    app::ReloadBar *bar = h->main->reloadBar();
    h->run(QStringLiteral("DAX"));

    // A copy that stops half-way: while it was written a moment ago it is taken for one still
    // under way; once it has rested, it is damaged, said in words with the reason behind Details.
    h->commands->fileWatcher()->setWritingTime(1500);
    const QByteArray newer = networkFileBytes(6);
    writeFile(path, newer.left(newer.size() / 2));
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->text(),
             QStringLiteral("The network file is being written; it is read once the copy is "
                            "complete."));
    QVERIFY(!bar->reloadButton()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(
        bar->text(),
        QStringLiteral("The network file was replaced, but the new file cannot be used: it is "
                       "damaged. The data shown stay as they are."),
        5000);
    QVERIFY(!bar->reloadButton()->isVisible());
    QVERIFY(bar->detailsButton()->isVisible());
    QString details;
    bar->setDetailsPresenter([&](const QString &text) { details = text; });
    bar->detailsButton()->click();
    QVERIFY2(details.contains(QLatin1String("damaged")), qPrintable(details));
    QCOMPARE(newestDate(*h->main), QDate(2026, 12, 4));
    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), 6);
    h->main->actions().reloadAction->trigger(); // the damaged file is refused
    QCOMPARE(newestDate(*h->main), QDate(2026, 12, 4));

    // The copy completed: now it is offered.
    writeFile(path, newer);
    QTRY_COMPARE(bar->text(), QStringLiteral("A newer network file is here (data to 2026-12-07)."));
    QVERIFY(bar->reloadButton()->isVisible());
}

// A file with data to an earlier day than those shown is offered as older, and taken only after
// the user agreed to go back, from the bar and from File > Reload alike.
void ReloadTest::anOlderFileIsSaidToBeOlderAndAskedAbout()
{
    testsupport::TempDir dir;
    auto h = start(dir);
    const QString path = QString::fromStdString(dir.file("KOR.ntw"));
    app::ReloadBar *bar = h->main->reloadBar();
    h->run(QStringLiteral("DAX"));
    QCOMPARE(newestDate(*h->main), QDate(2026, 12, 4));

    writeFile(path, networkFileBytes(3));
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->text(), QStringLiteral("An older network file is here (data to 2026-12-02; the "
                                         "data shown go to 2026-12-04)."));
    QCOMPARE(bar->reloadButton()->text(), QStringLiteral("Go Back..."));
    QStringList asked;
    bool agree = false;
    bar->setAsker([&](const QString &question) {
        asked << question;
        return agree;
    });
    h->commands->setAsker([&](const QString &question) {
        asked << question;
        return agree;
    });
    bar->reloadButton()->click();
    h->main->actions().reloadAction->trigger();
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked[0].contains(QLatin1String("Go back to it?")));
    QCOMPARE(newestDate(*h->main), QDate(2026, 12, 4)); // declined twice: nothing went back

    agree = true;
    h->main->actions().reloadAction->trigger();
    QCOMPARE(newestDate(*h->main), QDate(2026, 12, 2));
}

QTEST_MAIN(ReloadTest)
#include "tst_reload.moc"
