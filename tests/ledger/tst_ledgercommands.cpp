// The live record in the viewer: the file found at start-up recorded once, File > Record earlier
// downloads... filling in the days before it, the trust page's live section and the Signal
// Board's Live group showing the retrained network, and a damaged ledger set aside and named.
#ifndef Q_MOC_RUN
#include "instrument/board/signalboard.h"
#include "instrument/trustview/trustview.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/signalboardmodel.h"
#include "instrument/widgets/signalboardwindow.h"
#include "ledger/ledger.h"
#include "liveseries.h"
#include "tests/support/tempdir.h"
#include "tests/support/widgets/frameharness.h"
#endif

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

using namespace korvane;
using korvane::ledger::Ledger;
using korvane::testsupport::TempDir;

class LedgerCommandsTest : public QObject {
    Q_OBJECT

private:
    TempDir m_dir;
    std::string m_earlier; // the first nine files of the series

    std::unique_ptr<testsupport::FrameHarness> make(const std::string &dataFolder)
    {
        // The tenth file is the one the viewer opens.
        testsupport::writeLiveSeriesFile(m_dir.file("KOR.ntw"), testsupport::liveSeriesDays);
        auto h = std::make_unique<testsupport::FrameHarness>(m_dir.path(), QDate(2026, 3, 16));
        h->userDataFolder = dataFolder;
        return h;
    }

private slots:
    void initTestCase()
    {
        m_earlier = m_dir.file("earlier");
        QDir().mkpath(QString::fromStdString(m_earlier));
        auto files = testsupport::writeLiveSeries(m_earlier);
        std::filesystem::remove(files.back());
    }

    void liveRecordInTheViewer()
    {
        TempDir data;
        auto h = make(data.path() + "/");
        const std::string ledgerPath = data.file("ledger.sqlite");

        // At start-up the file shown is recorded, once.
        h->commands->recordShownFile();
        h->commands->recordShownFile();
        QVERIFY2(h->failures.isEmpty(), qPrintable(h->failures.join('\n')));
        QCOMPARE(h->commands->ledger()->fileCount(), std::size_t{1});
        QCOMPARE(h->commands->ledger()->dayCount(), std::size_t{3});

        // The nine earlier files from a folder, in the menu between Briefing and Reload.
        QAction *record = h->main->actions().recordEarlierAction;
        const QList<QAction *> file = h->main->menu(QStringLiteral("File"))->actions();
        QCOMPARE(file.indexOf(record), file.indexOf(h->main->actions().briefingAction) + 1);
        QStringList told;
        h->commands->setInformer([&](const QString &text) { told << text; });
        h->commands->setDownloadsFolderChooser(
            [this](QWidget *, const QString &) { return QString::fromStdString(m_earlier); });
        h->run(QStringLiteral("SignalBoard"));
        // Only the file found at start-up is recorded, a day nothing can judge yet: the Live
        // group is out of sight.
        const auto liveShown = [&h] {
            const QTableView *view = h->commands->boardWindow()->view();
            const bool hitRatio =
                !view->isColumnHidden(static_cast<int>(instrument::BoardColumn::LiveHitRatio));
            const bool rewritten =
                !view->isColumnHidden(static_cast<int>(instrument::BoardColumn::Rewritten));
            return hitRatio && rewritten ? 2 : hitRatio || rewritten ? 1 : 0;
        };
        QVERIFY(h->commands->boardWindow());
        QCOMPARE(liveShown(), 0);
        h->run(QStringLiteral("RecordEarlier"));
        QVERIFY2(h->failures.isEmpty(), qPrintable(h->failures.join('\n')));
        QCOMPARE(told, QStringList{QStringLiteral("9 files recorded (27 days added).")});

        // The board, opened again, shows the retrained US$-DEM's record.
        QVERIFY(h->commands->boardWindow());
        const instrument::SignalBoardModel *model = h->commands->boardWindow()->model();
        const auto liveCell = [&](int id, instrument::BoardColumn column) {
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->row(r).id == id)
                    return model->index(r, static_cast<int>(column)).data().toString();
            return QString();
        };
        QCOMPARE(liveCell(1, instrument::BoardColumn::LiveHitRatio),
                 QStringLiteral("11.11%")); // 1 hit of 9 as published
        QCOMPARE(liveCell(1, instrument::BoardColumn::Rewritten), QStringLiteral("6"));
        QCOMPARE(liveCell(6, instrument::BoardColumn::Rewritten), QStringLiteral("0"));
        QCOMPARE(liveCell(2, instrument::BoardColumn::Rewritten), QString()); // nothing recorded
        QCOMPARE(liveShown(), 2);

        // Its trust page: the verdict, the figures and the six signals changed later.
        h->run(QStringLiteral("DEM"));
        QVERIFY(h->commands->instrumentWindow()->showTrustPage(true));
        instrument::TrustView *trust = h->commands->instrumentWindow()->trustView();
        QVERIFY(trust->liveSection()->isVisibleTo(trust));
        QVERIFY(trust->liveVerdictLabel()->text().contains(
            QStringLiteral("6 published signals were later changed")));
        QCOMPARE(trust->liveTable()->item(0, 0)->text(), QStringLiteral("Hit ratio"));
        QCOMPARE(trust->liveTable()->item(0, 3)->text(), QStringLiteral("+67 points"));
        QCOMPARE(trust->rewriteList()->count(), 6);
    }

    void damagedLedgerSetAsideAndNamed()
    {
        TempDir data;
        const std::string ledgerPath = data.file("ledger.sqlite");
        {
            QFile garbage(QString::fromStdString(ledgerPath));
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write(QByteArray(8192, 'x'));
        }
        auto h = make(data.path() + "/");
        h->commands->recordShownFile();
        QCOMPARE(h->failures.size(), 1);
        QVERIFY2(h->failures[0].contains(QStringLiteral("was damaged")),
                 qPrintable(h->failures[0]));
        const std::string aside = h->commands->ledger()->setAsidePath();
        QCOMPARE(std::filesystem::file_size(aside), std::uintmax_t{8192});
        QCOMPARE(h->commands->ledger()->dayCount(), std::size_t{3});
    }

    void noDataFolderNoLedger()
    {
        auto h = make("");
        h->commands->recordShownFile();
        QVERIFY(!h->commands->ledger());
        QVERIFY(h->failures.isEmpty());
        h->run(QStringLiteral("DEM"));
        QVERIFY(h->commands->instrumentWindow()->showTrustPage(true));
        QVERIFY(h->commands->instrumentWindow()->trustView()->liveSection()->isVisibleTo(
            h->commands->instrumentWindow()->trustView()));
        QVERIFY(h->commands->instrumentWindow()->trustView()->liveVerdictLabel()->text().startsWith(
            QStringLiteral("Nothing recorded yet")));
    }
};

QTEST_MAIN(LedgerCommandsTest)
#include "tst_ledgercommands.moc"
