/*
 * Builds the viewer's frame and takes it through start-up. The constructor fills the gaps in the
 * AppContext with defaults and then makes the actions, which toolbar and menus share, so that a
 * command is triggered and greyed in one place. load() runs the installation check, the opening of
 * the network file and the age check in turn; each returns false after ending the program through
 * programEnd. What they find is kept in m_session, and their messages go through the context's
 * notices. A file dropped on the frame is only announced by a signal.
 */
#include "app/mainwindow.h"

#include "app/appinfo.h"
#include "app/artwork.h"
#include "app/framefacts.h"
#include "app/installationcheck.h"
#include "app/splashwindow.h"
#include "core/installpaths.h"
#include "core/twips.h"
#include "core/widgets/screenpointer.h"
#include "installer/widgets/installdialog.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"
#include "netfile/networklocation.h"
#include "netfile/programdir.h"
#include "netfile/startupdecisions.h"
#include "netfile/widgets/dialognoticepresenter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane::app {

namespace {

// A caption as a menu text: shown as it is, with the mnemonic marker before the first `key`.
QString menuText(const QString &caption, char key = 0)
{
    QString text = caption;
    // Ampersands are doubled before the marker goes in; the other way round the marker itself
    // would be doubled and show as a plain "&".
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    if (key != 0) {
        // The search minds the case: key 'x' turns "Exit" into "E&xit", while 'X' would find
        // nothing and leave the caption without a mnemonic.
        const qsizetype at = text.indexOf(QLatin1Char(key));
        if (at >= 0)
            text.insert(at, QLatin1Char('&'));
    }
    return text;
}

// Needs the application object to exist, as applicationDirPath() does.
std::string executableFolder()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
}

} // namespace

MainWindow::MainWindow(AppContext context, QWidget *parent)
    : QMainWindow(parent), m_context(std::move(context))
{
    // Each seam the caller left empty gets a default here, so the rest of the class uses them
    // without testing. The default objects belong to this window's unique_ptr members and
    // m_context holds plain pointers to them; an object supplied by the caller is not owned and
    // has to outlive its use here.
    if (!m_context.clock) {
        m_systemClock = std::make_unique<core::Clock>();
        m_context.clock = m_systemClock.get();
    }
    if (!m_context.notices) {
        m_dialogNotices = std::make_unique<netfile::DialogNoticePresenter>(this);
        m_context.notices = m_dialogNotices.get();
    }
    if (!m_context.programEnd) {
        m_defaultEnd = std::make_unique<ProgramEnd>();
        m_context.programEnd = m_defaultEnd.get();
    }
    if (!m_context.eventPump) {
        m_defaultPump = std::make_unique<EventPump>();
        m_context.eventPump = m_defaultPump.get();
    }
    if (!m_context.programLocation)
        m_context.programLocation = executableFolder;
    if (!m_context.openNetworkFile)
        m_context.openNetworkFile = [](const std::string &path) {
            return netfile::NetworkFile::openFile(path);
        };
    if (!m_context.userDataFolder)
        m_context.userDataFolder = [] { return netfile::userDataFolder(); };
    if (!m_context.checkInstallation)
        m_context.checkInstallation = app::checkInstallation;

    setObjectName(QStringLiteral("MAIN"));
    setWindowIcon(windowIcon());
    // A downloaded file dropped anywhere on the frame is offered for installing.
    setAcceptDrops(true);
    auto *central = new QWidget(this);
    m_reloadBar = new ReloadBar(central);
    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("MDIArea"));
    m_mdiArea->setBackground(palette().brush(QPalette::Dark)); // application workspace
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_reloadBar);
    // The stretch of 1 gives the MDI area all the height that the reload bar does not take.
    layout->addWidget(m_mdiArea, 1);
    setCentralWidget(central);
    // The actions have to be made first: the toolbar connects its buttons to them and the menus
    // list them, both through m_actions.
    createActions();
    buildToolbar();
    buildMenus();
}

