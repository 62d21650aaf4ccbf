/*
 * Carries out what the user asks for through the toolbar, the menus, the reload bar or a dropped
 * file. Actions are bound to run(), which lets one command through at a time and refreshes the
 * enabled states afterwards. Commands that change the view close the active child, let pending
 * events through and open the next child, while the open windows are remembered in members.
 * Loading, installing and comparing meet in replaceOpenFile and openBoard: the first swaps the
 * session's file and clears the comparison, the second builds the board from the session, the
 * ledger and that comparison.
 */
#include "app/commands.h"

#include "app/framefacts.h"
#include "app/mainwindow.h"
#include "app/networkfilewatcher.h"
#include "app/reloadbar.h"
#include "app/splashwindow.h"
#include "core/formats.h"
#include "core/widgets/screenpointer.h"
#include "dialogs/widgets/aboutbox.h"
#include "dialogs/widgets/downloadwindow.h"
#include "dialogs/widgets/helpviewer.h"
#include "installer/installbriefing.h"
#include "installer/widgets/archivedialog.h"
#include "installer/widgets/installdialog.h"
#include "instrument/board/networkdiff.h"
#include "instrument/board/signalboard.h"
#include "instrument/briefing/briefing.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowgeometry.h"
#include "instrument/logic/windowtraits.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/trustview/trustview.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/signalboardwindow.h"
#include "jet/qtvalue.h"
#include "ledger/ledger.h"
#include "ledger/liveboard.h"
#include "ledger/livebriefing.h"
#include "ledger/recording.h"
#include "netfile/fileoffer.h"
#include "netfile/installation.h"
#include "netfile/startupdecisions.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <optional>
#include <stdexcept>

namespace korvane::app {

using core::ScreenPointer;
using instrument::InstrumentWindow;

namespace {

constexpr int exitByUser = 0;

// Holds the flag up for as long as a command runs and drops it in the destructor, so that a
// command that throws does not leave every later one locked out.
class Running {
public:
    explicit Running(bool &flag) : m_flag(flag) { m_flag = true; }
    ~Running() { m_flag = false; }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    bool &m_flag;
};

// The need overloads turn something absent into an exception. The guarded steps of instrumentEntry
// then count as failed instead of using a null, and commands with a handler show the text to the
// user.
InstrumentWindow *need(const QPointer<InstrumentWindow> &window)
{
    if (!window)
        throw std::runtime_error("the instrument window is not open");
    return window;
}

netfile::NetworkFile &need(netfile::NetworkFile *file)
{
    if (!file)
        throw std::runtime_error("the network file is not open");
    return *file;
}

const instrument::InstrumentSelection &
need(const std::optional<instrument::InstrumentSelection> &selection)
{
    if (!selection)
        throw std::runtime_error("the selection could not be worked out");
    return *selection;
}

} // namespace

// The main window is the parent and so the owner. Its context, session, actions and reload bar are
// used in here, so they have to exist before this object is made.
Commands::Commands(MainWindow &main) : QObject(&main), m_main(main)
{
    setObjectName(QStringLiteral("Commands"));
    // Dialogs and other outside effects are held as callables with these defaults, and the
    // commands call the members, never the dialogs behind them directly.
    m_openHelp = [](const QString &path) { dialogs::HelpViewer::showSingle(path); };
    m_presentFailure = [this](const QString &text) {
        QMessageBox::warning(&m_main, QStringLiteral("KORVANE"), text);
    };
    m_ask = [this](const QString &question) {
        return QMessageBox::question(&m_main, QStringLiteral("KORVANE"), question) ==
               QMessageBox::Yes;
    };
    m_chooseOlderFile = [this](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Compare with an older file"),
                                            networkFolder(),
                                            QStringLiteral("Network files (*.ntw *.NTW);;All "
                                                           "files (*)"));
    };
    m_chooseBriefingFolder = [](QWidget *parent, const QString &start) {
        return QFileDialog::getExistingDirectory(
            parent, QStringLiteral("Write the briefing into a folder"), start);
    };
    m_openPage = [](const QUrl &page) { QDesktopServices::openUrl(page); };
    m_chooseDownloadsFolder = [](QWidget *parent, const QString &start) {
        return QFileDialog::getExistingDirectory(
            parent, QStringLiteral("Record earlier downloads from a folder"), start);
    };
    m_inform = [this](const QString &text) {
        QMessageBox::information(&m_main, QStringLiteral("KORVANE"), text);
    };
    m_chooseInstallFile = [this](QWidget *parent) {
        return QFileDialog::getOpenFileName(
            parent, QStringLiteral("Install a downloaded file"), networkFolder(),
            QStringLiteral("Downloaded network files (*.zip *.ZIP *.ntw *.NTW);;All files (*)"));
    };
    m_chooseArchived = [this](const std::vector<installer::ArchivedFile> &files,
                              const QString &folder) {
        const installer::ArchiveDialog::Choice choice = installer::ArchiveDialog::choose(
            files, folder, installer::archiveKeepSetting(), &m_main);
        // Stored whenever the dialog returns another value, whether or not a file was chosen with
        // it.
        if (choice.keep != installer::archiveKeepSetting())
            installer::setArchiveKeepSetting(choice.keep);
        return choice.file;
    };
    m_installSeams.confirm = [this](const installer::Preview &preview,
                                    const installer::InstallTarget &target) {
        return installer::InstallDialog::confirm(preview, target, &m_main);
    };
    m_installSeams.refuse = [this](const QString &source, const QString &reason) {
        installer::InstallDialog::showRefusal(source, reason, &m_main);
    };
    m_installSeams.fail = [this](const QString &text) { m_presentFailure(text); };
    // Comes after the defaults above, since only the callables that the context really provides
    // replace them.
    setInstallSeams(main.context().installSeams);

