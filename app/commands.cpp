#include "app/commands.h"

#include "app/framefacts.h"
#include "app/mainwindow.h"
#include "app/splashwindow.h"
#include "core/widgets/screenpointer.h"
#include "dialogs/aboutbox.h"
#include "dialogs/downloadwindow.h"
#include "dialogs/helpviewer.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/widgets/instrumentwindow.h"
#include "netfile/installation.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <optional>
#include <stdexcept>

namespace korvane::app {

using core::ScreenPointer;
using instrument::InstrumentWindow;

namespace {

constexpr int exitByUser = 0;

// Shortcuts that press a toolbar button (a greyed button ignores them, as it ignores the mouse).
struct ButtonShortcut {
    int button;
    QKeySequence keys;
};

class Running {
public:
    explicit Running(bool &flag) : m_flag(flag) { m_flag = true; }
    ~Running() { m_flag = false; }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    bool &m_flag;
};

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

Commands::Commands(MainWindow &main) : QObject(&main), m_main(main)
{
    setObjectName(QStringLiteral("Commands"));
    m_openHelp = [](const QString &path) { dialogs::HelpViewer::showSingle(path); };
    m_presentFailure = [this](const QString &text) {
        QMessageBox::warning(&m_main, QStringLiteral("KORVANE"), text);
    };
    connect(&main, &MainWindow::toolbarButtonClicked, this, &Commands::toolbarCommand);
    connect(&main, &MainWindow::menuEntryTriggered, this, &Commands::menuEntry);
    connect(&main, &MainWindow::instrumentEntryTriggered, this, &Commands::instrumentEntry);
    installKeyboardAccess();
}

void Commands::installKeyboardAccess()
{
    if (QAction *help = m_main.menuEntry(QString::fromLatin1(helpFileMenuEntry.controlName)))
        help->setShortcut(QKeySequence(Qt::Key_F1));

    // Ctrl+D DownLoad, Ctrl+1 to Ctrl+4 the instrument windows in the toolbar's order, Ctrl+Q Exit.
    std::vector<ButtonShortcut> shortcuts = {{downLoadButton, QKeySequence(Qt::CTRL | Qt::Key_D)}};
    for (std::size_t i = 0; i < instrument::allWindowKinds.size(); ++i)
        shortcuts.push_back(
            {instrument::windowTraits(instrument::allWindowKinds[i]).mainToolbarButton,
             QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i)))});
    shortcuts.push_back({exitButton, QKeySequence(Qt::CTRL | Qt::Key_Q)});
    for (const ButtonShortcut &s : shortcuts) {
        auto *action = new QAction(&m_main);
        action->setObjectName(QStringLiteral("Button%1Shortcut").arg(s.button));
        action->setShortcut(s.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        const int button = s.button;
        connect(action, &QAction::triggered, this, [this, button] {
            if (QToolButton *b = m_main.toolbarButton(button))
                b->click();
        });
        m_main.addAction(action);
    }

    // The toolbar from the keyboard: F6 moves to its first usable button, Tab and Shift+Tab go
    // along it, Space presses. A click leaves the focus where it was.
    for (int i = 1; i <= toolbarButtonCount; ++i)
        if (QToolButton *b = m_main.toolbarButton(i))
            b->setFocusPolicy(Qt::TabFocus);
    auto *toToolbar = new QAction(&m_main);
    toToolbar->setObjectName(QStringLiteral("ToolbarFocusShortcut"));
    toToolbar->setShortcut(QKeySequence(Qt::Key_F6));
    toToolbar->setShortcutContext(Qt::WindowShortcut);
    connect(toToolbar, &QAction::triggered, this, [this] {
        for (int i = 1; i <= toolbarButtonCount; ++i) {
            QToolButton *b = m_main.toolbarButton(i);
            if (b && b->isEnabled()) {
                b->setFocus(Qt::ShortcutFocusReason);
                return;
            }
        }
    });
    m_main.addAction(toToolbar);
}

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

QString Commands::helpFilePath() const
{
    return QString::fromStdString(netfile::helpFilePath(m_main.session().programDir));
}

int Commands::buttonOf(const Child &child)
{
    return child.instrumentWindow
               ? instrument::windowTraits(*child.instrumentWindow).mainToolbarButton
               : downLoadButton;
}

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
    QMdiSubWindow *sub = activeChild();
    if (!sub)
        return;
    const QWidget *content = sub->widget();
    const auto forget = [this, content] {
        // The window is deleted later; it is no longer the open one from now on.
        if (m_instrumentWindow && content == m_instrumentWindow)
            m_instrumentWindow = nullptr;
        if (m_downloadWindow && content == m_downloadWindow)
            m_downloadWindow = nullptr;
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
    forget();
}

void Commands::pumpEvents()
{
    m_main.context().eventPump->processPendingEvents();
}

void Commands::showChild(const Child &child)
{
    QMdiArea *area = m_main.mdiArea();
    if (!child.instrumentWindow) {
        dialogs::DownloadWindow *window = dialogs::DownloadWindow::createIn(area);
        m_downloadWindow = window;
        QPointer<QToolButton> button = m_main.toolbarButton(downLoadButton);
        connect(window, &dialogs::DownloadWindow::closed, this, [this, window, button] {
            if (button)
                button->setEnabled(true);
            if (m_downloadWindow == window)
                m_downloadWindow = nullptr;
        });
        connect(window, &dialogs::DownloadWindow::okPressed, this, &Commands::onDownloadOk);
        return;
    }
    InstrumentWindow *window =
        InstrumentWindow::open(area, *child.instrumentWindow, m_main.session());
    EventPump *pump = m_main.context().eventPump;
    window->setEventPump([pump] { pump->processPendingEvents(); });
    m_instrumentWindow = window;
    // Make it the active child even while another top-level window has the focus, so that its
    // activation step runs (and removes the hourglass).
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        area->setActiveSubWindow(sub);
}

