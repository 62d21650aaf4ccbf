/*
 * Drives the main window and its commands as a user would, by toolbar, menu and keys, and checks
 * what is then open, greyed, shown or reported. Most tests build a fresh FrameHarness on one
 * generated network file, run commands by name and read back the open child, the disabled buttons
 * and the collected failures. The harness's pump hook runs test code wherever a command lets
 * pending events through, which is how failing steps, nested commands and early button states are
 * produced. Closed windows may linger until their deferred deletion is flushed, so tests hold them
 * in a QPointer.
 */
#include "app/commands.h"
#include "app/mainwindow.h"
#include "app/networkfilewatcher.h"
#include "app/reloadbar.h"
#include "app/splashwindow.h"
#include "core/clock.h"
#include "core/widgets/screenpointer.h"
#include "dialogs/widgets/aboutbox.h"
#include "dialogs/widgets/downloadwindow.h"
#include "instrument/logic/windowgeometry.h"
#include "instrument/widgets/captionedgrid.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/statgridmodel.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/widgets/frameharness.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace korvane;
using core::ScreenPointer;
using testsupport::day;

namespace {

// randomBurst draws from these names. mnuMSFT is among them, so the burst can also select the
// instrument without rows.
const QStringList menuEntryNames = {
    "DEM",    "JPY",    "GBP",     "NZD",     "CHF",     "AUD",     "SP500",   "DAX",
    "FTSE",   "AEX",    "AORD",    "NZ40",    "mnuKO",   "mnuMO",   "mnuGE",   "mnuIBM",
    "mnuXon", "mnuWMT", "mnuORCL", "mnuCOMS", "mnuCSCO", "mnuWCOM", "mnuINTC", "mnuMSFT"};

// A network file with `days` weekdays of rows from Monday 2026-11-30 for every instrument but 24
// (MSFT), whose selection therefore fails step by step.
void writeNetworkFile(const std::string &path, int days = 5)
{
    // The default of five days uses just the closes written out below, and a smaller number would
    // still give five rows. Each further day appends one computed close: for id 16 and six days
    // that is 100 + 16 + 5 = 121. The reload test tells the files apart by this row count.
    testsupport::NetworkFixture f;
    std::vector<testsupport::StatRow> stat;
    for (int id = 1; id <= 23; ++id) {
        std::vector<double> closes{100, 101.0 + id, 100.5, 102, 101.5 + id};
        for (int d = 5; d < days; ++d)
            closes.push_back(100.0 + id + d);
        // Odd ids get BUY and even ids SELL, so both signals occur in the file.
        const auto rows =
            testsupport::statSeries(id, day(2026, 11, 30), closes, id % 2 ? "BUY" : "SELL");
        stat.insert(stat.end(), rows.begin(), rows.end());
    }
    f.stat = stat;
    testsupport::writeNetworkFile(path, f);
}

// One network file for the whole run.
class NetworkFileOnDisk {
public:
    // Members are constructed before the constructor's body runs, so the directory already exists
    // when the file is written into it.
    NetworkFileOnDisk() { writeNetworkFile(dir.file("KOR.ntw")); }
    testsupport::TempDir dir;
};

using Harness = testsupport::FrameHarness;
using testsupport::shownCaption;

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row. initTestCase runs once before
// the tests, cleanup after each test function and after each row of a table.
class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void stateTable_data();
    void stateTable();
    void toolbarWindowsOpenWithThePrompt_data();
    void toolbarWindowsOpenWithThePrompt();
    void everyMenuEntry_data();
    void everyMenuEntry();
    void menuEntryReopensItsOpenWindow();
    void trustSheetEntryTogglesTheOpenWindowsPage();
    void downLoadClosedByAnyPathEnablesButton1();
    void helpFileLiesInProgramDir();
    void aboutStaysOneInstanceAcrossSwitches();
    void exitEndsWithoutQuestion();
    void menuPathIgnoresEachFailingStep();
    void toolbarFailureIsShownAndProgramGoesOn();
    void commandsDoNotNest();
    void keyboardAccess();
    void randomBurst();
    void eachCommandIsOneAction_data();
    void eachCommandIsOneAction();
    void commandGreysItsButtonBeforeEventsRun_data();
    void commandGreysItsButtonBeforeEventsRun();
    void trustSheetGreyedWithoutAnInstrument();
    void zoomActsOnTheInstrumentWindow();
    void reloadShowsTheSameWindowOnTheNewData();

private:
    // Created in initTestCase and shared by the harnesses that make() builds. The tests using it
    // rely on its five rows per instrument, so a test that rewrites the file needs a directory of
    // its own.
    std::unique_ptr<NetworkFileOnDisk> m_file;
    // A new harness for each test or row, so open windows, recorded failures and the pump hook do
    // not carry over.
    std::unique_ptr<Harness> make() { return std::make_unique<Harness>(m_file->dir.path()); }
};

void CommandsTest::initTestCase()
{
    m_file = std::make_unique<NetworkFileOnDisk>();
}

