/*
 * Drives the viewer's install commands in-process over temporary folders and checks the installed
 * file, the archive, the hook calls and what the main window then shows. Setup builds a frame on a
 * folder that already holds a network file and puts recorders in place of the confirm and refuse
 * dialogs, so a test sets the answer, triggers a menu action or a drop, and reads what was
 * recorded. The two start-up tests build a MainWindow from an AppContext of their own, and the
 * dialog tests construct the dialogs directly. Recorded hook calls pile up over the whole run, so
 * tests compare counts or look at the last one.
 */
#include "app/commands.h"
#include "app/mainwindow.h"
#include "app/networkfilewatcher.h"
#include "installer/archivefolder.h"
#include "installer/installbriefing.h"
#include "installer/installhooks.h"
#include "installer/widgets/archivedialog.h"
#include "installer/widgets/installdialog.h"
#include "instrument/widgets/signalboardwindow.h"
#include "tests/support/demodownloads.h"
#include "tests/support/filebytes.h"
#include "tests/support/tempdir.h"
#include "tests/support/widgets/frameharness.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <map>

using namespace korvane;
namespace fs = std::filesystem;

namespace {

using korvane::testsupport::readBytes;
using korvane::testsupport::writeBytes;

// Every hook call of the program's life, in order.
std::vector<installer::InstalledFile> &installedCalls()
{
    // Static, so it outlives every Setup and is not emptied between tests: a count means something
    // only against one taken earlier in the same test.
    static std::vector<installer::InstalledFile> calls;
    return calls;
}

// The folder the viewer runs from, holding the installed file of 10 December, and the downloads
// beside it.
struct Setup {
    // The program folder and its network file are written before the harness is built on them. The
    // lambdas below capture this, so a Setup has to stay where it was built, as the local variable
    // of a test.
    Setup()
    {
        fs::create_directory(dir.file("program"));
        writeBytes(installed(), testsupport::decemberDemoFile(10));
        fs::create_directory(dir.file("downloads"));
        harness =
            std::make_unique<testsupport::FrameHarness>(dir.file("program"), QDate(2026, 12, 11));
        app::InstallSeams seams;
        // The preview is recorded before the answer is given, so a cancelled install is counted
        // too. The answer is read at the time of the call, which lets a test change it after
        // construction.
        seams.confirm = [this](const installer::Preview &p, const installer::InstallTarget &t) {
            previews.push_back(p);
            targets.push_back(t);
            return answer;
        };
        seams.refuse = [this](const QString &source, const QString &reason) {
            refusals << source + QStringLiteral(": ") + reason;
        };
        harness->commands->setInstallSeams(seams);
    }
    std::string installed() const { return dir.file("program/KOR.ntw"); }
    // Name and content are independent, so a test can put a web page under a .zip name.
    std::string offer(const std::string &name, const std::string &bytes) const
    {
        const std::string path = dir.file("downloads/" + name);
        writeBytes(path, bytes);
        return path;
    }
    // The chooser hands back the path at once in place of a file dialog. It holds its own copy of
    // the path, as the commands keep the chooser after this returns. Tests look at the results
    // right after trigger() comes back, so the install has to be finished by then.
    void install(const std::string &path)
    {
        harness->commands->setInstallFileChooser(
            [path](QWidget *) { return QString::fromStdString(path); });
        harness->main->actions().installAction->trigger();
    }
    // Bare file names in the order listArchive gives them, newest first; empty when nothing has
    // been archived.
    std::vector<std::string> archive() const
    {
        std::vector<std::string> names;
        for (const installer::ArchivedFile &f : installer::listArchive(dir.file("program/")))
            names.push_back(fs::path(f.path).filename().string());
        return names;
    }

