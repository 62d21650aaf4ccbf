// The viewer under abuse: a long seeded run of random commands (toolbar, menus, the open window's
// buttons, grid clicks, chart requests, About and DownLoad, with pending events let run in
// between and inside the commands' own event pumps), and a whole session through the real
// start-up that must leave the network file exactly as it was.
//
// KORVANE_GUIROBUST_SEED and KORVANE_GUIROBUST_COMMANDS in the environment change the random run's
// seed and length (3000 commands, 2000 in the sanitizer build).

#include "app/commands.h"
#include "app/mainwindow.h"
#include "core/clock.h"
#include "core/widgets/screenpointer.h"
#include "dialogs/widgets/aboutbox.h"
#include "dialogs/widgets/downloadwindow.h"
#include "instrument/chartlogic/chartcontrol.h"
#include "instrument/widgets/captionedgrid.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/statgridmodel.h"
#include "tests/support/filewatch.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/widgets/frameharness.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KORVANE_GUIROBUST_COMMANDS
// A default the build can replace; the environment variable of the same name goes before either,
// through envOr().
#define KORVANE_GUIROBUST_COMMANDS 3000
#endif

using namespace korvane;
using instrument::InstrumentWindow;
using testsupport::day;

namespace {

// Qt's warnings about objects used after deletion (or deleted while in use) fail the test.
QStringList g_objectWarnings;
// Stays null until initTestCase() has installed the recorder, and may be null after that, so it is
// checked before each call.
QtMessageHandler g_previousHandler = nullptr;

// Sees each message Qt logs. Suspicious ones are collected for cleanup() to judge, and everything
// except the platform noise is passed on, so Qt Test still handles its messages as usual.
void recordObjectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The offscreen platform's complaints about window operations it lacks are noise.
    if (text.contains(QLatin1String("This plugin does not support")))
        return;
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        // Matched without regard to case. "QObject::" also catches warnings such as a failed
        // QObject::connect, where no deletion is involved.
        static const char *const markers[] = {"deleted", "destroyed", "dangling", "QObject::"};
        for (const char *marker : markers)
            if (text.contains(QLatin1String(marker), Qt::CaseInsensitive)) {
                g_objectWarnings << text;
                // One marker is enough; a text that holds two of them is recorded once.
                break;
            }
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// All 24 instrument entries. The random run draws from them, and nothingWritten() goes through
// each one.
const QStringList instrumentEntries = {
    "DEM",    "JPY",    "GBP",     "NZD",     "CHF",     "AUD",     "SP500",   "DAX",
    "FTSE",   "AEX",    "AORD",    "NZ40",    "mnuKO",   "mnuMO",   "mnuGE",   "mnuIBM",
    "mnuXon", "mnuWMT", "mnuORCL", "mnuCOMS", "mnuCSCO", "mnuWCOM", "mnuINTC", "mnuMSFT"};

// Five weekdays of rows for the instruments 1 to lastWithRows (the others have none).
void writeFile(const std::string &path, int lastWithRows)
{
    testsupport::NetworkFixture f;
    std::vector<testsupport::StatRow> stat;
    // The values depend on the number, so the series differ: instrument 3 gets 100, 104, 100.5,
    // 102 and 102.5 with "BUY", and even numbers get "SELL".
    for (int id = 1; id <= lastWithRows; ++id) {
        const auto rows =
            testsupport::statSeries(id, day(2026, 11, 30), {100, 101.0 + id, 100.5, 102, 99.5 + id},
                                    id % 2 ? "BUY" : "SELL");
        stat.insert(stat.end(), rows.begin(), rows.end());
    }
    f.stat = stat;
    testsupport::writeNetworkFile(path, f);
}

// The main window after start-up through load(), with the command layer on it; nothing modal.
struct Harness : testsupport::FrameHarness {
    using FrameHarness::FrameHarness;

    QList<std::pair<QString, QString>> messages; // chart refusals shown by the open window
    // Tells window() which window already has the recording presenter. A QPointer turns null when
    // that window dies, so a new window at the same address is not taken for the old one.
    QPointer<InstrumentWindow> quietened;

    // The open instrument window, its messages recorded instead of shown in a modal box.
    InstrumentWindow *window()
    {
        // Tests should get the window from here and not from the command layer directly: one
        // without the recording presenter could stop the run in a modal box. The result is null
        // when no instrument window is open.
        InstrumentWindow *w = commands->instrumentWindow();
        if (w && w != quietened) {
            w->setMessagePresenter([this](const QString &title, const QString &text) {
                messages.append({title, text});
            });
            quietened = w;
        }
        return w;
    }