// The pointer shape and the About box are reached through static functions and so are shared
// between tests. Resetting the one and running the outstanding deletions keeps a failed or
// finished test from affecting the next.
void CommandsTest::cleanup()
{
    ScreenPointer::setNormal();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each row lists the commands to run in order, then the state expected after the last one.
// "disabled" holds the numbers of the greyed toolbar buttons and "child" the name of the open
// child window; an empty text means none. In the commands, tb1 to tb6 press a toolbar button by
// number and the rest are menu entries, except ok, which confirms the DownLoad window.
void CommandsTest::stateTable_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("disabled");
    QTest::addColumn<QString>("child");

    QTest::newRow("after start-up") << QStringList{} << ""
                                    << "Main1";
    QTest::newRow("toolbar Down Load") << QStringList{"tb1"} << "1"
                                       << "DownLoad";
    QTest::newRow("toolbar Currency") << QStringList{"tb2"} << "2"
                                      << "Cur";
    QTest::newRow("toolbar Index") << QStringList{"tb3"} << "3"
                                   << "Indx";
    QTest::newRow("toolbar NYSE") << QStringList{"tb4"} << "4"
                                  << "Nyse1";
    QTest::newRow("toolbar NASDAQ") << QStringList{"tb5"} << "5"
                                    << "Nasdaq1";
    // Toolbar Help is the one command here that leaves no child open; menu Help, further down,
    // leaves the child and the buttons as they were.
    QTest::newRow("toolbar Help closes the child, Help stays greyed")
        << QStringList{"tb3", "tb6"} << "6"
        << "";
    QTest::newRow("with no child open a command goes on") << QStringList{"tb6", "tb5"} << "5"
                                                          << "Nasdaq1";
    QTest::newRow("menu entry after toolbar Help") << QStringList{"tb6", "mnuKO"} << "4"
                                                   << "Nyse1";
    // Starting from toolbar Help shows that button 6 becomes usable again once another command has
    // run.
    QTest::newRow("Web greys 1, enables 2 to 6") << QStringList{"tb6", "Web"} << "1"
                                                 << "DownLoad";
    QTest::newRow("DownLoad OK gives Main1, all enabled") << QStringList{"Web", "ok"} << ""
                                                          << "Main1";
    QTest::newRow("toolbar Down Load then OK") << QStringList{"tb1", "ok"} << ""
                                               << "Main1";
    QTest::newRow("instrument entry closes DownLoad") << QStringList{"tb1", "AUD"} << "2"
                                                      << "Cur";
    QTest::newRow("toolbar window closes DownLoad") << QStringList{"Web", "tb4"} << "4"
                                                    << "Nyse1";
    QTest::newRow("menu Help changes nothing") << QStringList{"tb3", "KORHELP"} << "3"
                                               << "Indx";
    QTest::newRow("menu Help after toolbar Help") << QStringList{"tb6", "KORHELP"} << "6"
                                                  << "";
    QTest::newRow("About changes nothing") << QStringList{"DAX", "About"} << "3"
                                           << "Indx";
    // The board has no toolbar button of its own, so opening it releases button 3 and greys
    // nothing in its place.
    QTest::newRow("Signal Board enables every window's button")
        << QStringList{"tb3", "SignalBoard"} << ""
        << "SignalBoard";
    QTest::newRow("a window replaces the board") << QStringList{"SignalBoard", "DAX"} << "3"
                                                 << "Indx";
    // Cur, Nyse1, Nasdaq1 and Indx open in turn, each replacing the one before. Only the last
    // one's button, 3, may still be greyed.
    QTest::newRow("switching windows") << QStringList{"tb2", "mnuIBM", "tb5", "SP500"} << "3"
                                       << "Indx";
}

// The limit of one open child and the restored pointer are checked after every command, so a fault
// in the middle of a sequence is reported with the command that caused it. Buttons and child are
// compared once at the end.
void CommandsTest::stateTable()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, disabled);
    QFETCH(QString, child);

    auto h = make();
    for (const QString &command : commands) {
        h->run(command);
        QVERIFY2(h->openChildren().size() <= 1, qPrintable(command));
        QVERIFY2(!ScreenPointer::isHourglass(), qPrintable(command));
    }
    QCOMPARE(h->disabledButtons(), disabled);
    QCOMPARE(h->openChild(), child);
    // A closed child stays in the MDI area until its deferred deletion runs. Without the flush the
    // count below could include windows that are already closed.
    h->flushDeletes();
    QCOMPARE(h->main->mdiArea()->subWindowList().size(), child.isEmpty() ? 0 : 1);
    QVERIFY(!h->end.hasEnded());
    QVERIFY(h->failures.isEmpty());
}

void CommandsTest::toolbarWindowsOpenWithThePrompt_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("Currency") << 2 << "Cur";
    QTest::newRow("Index") << 3 << "Indx";
    QTest::newRow("NYSE") << 4 << "Nyse1";
    QTest::newRow("NASDAQ") << 5 << "Nasdaq1";
}

// An instrument is selected in a different window first: WMT when Currency is under test, DEM
// otherwise. The window opened by the toolbar must not take that selection over; it starts
// unbound, with id 0, no signal caption and both grids hidden.
void CommandsTest::toolbarWindowsOpenWithThePrompt()
{
    QFETCH(int, button);
    QFETCH(QString, window);

    auto h = make();
    // Something selected before, in another window.
    h->main->menuEntry(button == 2 ? QStringLiteral("mnuWMT") : QStringLiteral("DEM"))->trigger();
    h->button(button)->click();
    instrument::InstrumentWindow *w = h->commands->instrumentWindow();
    QVERIFY(w);
    QCOMPARE(w->objectName(), window);
    QVERIFY(!w->isBound());
    QVERIFY(!w->statGrid()->isVisible());
    QVERIFY(!w->adviceGrid()->isVisible());
    QVERIFY(w->signalCaption().isEmpty());
    QCOMPARE(w->instrumentId(), 0); // no instrument selected
}