// Defined here and not in the header, where DialogNoticePresenter is only declared: the unique_ptr
// needs the complete type to delete it.
MainWindow::~MainWindow() = default;

QString MainWindow::caption()
{
    return QString::fromUtf8(captionPrefix) + QString::fromUtf8(copyrightNotice) +
           QLatin1Char(' ') + QString::fromUtf8(versionMark);
}

void MainWindow::createActions()
{
    // The window is the parent of each action and deletes it. The object name matters beyond
    // debugging, since menuEntry() finds entries by it.
    const auto make = [this](const QString &name, const QString &text, const QKeySequence &keys) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(keys);
        return action;
    };
    // For commands whose name, caption and mnemonic stand in a MenuFact; the instrument windows
    // and instruments take theirs from their own tables.
    const auto makeOwn = [&make](const MenuFact &fact, const QKeySequence &keys = {}) {
        return make(QString::fromLatin1(fact.controlName),
                    menuText(QString::fromLatin1(fact.caption), fact.key), keys);
    };

    // Buttons are numbered from 1 and the array from 0, hence the "- 1" at each access.
    std::array<QAction *, toolbarButtonCount> &buttons = m_actions.toolbarActions;
    buttons[downLoadButton - 1] = makeOwn(webMenuEntry, QKeySequence(Qt::CTRL | Qt::Key_D));
    // The slot comes from the traits but the shortcut from the position in allWindowKinds: i = 0
    // gives Ctrl+1 and i = 3 gives Ctrl+4. Reordering that list therefore changes the shortcuts
    // and leaves the buttons where they are.
    for (std::size_t i = 0; i < instrument::allWindowKinds.size(); ++i) {
        const instrument::WindowTraits &traits =
            instrument::windowTraits(instrument::allWindowKinds[i]);
        // Blanks around the toolbar caption are trimmed for the menu text; the button in
        // buildToolbar() shows the caption untrimmed.
        buttons[static_cast<std::size_t>(traits.mainToolbarButton - 1)] =
            make(traits.name + QStringLiteral("Window"),
                 menuText(traits.mainToolbarCaption.trimmed(), traits.mainMenuKey),
                 QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i))));
    }
    // The toolbar's Help closes the open window; the Help menu's entry does not.
    buttons[helpButton - 1] = make(QStringLiteral("ToolbarHelp"), QStringLiteral("Help"), {});
    buttons[exitButton - 1] = makeOwn(exitMenuEntry, QKeySequence(Qt::CTRL | Qt::Key_Q));

    m_actions.boardAction = makeOwn(boardMenuEntry, QKeySequence(Qt::CTRL | Qt::Key_B));
    m_actions.compareAction = makeOwn(compareMenuEntry);
    m_actions.briefingAction = makeOwn(briefingMenuEntry);
    m_actions.recordEarlierAction = makeOwn(recordEarlierMenuEntry);
    m_actions.reloadAction = makeOwn(reloadMenuEntry, QKeySequence(Qt::Key_F5));
    m_actions.installAction = makeOwn(installMenuEntry);
    m_actions.goBackAction = makeOwn(goBackMenuEntry);
    m_actions.briefingAfterInstallAction = makeOwn(briefingAfterInstallMenuEntry);
    m_actions.briefingAfterInstallAction->setCheckable(true);
    m_actions.trustSheetAction = makeOwn(trustMenuEntry, QKeySequence(Qt::CTRL | Qt::Key_T));
    m_actions.trustSheetAction->setCheckable(true);
    // Ctrl+= too: on most keyboards "+" needs Shift, and browsers take both.
    m_actions.zoomInAction = makeOwn(zoomInMenuEntry);
    // This replaces the empty shortcut set by makeOwn(). The first of the list is the primary one,
    // which the menu shows.
    m_actions.zoomInAction->setShortcuts(
        {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_actions.zoomOutAction = makeOwn(zoomOutMenuEntry, QKeySequence(QKeySequence::ZoomOut));
    m_actions.actualSizeAction = makeOwn(actualSizeMenuEntry, QKeySequence(Qt::CTRL | Qt::Key_0));
    m_actions.helpContentsAction = makeOwn(helpFileMenuEntry, QKeySequence(Qt::Key_F1));
    m_actions.aboutAction = makeOwn(aboutMenuEntry);
    // The id is the only way from an instrument to its action, so ids must be unique: a repeated
    // one would overwrite the earlier pointer, and both menu entries would get the later action.
    for (const instrument::Instrument &entry : instrument::instruments())
        m_actions.instrumentActions[entry.id] =
            make(entry.menuName, menuText(entry.menuCaption), {});
}

void MainWindow::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setFixedHeight(core::twips(870));
    m_toolbar->setIconSize(QSize(28, 28));
    // Without this a right click would bring up the main window's own menu, in which the toolbar
    // can be hidden.
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::BottomToolBarArea, m_toolbar);

    // Filled in two passes, first the frame's own buttons and then the instrument windows, each by
    // button number. A slot that neither pass reaches stays empty.
    QString captions[toolbarButtonCount];
    QString toolTips[toolbarButtonCount];
    for (const OwnButton &own : ownButtons) {
        captions[own.button - 1] = QString::fromLatin1(own.caption);
        if (own.toolTip)
            toolTips[own.button - 1] = QString::fromLatin1(own.toolTip);
    }
    for (instrument::WindowKind kind : instrument::allWindowKinds) {
        const instrument::WindowTraits &traits = instrument::windowTraits(kind);
        captions[traits.mainToolbarButton - 1] = traits.mainToolbarCaption;
        toolTips[traits.mainToolbarButton - 1] = traits.mainToolbarToolTip;
    }

    const QIcon shared = instrumentsIcon();
    // The pictures go by position, not by button number as the captions do: Down Load first, then
    // one picture shared by the four instrument windows, then Help and Exit. Renumbering the
    // buttons means reordering this list as well.
    const QIcon icons[toolbarButtonCount] = {downLoadIcon(), shared,     shared,    shared,
                                             shared,         helpIcon(), exitIcon()};
    for (int i = 0; i < toolbarButtonCount; ++i) {
        auto *button = new QToolButton(m_toolbar);
        button->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        button->setText(captions[i]);
        if (!toolTips[i].isEmpty())
            button->setToolTip(toolTips[i]);
        button->setIcon(icons[i]);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(false);
        button->setMinimumWidth(72);
        // Tab and Shift+Tab go along the toolbar once F6 has reached it; a click leaves the focus
        // where it was.
        button->setFocusPolicy(Qt::TabFocus);
        m_toolbar->addWidget(button);
        m_buttons[i] = button;
        // The button stands for its action: pressing it triggers the action, and the action greys
        // it. Caption, tool tip and picture stay the toolbar's own (as the button's default
        // action the action would lend Help and Exit a tool tip, and its menu entry a picture).
        QAction *action = m_actions.toolbarActions[static_cast<std::size_t>(i)];
        // enabledChanged reports later changes only, so the state the action has now is copied by
        // hand.
        button->setEnabled(action->isEnabled());
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    }

    // F6 moves to the toolbar's first usable button; Space presses it.
    auto *toToolbar = new QAction(this);
    toToolbar->setObjectName(QStringLiteral("ToolbarFocus"));
    toToolbar->setShortcut(QKeySequence(Qt::Key_F6));
    connect(toToolbar, &QAction::triggered, this, [this] {
        // When no button is enabled the loop runs out and the focus stays where it is.
        for (QToolButton *button : m_buttons)
            if (button->isEnabled()) {
                button->setFocus(Qt::ShortcutFocusReason);
                return;
            }
    });
    // This action is in no menu and on no button, so it is added to the window itself; a shortcut
    // works only for an action that belongs to a widget.
    addAction(toToolbar);
}

