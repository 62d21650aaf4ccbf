#pragma once

#include "app/appcontext.h"
#include "app/reloadbar.h"
#include "app/splashwindow.h"
#include "netfile/session.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <map>
#include <memory>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;

namespace korvane::netfile {
class DialogNoticePresenter;
struct NetworkFileLocation;
} // namespace korvane::netfile

namespace korvane::app {

// The frame's commands, one action each, shared by its menu entry, its toolbar button and its
// shortcut. The frame builds its menus and toolbar from them; the command layer runs them and
// keeps them enabled.
struct FrameActions {
    // Toolbar buttons 1 to 7: Down Load (Download > KORVANE Website, Ctrl+D), the four instrument
    // windows (View menu, Ctrl+1 to Ctrl+4), Help, Exit (File > Exit, Ctrl+Q).
    std::array<QAction *, 7> toolbarActions{};
    QAction *boardAction = nullptr;         // File > Signal Board, Ctrl+B
    QAction *compareAction = nullptr;       // File > Compare with an older file...
    QAction *briefingAction = nullptr;      // File > Briefing...
    QAction *recordEarlierAction = nullptr; // File > Record earlier downloads...
    QAction *reloadAction = nullptr;        // File > Reload, F5, and the reload bar's Reload
    QAction *installAction = nullptr;       // File > Install a downloaded file...
    QAction *goBackAction = nullptr;        // File > Go back to an earlier file...
    // File > Write the briefing after each install (checked: the setting is on)
    QAction *briefingAfterInstallAction = nullptr;
    QAction *trustSheetAction = nullptr;   // View > Trust Sheet, Ctrl+T
    QAction *zoomInAction = nullptr;       // View > Zoom In, Ctrl++ (and Ctrl+=)
    QAction *zoomOutAction = nullptr;      // View > Zoom Out, Ctrl+-
    QAction *actualSizeAction = nullptr;   // View > Actual Size, Ctrl+0
    QAction *helpContentsAction = nullptr; // Help > KORVANE Helpfile Contents, F1
    QAction *aboutAction = nullptr;        // Help > About
    // The 24 instrument entries of the menus Currencies to Stocks Nasdaq, by instrument id.
    std::map<int, QAction *> instrumentActions;
};

// MAIN: the MDI frame. It owns the session (ProgramDir, the open network file, ...), the toolbar
// Toolbar1 along its bottom edge and the menu bar, both made of the actions. load() runs the
// start-up sequence. What the actions do is wired by the command layer.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext context = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: ProgramDir, size, caption, the installation, OpenNetworkFile,
    // CheckNetworkFileAge.
    // Returns true when start-up is complete and the program idle; false when it ended the
    // program (through the program-end seam), in which case nothing more should run.
    bool load();

    // "KOR - Quantarel " + the copyright notice + " " + "(v1.100)".
    static QString caption();

    netfile::Session &session() { return m_session; }
    const AppContext &context() const { return m_context; }

    QMdiArea *mdiArea() const { return m_mdiArea; }
    // Main1, or null when it is closed. showSplash() shows it again, creating it if need be.
    SplashWindow *splash() const { return m_splash; }
    SplashWindow *showSplash();

    // The bar along the top that offers a network file replaced while the program runs.
    ReloadBar *reloadBar() const { return m_reloadBar; }

    QToolBar *toolbar() const { return m_toolbar; }
    QToolButton *toolbarButton(int index) const; // 1 to 7, from the left
    // Menus and menu entries by control name ("Currencies", "DEM", "mnuIBM", "KORHELP", ...).
    QMenu *menu(const QString &controlName) const;
    QAction *menuEntry(const QString &controlName) const;

    const FrameActions &actions() const { return m_actions; }
    // The action of toolbar button 1 to 7, or null.
    QAction *toolbarAction(int index) const;
    // The menu entry of instrument id, or null.
    QAction *instrumentAction(int id) const;

signals:
    // A file that may be installed (a .zip or .ntw) was dropped on the frame.
    void installableDropped(const QString &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createActions();
    void buildToolbar();
    void buildMenus();
    bool checkInstallation();
    bool openNetworkFile();
    // Installs the download named on the command line when no network file is there yet.
    void installFirstFile(const netfile::NetworkFileLocation &location);
    bool checkNetworkFileAge();

    AppContext m_context;
    std::unique_ptr<core::Clock> m_systemClock;
    std::unique_ptr<netfile::DialogNoticePresenter> m_dialogNotices;
    std::unique_ptr<ProgramEnd> m_defaultEnd;
    std::unique_ptr<EventPump> m_defaultPump;

    netfile::Session m_session;
    QMdiArea *m_mdiArea = nullptr;
    ReloadBar *m_reloadBar = nullptr;
    QPointer<SplashWindow> m_splash;
    FrameActions m_actions;
    QToolBar *m_toolbar = nullptr;
    QToolButton *m_buttons[7] = {};
};

} // namespace korvane::app