// The ids do not follow the order of the menu: CHF is 12 although it stands before AUD with 5, and
// DAX is 6 but comes after SP500 with 8. The button is that of the window the entry opens, so it
// is the same within a group.
void CommandsTest::everyMenuEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("id");

    const struct {
        const char *entry, *caption, *window;
        int button, id;
    } rows[] = {
        {"DEM", "US$-DM", "Cur", 2, 1},
        {"JPY", "US$-JPY", "Cur", 2, 2},
        {"GBP", "GBP-US$", "Cur", 2, 3},
        {"NZD", "NZ$-US$", "Cur", 2, 4},
        {"CHF", "US$-CHF", "Cur", 2, 12},
        {"AUD", "AU$-US$", "Cur", 2, 5},
        {"SP500", "S&P 500", "Indx", 3, 8},
        {"DAX", "DAX 40", "Indx", 3, 6},
        {"FTSE", "FTSE 100", "Indx", 3, 7},
        {"AEX", "AEX", "Indx", 3, 10},
        {"AORD", "ALL Ordinaries", "Indx", 3, 11},
        {"NZ40", "NZ 40", "Indx", 3, 9},
        {"mnuKO", "KO", "Nyse1", 4, 13},
        {"mnuMO", "MO", "Nyse1", 4, 14},
        {"mnuGE", "GE", "Nyse1", 4, 15},
        {"mnuIBM", "IBM", "Nyse1", 4, 16},
        {"mnuXon", "XON", "Nyse1", 4, 17},
        {"mnuWMT", "WMT", "Nyse1", 4, 18},
        {"mnuORCL", "ORCL", "Nasdaq1", 5, 19},
        {"mnuCOMS", "COMS", "Nasdaq1", 5, 20},
        {"mnuCSCO", "CSCO", "Nasdaq1", 5, 21},
        {"mnuWCOM", "WCOM", "Nasdaq1", 5, 22},
        {"mnuINTC", "INTC", "Nasdaq1", 5, 23},
        {"mnuMSFT", "MSFT", "Nasdaq1", 5, 24},
    };
    for (const auto &r : rows)
        QTest::newRow(r.entry) << QString::fromLatin1(r.entry) << QString::fromLatin1(r.caption)
                               << QString::fromLatin1(r.window) << r.button << r.id;
}

// Follows each entry through the whole selection: action, window, id, greyed button, then the
// window's contents. Button 5 is pressed first for the currencies and button 2 for the others,
// which guarantees that a different window is open beforehand.
void CommandsTest::everyMenuEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, caption);
    QFETCH(QString, window);
    QFETCH(int, button);
    QFETCH(int, id);

    auto h = make();
    QAction *action = h->main->menuEntry(entry);
    QVERIFY(action);
    // The action's text carries ampersands for the mnemonic, so it is compared in the form the
    // user sees. This matters for S&P 500, whose own ampersand must survive.
    QCOMPARE(shownCaption(action->text()), caption);
    // Start from another group's window, so that the entry has to switch.
    h->button(button == 2 ? 5 : 2)->click();
    action->trigger();

    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), id);
    QCOMPARE(h->openChild(), window);
    QCOMPARE(h->disabledButtons(), QString::number(button));
    QVERIFY(!ScreenPointer::isHourglass());
    instrument::InstrumentWindow *w = h->commands->instrumentWindow();
    QVERIFY(w);
    QCOMPARE(w->objectName(), window);
    QVERIFY(w->isBound());
    if (id == 24) { // no rows: the steps after binding fail, and the window says why
        QVERIFY(!w->statGrid()->isVisible());
        QVERIFY(!w->problem().isEmpty());
        return;
    }
    QVERIFY(w->statGrid()->isVisible());
    QVERIFY(w->adviceGrid()->isVisible());
    // One row per day of the shared file, which is written with the default of five days.
    QCOMPARE(w->statModel().rowCount(), 5);
    QVERIFY(!w->signalCaption().isEmpty());
    QVERIFY2(w->problem().isEmpty(), qPrintable(w->problem()));
}

// DEM and GBP both belong to Cur, yet the second entry opens a new window object instead of
// binding the open one again. Code that keeps a pointer to the window across a command therefore
// cannot rely on it.
void CommandsTest::menuEntryReopensItsOpenWindow()
{
    auto h = make();
    h->main->menuEntry(QStringLiteral("DEM"))->trigger();
    // A QPointer becomes null when its object is destroyed. A raw pointer would dangle after the
    // flush below.
    QPointer<instrument::InstrumentWindow> first = h->commands->instrumentWindow();
    QVERIFY(first);
    QVERIFY(first->isBound());

    h->main->menuEntry(QStringLiteral("GBP"))->trigger();
    instrument::InstrumentWindow *second = h->commands->instrumentWindow();
    QVERIFY(second);
    QVERIFY(second != first);
    QCOMPARE(second->objectName(), QStringLiteral("Cur"));
    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), 3);
    QVERIFY(second->statGrid()->isVisible());
    // At this point the old window may be destroyed already or just closed and waiting for
    // deletion; both are accepted. After the flush it must be gone.
    QVERIFY(!first || !first->isVisible());
    h->flushDeletes();
    QVERIFY(!first);
    QCOMPARE(h->main->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(h->disabledButtons(), QStringLiteral("2"));
}

