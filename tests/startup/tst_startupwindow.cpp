/*
 * Drives the main window through start-up under Qt Test and checks what the user would see, where
 * the run stops and what the session remembers. A test fills a Harness with a clock date, folders
 * and a network file in memory or on disk, calls make() to build the window on recording doubles,
 * then usually calls load(). The doubles collect notices, pumps, openings and the end status, and
 * the test compares them with expected lists. Another group of tests builds notice dialogs
 * directly and checks their layout and closing. The argument and the choice of a memory file must
 * be set before make(), which reads them once.
 */
#include "app/appinfo.h"
#include "app/mainwindow.h"
#include "app/splashwindow.h"
#include "core/twips.h"
#include "core/widgets/screenpointer.h"
#include "memorynetwork.h"
#include "netfile/notice.h"
#include "netfile/widgets/dialognoticepresenter.h"
#include "netfile/widgets/newtrainingdialog.h"
#include "netfile/widgets/noticedialog.h"
#include "netfile/widgets/textpanel.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/widgets/fitcheck.h"
#include "tests/support/widgets/seamdoubles.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>

using namespace korvane;
using korvane::testing::day;
using korvane::testing::MemoryNetwork;
using korvane::testsupport::Cell;

namespace {

using testsupport::ObservedEnd;
using testsupport::ObservedPump;
using testsupport::RecordingNotices;
using testsupport::shownCaption;

// Answers with a fixed date and counts the questions, so a test can prove that the age check ran
// exactly once or was never reached.
class CountingClock : public core::Clock {
public:
    QDate today() const override
    {
        ++calls;
        return date;
    }
    // Equal to the default newest trading day of freshFile(), so an untouched Harness sees a file
    // of age 0 and no age notice.
    QDate date = QDate(2026, 12, 16); // a Wednesday
    // Mutable because today() is const in the interface yet has to count.
    mutable int calls = 0;
};

// One start-up under test: the seams, a network file in memory (or a folder on disk) and a log
// of what happened in which order.
struct Harness {
    RecordingNotices notices;
    ObservedEnd end;
    ObservedPump pump;
    CountingClock clock;
    QStringList log;
    // make() looks at whether this is set, so fill it before calling make(); the contents are
    // turned into a database only when the window opens the file.
    std::optional<MemoryNetwork> memory; // none: open the real file in `folder`
    // Written without a trailing slash; the session is expected to report it with one.
    std::string folder = "/opt/korvane";
    std::string userData;                    // the user's data folder; none unless a test sets one
    // Copied into the context by make(), so a later change has no effect, unlike the folders,
    // which are read at each call.
    std::string argument;                    // the file named on the command line
    netfile::InstallationCheck installation; // complete unless a test says otherwise
    // Takes effect only together with `memory`, because the opening function that throws is
    // installed only then.
    std::string readerFails;                 // opening throws InstallationError with this text
    // Declared last so that it is destroyed first: the window holds pointers to the doubles above
    // and must not outlive them.
    std::unique_ptr<app::MainWindow> window;

    // The callback captures `this`, so a Harness must stay at its address once built. A test that
    // hands one around has to hold it through a pointer, as networkFileLookup() does.
    Harness()
    {
        pump.letEventsRun = false; // the order of the steps is what counts
        notices.onPresent = [this](const netfile::Notice &n) {
            log << QStringLiteral("notice ") + QString::fromLatin1(netfile::noticeName(n.kind));
        };
    }

    // Builds the window without loading anything, so a test can still replace callbacks or inspect
    // menus before load(). The reference stays valid until the Harness goes or make() is called
    // again.
    app::MainWindow &make()
    {
        app::AppContext context;
        context.clock = &clock;
        context.notices = &notices;
        context.programEnd = &end;
        context.eventPump = &pump;
        // The folders and the installation result are handed over as functions reading the Harness
        // fields when called, so changes made after make() still count.
        context.programLocation = [this] { return folder; };
        context.userDataFolder = [this] { return userData; };
        context.checkInstallation = [this](const std::string &) { return installation; };
        context.networkFileArgument = argument;
        // Without a memory file the context keeps its own opening function, which is what the
        // tests with files on disk, or with none, rely on.
        if (memory) {
            context.openNetworkFile = [this](const std::string &path) {
                // Logged before the possible throw, so an opening that fails still leaves its path
                // in the log.
                log << QStringLiteral("open ") + QString::fromStdString(path);
                if (!readerFails.empty())
                    throw netfile::InstallationError(readerFails);
                return netfile::NetworkFile::fromDatabase(testing::makeDatabase(*memory));
            };
        }
        window = std::make_unique<app::MainWindow>(context);
        // Set after the window is built, so the log holds no pump from construction. It also
        // overwrites any earlier onPump; a test with its own callback must install it after
        // make().
        pump.onPump = [this] { log << QStringLiteral("pump"); };
        return *window;
    }

