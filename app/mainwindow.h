#pragma once

#include "app/appcontext.h"
#include "app/reloadbar.h"
#include "app/splashwindow.h"
#include "netfile/session.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;

namespace korvane::netfile {
class DialogNoticePresenter;
}

namespace korvane::app {

// MAIN: the MDI frame. It owns the session (ProgramDir, the open network file, ...), the toolbar
// Toolbar1 along its bottom edge and the menu bar. load() runs the start-up sequence. What the
// buttons and menu entries do is wired by the command layer through the signals and accessors.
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

signals:
    void toolbarButtonClicked(int index);
    // Any menu entry: Web, the 24 instrument entries, KORHELP, About.
    void menuEntryTriggered(const QString &controlName);
    // One of the 24 instrument entries, with the instrument's id.
    void instrumentEntryTriggered(int instrumentId);

private:
    void buildToolbar();
    void buildMenus();
    bool checkInstallation();
    bool openNetworkFile();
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
    QToolBar *m_toolbar = nullptr;
    QToolButton *m_buttons[7] = {};
};

} // namespace korvane::app