// The same entry switches the page on and off. The statistics grid and the trust page exclude each
// other, so the grid's visibility is checked in both directions.
void CommandsTest::trustSheetEntryTogglesTheOpenWindowsPage()
{
    auto h = make();
    QAction *trust = h->main->menuEntry(QStringLiteral("TrustSheet"));
    QVERIFY(trust);
    QCOMPARE(trust->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    trust->trigger(); // no window open: nothing happens
    QVERIFY(!h->commands->instrumentWindow());

    h->main->menuEntry(QStringLiteral("DEM"))->trigger();
    instrument::InstrumentWindow *w = h->commands->instrumentWindow();
    QVERIFY(w);
    trust->trigger();
    QVERIFY(w->isTrustPageShown());
    QVERIFY(!w->statGrid()->isVisible());
    trust->trigger();
    QVERIFY(!w->isTrustPageShown());
    QVERIFY(w->statGrid()->isVisible());
}

// Button 1 is greyed as long as the DownLoad window is open, so each way of closing it has to
// release the button. Two ways are tried: a later command that closes the child, and the window's
// own OK.
void CommandsTest::downLoadClosedByAnyPathEnablesButton1()
{
    auto h = make();
    // Closed by a later command.
    h->button(1)->click();
    QPointer<dialogs::DownloadWindow> first = h->commands->downloadWindow();
    QVERIFY(first);
    QVERIFY(!h->button(1)->isEnabled());
    h->main->menuEntry(QStringLiteral("KORHELP"))->trigger(); // closes nothing
    QVERIFY(first && first->isVisible());
    h->button(6)->click();
    QVERIFY(!first || !first->isVisible());
    QVERIFY(h->button(1)->isEnabled());
    QVERIFY(!h->commands->downloadWindow());

    // Closed by its own OK: Main1 comes back, loaded afresh.
    h->main->menuEntry(QStringLiteral("Web"))->trigger();
    // The splash window of the start was closed by an earlier command. Once its deletion has run,
    // splash() gives null, so the one found after OK must be newly made.
    h->flushDeletes();
    QVERIFY(!h->main->splash());
    QVERIFY(h->pressDownloadOk());
    QVERIFY(h->main->splash());
    QVERIFY(h->main->splash()->isVisible());
    QCOMPARE(h->disabledButtons(), QString());
    QVERIFY(!h->commands->downloadWindow());
    QCOMPARE(h->openChild(), QStringLiteral("Main1"));
}

// Both Help commands open the same file, whose path is built from the session's program directory.
// They differ in what they do to the child: the menu entry keeps DAX selected with its grid
// visible, the toolbar button closes it.
void CommandsTest::helpFileLiesInProgramDir()
{
    auto h = make();
    const QString expected =
        QString::fromStdString(h->main->session().programDir) + QStringLiteral("KORVANE.hlp");
    // The program directory has to lie in the temporary directory of the run, otherwise the path
    // would come from somewhere else than the session under test.
    QVERIFY(expected.startsWith(QString::fromStdString(m_file->dir.path())));
    QCOMPARE(h->commands->helpFilePath(), expected);

    h->main->menuEntry(QStringLiteral("DAX"))->trigger();
    h->main->menuEntry(QStringLiteral("KORHELP"))->trigger();
    // The harness records the path of each help request, so the test can compare paths and count
    // the requests.
    QCOMPARE(h->helpOpened, QStringList{expected});
    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), 6);
    QVERIFY(h->commands->instrumentWindow()->statGrid()->isVisible());

    h->button(6)->click();
    QCOMPARE(h->helpOpened, (QStringList{expected, expected}));
    QVERIFY(!ScreenPointer::isHourglass());
}

void CommandsTest::aboutStaysOneInstanceAcrossSwitches()
{
    auto h = make();
    h->main->menuEntry(QStringLiteral("About"))->trigger();
    QPointer<dialogs::AboutBox> box = dialogs::AboutBox::instance();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    // A top-level window is not a child of the MDI area, so switching children leaves it open.
    QVERIFY(box->isWindow());

    // The commands cover a toolbar window, two instrument entries, the DownLoad window and toolbar
    // Help, which closes the child altogether.
    for (const char *command : {"tb2", "mnuIBM", "Web", "tb6", "SP500"}) {
        h->run(QString::fromLatin1(command));
        QVERIFY2(box && box->isVisible(), command);
    }
    h->main->menuEntry(QStringLiteral("About"))->trigger();
    QCOMPARE(dialogs::AboutBox::instance(), box.data());
    // instance() can return one box only, so a second visible one would go unnoticed without
    // counting the top-level windows.
    int boxes = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<dialogs::AboutBox *>(w) && w->isVisible())
            ++boxes;
    QCOMPARE(boxes, 1);
    QCOMPARE(h->openChild(), QStringLiteral("Indx")); // About changed no child
}

// Exit closes the open child, greys its own button, lets events run and then ends with status 0.
// The harness records the end instead of leaving the process, so the state afterwards can still be
// examined.
void CommandsTest::exitEndsWithoutQuestion()
{
    auto h = make();
    // The start may already have produced notices. Only the difference shows whether Exit added
    // one.
    const std::size_t noticesAtStart = h->notices.shown.size();
    h->main->menuEntry(QStringLiteral("mnuGE"))->trigger();
    QPointer<instrument::InstrumentWindow> window = h->commands->instrumentWindow();
    QVERIFY(window);
    // Exit lets events run once, with its button greyed and before the end.
    QList<std::pair<bool, bool>> atPumps; // button 7 enabled, ended
    // Installed after the window has been opened, so the pairs recorded belong to Exit alone. The
    // last pair must be false, false: the button is greyed already, the end not yet reached.
    h->pump.onPump = [&] { atPumps.append({h->button(7)->isEnabled(), h->end.hasEnded()}); };

    h->button(7)->click();
    QVERIFY(h->end.hasEnded());
    QCOMPARE(h->end.status(), 0);
    QVERIFY(!window || !window->isVisible()); // the open child was closed
    QVERIFY(!h->button(7)->isEnabled());
    QVERIFY(!atPumps.isEmpty());
    QCOMPARE(atPumps.back(), std::make_pair(false, false));
    QCOMPARE(h->notices.shown.size(), noticesAtStart);
    QVERIFY(h->failures.isEmpty());
    // A question to the user would show up as a visible modal window.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() || !w->isModal(), qPrintable(w->objectName()));

    // Nothing runs after the end.
    h->button(2)->click();
    QVERIFY(!h->commands->instrumentWindow());
}

