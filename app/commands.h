#pragma once

#include "instrument/logic/signalsummary.h"
#include "instrument/logic/windowkind.h"
// moc cannot parse the standard library's concepts, which this pulls in.
#ifndef Q_MOC_RUN
#include "app/installflow.h"
#include "installer/archivefolder.h"
#include "netfile/networkfile.h"
#endif

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMdiSubWindow;
class QUrl;
class QWidget;

namespace korvane::instrument {
class InstrumentWindow;
class SignalBoardWindow;
} // namespace korvane::instrument
namespace korvane::dialogs {
class DownloadWindow;
}
namespace korvane::ledger {
class Ledger;
}

namespace korvane::app {

class MainWindow;
class NetworkFileWatcher;

// The frame's command layer: what the frame's actions (FrameActions) do, and which of them can be
// chosen. Every command that opens a window closes the frame's active child first, so the frame
// holds one child at a time, and the toolbar button of the open window is greyed.
//
// Commands do not nest: where a command lets pending events run, a second command started in
// that moment (or while the open instrument window is selecting) is ignored, so no command can
// close a window under another one that is still working on it.
class Commands : public QObject {
    Q_OBJECT
public:
    // Opens the help file (netfile::helpFilePath: ProgramDir + "KORVANE.hlp", or the installed
    // one); tests replace it.
    using HelpOpener = std::function<void(const QString &path)>;
    // Shows why a command failed; the program goes on. Tests replace it.
    using FailurePresenter = std::function<void(const QString &text)>;
    // Asks for the older network file to compare with; "" when cancelled. Tests replace it.
    using FileChooser = std::function<QString(QWidget *parent)>;
    // Asks a yes/no question (going back to an older file); true for yes. Tests replace it.
    using Asker = std::function<bool(const QString &question)>;
    // Asks for the folder the briefing goes into, starting in `start`; "" when cancelled.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &start)>;
    // Opens a page in the user's browser (QDesktopServices). Tests replace it.
    using PageOpener = std::function<void(const QUrl &page)>;
    // Shows the archive of earlier files (in folder) and returns the one to install again; none
    // when closed. Tests replace it.
    using ArchiveChooser = std::function<std::optional<installer::ArchivedFile>(
        const std::vector<installer::ArchivedFile> &files, const QString &folder)>;

    // Connects main's actions; main must have finished start-up.
    explicit Commands(MainWindow &main);
    ~Commands() override;

    // The ledger in the user's data folder, opened (and made) on first use; null without a data
    // folder or when it cannot be opened (the user is told why). A damaged ledger is set aside
    // and the user told so.
    ledger::Ledger *ledger();
    // Records what file published in the ledger; false (the user told why) when it could not be.
    // What an install calls for the file it installs.
    bool recordInLedger(netfile::NetworkFile &file);
    // Records the file shown when the ledger holds no file for its newest day (at start-up).
    void recordShownFile();

    // Watches the open network file for a replacement (from the constructor on; the tests set
    // a shorter settle time through it). Null when the file has no path.
    NetworkFileWatcher *fileWatcher() const { return m_watcher; }

    // A command is running (or the open instrument window is selecting): new ones are ignored.
    bool isBusy() const;

    // The open child window of the frame, or null.
    QMdiSubWindow *activeChild() const;
    // The open instrument window, or null.
    instrument::InstrumentWindow *instrumentWindow() const;
    // The open download instructions, or null.
    dialogs::DownloadWindow *downloadWindow() const;
    // The open Signal Board, or null.
    instrument::SignalBoardWindow *boardWindow() const;

    QString helpFilePath() const;

    void setHelpOpener(HelpOpener opener) { m_openHelp = std::move(opener); }
    void setOlderFileChooser(FileChooser chooser) { m_chooseOlderFile = std::move(chooser); }
    void setAsker(Asker ask) { m_ask = std::move(ask); }
    void setBriefingFolderChooser(FolderChooser chooser)
    {
        m_chooseBriefingFolder = std::move(chooser);
    }
    void setPageOpener(PageOpener opener) { m_openPage = std::move(opener); }
    void setDownloadsFolderChooser(FolderChooser chooser)
    {
        m_chooseDownloadsFolder = std::move(chooser);
    }
    // Shows what a command did (the files a back-fill recorded). Tests replace it.
    void setInformer(FailurePresenter inform) { m_inform = std::move(inform); }
    void setInstallFileChooser(FileChooser chooser) { m_chooseInstallFile = std::move(chooser); }
    void setArchiveChooser(ArchiveChooser chooser) { m_chooseArchived = std::move(chooser); }
    // The preview, refusal and failure of an install; null members keep what they are.
    void setInstallSeams(const InstallSeams &seams);

    // Installs the file at path the way File > Install a downloaded file... does once it is
    // chosen: a file dropped on the frame, or named on the command line.
    void installFile(const QString &path);
    void setFailurePresenter(FailurePresenter presenter)
    {
        m_presentFailure = std::move(presenter);
    }