    // Without an open file that has a path there is nothing to watch, and updateActions leaves
    // Reload greyed until an install sets up a watcher.
    if (netfile::NetworkFile *file = main.session().network.get(); file && !file->path().empty()) {
        watch(QFile::decodeName(file->path().c_str()));
        main.reloadBar()->setShownNewest(newestDay(*file));
    }
    // The bar triggers the menu's action instead of calling the command, so its request passes
    // through run() like any other.
    connect(main.reloadBar(), &ReloadBar::reloadRequested, main.actions().reloadAction,
            &QAction::trigger);
    connect(&main, &MainWindow::installableDropped, this, &Commands::installFile);
    connectActions();
    updateActions();
}

Commands::~Commands() = default;

// Opens the ledger on first use and keeps it. A failed open is remembered, so the user hears of it
// once and later calls quietly return null; with no data folder the result is null as well, but
// nothing is remembered or reported. Callers have to handle null.
ledger::Ledger *Commands::ledger()
{
    if (m_ledger || m_ledgerFailed)
        return m_ledger.get();
    const std::string folder = m_main.context().userDataFolder();
    if (folder.empty())
        return nullptr;
    try {
        m_ledger = ledger::Ledger::open(ledger::ledgerPathIn(folder));
    } catch (const std::exception &e) {
        m_ledgerFailed = true;
        m_presentFailure(
            QStringLiteral("The live record cannot be kept: %1").arg(QString::fromUtf8(e.what())));
        return nullptr;
    }
    // Reached only by the call that opened the ledger, so the damage is reported once and the
    // ledger is still used.
    if (!m_ledger->damageReport().isEmpty())
        m_presentFailure(m_ledger->damageReport());
    return m_ledger.get();
}

// Returns false both when there is no ledger and when recording fails. Only the second is reported
// here, because ledger() has its own message for a failed open.
bool Commands::recordInLedger(netfile::NetworkFile &file)
{
    ledger::Ledger *book = ledger();
    if (!book)
        return false;
    try {
        ledger::recordFile(*book, file);
        return true;
    } catch (const std::exception &e) {
        m_presentFailure(QStringLiteral("The file could not be recorded in the live record: %1")
                             .arg(QString::fromUtf8(e.what())));
        return false;
    }
}

void Commands::recordShownFile()
{
    netfile::NetworkFile *file = m_main.session().network.get();
    if (!file)
        return;
    const QDate newest = newestDay(*file);
    // A file without a valid newest day is not recorded, and the ledger is not even opened for it.
    ledger::Ledger *book = newest.isValid() ? ledger() : nullptr;
    if (!book)
        return;
    try {
        // Keeps one record per newest day: loading or installing a file for a day already in the
        // ledger adds nothing.
        if (book->hasFileFor(newest))
            return;
    } catch (const std::exception &e) {
        m_presentFailure(QString::fromUtf8(e.what()));
        return;
    }
    recordInLedger(*file);
}

// Replaces the watcher for the current path. The new one opens files with the same function as the
// rest of the program, and its three findings go straight to the reload bar.
void Commands::watch(const QString &path)
{
    if (m_watcher)
        m_watcher->deleteLater();
    m_watcher = new NetworkFileWatcher(path, m_main.context().openNetworkFile, this);
    ReloadBar *bar = m_main.reloadBar();
    connect(m_watcher, &NetworkFileWatcher::newerFileReady, bar, &ReloadBar::offer);
    connect(m_watcher, &NetworkFileWatcher::newerFileDamaged, bar, &ReloadBar::reportDamage);
    connect(m_watcher, &NetworkFileWatcher::newerFileBeingWritten, bar, &ReloadBar::reportWriting);
}

// Empty members leave what is already set, so a caller can replace one window of the install and
// keep the others.
void Commands::setInstallSeams(const InstallSeams &seams)
{
    if (seams.confirm)
        m_installSeams.confirm = seams.confirm;
    if (seams.refuse)
        m_installSeams.refuse = seams.refuse;
    if (seams.fail)
        m_installSeams.fail = seams.fail;
}