// On the menu path a step that throws is skipped and the following ones still run, with nothing
// added to the failures. The selected id, the open child, the greyed button and the normal pointer
// must come out as if the step had worked. The toolbar path behaves differently, as the next test
// shows.
void CommandsTest::menuPathIgnoresEachFailingStep()
{
    auto h = make();
    // Every pending-event run fails: on the menu path only that step is lost.
    h->pump.onPump = [] { throw std::runtime_error("pump failed"); };
    h->main->menuEntry(QStringLiteral("CHF"))->trigger();
    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), 12);
    QCOMPARE(h->openChild(), QStringLiteral("Cur"));
    QCOMPARE(h->disabledButtons(), QStringLiteral("2"));
    QVERIFY(!ScreenPointer::isHourglass());

    h->main->menuEntry(QStringLiteral("Web"))->trigger();
    QCOMPARE(h->openChild(), QStringLiteral("DownLoad"));
    QCOMPARE(h->disabledButtons(), QStringLiteral("1"));
    QVERIFY(h->failures.isEmpty());

    // No rows for MSFT: binding works, chart and summary fail, the pointer still comes back and
    // the next command runs normally.
    h->pump.onPump = nullptr;
    h->main->menuEntry(QStringLiteral("mnuMSFT"))->trigger();
    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), 24);
    QCOMPARE(h->openChild(), QStringLiteral("Nasdaq1"));
    QVERIFY(!ScreenPointer::isHourglass());
    QVERIFY(!h->commands->isBusy());
    // The next instrument of the same window must show its grid again, which proves that the
    // failed selection left nothing behind.
    h->main->menuEntry(QStringLiteral("mnuINTC"))->trigger();
    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), 23);
    QVERIFY(h->commands->instrumentWindow()->statGrid()->isVisible());
}

// On the toolbar path an exception ends the command and is reported once, with its own text. The
// clean-up must still happen: pointer normal, not busy, no button greyed for a window that did not
// open. The same button then works once the hook is removed, and the failure count stays at 1.
void CommandsTest::toolbarFailureIsShownAndProgramGoesOn()
{
    auto h = make();
    h->main->menuEntry(QStringLiteral("NZD"))->trigger();
    h->pump.onPump = [] { throw std::runtime_error("pump failed"); };
    h->button(3)->click();
    QCOMPARE(h->failures.size(), 1);
    QVERIFY(h->failures.front().contains(QStringLiteral("pump failed")));
    QVERIFY(!h->end.hasEnded());
    QVERIFY(!ScreenPointer::isHourglass());
    // Cur was closed before the failure; nothing is open and every window can be chosen.
    QCOMPARE(h->openChild(), QString());
    QCOMPARE(h->disabledButtons(), QString());
    QVERIFY(!h->commands->isBusy());

    h->pump.onPump = nullptr;
    h->button(3)->click();
    QCOMPARE(h->openChild(), QStringLiteral("Indx"));
    QCOMPARE(h->failures.size(), 1);

    // An Exit that failed before the end leaves Exit usable.
    h->pump.onPump = [] { throw std::runtime_error("pump failed"); };
    // Exit greys its button before events run, so an exception at that point must enable it again.
    // Otherwise the toolbar's way out of the program would be gone.
    h->button(7)->click();
    h->pump.onPump = nullptr;
    QCOMPARE(h->failures.size(), 2);
    QVERIFY(!h->end.hasEnded());
    QVERIFY(h->button(7)->isEnabled());
    h->button(7)->click();
    QVERIFY(h->end.hasEnded());
}

// Commands started while another is running must be dropped, not queued or run inside it. Two
// cases are tried: commands nested in a main-window command, and one nested in a selection made in
// the instrument window itself.
void CommandsTest::commandsDoNotNest()
{
    auto h = make();
    QStringList tried;
    // At each pending-event run of the command, the user starts others.
    h->pump.onPump = [&] {
        // The list mixes commands that would replace the child, open a separate window, ask for
        // help or end the program. Each would leave a trace that is looked for below.
        for (const char *c : {"tb3", "mnuKO", "Web", "About", "KORHELP", "tb7"}) {
            h->run(QString::fromLatin1(c));
            tried << c;
        }
    };
    h->main->menuEntry(QStringLiteral("DEM"))->trigger();
    h->pump.onPump = nullptr;

    // Without this check the test would also pass if the hook had never run.
    QVERIFY(!tried.isEmpty());
    QCOMPARE(h->openChild(), QStringLiteral("Cur"));
    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), 1);
    QCOMPARE(h->disabledButtons(), QStringLiteral("2"));
    QVERIFY(!dialogs::AboutBox::instance());
    QVERIFY(h->helpOpened.isEmpty());
    QVERIFY(!h->end.hasEnded());
    QVERIFY(h->commands->instrumentWindow()->statGrid()->isVisible());

    // The window's own selection is running: a main-window command would close it underneath.
    instrument::InstrumentWindow *w = h->commands->instrumentWindow();
    bool ran = false;
    h->pump.onPump = [&] {
        // Only the first run of events starts the other command. The flag is set before the
        // QVERIFY, which on failure leaves just the lambda, not the test function.
        if (!ran) {
            ran = true;
            QVERIFY(h->commands->isBusy());
            h->run(QStringLiteral("tb5"));
        }
    };
    QVERIFY(w->pressButton(2));
    h->pump.onPump = nullptr;
    QVERIFY(ran);
    // The same window object must still be open with the new selection, id 3. Had tb5 been carried
    // out, Nasdaq1 would have replaced it.
    QCOMPARE(h->commands->instrumentWindow(), w);
    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), 3);
    QCOMPARE(h->openChild(), QStringLiteral("Cur"));
}