void MainWindow::buildMenus()
{
    const auto addMenu = [this](const MenuFact &fact) {
        QMenu *menu = menuBar()->addMenu(menuText(QString::fromLatin1(fact.caption), fact.key));
        menu->setObjectName(QString::fromLatin1(fact.controlName));
        return menu;
    };
    const std::array<QAction *, toolbarButtonCount> &buttons = m_actions.toolbarActions;

    // The menu bar shows the menus in the order they are added here: File, Download, one for each
    // instrument window, View, Help.
    QMenu *file = addMenu(fileMenu);
    file->addActions({m_actions.boardAction, m_actions.compareAction, m_actions.briefingAction,
                      m_actions.recordEarlierAction, m_actions.reloadAction});
    file->addSeparator();
    file->addActions(
        {m_actions.installAction, m_actions.goBackAction, m_actions.briefingAfterInstallAction});
    file->addSeparator();
    file->addAction(buttons[exitButton - 1]);

    addMenu(downloadMenu)->addAction(buttons[downLoadButton - 1]);
    for (instrument::WindowKind kind : instrument::allWindowKinds) {
        const instrument::WindowTraits &traits = instrument::windowTraits(kind);
        QMenu *menu = menuBar()->addMenu(menuText(traits.mainMenuCaption, traits.mainMenuKey));
        // The control name is what menu() searches for.
        menu->setObjectName(traits.mainMenuName);
        // at() throws for an id without an action, so createActions() has to cover each instrument
        // that menuEntries() returns.
        for (const instrument::Instrument *entry : instrument::menuEntries(kind))
            menu->addAction(m_actions.instrumentActions.at(entry->id));
    }

    QMenu *view = addMenu(viewMenu);
    // These are the very actions behind the toolbar buttons, so disabling one greys the button and
    // the menu entry together.
    for (instrument::WindowKind kind : instrument::allWindowKinds)
        view->addAction(toolbarAction(instrument::windowTraits(kind).mainToolbarButton));
    view->addSeparator();
    view->addAction(m_actions.trustSheetAction);
    view->addSeparator();
    view->addActions({m_actions.zoomInAction, m_actions.zoomOutAction, m_actions.actualSizeAction});

    addMenu(helpMenu)->addActions({m_actions.helpContentsAction, m_actions.aboutAction});
}