    // Declared before the harness so that it is destroyed after it: the frame goes first, then the
    // folder its files lie in.
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::FrameHarness> harness;
    bool answer = true;
    std::vector<installer::Preview> previews;
    std::vector<installer::InstallTarget> targets;
    QStringList refusals;
};

// Plays a drag by hand: the enter event first, and the drop only if the target accepted the enter,
// as a real drag would do. True only if both were accepted.
bool sendDrop(QWidget *target, const QList<QUrl> &urls)
{
    // Both events keep a pointer to this object and not a copy, so it has to live until the drop
    // has been handled.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A preview made up without reading a file. Each warning's text is "warning " and the number of
// its kind, so a test can build the expected text from the kind alone.
installer::Preview previewWith(std::vector<installer::WarningKind> kinds, bool identical = false)
{
    installer::Preview p;
    p.source = "/downloads/KOR121126.zip";
    p.incoming.newest = QDate(2026, 12, 11);
    p.incoming.instruments = {1, 2, 3};
    p.incoming.version = "1.100";
    p.identical = identical;
    for (installer::WarningKind kind : kinds)
        p.warnings.push_back({kind, QStringLiteral("warning %1").arg(static_cast<int>(kind))});
    return p;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the test of the same name, which then runs once for each row; initTestCase runs once
// before them all.
class InstallViewerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installFromTheMenu_data();
    void installFromTheMenu();
    void goBackInstallsAnEarlierFileTheSameWay();
    void briefingAfterInstallFollowsTheSetting_data();
    void briefingAfterInstallFollowsTheSetting();
    void droppedFiles_data();
    void droppedFiles();
    void firstDownloadNamedOnTheCommandLineIsInstalledBeforeStartUp();
    void ageNoticeLeftOutWhileADownloadWaitsToBeInstalled_data();
    void ageNoticeLeftOutWhileADownloadWaitsToBeInstalled();
    void previewDialog_data();
    void previewDialog();
    void previewOfManyChangesFitsTheScreen();
    void refusalDialogOffersNoInstall();
    void archiveDialogChoosesARowAndKeepsTheSetting();
};

// Registered once for the whole run: adding the hook in each test would record one install several
// times over and break the counts.
void InstallViewerTest::initTestCase()
{
    installer::addInstalledHook(
        [](const installer::InstalledFile &file) { installedCalls().push_back(file); });
}

// The file of the 10th is installed, so 11 is newer, 9 older and 10 the same bytes. The column
// "installs" is separate from "answer" because the last two rows answer yes and still nothing may
// be installed.
void InstallViewerTest::installFromTheMenu_data()
{
    QTest::addColumn<int>("day"); // the download's last day; 0: a web page saved as .zip
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("installs");
    QTest::newRow("newer download, Install") << 11 << true << true;
    QTest::newRow("newer download, Cancel") << 11 << false << false;
    QTest::newRow("older download, Install") << 9 << true << true;
    QTest::newRow("the installed file again") << 10 << true << false;
    QTest::newRow("web page saved as .zip") << 0 << true << false;
}

// Takes one download through the menu and checks both outcomes: after an install the old file is
// archived, the hook called and the board shown; otherwise everything is as it was.
void InstallViewerTest::installFromTheMenu()
{
    QFETCH(int, day);
    QFETCH(bool, answer);
    QFETCH(bool, installs);
    Setup s;
    s.answer = answer;
    const std::size_t hooksBefore = installedCalls().size();
    // The day is appended to a fixed start, so day 9 gives KOR12119.zip. The date checked in the
    // hook call below, 9 December, therefore has to come from the content and not from the name.
    const std::string download =
        s.offer("KOR1211" + std::to_string(day) + ".zip",
                day ? testsupport::downloadOf(testsupport::decemberDemoFile(day))
                    : std::string("<html><body>Not found</body></html>"));
    s.install(download);

    // The web page is refused before there is anything to preview, so the question is not asked
    // and the answer in the row plays no part.
    if (day == 0) {
        QCOMPARE(s.previews.size(), std::size_t{0});
        QCOMPARE(s.refusals.size(), 1);
        QVERIFY2(s.refusals.front().contains(QLatin1String("web page")),
                 qPrintable(s.refusals.front()));
    } else {
        // The installed file offered again is still previewed, marked identical; it is the yes
        // that then has no effect.
        QCOMPARE(s.previews.size(), std::size_t{1});
        QCOMPARE(s.targets.front().path, s.installed());
        QCOMPARE(s.previews.front().identical, day == 10);
        QCOMPARE(s.previews.front().older(), day < 10);
    }
    QCOMPARE(readBytes(s.installed()),
             installs ? testsupport::decemberDemoFile(day) : testsupport::decemberDemoFile(10));
    // The archived copy is named for the newest day of the file that was replaced, here the 10th,
    // whichever day comes in: the older download of the 9th also leaves KOR-2026-12-10.ntw.
    QCOMPARE(s.archive(), installs ? std::vector<std::string>{"KOR-2026-12-10.ntw"}
                                   : std::vector<std::string>{});
    QCOMPARE(installedCalls().size(), hooksBefore + (installs ? 1 : 0));
    // A refused download is told through the refuse seam and does not count as a failure, so this
    // list stays empty for the web page as well.
    QVERIFY(s.harness->failures.isEmpty());

    app::Commands &commands = *s.harness->commands;
    if (!installs) {
        QVERIFY(!commands.boardWindow());
        return;
    }
    // The count has just been seen to rise by one, so the last call is the one for this install.
    const installer::InstalledFile &hook = installedCalls().back();
    QCOMPARE(hook.path, s.installed());
    QCOMPARE(hook.source, download);
    QCOMPARE(hook.newest, QDate(2026, 12, day));
    QCOMPARE(hook.archived, s.dir.file("program/archive/KOR-2026-12-10.ntw"));
    // The viewer shows the new file at once: the board, compared with the file it replaced.
    QVERIFY(commands.boardWindow());
    QCOMPARE(s.harness->openChild(), commands.boardWindow()->objectName());
    // Compares bytes through the session's own path, so it does not matter where the session reads
    // its file from as long as it is the new content.
    QCOMPARE(readBytes(s.harness->main->session().network->path()),
             testsupport::decemberDemoFile(day));
    // The install itself changes the watched file, and that must not look like a change from
    // outside which the user is asked to reload.
    QVERIFY(!s.harness->main->reloadBar()->isVisible());
    const instrument::SignalBoardWindow &board = *commands.boardWindow();
    QVERIFY2(board.caption().contains(QLatin1String("KOR-2026-12-10.ntw")),
             qPrintable(board.caption()));
    QVERIFY(!board.changes().isEmpty());
    // Reloading reads the same file: nothing is offered afterwards.
    QTest::qWait(200);
    // The wait runs the event loop, so a change notice arriving late for the install's own write
    // would have raised the bar by now.
    QVERIFY(!s.harness->main->reloadBar()->isVisible());
}

void InstallViewerTest::briefingAfterInstallFollowsTheSetting_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("blocked"); // a file lies where the page's folder goes
    QTest::newRow("off") << false << false;
    QTest::newRow("on") << true << false;
    QTest::newRow("on, the folder cannot be made") << true << true;
}

// With File > Write the briefing after each install checked, the install writes the briefing of
// the new file, compared with the one it replaced and with the live record the install just
// kept, into the archive's briefing-DATE; a page that cannot be written is told and the install
// stands.
void InstallViewerTest::briefingAfterInstallFollowsTheSetting()
{
    QFETCH(bool, on);
    QFETCH(bool, blocked);
    // Written before the frame is built, which is why the menu entry can be compared with it
    // straight away.
    installer::setBriefingAfterInstallSetting(on);
    Setup s;
    // Set before the install, so that the record it keeps lands in the test's own folder and is
    // there for the page's Live record section.
    s.harness->userDataFolder = s.dir.file("data/");
    QAction *entry = s.harness->main->actions().briefingAfterInstallAction;
    QVERIFY(entry->isCheckable());
    QCOMPARE(entry->isChecked(), on);
    const std::string folder = s.dir.file("program/archive/briefing-2026-12-11");
    if (blocked) {
        // No install has made the archive folder yet, so the test makes it. A plain file under the
        // name of the briefing folder then keeps that folder from being created.
        fs::create_directories(s.dir.file("program/archive"));
        writeBytes(folder, "in the way");
    }
    s.install(s.offer("KOR121126.zip", testsupport::downloadOf(testsupport::decemberDemoFile(11))));

    // The install stands whatever became of the page, and the viewer shows the new file.
    QCOMPARE(readBytes(s.installed()), testsupport::decemberDemoFile(11));
    // The archive lists network files alone: neither the briefing folder nor the plain file in its
    // place appears here.
    QCOMPARE(s.archive(), std::vector<std::string>{"KOR-2026-12-10.ntw"});
    QCOMPARE(readBytes(s.harness->main->session().network->path()),
             testsupport::decemberDemoFile(11));
    // For a page that was not written readBytes gives an empty string, which is how the rows
    // without a page are told apart.
    const std::string page = readBytes(folder + "/index.html");
    QCOMPARE(!page.empty(), on && !blocked);
    if (!page.empty()) {
        QVERIFY(page.find("compared with KOR-2026-12-10.ntw") != std::string::npos);
        QVERIFY(page.find("<h3>Live record</h3>") != std::string::npos);
    }
    QCOMPARE(s.harness->failures.size(), blocked ? 1 : 0);
    if (blocked)
        QVERIFY2(s.harness->failures.front().contains(
                     QLatin1String("is installed, but the briefing was not written")),
                 qPrintable(s.harness->failures.front()));
    // Unchecking the entry turns the setting off.
    entry->setChecked(false);
    QVERIFY(!installer::briefingAfterInstallSetting());
}

// Installing the 11th first puts the file of the 10th into the archive, which gives the go-back
// command something to offer.
void InstallViewerTest::goBackInstallsAnEarlierFileTheSameWay()
{
    Setup s;
    s.install(s.offer("KOR121126.zip", testsupport::downloadOf(testsupport::decemberDemoFile(11))));
    QCOMPARE(readBytes(s.installed()), testsupport::decemberDemoFile(11));

    std::vector<installer::ArchivedFile> listed;
    QString listedFolder;
    // Stands in for the archive dialog: keeps what was offered, then picks the first entry. An
    // empty list chooses nothing, since front() needs an element.
    s.harness->commands->setArchiveChooser([&](const std::vector<installer::ArchivedFile> &files,
                                               const QString &folder) {
        listed = files;
        listedFolder = folder;
        return files.empty() ? std::nullopt : std::optional<installer::ArchivedFile>(files.front());
    });
    s.harness->main->actions().goBackAction->trigger();
    QCOMPARE(listedFolder, QString::fromStdString(s.dir.file("program/archive/")));
    QCOMPARE(listed.size(), std::size_t{1});
    QCOMPARE(listed.front().name.newest, QDate(2026, 12, 10));
    // The earlier file, previewed as older, is installed again; the one it replaces is kept.
    QCOMPARE(s.previews.size(), std::size_t{2});
    QVERIFY(s.previews.back().older());
    QCOMPARE(readBytes(s.installed()), testsupport::decemberDemoFile(10));
    // The file of the 11th joins the archive, and the 10th keeps its single entry although it is
    // installed again.
    QCOMPARE(s.archive(), (std::vector<std::string>{"KOR-2026-12-11.ntw", "KOR-2026-12-10.ntw"}));
    QVERIFY(installedCalls().back().restored);
    QCOMPARE(readBytes(s.harness->main->session().network->path()),
             testsupport::decemberDemoFile(10));
}

// Upper case in the extension must not matter, and two files are refused together instead of one
// being picked.
void InstallViewerTest::droppedFiles_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("offered");
    QTest::newRow("a download") << QStringList{"KOR121126.zip"} << true;
    QTest::newRow("upper-case network file") << QStringList{"KOR.NTW"} << true;
    QTest::newRow("a text file") << QStringList{"notes.txt"} << false;
    QTest::newRow("two downloads") << QStringList{"KOR121026.zip", "KOR121126.zip"} << false;
}

