// korvane-shots FOLDER [--size WxH] [--scale 1|2]: writes a PNG of every window as a user sees
// it, named window-size-scale-palette.png, into FOLDER. Without --size and --scale it runs itself
// once for each of 1024x768, 1600x1000 and 2560x1440 at scale 1 and 2 (a scale is fixed when the
// program starts). Each run draws the frame on a light and on a dark Fusion palette, with DejaVu
// Sans 11 pt as the desktop font, on demo network files of 2 and 30 years.
//
// The size is the screen in device-independent pixels; at scale 2 the pictures have twice as
// many pixels. Offscreen by default (the screen is made to the size); under another platform
// (xvfb-run with QT_QPA_PLATFORM=xcb) the frame is resized to it.
#include "app/commands.h"
#include "app/mainwindow.h"
#include "app/reloadbar.h"
#include "dialogs/widgets/aboutbox.h"
#include "dialogs/widgets/downloadwindow.h"
#include "dialogs/widgets/helpviewer.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/signalboardmodel.h"
#include "instrument/widgets/signalboardwindow.h"
#include "netfile/notice.h"
#include "netfile/widgets/dialognoticepresenter.h"
#include "tests/support/tempdir.h"
#include "tests/support/widgets/darkpalette.h"
#include "tests/support/widgets/frameharness.h"
#include "tools/ntw/demo/demonetwork.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace korvane;