    void click(int button) { main->toolbarButton(button)->click(); }
    void menu(const QString &entry) { main->menuEntry(entry)->trigger(); }
};

bool refusedField(const QString &field)
{
    // The fields whose charts must be refused, compared without regard to case.
    return field.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("Sign"), Qt::CaseInsensitive) == 0;
}

int envOr(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    // A variable that is unset, not a number, zero or negative gives the fallback.
    return ok && value > 0 ? value : fallback;
}

} // namespace

class GuiRobustTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void randomCommands();
    void nothingWritten_data();
    void nothingWritten();
};

void GuiRobustTest::initTestCase()
{
    // Installed once, before the first test, and keeps the old handler so that
    // recordObjectWarnings() can pass messages on.
    g_previousHandler = qInstallMessageHandler(recordObjectWarnings);
}

void GuiRobustTest::init()
{
    g_objectWarnings.clear();
}

void GuiRobustTest::cleanup()
{
    // A test that stopped halfway may have left the busy pointer on; it would carry over into the
    // next test.
    core::ScreenPointer::setNormal();
    // Deletions still waiting run before the check, so warnings they cause count against the test
    // that caused them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(g_objectWarnings.isEmpty(), qPrintable(g_objectWarnings.join(QLatin1Char('\n'))));
}

void GuiRobustTest::randomCommands()
{
    testsupport::TempDir dir;
    writeFile(dir.file("KOR.ntw"), 23); // MSFT (24) without rows: its selections fail
    Harness h(dir.path());

    const quint32 seed = static_cast<quint32>(envOr("KORVANE_GUIROBUST_SEED", 20261213));
    const int total = envOr("KORVANE_GUIROBUST_COMMANDS", KORVANE_GUIROBUST_COMMANDS);
    // Every random choice of the run, nested commands included, draws from this one generator; the
    // printed seed starts the same sequence again.
    QRandomGenerator random(seed);
    std::map<QString, int> counts;
    int maxChildren = 0;
    // Holds the first problem found. Later ones do not overwrite it, and the main loop ends on it.
    QString failedAt;

    const auto checkChildren = [&](const char *where) {
        // At most one child window may be open at a time, also in the middle of a command.
        const int open = static_cast<int>(h.openChildren().size());
        maxChildren = std::max(maxChildren, open);
        if (open > 1 && failedAt.isEmpty())
            failedAt = QStringLiteral("%1 children open %2").arg(open).arg(QLatin1String(where));
    };

    // One chart request on the open window; Date and Sign must be refused through its message.
    const auto chartRequest = [&](bool byHeader) {
        InstrumentWindow *w = h.window();
        if (!w)
            return;
        const int column = random.bounded(instrument::statGridColumnCount);
        const bool refused = refusedField(instrument::StatGridModel::dataField(column));
        // Read before the request, along with the message count. A refusal is expected only from a
        // bound window that is not in the middle of a selection, with the network open.
        const bool canChart = w->isBound() && !w->isSelecting() && h.main->session().network;
        const qsizetype before = h.messages.size();
        QTableView *view = w->statGrid()->view();
        if (byHeader && view->isVisible()) {
            QHeaderView *header = view->horizontalHeader();
            // The heading's position is worked out after scrolling; a column outside the view
            // would put the click beside the header.
            view->scrollTo(view->model()->index(0, column));
            // The middle of the heading: near its edges a double-click resizes the column.
            const QPoint at(header->sectionViewportPosition(column) +
                                header->sectionSize(column) / 2,
                            header->height() / 2);
            QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, at);
            ++counts["chart by heading"];
        } else {
            // The other way to the same chart, also taken when the grid is hidden: report the
            // column, then ask for the chart.
            w->reportColumn(column);
            w->drawColumnChart();
            ++counts["chart by column report"];
        }
        if (refused && canChart) {
            ++counts["chart refused (Date, Sign)"];
            // Exactly one new message is right. None means the chart was not refused, and two mean
            // the user would be told twice.
            if (h.messages.size() != before + 1 && failedAt.isEmpty())
                failedAt = QStringLiteral("Date/Sign chart not refused (column %1, %2)")
                               .arg(column)
                               .arg(byHeader ? "heading" : "column report");
        }
    };

    // Held in a named function object because the pump hook below calls it again while an outer
    // call is still running.
    std::function<void()> randomCommand = [&] {
        // Nine equal draws: toolbar and chart requests have two each, and the other cases have
        // one.
        switch (random.bounded(9)) {
        case 0:
        case 1:
            ++counts["toolbar"];
            h.click(1 + random.bounded(6)); // Exit ends the run, at its end
            break;
        case 2: {
            static const QStringList others{"Web", "KORHELP", "About"};
            const qsizetype n = instrumentEntries.size() + others.size();
            // One draw over both lists, 24 + 3 = 27 values: 0 to 23 pick an instrument, and 25
            // picks others[1], the help entry.
            const qsizetype pick = random.bounded(static_cast<int>(n));
            ++counts["menu entry"];
            h.menu(pick < instrumentEntries.size() ? instrumentEntries[pick]
                                                   : others[pick - instrumentEntries.size()]);
            break;
        }
        case 3:
            if (InstrumentWindow *w = h.window()) {
                const QString name = QStringLiteral("Button%1").arg(1 + random.bounded(6));
                if (auto *action = w->findChild<QAction *>(name)) {
                    ++counts["instrument button"];
                    action->trigger();
                }
            }
            break;
        case 4:
            if (InstrumentWindow *w = h.window()) {
                QTableView *view = w->statGrid()->view();
                const int rows = view->model()->rowCount();
                // With the grid hidden or without rows there is no cell to click, so a column is
                // reported instead.
                if (view->isVisible() && rows > 0) {
                    const QModelIndex cell = view->model()->index(
                        random.bounded(rows), random.bounded(instrument::statGridColumnCount));
                    view->scrollTo(cell);
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                      view->visualRect(cell).center());
                    ++counts["grid click"];
                } else {
                    // The upper bound is exclusive, so this gives -1 up to the column count: one
                    // value beyond the valid columns at either end.
                    w->reportColumn(random.bounded(-1, instrument::statGridColumnCount + 1));
                    ++counts["column report"];
                }
            }
            break;
        case 5:
        case 6:
            chartRequest(random.bounded(2) == 0);
            break;
        case 7:
            // This case tries DownLoad first and the default case tries About first, so neither
            // button has a fixed precedence when both could be pressed. If neither can be, nothing
            // is counted.
            if (h.pressDownloadOk())
                ++counts["DownLoad OK"];
            else if (h.pressAboutOk())
                ++counts["About OK"];
            break;
        default:
            if (h.pressAboutOk())
                ++counts["About OK"];
            else if (h.pressDownloadOk())
                ++counts["DownLoad OK"];
            break;
        }
    };

    // Commands started while a command lets pending events run.
    h.pump.onPump = [&] {
        checkChildren("at the event pump");
        // A nested command can reach the pump again and nest deeper; the odds of one in three hold
        // that down.
        if (random.bounded(3) == 0) {
            ++counts["nested at the pump"];
            randomCommand();
        }
    };

    for (int i = 0; i < total && failedAt.isEmpty(); ++i) {
        randomCommand();
        checkChildren("after a command");
        // Between none and three rounds of events, so some commands follow each other with nothing
        // processed in between.
        for (int n = random.bounded(4); n > 0; --n) {
            ++counts["pause"];
            QCoreApplication::processEvents();
        }
        // On average one round in ten flushes the deferred deletions, so closed windows linger for
        // a varying number of commands before they go.
        if (random.bounded(10) == 0)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // By now the command and all it nested have returned, so a busy state still set would be
        // stuck.
        if (h.commands->isBusy() && failedAt.isEmpty())
            failedAt = QStringLiteral("busy after command %1").arg(i);
        if (!g_objectWarnings.isEmpty() && failedAt.isEmpty())
            failedAt = QStringLiteral("Qt warning after command %1").arg(i);
    }
    // Keeps the Exit command below from starting random commands. The hook also refers to locals
    // declared after h, which are gone before h is destroyed.
    h.pump.onPump = nullptr;

    QString summary = QStringLiteral("seed %1, %2 commands:").arg(seed).arg(total);
    for (const auto &[what, n] : counts)
        summary += QStringLiteral(" %1 %2,").arg(what).arg(n);
    summary += QStringLiteral(" most children open at once %1").arg(maxChildren);
    // Printed before the checks, so a failed run still tells the seed needed to repeat it.
    std::printf("%s\n", qPrintable(summary));
    std::fflush(stdout);

    QVERIFY2(failedAt.isEmpty(), qPrintable(failedAt));
    QVERIFY(h.failures.isEmpty());
    QVERIFY(!h.end.hasEnded());
    // Every kind of command ran, nested ones too.
    for (const char *kind :
         {"toolbar", "menu entry", "instrument button", "grid click", "chart by heading",
          "chart by column report", "chart refused (Date, Sign)", "DownLoad OK", "About OK",
          "nested at the pump"})
        QVERIFY2(counts[QString::fromLatin1(kind)] > 0, kind);

    // Button 7 is Exit, which the random draws of 1 to 6 leave out; the session must still end
    // cleanly after all that went before.
    h.click(7);
    QVERIFY(h.end.hasEnded());
    QCOMPARE(h.end.status(), 0);
    QVERIFY(h.openChildren().size() <= 1);
}