    // Gives the names in the order in which the notices were presented, so comparing the list
    // checks order and number as well as kind.
    QStringList noticeNames() const
    {
        QStringList names;
        for (const auto &n : notices.shown)
            names << QString::fromLatin1(netfile::noticeName(n.kind));
        return names;
    }
};

// Builds a file that raises no notice on its newest day: its one network is not flagged as newly
// trained, and the version keeps the default of MemoryNetwork. The second trading day is fixed at
// 1 December 2026, so pass that day or a later one for `newest` to be the newest.
MemoryNetwork freshFile(const QDate &newest = QDate(2026, 12, 16))
{
    MemoryNetwork spec;
    spec.stat = {{1, day(newest.year(), newest.month(), newest.day())}, {2, day(2026, 12, 1)}};
    spec.idname = {{1, std::string("DEM Net"), false, jet::Value{}}};
    return spec;
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data first
// to fill the rows for its namesake. A new test must be declared here to run at all.
class StartupWindowTest : public QObject {
    Q_OBJECT
private slots:
    void caption();
    void toolbar();
    void menus();
    void menuEntriesCarryTheirInstrument();
    void startupPaths_data();
    void startupPaths();
    void newTrainingListInIdOrder();
    void openingRunsInOrderWithTheStatusBarShownOnlyMeanwhile();
    void missingFileEndsBeforeTheAgeCheck();
    void realFiles();
    void splashLayout();
    void noticeWindows_data();
    void noticeWindows();
    void noticeWindowsCentreAndRestoreThePointer();
    void networkNoCloseBoxActsAsOk();
    void unusableFileNoticeShowsItsReason();
    void noticesNameTheFolderOfTheFile();
    void networkFileLookup();
    void incompleteInstallation_data();
    void incompleteInstallation();
    void readerThatWillNotStartAtOpening();
};

void StartupWindowTest::caption()
{
    const QString expected = QStringLiteral("KOR - Quantarel ") +
                             QString::fromUtf8(app::copyrightNotice) + QStringLiteral(" (v1.100)");
    QCOMPARE(app::MainWindow::caption(), expected);
    // `expected` is built from the same constant, so the comparison above would not notice if it
    // were empty.
    QVERIFY(!QString::fromUtf8(app::copyrightNotice).isEmpty());

    Harness h;
    h.memory = freshFile();
    app::MainWindow &w = h.make();
    QVERIFY(w.load());
    QCOMPARE(w.windowTitle(), expected);
    // The state is a set of flags, so the maximized bit is tested on its own; comparing for
    // equality would fail as soon as the window is also active.
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    // The folder went in as "/opt/korvane" and comes out with a slash, so a file name can be
    // appended directly.
    QCOMPARE(w.session().programDir, std::string("/opt/korvane/"));
    QCOMPARE(w.session().networkDir, std::string("/opt/korvane/"));
}

// Works on a window that is built and shown but never loaded: the toolbar must be complete without
// a network file.
void StartupWindowTest::toolbar()
{
    Harness h;
    app::MainWindow &w = h.make();
    w.show();
    // Heights and positions are settled only once the window is laid out and exposed; read
    // earlier, the geometry checks below would compare provisional values.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QToolBar *bar = w.toolbar();
    QCOMPARE(bar->objectName(), QStringLiteral("Toolbar1"));
    QCOMPARE(w.toolBarArea(bar), Qt::BottomToolBarArea);
    QCOMPARE(bar->height(), core::twips(870));

    // Trailing blanks belong to the captions and tips, since the comparison is exact.
    const char *captions[] = {"Down Load", "Currency ", "Index ", "NYSE", "NASDAQ", "Help", "Exit"};
    const char *tips[] = {"Down Load",
                          "US$-DM US$-JPY GBP-US$  NZD-US$ US$-CHF AUD-US$  ",
                          "S&P500  DAX  FTSE100  NZ40  AEX  ALLORD.",
                          "KO - MO - GE - IBM - XON - WMT",
                          "ORCL - COMS - CSCO - WCOM - INTC - MSFT",
                          "",
                          ""};
    // Starts below zero so that a first button at x = 0 still passes the strict comparison.
    int previousX = -1;
    for (int i = 1; i <= 7; ++i) {
        QToolButton *button = w.toolbarButton(i);
        QVERIFY(button);
        // Buttons are numbered from 1 and the arrays from 0, hence i - 1: button 4 is captions[3],
        // "NYSE".
        QCOMPARE(button->text(), QString::fromLatin1(captions[i - 1]));
        QCOMPARE(button->toolTip(), QString::fromLatin1(tips[i - 1]));
        QVERIFY(!button->icon().isNull());
        QVERIFY(button->geometry().x() > previousX); // left to right
        previousX = button->geometry().x();
    }
    // Buttons 2 to 5 share one picture; the others have their own.
    for (int i = 3; i <= 5; ++i)
        QCOMPARE(w.toolbarButton(i)->icon().cacheKey(), w.toolbarButton(2)->icon().cacheKey());
    // cacheKey() identifies the shared data behind an icon, not its look. Loading the same picture
    // separately for each button would give different keys, so buttons 2 to 5 have to copy one
    // QIcon.
    QVERIFY(w.toolbarButton(1)->icon().cacheKey() != w.toolbarButton(2)->icon().cacheKey());

    // The spy sits on the action while the click goes to the button, which proves that the button
    // triggers it. The last check then shows that the menu entry is the very same action, so both
    // places share one handler and one enabled state.
    QSignalSpy clicked(w.toolbarAction(4), &QAction::triggered);
    w.toolbarButton(4)->click();
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(w.toolbarAction(4), w.menuEntry(QStringLiteral("Nyse1Window")));
}

void StartupWindowTest::menus()
{
    Harness h;
    app::MainWindow &w = h.make();
    const QList<QAction *> tops = w.menuBar()->actions();
    const QStringList menuNames{"File", "DownL",  "Currencies", "Indices",
                                "NYSE", "Nasdaq", "View",       "Help"};
    const QStringList menuCaptions{"File",        "Download",      "Currencies", "Indices",
                                   "Stocks NYSE", "Stocks Nasdaq", "View",       "Help"};
    // Each inner list is one menu, in the order of menuNames, and alternates object name and
    // caption: action e has its name at 2 * e and its caption at 2 * e + 1. In the currency menu,
    // action 1 is therefore "JPY" with "US$-JPY".
    const QList<QStringList> entries{
        {"SignalBoard", "Signal Board", "Compare", "Compare with an older file...", "Briefing",
         "Briefing...", "RecordEarlier", "Record earlier downloads...", "Reload", "Reload",
         "InstallFile", "Install a downloaded file...", "GoBack", "Go back to an earlier file...",
         "BriefingAfterInstall", "Write the briefing after each install", "Exit", "Exit"},
        {"Web", "KORVANE Website"},
        {"DEM", "US$-DM", "JPY", "US$-JPY", "GBP", "GBP-US$", "NZD", "NZ$-US$", "CHF", "US$-CHF",
         "AUD", "AU$-US$"},
        {"SP500", "S&P 500", "DAX", "DAX 40", "FTSE", "FTSE 100", "AEX", "AEX", "AORD",
         "ALL Ordinaries", "NZ40", "NZ 40"},
        {"mnuKO", "KO", "mnuMO", "MO", "mnuGE", "GE", "mnuIBM", "IBM", "mnuXon", "XON", "mnuWMT",
         "WMT"},
        {"mnuORCL", "ORCL", "mnuCOMS", "COMS", "mnuCSCO", "CSCO", "mnuWCOM", "WCOM", "mnuINTC",
         "INTC", "mnuMSFT", "MSFT"},
        {"CurWindow", "Currency", "IndxWindow", "Index", "Nyse1Window", "NYSE", "Nasdaq1Window",
         "NASDAQ", "TrustSheet", "Trust Sheet", "ZoomIn", "Zoom In", "ZoomOut", "Zoom Out",
         "ActualSize", "Actual Size"},
        {"KORHELP", "KORVANE Helpfile Contents", "About", "About"},
    };
    QCOMPARE(tops.size(), menuNames.size());
    for (int m = 0; m < tops.size(); ++m) {
        QMenu *menu = tops[m]->menu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), menuNames[m]);
        QCOMPARE(shownCaption(tops[m]->text()), menuCaptions[m]);
        QCOMPARE(w.menu(menuNames[m]), menu);
        QList<QAction *> actions = menu->actions();
        // Separators are dropped from the local copy, so they may be added or moved in a menu
        // without changing the table above.
        actions.removeIf([](const QAction *a) { return a->isSeparator(); });
        // Must come before the loop: QCOMPARE leaves the test on a mismatch, which keeps the
        // indexing below within the list. The currency menu has 6 actions and so needs 12 strings.
        QCOMPARE(actions.size() * 2, entries[m].size());
        for (int e = 0; e < actions.size(); ++e) {
            QCOMPARE(actions[e]->objectName(), entries[m][2 * e]);
            QCOMPARE(shownCaption(actions[e]->text()), entries[m][2 * e + 1]);
            // The lookup by name must return this action, so an object name used twice across the
            // menus would show up here.
            QCOMPARE(w.menuEntry(entries[m][2 * e]), actions[e]);
        }
    }
}