namespace {

// An empty size together with scale 0 means that neither was given, and main() then starts the
// child runs. parse() accepts both or neither, so runOne() can rely on having the two.
struct Options {
    QString folder;
    QSize size;
    int scale = 0;
};

// Device-independent sizes. With two scales each, they make six child runs.
constexpr QSize sizes[] = {{1024, 768}, {1600, 1000}, {2560, 1440}};

// Lets the windows lay out and paint (charts load after they are shown).
void settle(int msecs = 60)
{
    // Runs for the full time even when the queue is empty at first, because work such as chart
    // loading can post its events later. The body comes before the test, so the events are
    // processed at least once.
    QElapsedTimer timer;
    timer.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    while (timer.elapsed() < msecs);
    // The program never enters exec(), and processEvents() leaves deleteLater() requests pending.
    // Sending them here keeps closed windows from piling up between pictures.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Saves pictures under a name plus the suffix of the run. The name must be unique within a run,
// since a second picture of the same name overwrites the first.
class Shooter {
public:
    Shooter(const QString &folder, const QString &suffix) : m_folder(folder), m_suffix(suffix) {}

    void shoot(QWidget *window, const QString &name)
    {
        // A missing window or a failed save is reported on stderr and the run goes on with the
        // other pictures. Neither changes the exit code.
        if (!window) {
            std::fprintf(stderr, "korvane-shots: no window for %s\n", qPrintable(name));
            return;
        }
        // Every picture waits for layout and painting first, so callers can trigger an action and
        // shoot at once.
        settle();
        const QString path = QDir(m_folder).filePath(name + m_suffix + QStringLiteral(".png"));
        if (!window->grab().save(path))
            std::fprintf(stderr, "korvane-shots: cannot write %s\n", qPrintable(path));
    }

private:
    QString m_folder, m_suffix;
};

std::string writeDemo(testsupport::TempDir &dir, const std::string &name, int years, int endDay)
{
    demo::DemoOptions options;
    // The end date is fixed and not taken from today, so the dates in the pictures stay the same
    // from run to run.
    options.end = jet::DateTime::fromCivil(2026, 12, endDay);
    options.years = years;
    const std::string folder = dir.file(name);
    QDir().mkpath(QString::fromStdString(folder));
    // The file is always called KOR.ntw, so each demo needs a folder of its own, and that folder
    // must exist before writing. The folder is returned and not the file; code that needs the file
    // appends the name itself.
    demo::writeDemoNetwork(folder + "/KOR.ntw", jet::JetVersion::Jet4, options);
    return folder;
}

void showFrame(testsupport::FrameHarness &h, const QSize &size)
{
    // Offscreen, the screen already has the wanted size. On another platform the window state is
    // cleared before resizing, because a maximised window would not keep the given size.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("offscreen"))) {
        h.main->setWindowState(Qt::WindowNoState);
        h.main->resize(size);
    }
    h.main->show();
    settle(200);
}

void triggerInstrument(testsupport::FrameHarness &h, int id)
{
    h.main->instrumentAction(id)->trigger();
}

// Every window on one palette.
void shootAll(const Options &options, const QString &paletteName, const std::string &twoYears,
              const std::string &thirtyYears, const std::string &olderFile)
{
    // Size, scale and palette go into each file name, so runs sharing one folder don't overwrite
    // each other: the first picture at 1024x768, scale 2, dark, is start-1024x768-2x-dark.png.
    Shooter s(options.folder, QStringLiteral("-%1x%2-%3x-%4")
                                  .arg(options.size.width())
                                  .arg(options.size.height())
                                  .arg(options.scale)
                                  .arg(paletteName));

    {
        // A single frame goes through all the steps in this block, so each picture builds on the
        // state the previous steps left, and moving a step can change the later ones. The block
        // ends the frame's life before the notices and the 30-year frame are made.
        testsupport::FrameHarness h(twoYears);
        // The file chooser and the yes/no question are answered by functions, since a real dialog
        // would wait for a user who isn't there. They have to be set before an action that asks.
        h.commands->setOlderFileChooser(
            [olderFile](QWidget *) { return QString::fromStdString(olderFile + "/KOR.ntw"); });
        h.commands->setAsker([](const QString &) { return true; });
        showFrame(h, options.size);
        s.shoot(h.main.get(), QStringLiteral("start"));

        for (instrument::WindowKind kind : instrument::allWindowKinds) {
            const instrument::WindowTraits &traits = instrument::windowTraits(kind);
            const QString name = traits.name.toLower();
            h.run(QStringLiteral("tb%1").arg(traits.mainToolbarButton));
            s.shoot(h.main.get(), name + QStringLiteral("-prompt"));
            // The first menu entry stands for the whole window kind. The list must not be empty,
            // as front() is called without a check.
            const instrument::Instrument *first = instrument::menuEntries(kind).front();
            triggerInstrument(h, first->id);
            // The name is put in lower case before "mnu" is removed, because remove() is
            // case-sensitive.
            s.shoot(h.main.get(), name + QLatin1Char('-') +
                                      first->menuName.toLower().remove(QLatin1String("mnu")));
        }

        h.run(QStringLiteral("DAX"));
        h.main->actions().trustSheetAction->trigger();
        s.shoot(h.main.get(), QStringLiteral("trust"));
        h.main->actions().trustSheetAction->trigger();

        app::ReloadBar *bar = h.main->reloadBar();
        // The bar is put into each state by direct calls, with no file changing on disk. The
        // loaded demo ends on 4 December 2026, so 11 December is newer and 20 November is older.
        bar->offer(QDate(2026, 12, 11));
        s.shoot(h.main.get(), QStringLiteral("reload-newer"));
        bar->offer(QDate(2026, 11, 20));
        s.shoot(h.main.get(), QStringLiteral("reload-older"));
        bar->reportDamage(QStringLiteral("the file ends in the middle of a page (it is 1208320 "
                                         "bytes long, a page is 4096)"));
        s.shoot(h.main.get(), QStringLiteral("reload-damaged"));
        // Hidden again so that the bar doesn't appear in the pictures that follow.
        bar->hide();

        h.main->actions().boardAction->trigger();
        s.shoot(h.main.get(), QStringLiteral("board"));
        if (instrument::SignalBoardWindow *board = h.commands->boardWindow()) {
            board->view()->sortByColumn(board->model()->columnCount() - 1, Qt::DescendingOrder);
            s.shoot(h.main.get(), QStringLiteral("board-sorted"));
            // The sort order is remembered outside this window object. Without the reset, the
            // later board pictures, of the 30-year file and of the second palette, could open
            // sorted like this one.
            instrument::SignalBoardWindow::resetRememberedSort();
        }
        h.main->actions().compareAction->trigger();
        s.shoot(h.main.get(), QStringLiteral("compare"));
        for (const QString &failure : h.failures)
            std::fprintf(stderr, "korvane-shots: %s\n", qPrintable(failure));

        h.run(QStringLiteral("tb1"));
        s.shoot(h.main.get(), QStringLiteral("download"));

        h.main->actions().aboutAction->trigger();
        // The about box and the help viewer are windows of their own, so they are photographed
        // themselves and not the frame.
        s.shoot(dialogs::AboutBox::instance(), QStringLiteral("about"));
        h.pressAboutOk();

        dialogs::HelpViewer *help =
            dialogs::HelpViewer::showSingle(QStringLiteral(KORVANE_SHOTS_HELP));
        // Keeps the help window no larger than the screen of this run; a smaller window keeps its
        // size.
        help->resize(help->size().boundedTo(options.size));
        s.shoot(help, QStringLiteral("help"));
        help->close();
        settle();
    }

    // The first text is the end of the picture's file name. Where a notice shows a folder, a fixed
    // path is filled in, so that the picture doesn't depend on the machine it was made on.
    const std::vector<std::pair<QString, netfile::Notice>> notices = {
        {QStringLiteral("network"),
         [] {
             netfile::Notice n = netfile::networkNotice();
             n.folder = "/home/user/.local/share/KORVANE/";
             return n;
         }()},
        {QStringLiteral("network-damaged"),
         netfile::networkNotice("the file ends in the middle of a page")},
        {QStringLiteral("newtraining"),
         netfile::newTrainingNotice({"DEM/USD  -  Euro", "DAX  -  Germany 30", "IBM  -  Stock"})},
        {QStringLiteral("networknew"), netfile::networkNewNotice()},
        {QStringLiteral("networkup"),
         [] {
             netfile::Notice n = netfile::networkUpNotice(12);
             n.folder = "/home/user/.local/share/KORVANE/";
             return n;
         }()},
        {QStringLiteral("networkno"), netfile::networkNoNotice()},
        {QStringLiteral("installation"),
         netfile::installationNotice({"/usr/lib/korvane/korvane-jetread is missing",
                                      "/usr/share/korvane/KORVANE.hlp is missing"})},
    };
    for (const auto &[name, notice] : notices) {
        const std::unique_ptr<QDialog> dialog =
            netfile::DialogNoticePresenter::createDialog(notice);
        // show() returns at once, where exec() would block the loop until somebody closed the
        // dialog.
        dialog->show();
        s.shoot(dialog.get(), QStringLiteral("notice-") + name);
        dialog->close();
    }

    testsupport::FrameHarness h(thirtyYears);
    showFrame(h, options.size);
    h.run(QStringLiteral("DAX"));
    s.shoot(h.main.get(), QStringLiteral("indx-dax-30y"));
    h.main->actions().trustSheetAction->trigger();
    s.shoot(h.main.get(), QStringLiteral("trust-30y"));
    h.main->actions().boardAction->trigger();
    s.shoot(h.main.get(), QStringLiteral("board-30y"));
}

// The offscreen platform's notes on what it cannot do say nothing about the pictures.
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // An installed handler replaces Qt's own output, so whatever is not filtered out has to be
    // printed here or it would be lost.
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int runOne(int argc, char **argv, const Options &options)
{
    qInstallMessageHandler(quietPlatform);
    // The screen: the size at the scale, without window frames, so that the maximised frame is
    // the picture.
    testsupport::TempDir dir;
    // Another platform named in the environment is left alone; showFrame() then does the sizing.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString config = QString::fromStdString(dir.file("screen.json"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // The screen is described in physical pixels: 1024x768 at scale 2 becomes 2048x1536, which
        // the scale factor set below brings back to 1024x768 for the windows.
        QTextStream(&file) << QStringLiteral(
                                  R"({"windowFrameMargins": false, "screens": [{"name": "shots",
"x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96}]})")
                                  .arg(options.size.width() * options.scale)
                                  .arg(options.size.height() * options.scale);
        // Closed before the application starts, so that the complete text is on disk when the
        // platform plugin reads it.
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
    // Qt reads the platform and the scale factor while the application object is being built, so
    // these variables must be set before it. This is also why one process can serve only one
    // scale.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(options.scale));
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", KORVANE_SHOTS_FONTS);

    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 11));

    // Written once and used for both palettes. The older file ends on 1 December, three days
    // before the other two, and is the one the file chooser hands out.
    const std::string twoYears = writeDemo(dir, "y2", 2, 4);
    const std::string thirtyYears = writeDemo(dir, "y30", 30, 4);
    const std::string older = writeDemo(dir, "older", 2, 1);
    QDir().mkpath(options.folder);
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? testsupport::darkPalette()
                                      : QApplication::style()->standardPalette());
        shootAll(options, dark ? QStringLiteral("dark") : QStringLiteral("light"), twoYears,
                 thirtyYears, older);
    }
    return 0;
}