// Counts from 1, so 7 reads m_buttons[6]; an index outside 1 to 7 gives null.
QToolButton *MainWindow::toolbarButton(int index) const
{
    return index >= 1 && index <= 7 ? m_buttons[index - 1] : nullptr;
}

QAction *MainWindow::toolbarAction(int index) const
{
    return index >= 1 && index <= toolbarButtonCount
               ? m_actions.toolbarActions[static_cast<std::size_t>(index - 1)]
               : nullptr;
}

QAction *MainWindow::instrumentAction(int id) const
{
    const auto found = m_actions.instrumentActions.find(id);
    return found != m_actions.instrumentActions.end() ? found->second : nullptr;
}

// Looks at the menu bar's top level only and compares the name exactly, case included.
QMenu *MainWindow::menu(const QString &controlName) const
{
    for (QAction *action : menuBar()->actions())
        if (action->menu() && action->menu()->objectName() == controlName)
            return action->menu();
    return nullptr;
}

// Looks one level down, through the menus in bar order, and returns the first match. "ToolbarHelp"
// and "ToolbarFocus" are in no menu, so they are not found here.
QAction *MainWindow::menuEntry(const QString &controlName) const
{
    for (QAction *top : menuBar()->actions())
        if (QMenu *menu = top->menu())
            for (QAction *action : menu->actions())
                if (action->objectName() == controlName)
                    return action;
    return nullptr;
}

SplashWindow *MainWindow::showSplash()
{
    // m_splash is a QPointer and turns null by itself when the window is deleted, so a closed and
    // deleted splash is made anew here, while one that still exists is only shown again.
    if (!m_splash) {
        // Showing Main1 shows the frame too, as a child window's load does.
        if (!isVisible())
            showMaximized();
        // The height is read after the frame has been shown, so the order of these steps matters.
        // From addSubWindow() on, the window belongs to the MDI area.
        m_splash = new SplashWindow(height());
        m_mdiArea->addSubWindow(m_splash);
    }
    m_splash->showMaximized();
    return m_splash;
}