void Commands::connectActions()
{
    // Every command bound here goes through run(). The action's checked state is dropped, so a
    // command that toggles something reads the present state itself.
    const auto bind = [this](QAction *action, std::function<void()> command) {
        connect(action, &QAction::triggered, this,
                [this, command = std::move(command)] { run(command); });
    };
    // The toolbar's Down Load gives what the Download menu's entry gives, so it takes that path.
    bind(m_main.toolbarAction(downLoadButton), [this] { webEntry(); });
    // Starts after Down Load, which is bound above: runToolbarCommand has no branch for it.
    for (int button = downLoadButton + 1; button <= exitButton; ++button)
        bind(m_main.toolbarAction(button), [this, button] { toolbarCommand(button); });
    for (const auto &entry : m_main.actions().instrumentActions) {
        const int id = entry.first;
        bind(entry.second, [this, id] { instrumentEntry(id); });
    }
    const FrameActions &actions = m_main.actions();
    bind(actions.boardAction, [this] { boardEntry(); });
    bind(actions.compareAction, [this] { compareEntry(); });
    bind(actions.briefingAction, [this] { briefingEntry(); });
    bind(actions.recordEarlierAction, [this] { recordEarlierEntry(); });
    bind(actions.reloadAction, [this] { reloadEntry(); });
    bind(actions.installAction, [this] { installEntry(); });
    bind(actions.goBackAction, [this] { goBackEntry(); });
    // The entry shows the setting and changes it; each install reads the setting.
    actions.briefingAfterInstallAction->setChecked(installer::briefingAfterInstallSetting());
    // Connected after setChecked, so that showing the stored value does not write it back. It only
    // stores a setting, so it needs no run().
    connect(actions.briefingAfterInstallAction, &QAction::toggled, this,
            [](bool on) { installer::setBriefingAfterInstallSetting(on); });
    bind(actions.trustSheetAction, [this] { trustEntry(); });
    bind(actions.zoomInAction, [this] { m_instrumentWindow->zoomIn(); });
    bind(actions.zoomOutAction, [this] { m_instrumentWindow->zoomOut(); });
    bind(actions.actualSizeAction, [this] { m_instrumentWindow->actualSize(); });
    bind(actions.helpContentsAction, [this] { helpEntry(); });
    bind(actions.aboutAction, [this] { aboutEntry(); });
}

// A request that comes while another command runs, while the instrument window is selecting or
// after the program has ended is dropped, not queued. This matters because commands process
// pending events midway, and a click delivered there would otherwise start a second command inside
// the first.
void Commands::run(const std::function<void()> &command)
{
    if (isBusy() || m_main.context().programEnd->hasEnded())
        return;
    {
        Running running(m_running);
        command();
    }
    updateActions();
}

// Derives every enabled state from the present members instead of tracking changes, so it can be
// called at any time and as often as needed. A toolbar button is greyed while its window is shown
// or its command is running, and Exit also once the program has ended.
void Commands::updateActions()
{
    const int shown = shownButton();
    const bool ended = m_main.context().programEnd->hasEnded();
    for (int button = 1; button <= toolbarButtonCount; ++button)
        m_main.toolbarAction(button)->setEnabled(button != shown && button != m_commandButton &&
                                                 !(button == exitButton && ended));

    // The window's own way to its trust page is open exactly while it shows an instrument that
    // has rows.
    const FrameActions &actions = m_main.actions();
    actions.trustSheetAction->setEnabled(m_instrumentWindow &&
                                         m_instrumentWindow->trustButton()->isEnabled());
    actions.trustSheetAction->setChecked(m_instrumentWindow &&
                                         m_instrumentWindow->isTrustPageShown());
    actions.reloadAction->setEnabled(m_watcher != nullptr);
    // The zoom is the instrument window's: greyed while none is open, and each step at its end.
    const double zoom = m_instrumentWindow ? m_instrumentWindow->zoom() : instrument::minimumZoom;
    actions.zoomInAction->setEnabled(m_instrumentWindow && zoom < instrument::maximumZoom);
    // The smallest zoom is also the actual size, so at that value both this entry and Actual Size
    // are greyed.
    actions.zoomOutAction->setEnabled(m_instrumentWindow && zoom > instrument::minimumZoom);
    actions.actualSizeAction->setEnabled(m_instrumentWindow && zoom != instrument::minimumZoom);
}

// Gives the toolbar button to grey for what is shown, an open window before Help. 0 stands for
// none, which is also the answer while the signal board is open, as it has no button.
int Commands::shownButton() const
{
    if (m_instrumentWindow)
        return m_instrumentWindow->traits().mainToolbarButton;
    if (m_downloadWindow)
        return downLoadButton;
    return m_helpShown ? helpButton : 0;
}

// Marks the button of the command in progress, or clears the mark with 0, and refreshes the
// toolbar at once so that the next pumpEvents can paint it.
void Commands::setCommandButton(int button)
{
    m_commandButton = button;
    updateActions();
}

// Selecting counts as busy on its own, because the instrument window can be working on a selection
// that no command here started.
bool Commands::isBusy() const
{
    return m_running || (m_instrumentWindow && m_instrumentWindow->isSelecting());
}

QMdiSubWindow *Commands::activeChild() const
{
    QMdiArea *area = m_main.mdiArea();
    // The current child stays current while another top-level window (About, help) is active.
    if (QMdiSubWindow *current = area->currentSubWindow(); current && current->isVisible())
        return current;
    const QList<QMdiSubWindow *> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    // The history lists the latest activation last, so going backwards finds the most recent
    // visible child. Hidden ones are passed over, which also skips a child that closeActiveChild
    // could only hide.
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return nullptr;
}

InstrumentWindow *Commands::instrumentWindow() const
{
    return m_instrumentWindow;
}

dialogs::DownloadWindow *Commands::downloadWindow() const
{
    return m_downloadWindow;
}

instrument::SignalBoardWindow *Commands::boardWindow() const
{
    return m_boardWindow;
}

QString Commands::helpFilePath() const
{
    return QString::fromStdString(netfile::helpFilePath(m_main.session().programDir));
}