void StartupWindowTest::menuEntriesCarryTheirInstrument()
{
    Harness h;
    app::MainWindow &w = h.make();
    // Samples two currencies, two indices and one stock from each stock menu. The ids do not
    // follow the menu order: CHF is 12, while AUD, listed right after it, is 5.
    const std::pair<const char *, int> cases[] = {{"CHF", 12}, {"AUD", 5},    {"SP500", 8},
                                                  {"NZ40", 9}, {"mnuKO", 13}, {"mnuMSFT", 24}};
    for (const auto &[name, id] : cases)
        QCOMPARE(w.instrumentAction(id), w.menuEntry(QString::fromLatin1(name)));
    QAction *about = w.menuEntry(QStringLiteral("About"));
    // Needed before the loop: a null pointer would differ from each instrument action and let the
    // loop pass without proving anything.
    QVERIFY(about);
    for (const auto &entry : w.actions().instrumentActions)
        QVERIFY(entry.second != about);
}

// One row is one start-up: the clock date, the newest trading day, the stored version, and then
// the expected notices, outcome and age in calendar days. The end status counts only where `idle`
// is false.
void StartupWindowTest::startupPaths_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("newest");
    QTest::addColumn<QVariant>("version"); // invalid: VerNo without value; "none": no row
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<bool>("idle");
    QTest::addColumn<int>("status");
    QTest::addColumn<qlonglong>("age");

    const QDate wed(2026, 12, 16);
    QTest::newRow("current version, fresh file")
        << wed << wed << QVariant("1.100") << QStringList{} << true << 0 << 0LL;
    // The version is compared as text: "1.1" and "1.100" are equal as numbers, yet the notice
    // appears.
    QTest::newRow("version 1.1") << wed << wed << QVariant("1.1") << QStringList{"NetworkNew"}
                                 << true << 0 << 0LL;
    // Nothing is trimmed before the comparison, so one trailing blank already makes it another
    // version.
    QTest::newRow("version with a trailing blank")
        << wed << wed << QVariant("1.100 ") << QStringList{"NetworkNew"} << true << 0 << 0LL;
    QTest::newRow("VerNo without value")
        << wed << wed << QVariant() << QStringList{} << true << 0 << 0LL;
    // A missing row is fatal, whereas the row above, present but without a value, starts without a
    // notice. The age stays at 0.
    QTest::newRow("empty Version table")
        << wed << wed << QVariant("none") << QStringList{"Network"} << false << 1 << 0LL;
    // From Friday the 11th to Monday the 14th is 3 days and brings the notice. Thursday's data on
    // a Sunday, below, is also 3 days old and brings none, so the age alone does not decide; the
    // weekend counts.
    QTest::newRow("Friday's data on Monday")
        << QDate(2026, 12, 14) << QDate(2026, 12, 11) << QVariant("1.100")
        << QStringList{"NetworkUp"} << true << 0 << 3LL;
    QTest::newRow("Thursday's data on Saturday")
        << QDate(2026, 12, 19) << QDate(2026, 12, 17) << QVariant("1.100") << QStringList{} << true
        << 0 << 2LL;
    QTest::newRow("Thursday's data on Sunday")
        << QDate(2026, 12, 20) << QDate(2026, 12, 17) << QVariant("1.100") << QStringList{} << true
        << 0 << 3LL;
    QTest::newRow("yesterday's data")
        << wed << wed.addDays(-1) << QVariant("1.100") << QStringList{} << true << 0 << 1LL;
    // Data from the future gives an age of -1 and ends the program with status 2, distinct from
    // the 1 of an unusable file.
    QTest::newRow("tomorrow's data") << wed << wed.addDays(1) << QVariant("1.100")
                                     << QStringList{"NetworkNo"} << false << 2 << -1LL;
    // Both notices appear, the version first and the age second; neither hides the other or stops
    // the start. From the 1st to the 14th is 13 days.
    QTest::newRow("old file of another version")
        << QDate(2026, 12, 14) << QDate(2026, 12, 1) << QVariant("1.0")
        << QStringList{"NetworkNew", "NetworkUp"} << true << 0 << 13LL;
    // An invalid date stands for a file without trading days; startupPaths() turns it into an
    // empty table.
    QTest::newRow("no trading days")
        << wed << QDate() << QVariant("1.100") << QStringList{"Network"} << false << 1 << 0LL;
}