// The answer is no, so an accepted drop goes as far as the preview and the installed file is the
// same after every row.
void InstallViewerTest::droppedFiles()
{
    QFETCH(QStringList, names);
    QFETCH(bool, offered);
    Setup s;
    s.answer = false;
    QList<QUrl> urls;
    // Names ending in .zip get a packed download and all others a plain network file. That
    // includes notes.txt, so its refusal cannot be due to its content.
    for (const QString &name : names)
        urls << QUrl::fromLocalFile(QString::fromStdString(s.offer(
            name.toStdString(), name.endsWith(QLatin1String(".zip"))
                                    ? testsupport::downloadOf(testsupport::decemberDemoFile(11))
                                    : testsupport::decemberDemoFile(11))));
    // Dropped anywhere on the frame: onto the workspace between the windows.
    QCOMPARE(sendDrop(s.harness->main->mdiArea()->viewport(), urls), offered);
    // Lets queued events run, so that an install put off until the drop event has returned still
    // reaches its preview before the count.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(s.previews.size(), std::size_t{offered ? 1u : 0u});
    if (offered)
        QCOMPARE(QString::fromStdString(s.previews.front().source), urls.front().toLocalFile());
    QCOMPARE(readBytes(s.installed()), testsupport::decemberDemoFile(10));
}