// A Child without a window kind stands for the download instructions; showChild makes the same
// distinction.
int Commands::buttonOf(const Child &child)
{
    return child.instrumentWindow
               ? instrument::windowTraits(*child.instrumentWindow).mainToolbarButton
               : downLoadButton;
}

// Tells by its result whether the step went through, so a caller can go on and still react, as
// instrumentEntry does when it falls back to another way of showing the instrument.
bool Commands::runIgnoringFailure(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (...) {
        // The menu path goes on with its next step whatever this one did.
        return false;
    }
}

void Commands::closeActiveChild()
{
    // Whatever opens next, the toolbar's Help is over.
    m_helpShown = false;
    QMdiSubWindow *sub = activeChild();
    if (!sub)
        return;
    // Taken before closing, and used afterwards only to compare addresses, never to reach into the
    // window.
    const QWidget *content = sub->widget();
    const auto forget = [this, content] {
        // The window is deleted later; it is no longer the open one from now on.
        if (m_instrumentWindow && content == m_instrumentWindow)
            m_instrumentWindow = nullptr;
        if (m_downloadWindow && content == m_downloadWindow)
            m_downloadWindow = nullptr;
        if (m_boardWindow && content == m_boardWindow)
            m_boardWindow = nullptr;
    };
    try {
        sub->close();
    } catch (...) {
        // A window whose unload step failed still leaves the frame: one child at a time.
        sub->hide();
        sub->deleteLater();
        forget();
        throw;
    }
    // Clears the member that pointed at this child, so that shownButton and the commands no longer
    // count it although the object may live a little longer.
    forget();
}

void Commands::pumpEvents()
{
    m_main.context().eventPump->processPendingEvents();
}

// Opens the window and stores it in its member; the caller has closed the previous child and
// refreshes the toolbar afterwards. Signals are connected here for each new window, so a window
// opened any other way would not update the menus.
void Commands::showChild(const Child &child)
{
    QMdiArea *area = m_main.mdiArea();
    if (!child.instrumentWindow) {
        dialogs::DownloadWindow *window = dialogs::DownloadWindow::createIn(area);
        m_downloadWindow = window;
        connect(window, &dialogs::DownloadWindow::closed, this, [this, window] {
            // A window closed earlier may report late; only the one still remembered clears the
            // member, so a newer download window is not forgotten.
            if (m_downloadWindow == window)
                m_downloadWindow = nullptr;
            updateActions();
        });
        // The button sits in the window and not in the toolbar, so run() is called here to give it
        // the same guard as an action.
        connect(window, &dialogs::DownloadWindow::okPressed, this,
                [this] { run([this] { downloadOk(); }); });
        return;
    }
    InstrumentWindow *window =
        InstrumentWindow::open(area, *child.instrumentWindow, m_main.session());
    EventPump *pump = m_main.context().eventPump;
    window->setEventPump([pump] { pump->processPendingEvents(); });
    m_instrumentWindow = window;
    // The trust page's live section reads what the ledger recorded for its instrument.
    window->trustView()->setLiveSource([this](int id) {
        // Stays empty when there is no ledger or reading it fails, so the trust page gets a list
        // in every case.
        std::vector<instrument::live::PublishedDay> days;
        if (ledger::Ledger *book = ledger())
            runIgnoringFailure([&] { days = book->days(id); });
        return days;
    });
    // Its own selections and its trust page change what the View menu offers.
    connect(window, &InstrumentWindow::selectionFinished, this, &Commands::updateActions);
    connect(window, &InstrumentWindow::trustPageToggled, this, &Commands::updateActions);
    connect(window, &InstrumentWindow::zoomChanged, this, &Commands::updateActions);
    // Make it the active child even while another top-level window has the focus, so that its
    // activation step runs (and removes the hourglass).
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        area->setActiveSubWindow(sub);
}

// The switch in five steps: close, grey the button, let events through, open, clear the button.
// With guardEachStep a failing step does not stop the next, so a child that fails to close still
// gives way and the button is always released. Without it the first exception goes to the caller
// and the later steps are left out.
void Commands::switchChildWindow(const Child &child, bool guardEachStep)
{
    const int button = buttonOf(child);
    const auto step = [guardEachStep](const std::function<void()> &part) {
        if (guardEachStep)
            runIgnoringFailure(part);
        else
            part();
    };
    step([this] { closeActiveChild(); });
    step([this, button] { setCommandButton(button); });
    // Lets the greyed button and the emptied frame be painted before the new window, which may
    // take time to build, is opened.
    step([this] { pumpEvents(); });
    step([this, &child] { showChild(child); });
    step([this] { setCommandButton(0); });
}

void Commands::toolbarCommand(int button)
{
    try {
        runToolbarCommand(button);
    } catch (const std::exception &e) {
        recoverFromFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        recoverFromFailure(QStringLiteral("unknown failure"));
    }
}