void StartupWindowTest::startupPaths()
{
    QFETCH(QDate, today);
    QFETCH(QDate, newest);
    QFETCH(QVariant, version);
    QFETCH(QStringList, notices);
    QFETCH(bool, idle);
    QFETCH(int, status);
    QFETCH(qlonglong, age);

    Harness h;
    // freshFile() takes the date apart into year, month and day and so needs a valid one. For the
    // row without trading days any valid day will do, as the table is cleared right after.
    MemoryNetwork spec = freshFile(newest.isValid() ? newest : QDate(2026, 12, 1));
    if (!newest.isValid())
        spec.stat.clear();
    // The invalid case has to be tested first: toString() on an invalid QVariant gives an empty
    // string, which would otherwise be stored as a real but empty version text.
    if (!version.isValid())
        spec.versions = {jet::Value{}};
    else if (version.toString() == QLatin1String("none"))
        spec.versions.clear();
    else
        spec.versions = {version.toString().toStdString()};
    h.memory = spec;
    h.clock.date = today;
    app::MainWindow &w = h.make();

    QCOMPARE(w.load(), idle);
    QCOMPARE(h.noticeNames(), notices);
    QCOMPARE(h.end.hasEnded(), !idle);
    // The status is read only after the program has ended; on the idle path there is none to
    // compare.
    if (!idle)
        QCOMPARE(h.end.status(), status);
    QCOMPARE(w.session().networkFileAge, age);
    // The age notice is the last one when it appears, hence back(), and its second line carries
    // the number: 13 gives "The File You Have Is 13 Days Old."
    if (notices.contains(QStringLiteral("NetworkUp")))
        QCOMPARE(h.notices.shown.back().lines[1],
                 "The File You Have Is " + std::to_string(age) + " Days Old.");
    // The notices that ask for a new file say where it goes.
    for (const netfile::Notice &n : h.notices.shown) {
        const bool aboutTheFile =
            n.kind == netfile::NoticeKind::Network || n.kind == netfile::NoticeKind::NetworkUp;
        QCOMPARE(n.folder, aboutTheFile ? std::string("/opt/korvane/") : std::string());
    }
    // A start that succeeds must also clean up after itself: the splash window stays, but its
    // status bar is hidden and the hourglass is gone.
    if (idle) {
        QVERIFY(w.splash());
        QVERIFY(!w.splash()->statusBar()->isVisible());
        QVERIFY(!core::ScreenPointer::isHourglass());
    }
}

// Stores the networks as 19, 3, 4 and expects 3 before 19, so the list is ordered by id and not by
// storage. Network 4 has a date but no value in its flag and is left out: the flag decides, not
// the date.
void StartupWindowTest::newTrainingListInIdOrder()
{
    Harness h;
    MemoryNetwork spec = freshFile();
    // With a text column the dates are plain strings and reach the list unchanged.
    spec.newTrainDateType = jet::ColumnType::Text;
    spec.idname = {{19, std::string("ORACLE"), true, std::string("12/01/2026")},
                   {3, std::string("GBP-US$"), true, std::string("11/30/2026")},
                   {4, std::string("NZ$-US$"), jet::Value{}, std::string("11/29/2026")}};
    spec.versions = {std::string("1.1")};
    h.memory = spec;
    h.make();
    QVERIFY(h.window->load());
    // The version differs as well, which shows that the training notice comes before the version
    // notice.
    QCOMPARE(h.noticeNames(), (QStringList{"NewTraining", "NetworkNew"}));
    const auto &list = h.notices.shown.front().listLines;
    QCOMPARE(list, (std::vector<std::string>{"GBP-US$  -  11/30/2026", "ORACLE  -  12/01/2026"}));

    // The Harness only records notices, so the real window is created here from the recorded one
    // to check that the lines reach its list widget.
    auto dialog = netfile::DialogNoticePresenter::createDialog(h.notices.shown.front());
    auto *training = qobject_cast<netfile::NewTrainingDialog *>(dialog.get());
    QVERIFY(training);
    QCOMPARE(training->list()->objectName(), QStringLiteral("List1"));
    QCOMPARE(training->list()->count(), 2);
    QCOMPARE(training->list()->item(0)->text(), QStringLiteral("GBP-US$  -  11/30/2026"));
    QCOMPARE(training->list()->item(1)->text(), QStringLiteral("ORACLE  -  12/01/2026"));
}