// Walks through the program without a mouse: mnemonics first, then the shortcuts, the toolbar by
// focus, help and exit. The steps build on each other, as each one starts from the child the
// previous one left open.
void CommandsTest::keyboardAccess()
{
    auto h = make();
    app::MainWindow &main = *h->main;

    // Every menu has a mnemonic and still shows its exact caption.
    const QStringList menus{"File", "DownL", "Currencies", "Indices", "NYSE", "Nasdaq", "Help"};
    const QStringList captions{"File",        "Download",      "Currencies", "Indices",
                               "Stocks NYSE", "Stocks Nasdaq", "Help"};
    QSet<QChar> keys;
    for (int i = 0; i < menus.size(); ++i) {
        const QString title = main.menu(menus[i])->title();
        QCOMPARE(shownCaption(title), captions[i]);
        const QKeySequence mnemonic = QKeySequence::mnemonic(title);
        QVERIFY2(!mnemonic.isEmpty(), qPrintable(title));
        // Takes the letter behind the ampersand, in upper case because mnemonics ignore case. The
        // check above makes sure there is an ampersand; without one the search gives -1 and the
        // first letter would be taken.
        keys.insert(title.at(title.indexOf(QLatin1Char('&')) + 1).toUpper());
    }
    QCOMPARE(keys.size(), menus.size()); // no two menus share a key
    QCOMPARE(shownCaption(main.menuEntry(QStringLiteral("SP500"))->text()),
             QStringLiteral("S&P 500"));
    QCOMPARE(shownCaption(main.menuEntry(QStringLiteral("Web"))->text()),
             QStringLiteral("KORVANE Website"));

    // Shortcuts reach a window only while it is active, so the keys are not sent before that is
    // certain.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    // Ctrl+D stands in the list twice. The second time it replaces the board, and it leaves
    // DownLoad open with button 1 greyed, which the focus check after the loop depends on.
    const struct {
        QKeyCombination keys;
        QString child;
    } opens[] = {
        {Qt::CTRL | Qt::Key_1, "Cur"},      {Qt::CTRL | Qt::Key_2, "Indx"},
        {Qt::CTRL | Qt::Key_3, "Nyse1"},    {Qt::CTRL | Qt::Key_4, "Nasdaq1"},
        {Qt::CTRL | Qt::Key_D, "DownLoad"}, {Qt::CTRL | Qt::Key_B, "SignalBoard"},
        {Qt::CTRL | Qt::Key_D, "DownLoad"},
    };
    for (const auto &o : opens) {
        QTest::keyClick(&main, o.keys.key(), o.keys.keyboardModifiers());
        QCOMPARE(h->openChild(), o.child);
    }

    // The toolbar without a mouse: F6 reaches it, Tab walks along it, Space presses.
    QTest::keyClick(&main, Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), h->button(2)); // 1 is greyed: DownLoad is open
    // Sent to the focused button and not to the main window, as the key has to start from where
    // the focus is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), h->button(3));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(h->openChild(), QStringLiteral("Indx"));

    QTest::keyClick(&main, Qt::Key_F1);
    QCOMPARE(h->helpOpened.size(), 1);
    QCOMPARE(h->openChild(), QStringLiteral("Indx"));

    QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(h->end.hasEnded());
}

// Runs 400 random commands and checks after each one the rules that must hold in any state: at
// most one child, the right button greyed, Exit usable and nothing left busy. Further commands are
// started from the pump hook, so attempts at nesting are mixed in.
void CommandsTest::randomBurst()
{
    auto h = make();
    // The fixed seed gives the same sequence in each run, so a failure at a given step can be
    // repeated. Adding or removing a draw changes everything after it.
    QRandomGenerator random(20261213);
    const QStringList others{"Web", "KORHELP", "About", "ok"};
    int nested = 0;

    const auto randomCommand = [&] {
        const int kind = random.bounded(4);
        if (kind == 0) {
            h->button(1 + random.bounded(6))->click(); // Exit would end the burst
        } else if (kind == 1) {
            h->run(menuEntryNames[random.bounded(menuEntryNames.size())]);
        } else if (kind == 2) {
            // Presses a button of the instrument window's own toolbar, which selects without a
            // main-window command. With no such window open this draw does nothing.
            if (instrument::InstrumentWindow *w = h->commands->instrumentWindow())
                w->pressButton(1 + random.bounded(6));
        } else {
            const QString c = others[random.bounded(others.size())];
            // OK exists only while the DownLoad window is open, so the draw is passed over
            // otherwise.
            if (c != QLatin1String("ok") || h->commands->downloadWindow())
                h->run(c);
        }
    };
    // At about one in three event runs another command is tried. Since it comes from the same
    // generator, it is part of the repeatable sequence.
    h->pump.onPump = [&] {
        if (random.bounded(3) == 0) {
            ++nested;
            randomCommand();
        }
    };

    for (int i = 0; i < 400; ++i) {
        randomCommand();
        // None, one or two rounds of events, so that commands also follow each other with work
        // still pending.
        for (int n = random.bounded(3); n > 0; --n)
            QCoreApplication::processEvents();
        // Deletions are forced only now and then, which lets closed windows live on for varying
        // lengths of time beside the new one.
        if (random.bounded(10) == 0)
            h->flushDeletes();

        QVERIFY2(h->openChildren().size() <= 1, qPrintable(QString::number(i)));
        // The greyed button among 1 to 5 is always the open window's.
        const QString child = h->openChild();
        const QStringList windows{"DownLoad", "Cur", "Indx", "Nyse1", "Nasdaq1"};
        // The position in the list plus one is the button number: Indx is at index 2, so button 3
        // must be greyed and the other four enabled. For Main1, the board or no child, indexOf
        // gives -1 and the sum 0 matches no button, so all five must be enabled.
        for (int b = 1; b <= 5; ++b)
            QCOMPARE(h->button(b)->isEnabled(), windows.indexOf(child) + 1 != b);
        QVERIFY(h->button(7)->isEnabled());
        QVERIFY(!h->commands->isBusy());
    }
    // Makes sure that the hook really tried to nest commands; otherwise the burst would prove less
    // than it seems to.
    QVERIFY(nested > 10);
    QVERIFY(!h->end.hasEnded());
    QVERIFY(h->failures.isEmpty());
    h->pump.onPump = nullptr;
}

