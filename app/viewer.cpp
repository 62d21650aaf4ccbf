/*
 * Takes the program from its raw arguments to its exit status. answeredAtOnce() handles the
 * options that need no window, fileArgument() reduces the arguments to at most one file, and
 * runViewer() loads the main window and queues the follow-up work for the event loop.
 */
#include "app/viewer.h"

#include "app/application.h"
#include "app/commands.h"
#include "app/mainwindow.h"
#include "installer/networkinstall.h"

#include <QFile>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <string_view>
#include <utility>

namespace korvane::app {

namespace {

constexpr char usageText[] =
    "usage: korvane [FILE]\n"
    "Shows the trading networks of the network file FILE, or else of KOR.ntw beside the program\n"
    "or in $XDG_DATA_HOME/korvane/ (by default ~/.local/share/korvane/).\n"
    "A downloaded FILE.zip is previewed and, when you agree, installed in place of KOR.ntw.\n";

} // namespace

bool answeredAtOnce(int argc, char **argv)
{
    // The first match wins wherever it stands: korvane a.ntw --version prints the version. After
    // -- nothing is an option, so korvane -- --help names a file.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            std::fputs(usageText, stdout);
            return true;
        }
        if (arg == "--version") {
            std::printf("korvane %s\n", KORVANE_VERSION);
            return true;
        }
    }
    return false;
}

bool fileArgument(QStringList args, std::string &file)
{
    if (!args.isEmpty())
        args.removeFirst();
    // Only the first -- ends the options; a second one is taken as a file name. A lone - is a file
    // too, because an option needs more than one character.
    bool optionsEnd = false;
    QStringList files;
    for (const QString &arg : args) {
        if (!optionsEnd && arg == QLatin1String("--")) {
            optionsEnd = true;
        } else if (!optionsEnd && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            std::fprintf(stderr, "korvane: unknown option %s\n%s", qPrintable(arg), usageText);
            return false;
        } else {
            files << arg;
        }
    }
    if (files.size() > 1) {
        std::fprintf(stderr, "korvane: one file at most\n%s", usageText);
        return false;
    }
    // Without a file argument, file keeps what the caller put in it.
    if (!files.isEmpty())
        file = QFile::encodeName(files.front()).toStdString();
    return true;
}

int runViewer(Application &application, AppContext context,
              const std::function<void(MainWindow &)> &whenIdle)
{
    // A downloaded archive is installed, not opened: the viewer starts with the installed file.
    if (installer::offeredFile(context.networkFileArgument) == installer::OfferedFile::Archive)
        context.installArgument = std::exchange(context.networkFileArgument, {});
    MainWindow window(std::move(context));
    // Stays false when load() throws, so that case also returns below without entering the event
    // loop.
    bool idle = false;
    try {
        idle = window.load();
    } catch (const std::exception &e) {
        Application::reportUncaught(e.what());
    }
    if (!idle)
        return window.context().programEnd->status();
    auto *commands = new Commands(window); // owned by the window
    // The file found at start-up goes into the live record once the window is up.
    QTimer::singleShot(0, commands, [commands] { commands->recordShownFile(); });
    // context was moved into the window, so it is read from there. The lambda copies path because
    // it runs after this block has ended.
    if (const std::string &download = window.context().installArgument; !download.empty()) {
        const QString path = QFile::decodeName(download.c_str());
        QTimer::singleShot(0, commands, [commands, path] { commands->installFile(path); });
    }

    // References are enough here: window and whenIdle both last until exec() returns.
    if (whenIdle)
        QTimer::singleShot(0, &application, [&window, &whenIdle] { whenIdle(window); });
    return application.exec();
}

} // namespace korvane::app