void StartupWindowTest::openingRunsInOrderWithTheStatusBarShownOnlyMeanwhile()
{
    Harness h;
    MemoryNetwork spec = freshFile(QDate(2026, 12, 11));
    // The flag alone raises the training notice; the date may be missing. Together with Friday's
    // data on a Monday this gives one notice during the opening and one after it.
    spec.idname = {{2, std::string("JPY"), true, jet::Value{}}};
    h.memory = spec;
    h.clock.date = QDate(2026, 12, 14);
    app::MainWindow &w = h.make();

    // All start as false, so a callback that never runs makes the test fail instead of passing
    // unnoticed.
    bool barShownAtPump = false, frameShownAtPump = false, barShownAtTraining = false,
         barHiddenAtAgeNotice = false;
    // Replaces the callback that make() installed, so it has to write the log entry itself. The
    // notice callback below does the same for the one from the constructor.
    h.pump.onPump = [&] {
        h.log << QStringLiteral("pump");
        barShownAtPump = w.splash() && w.splash()->statusBar()->isVisible();
        frameShownAtPump = w.isVisible() && w.splash()->isVisible();
    };
    h.notices.onPresent = [&](const netfile::Notice &n) {
        h.log << QStringLiteral("notice ") + QString::fromLatin1(netfile::noticeName(n.kind));
        if (n.kind == netfile::NoticeKind::NewTraining)
            barShownAtTraining = w.splash()->statusBar()->isVisible();
        if (n.kind == netfile::NoticeKind::NetworkUp)
            barHiddenAtAgeNotice = !w.splash()->statusBar()->isVisible();
    };
    QVERIFY(w.load());
    // The single pump comes before the opening, when both windows are already visible. The
    // training notice still belongs to the opening, with the bar shown; the age notice comes once
    // the bar is hidden.
    QCOMPARE(h.log, (QStringList{"pump", "open /opt/korvane/KOR.ntw", "notice NewTraining",
                                 "notice NetworkUp"}));
    QCOMPARE(h.pump.calls, 1);
    QVERIFY(barShownAtPump);
    QVERIFY(frameShownAtPump);
    QVERIFY(barShownAtTraining);
    QVERIFY(barHiddenAtAgeNotice);
    // The date is asked for once per start, so the age and the weekday rule cannot come from two
    // different days around midnight.
    QCOMPARE(h.clock.calls, 1);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(w.mdiArea()->subWindowList().front()->objectName(), QStringLiteral("Main1"));
}

// `memory` stays empty, so the real opening runs against an empty folder. The notice carries no
// reason, because a file that is simply missing has none to give.
void StartupWindowTest::missingFileEndsBeforeTheAgeCheck()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Harness h;
    h.folder = dir.path().toStdString();
    app::MainWindow &w = h.make();
    QVERIFY(!w.load());
    QCOMPARE(h.noticeNames(), QStringList{"Network"});
    QVERIFY(h.notices.shown.front().reason.empty());
    QCOMPARE(h.notices.shown.front().folder, h.folder + "/");
    QVERIFY(h.end.hasEnded());
    QCOMPARE(h.end.status(), app::exitNetworkFileUnusable);
    QCOMPARE(h.clock.calls, 0); // the age check never ran
    // The session learns the expected folder even though the load failed.
    QCOMPARE(w.session().networkDir, h.folder + "/");
}

void StartupWindowTest::realFiles()
{
    // Written by the project's Jet writer and read through the reader process, as the program
    // does: a file named in small letters, networks 19 and 3 newly trained (stored in that order),
    // an older version.
    testsupport::TempDir dir;
    testsupport::NetworkFixture fixture;
    fixture.idname = {{.id = 19,
                       .name = "ORACLE",
                       .newTraining = true,
                       .newTrainDate = std::string("12/01/2026")},
                      {.id = 3,
                       .name = "GBP-US$",
                       .newTraining = true,
                       .newTrainDate = std::string("11/30/2026")},
                      {.id = 4,
                       .name = "NZ$-US$",
                       .newTraining = false,
                       .newTrainDate = std::string("11/29/2026")}};
    // Stores the training date as text, matching the strings given above.
    fixture.types = {{"IDname.NewTrainDate", jet::ColumnType::Text}};
    fixture.versions = std::vector<Cell>{std::string("1.1")};
    testsupport::writeNetworkFile(dir.file("kor.ntw"), fixture);

    Harness h;
    h.folder = dir.path();
    h.clock.date = QDate(2024, 1, 9); // the day after the fixture's last trading day
    app::MainWindow &w = h.make();
    QVERIFY(w.load());
    // The file on disk is "kor.ntw" while the usual name is "KOR.ntw": it is found regardless of
    // case, and the session keeps the spelling found on disk.
    QCOMPARE(QString::fromStdString(w.session().network->path()),
             QString::fromStdString(dir.file("kor.ntw")));
    QCOMPARE(h.noticeNames(), (QStringList{"NewTraining", "NetworkNew"}));
    QCOMPARE(h.notices.shown.front().listLines,
             (std::vector<std::string>{"GBP-US$  -  11/30/2026", "ORACLE  -  12/01/2026"}));
    // The age depends on the trading days alone; the training dates of 2026 lie after the clock's
    // date and do not make the file count as data from the future.
    QCOMPARE(w.session().networkFileAge, 1LL);

    // The same file without a Version row, or without its index: the missing-file notice.
    const auto failing = [](const testsupport::NetworkFixture &broken) {
        // Declared before the Harness so that the window is destroyed before the folder is
        // removed. The lambda returns a bool because QVERIFY and QCOMPARE contain a plain
        // `return;` and cannot be used in a function with a result.
        testsupport::TempDir brokenDir;
        testsupport::writeNetworkFile(brokenDir.file("KOR.ntw"), broken);
        Harness bh;
        bh.folder = brokenDir.path();
        bh.make();
        const bool idle = bh.window->load();
        // The clock must be untouched as well: a file that cannot be used has to end the start
        // before the age check.
        return !idle && bh.noticeNames() == QStringList{"Network"} && bh.end.hasEnded() &&
               bh.clock.calls == 0;
    };
    testsupport::NetworkFixture noVersionRow;
    noVersionRow.versions = std::vector<Cell>{};
    QVERIFY(failing(noVersionRow));
    testsupport::NetworkFixture noIndex;
    noIndex.omitIndex = true;
    QVERIFY(failing(noIndex));
    testsupport::NetworkFixture noTable;
    noTable.omitAdvice = true;
    QVERIFY(failing(noTable));
}