// The order is binding: the installation check and the search for the network file both read
// programDir, and each later step runs only when the one before it returned true.
bool MainWindow::load()
{
    // ProgramDir is the program's folder with one trailing separator.
    m_session.programDir = netfile::programDirFrom(m_context.programLocation());
    // The frame takes the screen's size, then is maximised, so that it fills the screen also
    // where the platform ignores maximising.
    if (const QScreen *s = screen())
        resize(s->geometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
    setWindowTitle(caption());
    // KORVANE's own parts come first, so that a broken installation is never taken for a
    // missing network file.
    if (!checkInstallation())
        return false;
    if (!openNetworkFile())
        return false;
    // Uses m_session.network without testing it, which only a successful openNetworkFile() allows.
    return checkNetworkFileAge();
}

bool MainWindow::checkInstallation()
{
    const netfile::InstallationCheck check = m_context.checkInstallation(m_session.programDir);
    // Having problems and being unable to run are separate: with problems but canRun set, the user
    // gets the notice and start-up goes on. When it cannot go on, the notice still comes before
    // the program ends.
    if (!check.problems.empty())
        m_context.notices->present(netfile::installationNotice(check.problems));
    if (check.canRun)
        return true;
    m_context.programEnd->end(exitInstallationIncomplete);
    return false;
}

bool MainWindow::openNetworkFile()
{
    // NetworkDir: the folder of the file named on the command line, else the program's folder
    // or the user's data folder, whichever holds KOR.ntw.
    const netfile::NetworkFileSearch search{
        m_session.programDir, m_context.userDataFolder(), m_context.networkFileArgument,
        core::runsInstalled(m_session.programDir), netfile::folderWritable(m_session.programDir)};
    // The same search is used again after a first install, so that a file installed by then is
    // found by the ordinary rules. The second result is taken as it is; if the user declined and
    // there is still no file, the handlers below deal with whatever opening the path throws.
    netfile::NetworkFileLocation location = netfile::locateNetworkFile(search);
    if (!location.found && !m_context.installArgument.empty()) {
        installFirstFile(location);
        location = netfile::locateNetworkFile(search);
    }
    // Set before the file is opened; checkNetworkFileAge() later puts it into its notices.
    m_session.networkDir = location.folder;
    showSplash()->setStatusBarVisible(true);
    // Lets the splash be drawn now, because the opening below runs to its end before control
    // returns to the event loop.
    m_context.eventPump->processPendingEvents();
    core::ScreenPointer::setHourglass();
    try {
        m_session.network = m_context.openNetworkFile(location.path);
        netfile::NetworkFile &file = *m_session.network;
        // Both notices are worked out inside the try block, so an exception while reading either
        // set ends start-up just as a failed opening does. Both can appear in one start, the
        // training lines first.
        const std::vector<std::string> lines = netfile::newTrainingLines(file.idnameSet());
        if (!lines.empty())
            m_context.notices->present(netfile::newTrainingNotice(lines));
        if (netfile::versionNeedsNotice(file.versionSet().field("VerNo")))
            m_context.notices->present(netfile::networkNewNotice());
    } catch (const netfile::InstallationError &e) {
        // The reader would not start after all (a library of its own missing, say).
        m_context.notices->present(netfile::installationNotice({e.what()}));
        // Ends with the same code as a failed checkInstallation(), which keeps it apart from the
        // exitNetworkFileUnusable of the general handler below.
        m_context.programEnd->end(exitInstallationIncomplete);
        return false;
    } catch (const std::exception &) {
        // Whatever kept the file from opening, the user's remedy is the same: fetch the file.
        netfile::Notice notice = netfile::networkNotice();
        notice.folder = location.folder;
        m_context.notices->present(notice);
        m_context.programEnd->end(exitNetworkFileUnusable);
        return false;
    }
    // The events and notices since showSplash() may have let the window be closed, so the pointer
    // is tested again.
    if (m_splash)
        m_splash->setStatusBarVisible(false);
    core::ScreenPointer::setNormal();
    return true;
}

void MainWindow::installFirstFile(const netfile::NetworkFileLocation &location)
{
    // A copy, so the defaults set below last for this one install and the context keeps the seams
    // it was given. Each is tested by itself, so a caller may replace just one of the windows.
    InstallSeams seams = m_context.installSeams;
    if (!seams.confirm)
        seams.confirm = [this](const installer::Preview &preview,
                               const installer::InstallTarget &target) {
            return installer::InstallDialog::confirm(preview, target, this);
        };
    if (!seams.refuse)
        seams.refuse = [this](const QString &source, const QString &reason) {
            installer::InstallDialog::showRefusal(source, reason, this);
        };
    if (!seams.fail)
        seams.fail = [this](const QString &text) {
            QMessageBox::warning(this, QStringLiteral("KORVANE"), text);
        };
    // The empty current path says that no file is installed yet, and location.folder is where one
    // is expected. The result is not needed: openNetworkFile() searches again and sees from that
    // whether a file has arrived.
    installInteractively(m_context.installArgument,
                         {{}, location.folder, m_context.userDataFolder()}, seams);
    // Installed or not, it is not offered again once the program is running.
    m_context.installArgument.clear();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only a single local file of a kind the installer knows is accepted. For anything else the
    // event is left alone, so the frame does not present itself as a place to drop it.
    if (urls.size() == 1 && urls.front().isLocalFile() &&
        installer::offeredFile(QFile::encodeName(urls.front().toLocalFile()).toStdString()) !=
            installer::OfferedFile::None)
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // The tests of dragEnterEvent() are made again on the data actually dropped, so a change to
    // the one belongs in the other too.
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return;
    const QString path = urls.front().toLocalFile();
    if (installer::offeredFile(QFile::encodeName(path).toStdString()) ==
        installer::OfferedFile::None)
        return;
    event->acceptProposedAction();
    // The install opens its own windows: not from inside the drop, which the platform is waiting
    // on.
    QTimer::singleShot(0, this, [this, path] { emit installableDropped(path); });
}

bool MainWindow::checkNetworkFileAge()
{
    std::optional<jet::DateTime> newest;
    try {
        newest = netfile::newestStatDate(m_session.network->statSet());
    } catch (const std::exception &) {
        newest.reset(); // an unreadable date counts as none: the file is unusable
    }
    // The netfile:: prefix is needed: without it the name would mean this member function. newest
    // may be empty here, and the callee decides what that leads to.
    const netfile::AgeCheck check = netfile::checkNetworkFileAge(newest, m_context.clock->today());
    // Recorded before any decision, so the session holds the age also when the program goes on to
    // end.
    m_session.networkFileAge = check.age;
    // A download named to be installed is the newer file the age notice asks for.
    const bool installing = !m_context.installArgument.empty();
    // Only the NetworkUp notice is held back, and only while a download still waits to be
    // installed. If the argument is still set here, a network file was found at the first search,
    // since installFirstFile() clears it.
    if (check.notice && !(installing && check.notice->kind == netfile::NoticeKind::NetworkUp)) {
        netfile::Notice notice = *check.notice;
        // Where a newer file goes.
        if (notice.kind == netfile::NoticeKind::Network ||
            notice.kind == netfile::NoticeKind::NetworkUp)
            notice.folder = m_session.networkDir;
        m_context.notices->present(notice);
    }
    // goOn alone decides whether start-up continues; a notice with goOn set is merely shown, and
    // holding one back does not change the outcome. A NetworkNo notice ends the program with
    // exitDateIncorrect; another notice, or none, with exitNetworkFileUnusable.
    if (!check.goOn) {
        const bool dateWrong = check.notice && check.notice->kind == netfile::NoticeKind::NetworkNo;
        m_context.programEnd->end(dateWrong ? exitDateIncorrect : exitNetworkFileUnusable);
        return false;
    }
    return true;
}

} // namespace korvane::app