bool parse(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString next = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (arg == QLatin1String("--size") && next.contains(QLatin1Char('x'))) {
            // A part that is no number becomes 0, so 1024x turns into 1024x0, which counts as
            // empty and is refused when a scale is given with it.
            options.size = QSize(next.section(QLatin1Char('x'), 0, 0).toInt(),
                                 next.section(QLatin1Char('x'), 1, 1).toInt());
            ++i;
        } else if (arg == QLatin1String("--scale") &&
                   (next == QLatin1String("1") || next == QLatin1String("2"))) {
            options.scale = next.toInt();
            // The value has been used up together with its option, so the loop steps over it. A
            // second plain argument falls through to the refusal, as the folder is already set.
            ++i;
        } else if (!arg.startsWith(QLatin1String("--")) && options.folder.isEmpty()) {
            options.folder = arg;
        } else {
            return false;
        }
    }
    return !options.folder.isEmpty() && (options.size.isEmpty() == (options.scale == 0));
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: korvane-shots FOLDER [--size WxH --scale 1|2]\n");
        return 2;
    }
    // With a scale given, this process takes the pictures itself. It passes on an argument count
    // of 1, so Qt sees only the program name and not the options already parsed here.
    if (options.scale != 0)
        return runOne(1, argv, options);

    // A failed run is counted and the others still take place. The exit code is 0 when all
    // succeed, 1 when at least one fails and 2 for wrong arguments.
    int failed = 0;
    for (const QSize &size : sizes)
        for (const int scale : {1, 2}) {
            const QString sizeArg = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            std::printf("%s at scale %d\n", qPrintable(sizeArg), scale);
            // The child writes to the same output. Without the flush, this heading could stay in
            // the buffer and appear after the child's own messages.
            std::fflush(stdout);
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QString::fromLocal8Bit(argv[0]),
                        {options.folder, QStringLiteral("--size"), sizeArg,
                         QStringLiteral("--scale"), QString::number(scale)});
            // -1 waits without a time limit, since a run may take long. A child that could not be
            // started also gives false here and so counts as failed.
            if (!child.waitForFinished(-1) || child.exitCode() != 0)
                ++failed;
        }
    return failed == 0 ? 0 : 1;
}