// The program folder starts with no network file, and load() has to install the named download
// before it can open one. Setup cannot serve here, as it begins with an installed file.
void InstallViewerTest::firstDownloadNamedOnTheCommandLineIsInstalledBeforeStartUp()
{
    testsupport::TempDir dir;
    fs::create_directory(dir.file("program"));
    const std::string download = dir.file("KOR121126.zip");
    writeBytes(download, testsupport::downloadOf(testsupport::decemberDemoFile(11)));
    // The context holds plain pointers to these objects and the clock, so they are declared before
    // the window and outlive it.
    testsupport::RecordingNotices notices;
    testsupport::ObservedEnd end;
    testsupport::ObservedPump pump;
    const core::FixedClock clock(QDate(2026, 12, 11));
    app::AppContext context;
    context.clock = &clock;
    context.notices = &notices;
    context.programEnd = &end;
    context.eventPump = &pump;
    context.programLocation = [&dir] { return dir.file("program"); };
    context.userDataFolder = [] { return std::string(); };
    context.checkInstallation = [](const std::string &) { return netfile::InstallationCheck{}; };
    context.installArgument = download;
    int previews = 0;
    // Says yes only when the preview found no installed file, so the install going through also
    // shows that it was treated as a first one.
    context.installSeams.confirm = [&](const installer::Preview &p,
                                       const installer::InstallTarget &) {
        ++previews;
        return !p.installed.has_value();
    };
    app::MainWindow main(context);
    QVERIFY(main.load());
    QCOMPARE(previews, 1);
    QCOMPARE(main.session().network->path(), dir.file("program/KOR.ntw"));
    QCOMPARE(readBytes(dir.file("program/KOR.ntw")), testsupport::decemberDemoFile(11));
    // Taken: the running program does not offer it again.
    QVERIFY(main.context().installArgument.empty());
    QVERIFY(!end.hasEnded());
}