// Each row names the menu, the entry in it, the toolbar button that shares its action, and the
// keys. The help entry has no button here because toolbar Help also closes the child and so is a
// different command.
void CommandsTest::eachCommandIsOneAction_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("button"); // 0: none
    QTest::addColumn<QKeySequence>("keys");

    QTest::newRow("Down Load") << "DownL"
                               << "Web" << 1 << QKeySequence(Qt::CTRL | Qt::Key_D);
    QTest::newRow("Currency") << "View"
                              << "CurWindow" << 2 << QKeySequence(Qt::CTRL | Qt::Key_1);
    QTest::newRow("Index") << "View"
                           << "IndxWindow" << 3 << QKeySequence(Qt::CTRL | Qt::Key_2);
    QTest::newRow("NYSE") << "View"
                          << "Nyse1Window" << 4 << QKeySequence(Qt::CTRL | Qt::Key_3);
    QTest::newRow("NASDAQ") << "View"
                            << "Nasdaq1Window" << 5 << QKeySequence(Qt::CTRL | Qt::Key_4);
    QTest::newRow("Exit") << "File"
                          << "Exit" << 7 << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("Signal Board") << "File"
                                  << "SignalBoard" << 0 << QKeySequence(Qt::CTRL | Qt::Key_B);
    QTest::newRow("Reload") << "File"
                            << "Reload" << 0 << QKeySequence(Qt::Key_F5);
    QTest::newRow("Trust Sheet") << "View"
                                 << "TrustSheet" << 0 << QKeySequence(Qt::CTRL | Qt::Key_T);
    // The zoom keys are given as standard keys, so Qt supplies the binding of the platform the
    // test runs on.
    QTest::newRow("Zoom In") << "View"
                             << "ZoomIn" << 0 << QKeySequence(QKeySequence::ZoomIn);
    QTest::newRow("Zoom Out") << "View"
                              << "ZoomOut" << 0 << QKeySequence(QKeySequence::ZoomOut);
    QTest::newRow("Actual Size") << "View"
                                 << "ActualSize" << 0 << QKeySequence(Qt::CTRL | Qt::Key_0);
    QTest::newRow("help contents") << "Help"
                                   << "KORHELP" << 0 << QKeySequence(Qt::Key_F1);
}

// Menu entry, toolbar button and shortcut must lead to one QAction, so that greying or checking it
// shows everywhere at once. The spy counts how often it fires: 1 after the keys, 2 after the
// button and 3 after the menu, or 2 in the end for an action without a button.
void CommandsTest::eachCommandIsOneAction()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(int, button);
    QFETCH(QKeySequence, keys);

    // The frame alone, with no command layer: only the ways to the action are exercised.
    app::MainWindow main;
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QAction *action = main.menuEntry(entry);
    QVERIFY(action);
    QVERIFY(main.menu(menu)->actions().contains(action));
    QCOMPARE(action->shortcut(), keys); // shown beside the menu entry
    if (button != 0)
        QCOMPARE(main.toolbarAction(button), action);

    QSignalSpy triggered(action, &QAction::triggered);
    QTest::keySequence(&main, keys);
    QCOMPARE(triggered.size(), 1);
    if (button != 0) {
        main.toolbarButton(button)->click();
        QCOMPARE(triggered.size(), 2);
    }
    QMenu *shown = main.menu(menu);
    // popup returns at once, whereas exec would wait for the menu to close and the key could not
    // be sent from here.
    shown->popup(main.mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // Makes the entry the current one, so that Return triggers it and not a neighbour.
    shown->setActiveAction(action);
    QTest::keyClick(shown, Qt::Key_Return);
    QCOMPARE(triggered.size(), button != 0 ? 3 : 2);
}

void CommandsTest::commandGreysItsButtonBeforeEventsRun_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("button");
    QTest::newRow("toolbar window") << "tb3" << 3;
    QTest::newRow("instrument entry") << "DAX" << 3;
    QTest::newRow("toolbar Down Load") << "tb1" << 1;
    QTest::newRow("Download entry") << "Web" << 1;
    QTest::newRow("toolbar Help") << "tb6" << 6;
}

// The button must be greyed before the command lets events run, or a second click waiting in the
// queue could still get through. Cur is opened first, so that each command has a different child
// to replace and its button starts out enabled.
void CommandsTest::commandGreysItsButtonBeforeEventsRun()
{
    QFETCH(QString, command);
    QFETCH(int, button);

    auto h = make();
    h->run(QStringLiteral("tb2"));
    // Holds the state at the first event run only, as a later one could hide that the greying came
    // too late. Left empty, it shows that the command ran no events at all, which also fails the
    // test.
    std::optional<bool> enabledAtFirstPump;
    h->pump.onPump = [&] {
        if (!enabledAtFirstPump)
            enabledAtFirstPump = h->main->toolbarAction(button)->isEnabled();
    };
    h->run(command);
    h->pump.onPump = nullptr;
    QVERIFY(enabledAtFirstPump.has_value());
    QVERIFY(!*enabledAtFirstPump);
    QCOMPARE(h->disabledButtons(), QString::number(button));
}