void StartupWindowTest::splashLayout()
{
    Harness h;
    h.memory = freshFile();
    app::MainWindow &w = h.make();
    QVERIFY(w.load());
    app::SplashWindow *splash = w.splash();
    QVERIFY(splash);
    QVERIFY(splash->isMaximized());
    QVERIFY(!(splash->windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(splash->panel()->objectName(), QStringLiteral("SSPanel1"));
    // The conversion cuts off the fraction: a window 1001 pixels high gives 790.79 and so a panel
    // of 790. Rounding instead would miss by one pixel at such heights.
    QCOMPARE(splash->panel()->height(), int(0.79 * w.height()));
    QCOMPARE(splash->panel()->width(), splash->widget()->width());
    QCOMPARE(splash->label(1)->text(), QString::fromUtf8(app::copyrightLine));
    QCOMPARE(splash->label(2)->text(), QStringLiteral("Artificial Neural Network"));
    QCOMPARE(splash->label(3)->text(), QStringLiteral("Quantarel  "));
    QCOMPARE(splash->statusPanel(0)->text(),
             QStringLiteral("Initializing KORVANE please wait ..."));
    // These two panels only have to show something; their wording is left open.
    QVERIFY(!splash->statusPanel(1)->text().isEmpty());
    QVERIFY(!splash->statusPanel(2)->text().isEmpty());
    // Positions are given in twips and pass through the core conversion, so the test holds no
    // pixel values of its own.
    QCOMPARE(splash->image()->geometry(), core::twipsRect(600, 1680, 6855, 3975));
    QCOMPARE(splash->picture()->geometry(), core::twipsRect(7560, 3480, 3615, 855));
    QVERIFY(!splash->image()->pixmap().isNull());
    QVERIFY(!splash->picture()->pixmap().isNull());
    QCOMPARE(splash->statusBar()->geometry(), core::twipsRect(600, 5760, 6855, 375));
}

// The sizes are those of the whole dialog and the rectangles those of its OK button, both in
// twips. The installation notice has no row, because it is shown in a message box, which
// incompleteInstallation() checks.
void StartupWindowTest::noticeWindows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("twipsSize");
    QTest::addColumn<QRect>("okTwips");
    QTest::newRow("Network") << int(netfile::NoticeKind::Network) << "Network" << QSize(6270, 3300)
                             << QRect(2760, 2880, 855, 375);
    QTest::newRow("NetworkNew") << int(netfile::NoticeKind::NetworkNew) << "NetworkNew"
                                << QSize(6600, 5025) << QRect(3000, 4560, 855, 375);
    QTest::newRow("NetworkUp") << int(netfile::NoticeKind::NetworkUp) << "NetworkUp"
                               << QSize(6240, 3735) << QRect(2760, 3240, 855, 375);
    QTest::newRow("NetworkNo") << int(netfile::NoticeKind::NetworkNo) << "NetworkNo"
                               << QSize(6315, 3120) << QRect(2760, 2640, 855, 375);
    QTest::newRow("NewTraining") << int(netfile::NoticeKind::NewTraining) << "NewTraining"
                                 << QSize(8040, 3330) << QRect(3600, 2640, 855, 375);
}

void StartupWindowTest::noticeWindows()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QSize, twipsSize);
    QFETCH(QRect, okTwips);

    netfile::Notice notice;
    switch (netfile::NoticeKind(kind)) {
    case netfile::NoticeKind::Network:
        notice = netfile::networkNotice();
        break;
    case netfile::NoticeKind::NetworkNew:
        notice = netfile::networkNewNotice();
        break;
    case netfile::NoticeKind::NetworkUp:
        // A five-digit age lengthens the line that the fit check below measures in its panel.
        notice = netfile::networkUpNotice(12345);
        break;
    case netfile::NoticeKind::NetworkNo:
        notice = netfile::networkNoNotice();
        break;
    case netfile::NoticeKind::NewTraining:
        notice = netfile::newTrainingNotice({"x  -  y"});
        break;
    // No row leads here; the case keeps the switch complete over the kinds of notice.
    case netfile::NoticeKind::Installation:
        notice = netfile::installationNotice({"x is missing"});
        break;
    }
    auto dialog = netfile::DialogNoticePresenter::createDialog(notice);
    QCOMPARE(dialog->objectName(), name);
    QCOMPARE(dialog->windowTitle(), QString::fromStdString(notice.caption));
    QCOMPARE(dialog->size(), core::twipsSize(twipsSize.width(), twipsSize.height()));
    QVERIFY(dialog->isModal());
    auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("OK"));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->geometry(),
             core::twipsRect(okTwips.x(), okTwips.y(), okTwips.width(), okTwips.height()));

    const QList<netfile::TextPanel *> panels = dialog->findChildren<netfile::TextPanel *>();
    if (auto *framed = qobject_cast<netfile::NoticeDialog *>(dialog.get())) {
        QCOMPARE(framed->frame()->title(), QStringLiteral("Information"));
        QCOMPARE(framed->frame()->x(), core::twips(120));
        // Compared before the loop, since the loop indexes notice.lines by the number of panels.
        // The cast gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(framed->panels().size(), qsizetype(notice.lines.size()));
        for (qsizetype i = 0; i < framed->panels().size(); ++i) {
            netfile::TextPanel *panel = framed->panels()[i];
            QCOMPARE(panel->text(), QString::fromStdString(notice.lines[i]));
            QCOMPARE(panel->x(), core::twips(240));
            QVERIFY(panel->font().bold());
            // Every line is readable in full in its panel.
            const QString problem = testsupport::fitProblem(panel);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QCOMPARE(framed->panels()[0]->palette().color(QPalette::WindowText), QColor(Qt::red));
    } else {
        // Dialogs of another type offer no panels() to walk through, so only the number of text
        // panels found among the children is checked.
        QCOMPARE(panels.size(), 2);
    }
    const bool closeBox = dialog->windowFlags() & Qt::WindowCloseButtonHint;
    // NetworkNo is the one notice with a close box; the others must not offer it. What the box
    // does is checked in networkNoCloseBoxActsAsOk().
    QCOMPARE(closeBox, name == QLatin1String("NetworkNo"));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));

    // OK closes the notice.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The spy is attached before the click, so it also catches a signal sent twice.
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    ok->click();
    QCOMPARE(finished.size(), 1);
    QVERIFY(!dialog->isVisible());
}