// The row names are the command lines the rows stand for.
void InstallViewerTest::ageNoticeLeftOutWhileADownloadWaitsToBeInstalled_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("korvane") << false;
    QTest::newRow("korvane KOR121126.zip") << true;
}

void InstallViewerTest::ageNoticeLeftOutWhileADownloadWaitsToBeInstalled()
{
    QFETCH(bool, download);
    testsupport::TempDir dir;
    writeBytes(dir.file("KOR.ntw"), testsupport::decemberDemoFile(10));
    testsupport::RecordingNotices notices;
    testsupport::ObservedEnd end;
    testsupport::ObservedPump pump;
    // After Thursday the 10th come the 11th, 14th, 15th and 16th; the weekend of the 12th and 13th
    // does not count.
    const core::FixedClock clock(QDate(2026, 12, 16)); // four weekdays after the file's last day
    app::AppContext context;
    context.clock = &clock;
    context.notices = &notices;
    context.programEnd = &end;
    context.eventPump = &pump;
    context.programLocation = [&dir] { return dir.path(); };
    context.userDataFolder = [] { return std::string(); };
    context.checkInstallation = [](const std::string &) { return netfile::InstallationCheck{}; };
    // Only the path is given and no such file is written, so it is the waiting argument alone that
    // has to hold the notice back.
    if (download)
        context.installArgument = dir.file("KOR121126.zip");
    app::MainWindow main(context);
    QVERIFY(main.load());
    // Counts one kind, so other start-up notices do not disturb the check, and a notice shown
    // twice would fail it.
    const auto ageNotices =
        std::count_if(notices.shown.begin(), notices.shown.end(), [](const netfile::Notice &n) {
            return n.kind == netfile::NoticeKind::NetworkUp;
        });
    QCOMPARE(ageNotices, download ? 0 : 1);
}

