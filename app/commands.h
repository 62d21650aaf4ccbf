#pragma once

#include "instrument/logic/windowkind.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QMdiSubWindow;

namespace korvane::instrument {
class InstrumentWindow;
}
namespace korvane::dialogs {
class DownloadWindow;
}

namespace korvane::app {

class MainWindow;

// The frame's command layer: the seven toolbar buttons, the menu entries and their keyboard
// access. Every command that opens a window closes the frame's active child first, so the frame
// holds one child at a time, and leaves the button of the open window greyed.
//
// Commands do not nest: where a command lets pending events run, a second command started in
// that moment (or while the open instrument window is selecting) is ignored, so no command can
// close a window under another one that is still working on it.
class Commands : public QObject {
    Q_OBJECT
public:
    // A child window that commands open: the download instructions, or the instrument window of
    // a kind.
    struct Child {
        std::optional<instrument::WindowKind> instrumentWindow; // none: DownLoad
    };

    // Opens the help file (netfile::helpFilePath: ProgramDir + "KORVANE.hlp", or the installed
    // one); tests replace it.
    using HelpOpener = std::function<void(const QString &path)>;
    // Shows a failure of a toolbar command; the program goes on. Tests replace it.
    using FailurePresenter = std::function<void(const QString &text)>;

    // Connects to main's toolbar and menus; main must have finished start-up.
    explicit Commands(MainWindow &main);

    // Toolbar button 1 to 7.
    void toolbarCommand(int button);
    // One of the 24 instrument menu entries, by instrument id.
    void instrumentEntry(int instrumentId);
    // The frame's own menu entries by control name: "Web", "KORHELP", "About", "TrustSheet"; other
    // names are
    // left alone (the instrument entries come by their ids).
    void menuEntry(const QString &controlName);
    void webEntry();
    void helpEntry();
    void aboutEntry();
    // Shows the open instrument window's trust page, or leaves it when it is shown.
    void trustEntry();

    // A command is running (or the open instrument window is selecting): new ones are ignored.
    bool isBusy() const;

    // The open child window of the frame, or null.
    QMdiSubWindow *activeChild() const;
    // The open instrument window, or null.
    instrument::InstrumentWindow *instrumentWindow() const;
    // The open download instructions, or null.
    dialogs::DownloadWindow *downloadWindow() const;

    QString helpFilePath() const;

    void setHelpOpener(HelpOpener opener) { m_openHelp = std::move(opener); }
    void setFailurePresenter(FailurePresenter presenter)
    {
        m_presentFailure = std::move(presenter);
    }

    // Runs one step of the menu path: its failure is dropped and the caller goes on. Returns
    // whether the step ran to its end.
    static bool runIgnoringFailure(const std::function<void()> &step);

    // The toolbar button that opens a child: 1 for DownLoad, the window's own for the others.
    static int buttonOf(const Child &child);

private:
    void installKeyboardAccess();
    void switchChildWindow(const Child &child, bool guardEachStep);
    void closeActiveChild();
    // Enables buttons 1 to 6 other than `button`.
    void enableButtonsBut(int button);
    void pumpEvents();
    void showChild(const Child &child);
    void onDownloadOk();
    void runToolbarCommand(int button);
    void recoverFromFailure(const QString &text);

    MainWindow &m_main;
    QPointer<instrument::InstrumentWindow> m_instrumentWindow;
    QPointer<dialogs::DownloadWindow> m_downloadWindow;
    bool m_running = false;
    HelpOpener m_openHelp;
    FailurePresenter m_presentFailure;
};

} // namespace korvane::app