void StartupWindowTest::noticeWindowsCentreAndRestoreThePointer()
{
    core::ScreenPointer::setHourglass();
    QVERIFY(core::ScreenPointer::isHourglass());
    // Constructing the dialog already gives the normal pointer back, before show(). Moving that
    // step to the showing of the window would break the next check.
    netfile::NoticeDialog dialog(netfile::networkUpNotice(3));
    QVERIFY(!core::ScreenPointer::isHourglass());

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect screen = dialog.screen()->geometry();
    const QRect frame = dialog.frameGeometry();
    // Two pixels of slack absorb the rounding when odd widths and heights are halved. The centre
    // is that of the whole screen, and the frame is measured with its title bar.
    QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 2);
    QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 2);
    dialog.accept();
}

void StartupWindowTest::networkNoCloseBoxActsAsOk()
{
    netfile::NoticeDialog dialog(netfile::networkNoNotice());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    // close() returns false when a window refuses to go, so this also proves that the close event
    // is accepted. The dialog must then finish once, just as after OK.
    QVERIFY(dialog.close());
    QCOMPARE(finished.size(), 1);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.size(), dialog.minimumSize()); // fixed border
    QCOMPARE(dialog.size(), dialog.maximumSize());
}

void StartupWindowTest::unusableFileNoticeShowsItsReason()
{
    netfile::NoticeDialog plain(netfile::networkNotice());
    netfile::NoticeDialog reasoned(netfile::networkNotice(netfile::texts::noTradingDays));
    // A reason adds exactly one panel, placed last; the dialog grows and the button moves down to
    // make room for it.
    QCOMPARE(reasoned.panels().size(), plain.panels().size() + 1);
    QCOMPARE(reasoned.panels().back()->text(), QString::fromLatin1(netfile::texts::noTradingDays));
    QVERIFY(reasoned.height() > plain.height());
    // A widget's y counts from its own parent, so the panel's top is first mapped into the dialog
    // before it is compared with the button.
    QVERIFY(reasoned.okButton()->y() >
            reasoned.panels().back()->mapTo(&reasoned, QPoint(0, 0)).y() +
                reasoned.panels().back()->height());
}

void StartupWindowTest::noticesNameTheFolderOfTheFile()
{
    const auto texts = [](const netfile::NoticeDialog &d) {
        QStringList t;
        for (const netfile::TextPanel *panel : d.panels())
            t << panel->text();
        return t;
    };
    netfile::Notice missing = netfile::networkNotice();
    missing.folder = "/home/anna/.local/share/korvane/";
    netfile::Notice unusable = netfile::networkNotice(netfile::texts::noTradingDays);
    unusable.folder = missing.folder;
    netfile::Notice old = netfile::networkUpNotice(3);
    old.folder = missing.folder;
    const QString folderLine =
        QStringLiteral("Folder of the network file: /home/anna/.local/share/korvane/");

    // Each notice is compared with a copy of itself without the folder, so the differences below
    // come from the folder line alone. The three cover a plain notice, one with a reason and the
    // age notice.
    for (const netfile::Notice &n : {missing, unusable, old}) {
        netfile::Notice plain = n;
        plain.folder.clear();
        const netfile::NoticeDialog without(plain);
        const netfile::NoticeDialog with(n);
        // The designed lines stay as they are; the folder goes on a line of its own below them
        // (below the reason, when there is one), and the notice grows to hold it.
        QCOMPARE(texts(with), texts(without) << folderLine);
        // The folder line is last. Indexing size() - 2 is possible because the folder panel is
        // added to the panels already there.
        netfile::TextPanel *last = with.panels().back();
        netfile::TextPanel *above = with.panels()[with.panels().size() - 2];
        QVERIFY(last->y() > above->y() + above->height());
        QCOMPARE(last->palette().color(QPalette::WindowText), QColor(Qt::blue));
        // The dialog and the button move by the same amount, which keeps the space below the
        // button unchanged; the frame has to grow too, yet still end above the button.
        QCOMPARE(with.height() - without.height(), core::twips(480));
        QCOMPARE(with.okButton()->y() - without.okButton()->y(), core::twips(480));
        QVERIFY(with.frame()->geometry().bottom() < with.okButton()->y());
    }
}