void InstallViewerTest::previewDialog_data()
{
    using installer::WarningKind;
    // Kinds travel as int, which a test table can store without WarningKind being known to Qt's
    // type system.
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<bool>("identical");
    QTest::addColumn<bool>("returnInstalls");
    QTest::newRow("no warning") << QList<int>{} << false << true;
    QTest::newRow("older") << QList<int>{int(WarningKind::Older)} << false << false;
    QTest::newRow("missing and rewritten")
        << QList<int>{int(WarningKind::MissingInstruments), int(WarningKind::RewritesHistory)}
        << false << false;
    QTest::newRow("the installed file") << QList<int>{} << true << false;
}

void InstallViewerTest::previewDialog()
{
    QFETCH(QList<int>, kinds);
    QFETCH(bool, identical);
    QFETCH(bool, returnInstalls);
    std::vector<installer::WarningKind> warningKinds;
    QStringList expected;
    for (int kind : kinds) {
        warningKinds.push_back(static_cast<installer::WarningKind>(kind));
        expected << QStringLiteral("warning %1").arg(kind);
    }
    installer::InstallTarget target;
    target.folder = "/data/";
    target.path = "/data/KOR.ntw";
    installer::InstallDialog dialog(previewWith(warningKinds, identical), target);
    dialog.show();
    // show() only asks for the window; the key press below waits until it is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Every warning shown, in words.
    if (identical)
        QCOMPARE(dialog.warningTexts().size(), 1);
    else
        QCOMPARE(dialog.warningTexts(), expected);
    // An identical file has one text to show although its preview carries no warning, and Install
    // cannot be pressed.
    QCOMPARE(dialog.installButton()->isEnabled(), !identical);
    // With a warning, Return cancels: installing takes a click on Install.
    QTest::keyClick(&dialog, Qt::Key_Return);
    // Rejected is also a QDialog's result before it is closed, so for the rows with false this
    // tells that Return did not install.
    QCOMPARE(dialog.result(), returnInstalls ? int(QDialog::Accepted) : int(QDialog::Rejected));
}