    // Runs one step of the menu path: its failure is dropped and the caller goes on. Returns
    // whether the step ran to its end.
    static bool runIgnoringFailure(const std::function<void()> &step);

private:
    // A child window that commands open: the download instructions, or the instrument window of
    // a kind.
    struct Child {
        std::optional<instrument::WindowKind> instrumentWindow; // none: DownLoad
    };
    // The toolbar button that opens a child: 1 for DownLoad, the window's own for the others.
    static int buttonOf(const Child &child);

    void connectActions();
    // Runs command unless another one is under way or the program has ended, then brings the
    // actions up to date: the one way in for every command.
    void run(const std::function<void()> &command);
    // Greys and enables every action from the open child window (and the command under way).
    void updateActions();
    // The toolbar button of what the frame shows: the open window's, Help's after the toolbar's
    // Help; 0 for none.
    int shownButton() const;

    void toolbarCommand(int button);
    void runToolbarCommand(int button);
    void recoverFromFailure(const QString &text);
    void instrumentEntry(int instrumentId);
    void webEntry();
    void helpEntry();
    void aboutEntry();
    // Shows the open instrument window's trust page, or leaves it when it is shown.
    void trustEntry();
    // Opens the Signal Board in place of the open child and enables the toolbar's buttons.
    void boardEntry();
    // Asks for an older network file, compares it with the open one and shows the board with the
    // signals that changed since and the list of changes. The older file is only read.
    void compareEntry();
    // Asks for a folder (the user's data folder's briefing/ to start with), writes the briefing of
    // the open file there (compared with the file last compared with, if any) and opens it in
    // the browser.
    void briefingEntry();
    // Asks for a folder of earlier downloads and records each file's newest day in the ledger,
    // in any order; says what was recorded and what could not be read.
    void recordEarlierEntry();
    // Reads the network file again (the newer one the reload bar offers, or whatever the file is
    // now) and shows the open window again, with the same instrument, on the new data. When the
    // file cannot be read, the data shown stay.
    void reloadEntry();
    // Asks for a downloaded archive or network file (starting in the network file's folder) and
    // installs it.
    void installEntry();
    // Lists the archive of earlier files beside the installed file and installs the one chosen.
    void goBackEntry();
    // Previews path against the installed file and installs it when the user agrees; the viewer
    // then shows the new file's board with what changed.
    void installFrom(const QString &path, bool restoring);
    // Takes the file just installed at path: the watcher follows it, the open windows close, the
    // board shows what changed against the file replaced.
    void showInstalled(const Installed &done);
    // Writes the briefing of the file just installed beside the archive; a failure is told and
    // leaves the install as it is.
    void writeInstalledBriefing(const Installed &done);
    // Watches path for a replacement, in place of the file watched so far.
    void watch(const QString &path);
    InstallPlace installPlace() const;
    // Makes file the open network file. The windows showing the file it replaces close first,
    // and that file's tables stay until the program ends, since the windows' models point at them.
    void replaceOpenFile(std::unique_ptr<netfile::NetworkFile> file);
    void downloadOk();

    void switchChildWindow(const Child &child, bool guardEachStep);
    void closeActiveChild();
    void pumpEvents();
    void showChild(const Child &child);
    void openBoard();
    // The folder of the network file shown, where the file dialogs open; "" without one.
    QString networkFolder() const;
    static QDate newestDay(netfile::NetworkFile &file);
    // Greys `button` for the command under way (0: none) and brings the actions up to date.
    void setCommandButton(int button);

    MainWindow &m_main;
    QPointer<instrument::InstrumentWindow> m_instrumentWindow;
    QPointer<dialogs::DownloadWindow> m_downloadWindow;
    QPointer<instrument::SignalBoardWindow> m_boardWindow;
    // The newest signals of the file last compared with (by id), its name and what changed.
    std::map<int, instrument::Signal> m_comparedSignals;
    QString m_comparedName, m_comparedChanges, m_comparedPath;
    FileChooser m_chooseOlderFile;
    Asker m_ask;
    FolderChooser m_chooseBriefingFolder;
    FolderChooser m_chooseDownloadsFolder;
    FailurePresenter m_inform;
    std::unique_ptr<ledger::Ledger> m_ledger;
    bool m_ledgerFailed = false; // told once; not tried again
    PageOpener m_openPage;
    FileChooser m_chooseInstallFile;
    ArchiveChooser m_chooseArchived;
    InstallSeams m_installSeams;
    NetworkFileWatcher *m_watcher = nullptr;
    // Files replaced by a reload: the windows closed with them may still be painted once before
    // they are deleted, so the tables they point into stay until the program ends.
    std::vector<std::unique_ptr<netfile::NetworkFile>> m_retiredFiles;
    bool m_running = false;
    // The button a command greys before it lets pending events run: the window it opens, Help
    // or Exit.
    int m_commandButton = 0;
    // The toolbar's Help has run and no window has been opened since: Help stays greyed.
    bool m_helpShown = false;
    HelpOpener m_openHelp;
    FailurePresenter m_presentFailure;
};

} // namespace korvane::app