// Checks the order of search: the file named on the command line, then the program's folder, then
// the user's data folder. The blocks depend on their order, since files put on disk stay there and
// each step adds one that ranks above those before it.
void StartupWindowTest::networkFileLookup()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string root = dir.path().toStdString();
    // Written with trailing slashes, the form in which the session and the notices report folders.
    const std::string program = root + "/bin/", data = root + "/data/korvane/";
    QVERIFY(QDir().mkpath(QString::fromStdString(program)));
    QVERIFY(QDir().mkpath(QString::fromStdString(data)));
    const auto put = [](const std::string &path) {
        QFile f(QString::fromStdString(path));
        return f.open(
            QIODevice::WriteOnly); // opened through the memory seam: only its place counts
    };
    // Placeholders found where they are put, each opened as the memory file; with none the real
    // opening says the file is missing.
    const auto start = [&](const std::string &argument, bool anyFile = true) {
        // Kept behind a pointer because the window's callbacks hold the address of the Harness;
        // returning it by value could move it and leave them pointing at the old place.
        auto h = std::make_unique<Harness>();
        if (anyFile)
            h->memory = freshFile();
        h->folder = root + "/bin";
        h->userData = data;
        h->argument = argument;
        h->make();
        const bool idle = h->window->load();
        return std::make_pair(std::move(h), idle);
    };

    // Nothing anywhere: expected beside a program that runs from a folder of its own.
    {
        // An empty argument means that no file was named. Without the memory file the real opening
        // runs and finds nothing in either folder.
        auto [h, idle] = start({}, false);
        QVERIFY(!idle);
        QCOMPARE(h->noticeNames(), QStringList{"Network"});
        QCOMPARE(h->notices.shown.front().folder, program);
        QCOMPARE(h->window->session().networkDir, program);
    }
    // In the user's data folder only.
    QVERIFY(put(data + "KOR.ntw"));
    {
        auto [h, idle] = start({});
        QVERIFY(idle);
        // contains() compares whole entries, so the full path has to match, not just the file
        // name.
        QVERIFY(h->log.contains(QString::fromStdString("open " + data + "KOR.ntw")));
        QCOMPARE(h->window->session().networkDir, data);
    }
    // Beside the program it wins.
    QVERIFY(put(program + "kor.ntw"));
    {
        auto [h, idle] = start({});
        QVERIFY(idle);
        // The file beside the program is written in small letters and still wins, and it is opened
        // under that spelling.
        QVERIFY(h->log.contains(QString::fromStdString("open " + program + "kor.ntw")));
        QCOMPARE(h->window->session().networkDir, program);
    }
    // A file named on the command line wins over both.
    const std::string named = root + "/KOR1226.ntw";
    QVERIFY(put(named));
    {
        auto [h, idle] = start(named);
        QVERIFY(idle);
        QVERIFY(h->log.contains(QString::fromStdString("open " + named)));
        // The network folder follows the named file, even though both usual places hold a file of
        // their own.
        QCOMPARE(h->window->session().networkDir, root + "/");
    }
}

void StartupWindowTest::incompleteInstallation_data()
{
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<bool>("canRun");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<bool>("idle");

    // With the reader missing the start ends at the installation notice. No "Network" notice may
    // follow, although there is no network file either.
    QTest::newRow("no reader, no network file")
        << QStringList{"/usr/libexec/korvane/korvane-jetread is missing"} << false
        << QStringList{"Installation"} << false;
    // These problems are reported, but the program starts all the same.
    QTest::newRow("help file and a font missing")
        << QStringList{"/usr/share/korvane/KORVANE.hlp is missing",
                       "the font \"Liberation Sans Narrow\" is missing"}
        << true << QStringList{"Installation"} << true;
}

void StartupWindowTest::incompleteInstallation()
{
    QFETCH(QStringList, problems);
    QFETCH(bool, canRun);
    QFETCH(QStringList, notices);
    QFETCH(bool, idle);

    QTemporaryDir empty; // no network file: a broken installation must not be taken for that
    Harness h;
    if (idle)
        h.memory = freshFile();
    else
        h.folder = empty.path().toStdString();
    // The second argument marks a problem that prevents running, hence the negation of canRun.
    for (const QString &p : problems)
        h.installation.add(p.toStdString(), !canRun);
    h.make();
    QCOMPARE(h.window->load(), idle);
    QCOMPARE(h.noticeNames(), notices);
    QStringList lines;
    for (const std::string &line : h.notices.shown.front().lines)
        lines << QString::fromStdString(line);
    // In the notice each problem is a full line with its own prefix.
    QStringList expected;
    for (const QString &p : problems)
        expected << QStringLiteral("KORVANE is not installed completely: ") + p;
    QCOMPARE(lines, expected);
    QCOMPARE(h.end.hasEnded(), !idle);
    if (!idle)
        QCOMPARE(h.end.status(), app::exitInstallationIncomplete);

    // The message box that shows it names every problem.
    auto box = netfile::DialogNoticePresenter::createDialog(h.notices.shown.front());
    QCOMPARE(box->objectName(), QStringLiteral("Installation"));
    QCOMPARE(box->windowTitle(), QStringLiteral("KORVANE"));
    auto *message = qobject_cast<QMessageBox *>(box.get());
    QVERIFY(message);
    QString shown = expected.front();
    // A single problem is shown as its full line. With two or more, the prefix becomes a heading
    // and each problem a bullet below it, so two problems give three lines.
    if (expected.size() > 1) {
        shown = QStringLiteral("KORVANE is not installed completely:");
        for (const QString &p : problems)
            shown += QStringLiteral("\n\u2022 ") + p;
    }
    QCOMPARE(message->text(), shown);
}

void StartupWindowTest::readerThatWillNotStartAtOpening()
{
    // Present and executable, but the reader does not start (a library of its own missing): that
    // shows only when the file is read, and is still no missing network file.
    Harness h;
    // Needed although the contents are never read: the opening function that throws readerFails is
    // installed only when a memory file is set.
    h.memory = freshFile();
    h.readerFails = "/usr/libexec/korvane/korvane-jetread cannot be started (error while loading "
                    "shared libraries: libmdb.so.3)";
    h.make();
    QVERIFY(!h.window->load());
    // The installation check itself reports nothing here, so the notice and the end status must
    // come from the exception caught during the opening. Its text becomes the single line, behind
    // the usual prefix.
    QCOMPARE(h.noticeNames(), QStringList{"Installation"});
    QCOMPARE(h.notices.shown.front().lines,
             std::vector<std::string>{"KORVANE is not installed completely: " + h.readerFails});
    QCOMPARE(h.end.status(), app::exitInstallationIncomplete);
}

// Supplies main() with an application object and runs the slots. The moc file has to be included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(StartupWindowTest)
#include "tst_startupwindow.moc"