// Previews the 10th over the installed 11th for a real diff, then lengthens it, so that a dialog
// growing with its text would outgrow the screen.
void InstallViewerTest::previewOfManyChangesFitsTheScreen()
{
    testsupport::TempDir dir;
    writeBytes(dir.file("KOR.ntw"), testsupport::decemberDemoFile(11));
    writeBytes(dir.file("KOR121026.zip"),
               testsupport::downloadOf(testsupport::decemberDemoFile(10)));
    installer::Candidate candidate = installer::readCandidate(dir.file("KOR121026.zip"));
    installer::Preview preview = installer::previewInstall(candidate, nullptr, dir.file("KOR.ntw"));
    QVERIFY(preview.diff);
    // A day when most networks were trained anew.
    for (int i = 0; i < 16; ++i)
        preview.incoming.newTraining.push_back("Network " + std::to_string(i) +
                                               "  -  2026-12-09 08:30:50");
    installer::InstallDialog dialog(preview,
                                    installer::installTarget(dir.file("KOR.ntw"), dir.path(), ""));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The available area leaves out panels and task bars, so it is the space a window can really
    // use.
    const QRect screen = dialog.screen()->availableGeometry();
    QVERIFY2(dialog.height() <= screen.height() && dialog.width() <= screen.width(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4")
                            .arg(dialog.width())
                            .arg(dialog.height())
                            .arg(screen.width())
                            .arg(screen.height())));
    // The changes scroll instead, every one of them there.
    QVERIFY(dialog.changeDetails()->toPlainText().count(QLatin1Char('\n')) >= 23);
}

// Built from a source and a reason in place of a preview, the dialog has no install button at all,
// and the reason is shown where warnings go.
void InstallViewerTest::refusalDialogOffersNoInstall()
{
    installer::InstallDialog dialog(QStringLiteral("/downloads/KOR121126.zip"),
                                    QStringLiteral("it holds 2 files (a.ntw, b.ntw)"));
    QVERIFY(!dialog.installButton());
    // The search goes through all nested children, so a second button anywhere in the dialog would
    // be counted.
    QCOMPARE(dialog.findChildren<QPushButton *>().size(), 1);
    QCOMPARE(dialog.warningTexts().size(), 1);
    QVERIFY(dialog.warningTexts().front().contains(QLatin1String("it holds 2 files")));
}

// The three files are of the 11th, 10th and 9th, newest first, and the rows keep that order: row 0
// is files[0] and row 2 is files[2].
void InstallViewerTest::archiveDialogChoosesARowAndKeepsTheSetting()
{
    std::vector<installer::ArchivedFile> files(3);
    for (int i = 0; i < 3; ++i) {
        files[static_cast<std::size_t>(i)].name.newest = QDate(2026, 12, 11 - i);
        files[static_cast<std::size_t>(i)].path =
            "/data/archive/" + installer::archiveFileName(files[static_cast<std::size_t>(i)].name);
        files[static_cast<std::size_t>(i)].size = 40'000'000;
    }
    installer::ArchiveDialog dialog(files, QStringLiteral("/data/archive/"), 10);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Intro"))->text(),
             QStringLiteral("Earlier network files kept in /data/archive:"));
    QCOMPARE(dialog.list()->topLevelItemCount(), 3);
    QCOMPARE(dialog.list()->topLevelItem(0)->text(3), QStringLiteral("KOR-2026-12-11.ntw"));
    // Sizes are in units of a million bytes: 40,000,000 gives 40.0, where units of 1,048,576 would
    // give 38.1.
    QCOMPARE(dialog.list()->topLevelItem(0)->text(1), QStringLiteral("40.0 MB"));
    QCOMPARE(dialog.chosen()->path, files[0].path); // the newest to begin with
    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(2));
    QCOMPARE(dialog.chosen()->path, files[2].path);
    QCOMPARE(dialog.keepBox()->value(), 10);

    // With nothing archived there is no row to select, so chosen() is empty and the button has to
    // be disabled.
    installer::ArchiveDialog empty({}, QStringLiteral("/data/archive/"), 10);
    QVERIFY(!empty.goBackButton()->isEnabled());
    QVERIFY(!empty.chosen());
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output is included below; without it
// the meta-object would be undefined at link time.
QTEST_MAIN(InstallViewerTest)
#include "tst_installviewer.moc"