void Commands::switchChildWindow(const Child &child, bool guardEachStep)
{
    const int button = buttonOf(child);
    const auto run = [guardEachStep](const std::function<void()> &step) {
        if (guardEachStep)
            runIgnoringFailure(step);
        else
            step();
    };
    run([this] { closeActiveChild(); });
    run([this, button] { m_main.toolbarButton(button)->setEnabled(false); });
    run([this] { pumpEvents(); });
    run([this, &child] { showChild(child); });
    run([this, button] { enableButtonsBut(button); });
}

void Commands::enableButtonsBut(int button)
{
    // Exit is left alone: only Exit itself greys it.
    for (int i = 1; i <= helpButton; ++i)
        if (i != button)
            m_main.toolbarButton(i)->setEnabled(true);
}

void Commands::toolbarCommand(int button)
{
    if (button < 1 || button > toolbarButtonCount || isBusy() ||
        m_main.context().programEnd->hasEnded())
        return;
    Running running(m_running);
    try {
        runToolbarCommand(button);
    } catch (const std::exception &e) {
        recoverFromFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        recoverFromFailure(QStringLiteral("unknown failure"));
    }
}

void Commands::runToolbarCommand(int button)
{
    ScreenPointer::setHourglass();
    closeActiveChild();
    const std::optional<instrument::WindowKind> window =
        instrument::windowOfMainToolbarButton(button);
    if (button == downLoadButton || window) {
        // The switch to the button's window, whose child was closed just above. The window's
        // activation (or DownLoad's load) restores the pointer.
        const Child child{window};
        m_main.toolbarButton(button)->setEnabled(false);
        pumpEvents();
        showChild(child);
        enableButtonsBut(button);
    } else if (button == helpButton) {
        m_main.toolbarButton(helpButton)->setEnabled(false);
        pumpEvents();
        m_openHelp(helpFilePath());
        // Help stays greyed until a command opens a window.
        for (int i = 1; i < helpButton; ++i)
            m_main.toolbarButton(i)->setEnabled(true);
        ScreenPointer::setNormal();
    } else {
        m_main.toolbarButton(exitButton)->setEnabled(false);
        pumpEvents();
        m_main.context().programEnd->end(exitByUser);
    }
}

// A toolbar command that failed after its first steps: the user is told, and the program goes on
// with the toolbar matching whatever child is open.
void Commands::recoverFromFailure(const QString &text)
{
    ScreenPointer::setNormal();
    int openButton = 0;
    if (m_instrumentWindow)
        openButton = m_instrumentWindow->traits().mainToolbarButton;
    else if (m_downloadWindow)
        openButton = downLoadButton;
    for (int i = 1; i <= helpButton; ++i)
        m_main.toolbarButton(i)->setEnabled(i != openButton);
    m_presentFailure(QStringLiteral("The command could not be completed: %1").arg(text));
}

void Commands::instrumentEntry(int instrumentId)
{
    const instrument::Instrument *entry = instrument::instrumentById(instrumentId);
    if (!entry || isBusy() || m_main.context().programEnd->hasEnded())
        return;
    Running running(m_running);

    runIgnoringFailure([] { ScreenPointer::setHourglass(); });
    switchChildWindow(Child{entry->window}, true);
    const QPointer<InstrumentWindow> window = m_instrumentWindow;
    runIgnoringFailure([&window] { need(window)->clearWindow(); });
    runIgnoringFailure([] { ScreenPointer::setHourglass(); });
    std::optional<instrument::InstrumentSelection> selection;
    runIgnoringFailure([this, entry, &selection] {
        selection = instrument::computeSelection(need(m_main.session().network.get()),
                                                 entry->window, entry->id);
    });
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
    if (isBusy() || m_main.context().programEnd->hasEnded())
        return;
    Running running(m_running);
    switchChildWindow(Child{}, true);
    runIgnoringFailure([] { ScreenPointer::setNormal(); });
}

void Commands::helpEntry()
{
    if (isBusy() || m_main.context().programEnd->hasEnded())
        return;
    Running running(m_running);
    m_openHelp(helpFilePath());
}

void Commands::aboutEntry()
{
    if (isBusy() || m_main.context().programEnd->hasEnded())
        return;
    Running running(m_running);
    dialogs::AboutBox::showSingle();
}

void Commands::trustEntry()
{
    if (isBusy() || m_main.context().programEnd->hasEnded() || !m_instrumentWindow)
        return;
    m_instrumentWindow->showTrustPage(!m_instrumentWindow->isTrustPageShown());
}

void Commands::menuEntry(const QString &controlName)
{
    if (controlName == QLatin1String(webMenuEntry.controlName))
        webEntry();
    else if (controlName == QLatin1String(helpFileMenuEntry.controlName))
        helpEntry();
    else if (controlName == QLatin1String(aboutMenuEntry.controlName))
        aboutEntry();
    else if (controlName == QLatin1String(trustMenuEntry.controlName))
        trustEntry();
}

void Commands::onDownloadOk()
{
    // A command under way is about to open its own window in the frame.
    if (isBusy() || m_main.context().programEnd->hasEnded())
        return;
    Running running(m_running);
    // Main1 loads afresh: one closed earlier and not yet deleted is not shown again.
    if (SplashWindow *old = m_main.splash(); old && !old->isVisible())
        delete old;
    m_main.showSplash();
}

} // namespace korvane::app