void GuiRobustTest::nothingWritten_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("writable file") << false;
    QTest::newRow("file 0444 in a 0555 folder") << true;
}

void GuiRobustTest::nothingWritten()
{
    QFETCH(bool, readOnly);

    testsupport::TempDir dir;
    const std::string file = dir.file("KOR.ntw");
    // All 24 instruments get rows this time, so every selection below must succeed.
    writeFile(file, 24);
    // An old time stamp, so that any touch of the file shows.
    const timespec times[2] = {{1500000000, 123456789}, {1500000000, 123456789}};
    QCOMPARE(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // Comes after the file is written and stamped, since the 0444 file could not be opened for
    // writing afterwards, nor a file added to the 0555 folder, except by root.
    if (readOnly) {
        QCOMPARE(::chmod(file.c_str(), 0444), 0);
        QCOMPARE(::chmod(dir.path().c_str(), 0555), 0);
    }
    // The folder must be writable again before TempDir can remove the file in it. The guard is
    // declared after dir, so it runs first, also when a failed check returns early.
    const auto restoreFolder = qScopeGuard([&] { ::chmod(dir.path().c_str(), 0755); });
    // Taken after the modes are set, because the mode is part of what is compared at the end.
    const testsupport::FileState before = testsupport::FileState::of(file);
    QVERIFY(before.found);
    QVERIFY(!before.bytes.empty());

    // Started once the set-up is done, so the test's own writing and chmod calls are not reported
    // as events.
    testsupport::FileWatch watch(file, dir.path());
    QVERIFY(watch.ok());
    {
        Harness h(dir.path());
        QVERIFY(h.main->session().network);

        int charted = 0, refused = 0;
        for (const QString &entry : instrumentEntries) {
            h.menu(entry);
            InstrumentWindow *w = h.window();
            QVERIFY2(w && w->isBound(), qPrintable(entry));
            QVERIFY2(w->problem().isEmpty(), qPrintable(entry + ": " + w->problem()));
            for (int c = 0; c < instrument::statGridColumnCount; ++c) {
                const QString field = instrument::StatGridModel::dataField(c);
                const qsizetype messages = h.messages.size();
                w->activate(); // clears the chart
                // Confirms the empty chart, so that the Drawn state further down must come from
                // this column and not from the one before.
                QCOMPARE(w->chart().drawingState(), int(instrument::ChartControl::Cleared));
                w->reportColumn(c);
                w->drawColumnChart();
                if (refusedField(field)) {
                    QCOMPARE(h.messages.size(), messages + 1);
                    ++refused;
                } else {
                    QCOMPARE(h.messages.size(), messages);
                    QVERIFY2(w->chart().drawingState() == instrument::ChartControl::Drawn,
                             qPrintable(entry + " " + field));
                    ++charted;
                }
            }
        }
        // Date and Sign for each instrument: 2 * 24 = 48 refusals.
        QCOMPARE(refused, 2 * int(instrumentEntries.size()));
        QVERIFY(charted > 0);

        h.menu(QStringLiteral("About"));
        QVERIFY(h.pressAboutOk());
        // Toolbar button 1 brings up the download window, whose OK is pressed next.
        h.click(1);
        QVERIFY(h.pressDownloadOk());
        h.click(6);
        h.menu(QStringLiteral("KORHELP"));
        // Help is asked for twice, by toolbar button 6 and by the menu entry, and each request
        // must arrive.
        QCOMPARE(h.helpOpened.size(), 2);
        h.click(7);
        QVERIFY(h.end.hasEnded());
        QVERIFY(h.failures.isEmpty());
    } // the main window, and with it the open file, goes
    // Runs what the closed session left to be deleted, so a late access to the file would still be
    // seen by the watch.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Compared with an empty string rather than tested for emptiness, so a failure prints the
    // events that were seen.
    QCOMPARE(QString::fromStdString(watch.events()), QString());
    // The second, independent check: the watch reports what happened to the file, while this
    // compares what is there now with the state taken before.
    QVERIFY2(testsupport::FileState::of(file) == before,
             "the file's bytes, time stamp or mode changed");
}

QTEST_MAIN(GuiRobustTest)
#include "tst_guirobust.moc"