// The entry is enabled only while the open window has an instrument with rows, and checked only
// while the trust page is shown. Both have to follow the window, whether the change comes from a
// menu entry, the shortcut or the window itself.
void CommandsTest::trustSheetGreyedWithoutAnInstrument()
{
    auto h = make();
    QAction *trust = h->main->actions().trustSheetAction;
    QVERIFY(!trust->isEnabled()); // Main1
    h->run(QStringLiteral("tb2"));
    QVERIFY(!trust->isEnabled()); // the window's prompt, nothing selected
    h->run(QStringLiteral("mnuMSFT"));
    QVERIFY(!trust->isEnabled()); // an instrument without rows
    h->run(QStringLiteral("DEM"));
    QVERIFY(trust->isEnabled());
    QVERIFY(!trust->isChecked());

    // Checked while the page is shown, however it was reached.
    instrument::InstrumentWindow *w = h->commands->instrumentWindow();
    QTest::keyClick(h->main.get(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(w->isTrustPageShown());
    QVERIFY(trust->isChecked());
    // The page is switched directly on the window, without the action. The check mark must follow
    // here too, or the next trigger would start from a wrong state.
    w->showTrustPage(false);
    QVERIFY(!trust->isChecked());
    w->trustButton()->click();
    QVERIFY(trust->isChecked());

    // A selection made in the window's own toolbar counts too.
    h->run(QStringLiteral("tb3"));
    QVERIFY(!trust->isEnabled());
    QVERIFY(!trust->isChecked());
    QVERIFY(h->commands->instrumentWindow()->pressButton(3));
    QVERIFY(trust->isEnabled());
    h->run(QStringLiteral("Web"));
    QVERIFY(!trust->isEnabled());
}

void CommandsTest::zoomActsOnTheInstrumentWindow()
{
    auto h = make();
    const app::FrameActions &actions = h->main->actions();
    // Gives the three actions as digits in the order in, out, actual size, with 1 for enabled.
    // "100" means that only zooming in is possible.
    const auto enabled = [&] {
        return QString::number(actions.zoomInAction->isEnabled()) +
               QString::number(actions.zoomOutAction->isEnabled()) +
               QString::number(actions.actualSizeAction->isEnabled());
    };
    QCOMPARE(enabled(), QStringLiteral("000")); // Main1: no window to zoom
    h->run(QStringLiteral("DEM"));
    instrument::InstrumentWindow *w = h->commands->instrumentWindow();
    // Sets a known starting point, whatever zoom the window opened with. Actual size is also the
    // minimum, so nothing smaller can be chosen.
    w->actualSize();
    QCOMPARE(enabled(), QStringLiteral("100"));

    // Ctrl+= zooms in as Ctrl++ does; each step is the window's next.
    QTest::keyClick(h->main.get(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w->zoom(), instrument::zoomInStep(instrument::minimumZoom));
    QCOMPARE(enabled(), QStringLiteral("111"));
    actions.actualSizeAction->trigger();
    QCOMPARE(w->zoom(), instrument::minimumZoom);
    // The loop ends only because the action is disabled at the largest zoom. There zooming out and
    // actual size remain, hence "011".
    while (actions.zoomInAction->isEnabled())
        actions.zoomInAction->trigger();
    QCOMPARE(w->zoom(), instrument::maximumZoom);
    QCOMPARE(enabled(), QStringLiteral("011"));
    actions.actualSizeAction->trigger();

    h->run(QStringLiteral("Web"));
    QCOMPARE(enabled(), QStringLiteral("000"));
}

// Reloading must bring back the same instrument, page and greyed button on the new rows. The file
// is rewritten with 6, 7 and 8 days in turn, so the row count tells which version is shown. It
// lies in a directory of its own, because the other tests expect five rows.
void CommandsTest::reloadShowsTheSameWindowOnTheNewData()
{
    testsupport::TempDir dir;
    const std::string path = dir.file("KOR.ntw");
    writeNetworkFile(path);
    // This date is the eighth weekday from 2026-11-30, the day of the last row in the longest file
    // written here.
    testsupport::FrameHarness h(dir.path(), QDate(2026, 12, 9));
    // Kept short so that the bar appears soon after a change, and well below the 300 ms waited
    // further down.
    h.commands->fileWatcher()->setSettleTime(50);
    app::MainWindow &main = *h.main;
    app::ReloadBar *bar = main.reloadBar();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    h.run(QStringLiteral("mnuIBM"));
    // The trust page is opened so that the reload has more to restore than the instrument.
    h.commands->instrumentWindow()->showTrustPage(true);

    // F5 before the replaced file has been noticed: read at once, and not offered afterwards.
    writeNetworkFile(path, 6);
    QTest::keyClick(&main, Qt::Key_F5);
    // The window is fetched anew after a reload, since the pointer held before it may no longer be
    // valid.
    instrument::InstrumentWindow *w = h.commands->instrumentWindow();
    QVERIFY(w);
    QCOMPARE(h.openChild(), QStringLiteral("Nyse1"));
    QCOMPARE(w->instrumentId(), 16);
    QCOMPARE(w->statModel().rowCount(), 6);
    QVERIFY(w->isTrustPageShown());
    QCOMPARE(h.disabledButtons(), QStringLiteral("4"));
    // Long enough for the watcher to settle. If the reload had not counted as having read this
    // file, the bar would appear within that time.
    QTest::qWait(300);
    QVERIFY(!bar->isVisible());

    // The bar's offer put off with "Not now": F5 takes it.
    writeNetworkFile(path, 7);
    // Noticing the change takes time, so this repeats the check while events are processed until
    // it holds or the time limit passes.
    QTRY_VERIFY(bar->isVisible());
    bar->findChild<QPushButton *>(QStringLiteral("ReloadDismiss"))->click();
    QVERIFY(!bar->isVisible());
    QTest::keyClick(&main, Qt::Key_F5);
    w = h.commands->instrumentWindow();
    QCOMPARE(w->instrumentId(), 16);
    QCOMPARE(w->statModel().rowCount(), 7);

    // A file that cannot be read is refused and the data shown stay.
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Cutting the file to half its size makes it unreadable. The reload must then report one
    // failure and leave the window untouched: the same object, still with 7 rows.
    QVERIFY(file.resize(file.size() / 2));
    file.close();
    QTest::keyClick(&main, Qt::Key_F5);
    QCOMPARE(h.failures.size(), 1);
    QVERIFY2(h.failures.front().contains(QLatin1String("cannot be read")),
             qPrintable(h.failures.front()));
    QCOMPARE(h.commands->instrumentWindow(), w);
    QCOMPARE(w->statModel().rowCount(), 7);

    // What shows no data stays as it is.
    writeNetworkFile(path, 8);
    h.run(QStringLiteral("Web"));
    QPointer<dialogs::DownloadWindow> download = h.commands->downloadWindow();
    QTest::keyClick(&main, Qt::Key_F5);
    QCOMPARE(h.commands->downloadWindow(), download.data());
    QCOMPARE(h.disabledButtons(), QStringLiteral("1"));
    h.run(QStringLiteral("mnuIBM"));
    QCOMPARE(h.commands->instrumentWindow()->statModel().rowCount(), 8);
    QCOMPARE(h.failures.size(), 1);
}

// Supplies main with the QApplication that the widgets need. Because the class with Q_OBJECT is
// declared in a source file and not in a header, its generated moc code has to be included after
// it.
QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