// Unlike the menu path, this one stops at the first failure, and toolbarCommand then restores
// pointer and toolbar. A number that belongs to neither an instrument window nor Help ends the
// program, so callers must pass only buttons of those kinds or Exit.
void Commands::runToolbarCommand(int button)
{
    ScreenPointer::setHourglass();
    closeActiveChild();
    if (const std::optional<instrument::WindowKind> window =
            instrument::windowOfMainToolbarButton(button)) {
        // The switch to the button's window, whose child was closed just above. The window's
        // activation restores the pointer.
        setCommandButton(button);
        pumpEvents();
        showChild(Child{window});
        setCommandButton(0);
    } else if (button == helpButton) {
        setCommandButton(helpButton);
        pumpEvents();
        m_openHelp(helpFilePath());
        // Help stays greyed until a command opens a window.
        m_helpShown = true;
        // Follows the assignment above, because this call refreshes the toolbar and would
        // otherwise enable Help again.
        setCommandButton(0);
        ScreenPointer::setNormal();
    } else {
        setCommandButton(exitButton);
        pumpEvents();
        // The command button is not cleared on this path, so Exit stays greyed from here on.
        m_main.context().programEnd->end(exitByUser);
    }
}

// A command that failed after its first steps: the user is told, and the program goes on with the
// toolbar matching whatever child is open.
void Commands::recoverFromFailure(const QString &text)
{
    // Pointer and toolbar are put right before the message, which by default is a modal box that
    // would otherwise stand there with the hourglass and a greyed button.
    ScreenPointer::setNormal();
    setCommandButton(0);
    m_presentFailure(QStringLiteral("The command could not be completed: %1").arg(text));
}

// Opens the instrument's window, works out its selection and fills the window in separate guarded
// steps, so that one failure does not keep the rest from running. An unknown id does nothing.
void Commands::instrumentEntry(int instrumentId)
{
    const instrument::Instrument *entry = instrument::instrumentById(instrumentId);
    if (!entry)
        return;
    runIgnoringFailure([] { ScreenPointer::setHourglass(); });
    switchChildWindow(Child{entry->window}, true);
    // Keeps its own guarded pointer. If the window could not be opened or goes away midway, need()
    // throws in each following step and the failure is swallowed there.
    const QPointer<InstrumentWindow> window = m_instrumentWindow;
    runIgnoringFailure([&window] { need(window)->clearWindow(); });
    runIgnoringFailure([] { ScreenPointer::setHourglass(); });
    std::optional<instrument::InstrumentSelection> selection;
    runIgnoringFailure([this, entry, &selection] {
        selection = instrument::computeSelection(need(m_main.session().network.get()),
                                                 entry->window, entry->id);
    });
    // The three calls are joined with &=, not &&, so each one runs even after an earlier failure.
    // One failure is enough to make shown false and lead to the fallback below.
    bool shown = runIgnoringFailure([&] { need(window)->bindInstrument(need(selection)); });
    shown &= runIgnoringFailure([&window] { need(window)->drawNetProfitChart(); });
    shown &= runIgnoringFailure([&window] { need(window)->showSignalSummary(); });
    // A blank window would leave the user guessing: the window's own selection of the same value
    // says what it cannot show (no rows for the instrument, a query that failed).
    if (!shown && window && selection)
        runIgnoringFailure([&window, &selection] { window->showSelection(*selection); });
    runIgnoringFailure([] { ScreenPointer::setNormal(); });
}

void Commands::webEntry()
{
    switchChildWindow(Child{}, true);
    runIgnoringFailure([] { ScreenPointer::setNormal(); });
}

void Commands::helpEntry()
{
    m_openHelp(helpFilePath());
}

void Commands::aboutEntry()
{
    dialogs::AboutBox::showSingle();
}

void Commands::trustEntry()
{
    if (m_instrumentWindow)
        m_instrumentWindow->showTrustPage(!m_instrumentWindow->isTrustPageShown());
}

void Commands::boardEntry()
{
    try {
        openBoard();
    } catch (const std::exception &e) {
        recoverFromFailure(QString::fromUtf8(e.what()));
    }
}

// Throws when no file is open or the board cannot be built, by which time the previous child is
// already closed; callers catch that and use recoverFromFailure. It shows whatever comparison the
// members hold, so those have to be set before the call.
void Commands::openBoard()
{
    ScreenPointer::setHourglass();
    closeActiveChild();
    pumpEvents();
    const QDate today = m_main.context().clock->today();
    netfile::NetworkFile &file = need(m_main.session().network.get());
    std::vector<instrument::BoardRow> rows = instrument::signalBoard(file, today);
    // The Live group; a ledger that cannot be read leaves it empty.
    if (const ledger::Ledger *book = ledger())
        runIgnoringFailure([&] { ledger::fillLiveColumns(rows, *book, file); });
    // Rows are matched to the comparison by instrument id; an instrument the older file had no
    // signal for keeps its row without a compared one.
    for (instrument::BoardRow &row : rows)
        if (const auto found = m_comparedSignals.find(row.id); found != m_comparedSignals.end())
            row.comparedSignal = found->second;
    instrument::SignalBoardWindow *board = instrument::SignalBoardWindow::open(
        m_main.mdiArea(), std::move(rows), today, m_comparedName, m_comparedChanges);
    board->setFolder(networkFolder());
    m_boardWindow = board;
    // The instrument's menu entry replaces the board, after the board's own event has ended.
    connect(board, &instrument::SignalBoardWindow::instrumentActivated, this, [this](int id) {
        // The entry's command closes the board, which must not happen while the board is still
        // inside its own signal.
        QTimer::singleShot(0, this, [this, id] {
            if (QAction *entry = m_main.instrumentAction(id))
                entry->trigger();
        });
    });
    ScreenPointer::setNormal();
}

// Reads and compares the older file first and changes the remembered comparison only once that has
// worked, so an unreadable file leaves the earlier comparison in place.
void Commands::compareEntry()
{
    const QString path = m_chooseOlderFile(&m_main);
    if (path.isEmpty())
        return;
    try {
        ScreenPointer::setHourglass();
        std::unique_ptr<netfile::NetworkFile> older;
        // The inner handlers only add the path to the message and throw again; the outer one does
        // the recovery. The text travels as UTF-8 both ways, so accents in paths survive.
        try {
            older = m_main.context().openNetworkFile(QFile::encodeName(path).toStdString());
        } catch (const netfile::OpenError &e) {
            throw std::runtime_error(QStringLiteral("%1 cannot be read: %2")
                                         .arg(path, QString::fromStdString(e.reason()))
                                         .toStdString());
        } catch (const std::exception &e) {
            throw std::runtime_error(QStringLiteral("%1 cannot be read: %2")
                                         .arg(path, QString::fromUtf8(e.what()))
                                         .toStdString());
        }
        const instrument::NetworkDiff diff =
            instrument::compareNetworkFiles(*older, need(m_main.session().network.get()));
        m_comparedSignals.clear();
        for (const instrument::InstrumentChange &change : diff.instruments)
            if (change.oldSignal)
                m_comparedSignals[change.id] = *change.oldSignal;
        // The older file by its folder and the day its data go to.
        const QDate olderNewest = newestDay(*older);
        m_comparedName = QStringLiteral("%1 (data to %2)")
                             .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                  olderNewest.isValid() ? core::formatShortDate(olderNewest)
                                                        : QStringLiteral("no date"));
        // The path is kept, not the opened file, and briefingEntry opens it again to include the
        // same comparison.
        m_comparedPath = path;
        m_comparedChanges = instrument::diffText(diff);
        openBoard();
    } catch (const std::exception &e) {
        recoverFromFailure(QString::fromUtf8(e.what()));
    }
}

void Commands::briefingEntry()
{
    QString start;
    if (const std::string data = m_main.context().userDataFolder(); !data.empty()) {
        start = QDir(QFile::decodeName(data.c_str())).filePath(QStringLiteral("briefing"));
        // The dialog opens in it, so it is there to be chosen; a folder that cannot be made
        // leaves the dialog wherever it starts.
        QDir().mkpath(start);
    }
    const QString folder = m_chooseBriefingFolder(&m_main, start);
    if (folder.isEmpty())
        return;
    QString page;
    try {
        // Ends with the try block, before a handler runs, so the failure message does not appear
        // under an hourglass.
        ScreenPointer::Hourglass hourglass;
        std::unique_ptr<netfile::NetworkFile> older;
        // Without a comparison older stays null and the briefing covers the open file alone. A
        // compared file that can no longer be read stops the briefing instead of being left out
        // quietly.
        if (!m_comparedPath.isEmpty()) {
            try {
                older = m_main.context().openNetworkFile(
                    QFile::encodeName(m_comparedPath).toStdString());
            } catch (const std::exception &e) {
                throw std::runtime_error(QStringLiteral("%1 cannot be read: %2")
                                             .arg(m_comparedPath, QString::fromUtf8(e.what()))
                                             .toStdString());
            }
        }
        instrument::briefing::BriefingOptions options;
        options.today = m_main.context().clock->today();
        // With the live record of the user's ledger, as korvane-report --html and the briefing
        // after an install write it: the same page for the same files.
        page = instrument::briefing::writeBriefing(
            ledger::liveBriefing(need(m_main.session().network.get()), older.get(), options,
                                 m_main.context().userDataFolder()),
            folder, options.locale);
    } catch (const std::exception &e) {
        m_presentFailure(QStringLiteral("The briefing could not be written: %1")
                             .arg(QString::fromUtf8(e.what())));
        return;
    }
    // Reached only after the page was written, as the handler above returns.
    m_openPage(QUrl::fromLocalFile(page));
}

// Records the files of a chosen folder in the ledger, reports the result and then reopens what
// shows live figures. The folder dialog starts in the archive if there is one, otherwise beside
// the open file.
void Commands::recordEarlierEntry()
{
    const std::string data = m_main.context().userDataFolder();
    QString start = networkFolder();
    if (!data.empty()) {
        const QString archive =
            QDir(QFile::decodeName(data.c_str())).filePath(QStringLiteral("archive"));
        if (QFileInfo(archive).isDir())
            start = archive;
    }
    const QString folder = m_chooseDownloadsFolder(&m_main, start);
    if (folder.isEmpty())
        return;
    ledger::Ledger *book = ledger();
    if (!book) {
        // Only this case needs a message here; a ledger that failed to open has been reported by
        // ledger().
        if (data.empty())
            m_presentFailure(QStringLiteral("The live record is kept in the user's data folder, "
                                            "and there is none (HOME is not set)."));
        return;
    }
    std::vector<ledger::FileOutcome> outcomes;
    try {
        ScreenPointer::Hourglass hourglass;
        outcomes = ledger::recordFiles(*book, {QFile::encodeName(folder).toStdString()},
                                       ledger::openDownload);
    } catch (const std::exception &e) {
        m_presentFailure(QStringLiteral("The earlier downloads could not be recorded: %1")
                             .arg(QString::fromUtf8(e.what())));
        return;
    }
    QStringList lines{ledger::summaryText(outcomes)};
    // Below the summary only the files without a result get a line of their own, so a large folder
    // does not flood the message.
    for (const ledger::FileOutcome &o : outcomes)
        if (!o.result)
            lines << ledger::outcomeText(o);
    m_inform(lines.join(QLatin1Char('\n')));

    // What is open shows the record as it is now.
    if (m_boardWindow) {
        boardEntry();
    } else if (m_instrumentWindow) {
        const bool trustShown = m_instrumentWindow->isTrustPageShown();
        // Called directly and not by triggering the menu's action: this command is itself inside
        // run(), which would drop the trigger.
        instrumentEntry(m_instrumentWindow->instrumentId());
        if (trustShown && m_instrumentWindow)
            m_instrumentWindow->showTrustPage(true);
    }
}

// Reads the new file completely before touching anything on screen, so a failure or a refused
// question leaves the present data and windows as they were.
void Commands::reloadEntry()
{
    if (!m_watcher)
        return;
    std::unique_ptr<netfile::NetworkFile> file;
    QString failure;
    {
        ScreenPointer::Hourglass hourglass;
        try {
            file = m_watcher->readNow();
        } catch (const netfile::OpenError &e) {
            failure = QString::fromStdString(e.reason());
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (!file) {
        m_presentFailure(QStringLiteral("%1 cannot be read: %2. The data shown stay as they are.")
                             .arg(QDir::toNativeSeparators(m_watcher->path()), failure));
        return;
    }
    // Going back in time is asked about first, from the bar or from File > Reload alike.
    const netfile::FileOffer offer =
        netfile::fileOffer(newestDay(need(m_main.session().network.get())), newestDay(*file));
    if (offer.kind == netfile::OfferKind::Older && !m_ask(offer.question))
        return;

    // The windows that show the file's data open again on the new one; the download
    // instructions and Main1 show none and stay.
    const QPointer<InstrumentWindow> window = m_instrumentWindow;
    // Noted before replaceOpenFile, which closes the window and clears the members these are read
    // from.
    const int instrumentId = window ? window->instrumentId() : 0;
    const int windowButton = window ? window->traits().mainToolbarButton : 0;
    const bool trustShown = window && window->isTrustPageShown();
    const bool board = m_boardWindow != nullptr;
    replaceOpenFile(std::move(file));

    // At most one of these runs. A window with an instrument comes back through its menu path, one
    // still without an instrument (id 0) through its toolbar button, and the board through its own
    // entry.
    if (instrumentId != 0)
        instrumentEntry(instrumentId);
    else if (windowButton != 0)
        toolbarCommand(windowButton);
    else if (board)
        boardEntry();
    // The reopened window starts without this choice, so it is carried over, provided that a
    // window did open.
    if (trustShown && m_instrumentWindow)
        m_instrumentWindow->showTrustPage(true);
}

// Swaps the session's file. Children that show its data are closed first, because they were opened
// on the file being replaced; a download window is left alone.
void Commands::replaceOpenFile(std::unique_ptr<netfile::NetworkFile> file)
{
    if (m_instrumentWindow || m_boardWindow)
        runIgnoringFailure([this] { closeActiveChild(); });
    netfile::Session &session = m_main.session();
    // The old file is set aside and not destroyed, so a window that was closed above but not yet
    // deleted still finds it alive. Nothing here takes files out of this list again.
    m_retiredFiles.push_back(std::move(session.network));
    session.network = std::move(file);
    m_main.reloadBar()->setShownNewest(newestDay(*session.network));
    // What an earlier comparison found was measured against the file just replaced.
    m_comparedSignals.clear();
    m_comparedName.clear();
    m_comparedChanges.clear();
    m_comparedPath.clear();
    m_main.reloadBar()->hide();
}

// For files dropped on the window, which do not come through an action and so need run() here. The
// menu's installEntry is already inside run() and calls installFrom directly; going through this
// method, its request would be dropped.
void Commands::installFile(const QString &path)
{
    run([this, path] { installFrom(path, false); });
}

void Commands::installEntry()
{
    const QString path = m_chooseInstallFile(&m_main);
    if (!path.isEmpty())
        installFrom(path, false);
}

void Commands::goBackEntry()
{
    const InstallPlace place = installPlace();
    // The archive belongs to the folder an install would write to, so that folder is worked out in
    // the same way as for an install.
    const std::string folder =
        installer::installTarget(place.currentPath, place.currentFolder, place.userDataFolder)
            .folder;
    const std::optional<installer::ArchivedFile> chosen = m_chooseArchived(
        installer::listArchive(folder),
        QDir::toNativeSeparators(QFile::decodeName(installer::archiveFolder(folder).c_str())));
    // The true marks this as putting an archived file back; the mark travels with the result and
    // ends up in the briefing's data.
    if (chosen)
        installFrom(QFile::decodeName(chosen->path.c_str()), true);
}

// Gathers afresh, for each install, where the present file lies. The path stays empty when no file
// is open, and the folders are passed on even then.
InstallPlace Commands::installPlace() const
{
    InstallPlace place;
    const netfile::Session &session = m_main.session();
    if (session.network)
        place.currentPath = session.network->path();
    place.currentFolder = session.networkDir;
    place.userDataFolder = m_main.context().userDataFolder();
    return place;
}

void Commands::installFrom(const QString &path, bool restoring)
{
    const std::optional<Installed> done = installInteractively(
        QFile::encodeName(path).toStdString(), installPlace(), m_installSeams, restoring);
    // An empty result means that nothing was installed, so the view stays as it is.
    if (done)
        showInstalled(*done);
}

// Takes the program over to the file just installed, in a fixed order: read it, swap it in, record
// it, write the briefing, restore the comparison, show the board. If it cannot be read, the
// message says so and the old data stay on screen.
void Commands::showInstalled(const Installed &done)
{
    const QString installed = QFile::decodeName(done.result.path.c_str());
    // Compared as files and not as text, so another spelling of the same path keeps the present
    // watcher.
    if (!m_watcher || QFileInfo(m_watcher->path()) != QFileInfo(installed))
        watch(installed);
    std::unique_ptr<netfile::NetworkFile> file;
    try {
        ScreenPointer::Hourglass hourglass;
        file = m_watcher->readNow();
    } catch (const netfile::OpenError &e) {
        m_presentFailure(
            QStringLiteral("%1 is installed but cannot be read: %2")
                .arg(QDir::toNativeSeparators(installed), QString::fromStdString(e.reason())));
        return;
    } catch (const std::exception &e) {
        m_presentFailure(
            QStringLiteral("%1 is installed but cannot be read: %2")
                .arg(QDir::toNativeSeparators(installed), QString::fromUtf8(e.what())));
        return;
    }
    replaceOpenFile(std::move(file));
    m_main.session().networkDir = done.target.folder;
    // What the installed file published goes into the live record, once for its newest day.
    recordShownFile();
    // After the record, so that the page's live figures count the file just installed.
    if (installer::briefingAfterInstallSetting())
        writeInstalledBriefing(done);
    // The board shows what changed against the file just replaced, as a comparison would.
    if (done.preview.diff && !done.result.archived.empty()) {
        // Has to come after replaceOpenFile, which clears these members. An archived copy is
        // required because its path becomes the compared path, which a later briefing opens.
        for (const instrument::InstrumentChange &change : done.preview.diff->instruments)
            if (change.oldSignal)
                m_comparedSignals[change.id] = *change.oldSignal;
        const QDate olderNewest = done.preview.installed ? done.preview.installed->newest : QDate();
        m_comparedPath = QFile::decodeName(done.result.archived.c_str());
        m_comparedName = QStringLiteral("%1 (data to %2)")
                             .arg(QDir::toNativeSeparators(m_comparedPath),
                                  olderNewest.isValid() ? core::formatShortDate(olderNewest)
                                                        : QStringLiteral("no date"));
        m_comparedChanges = instrument::diffText(*done.preview.diff);
    }
    // The install commands have no handler of their own, so a board that fails to open is dealt
    // with here; the install itself is already done.
    try {
        openBoard();
    } catch (const std::exception &e) {
        recoverFromFailure(QString::fromUtf8(e.what()));
    }
}

// Reports every failure itself and throws none of the std::exception kind, so showInstalled goes
// on to the board whatever becomes of the briefing.
void Commands::writeInstalledBriefing(const Installed &done)
{
    const installer::InstalledFile file{
        {}, done.result.path, done.result.archived, done.preview.incoming.newest, done.restoring};
    const QString installed = QDir::toNativeSeparators(QFile::decodeName(done.result.path.c_str()));
    try {
        ScreenPointer::Hourglass hourglass;
        installer::InstalledBriefingOptions options;
        options.today = m_main.context().clock->today();
        options.dataFolder = m_main.context().userDataFolder();
        const installer::InstalledBriefing briefing =
            installer::writeInstalledBriefing(file, options);
        // The briefing was written in this case, only without live figures; when none could be
        // written the handler below speaks instead.
        if (!briefing.ledgerProblem.isEmpty())
            m_presentFailure(QStringLiteral("%1 is installed; its briefing has no live record: %2")
                                 .arg(installed, briefing.ledgerProblem));
    } catch (const std::exception &e) {
        m_presentFailure(
            QStringLiteral("%1 is installed, but %2.").arg(installed, QString::fromUtf8(e.what())));
    }
}

// Empty when no file with a path is open; the file dialogs then choose their own starting folder.
QString Commands::networkFolder() const
{
    const netfile::NetworkFile *file = m_main.session().network.get();
    return file && !file->path().empty()
               ? QFileInfo(QFile::decodeName(file->path().c_str())).absolutePath()
               : QString();
}

// An invalid QDate stands for a file without any date, so callers that print or record the day
// check isValid() first.
QDate Commands::newestDay(netfile::NetworkFile &file)
{
    const auto newest = netfile::newestStatDate(file.statSet());
    return newest ? jet::toQDate(*newest) : QDate();
}

void Commands::downloadOk()
{
    // Main1 loads afresh: one closed earlier and not yet deleted is not shown again.
    if (SplashWindow *old = m_main.splash(); old && !old->isVisible())
        delete old;
    // Runs after the hidden window has been deleted, so that showSplash does not find the old one.
    m_main.showSplash();
}

} // namespace korvane::app
