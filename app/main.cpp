#include "app/appinfo.h"
#include "app/application.h"
#include "app/commands.h"
#include "app/mainwindow.h"
#include "netfile/noticepresenter.h"

#include <QFile>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

namespace {

// Set only by the test that drives this executable: notices are reported on standard output and
// answered at once, and the program reports "idle" and quits once start-up is complete.
constexpr char idleProbeVariable[] = "KORVANE_TEST_IDLE_PROBE";

class ReportingNoticePresenter : public korvane::netfile::NoticePresenter {
public:
    void present(const korvane::netfile::Notice &notice) override
    {
        std::printf("notice %s\n", korvane::netfile::noticeName(notice.kind));
        for (const std::string &line : notice.lines)
            std::printf("  %s\n", line.c_str());
        for (const std::string &line : notice.listLines)
            std::printf("  %s\n", line.c_str());
        if (!notice.reason.empty())
            std::printf("  %s\n", notice.reason.c_str());
        if (!notice.folder.empty())
            std::printf("  %s\n", korvane::netfile::folderLine(notice).c_str());
        std::fflush(stdout);
    }
};

constexpr char usageText[] =
    "usage: korvane [FILE]\n"
    "Shows the trading networks of the network file FILE, or else of KOR.ntw beside the program\n"
    "or in $XDG_DATA_HOME/korvane/ (by default ~/.local/share/korvane/).\n";

// --help and --version need no display, so they are answered before Qt starts.
bool answeredAtOnce(int argc, char **argv)
{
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

// The one file argument, from the arguments Qt has left (its own options taken out). False,
// with the reason on standard error, for anything but `korvane [FILE]`.
bool fileArgument(QStringList args, std::string &file)
{
    args.removeFirst();
    bool optionsEnd = false;
    QStringList files;
    for (const QString &arg : args) {
        if (!optionsEnd && arg == QLatin1String("--"))
            optionsEnd = true;
        else if (!optionsEnd && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            std::fprintf(stderr, "korvane: unknown option %s\n%s", qPrintable(arg), usageText);
            return false;
        } else
            files << arg;
    }
    if (files.size() > 1) {
        std::fprintf(stderr, "korvane: one file at most\n%s", usageText);
        return false;
    }
    if (!files.isEmpty())
        file = QFile::encodeName(files.front()).toStdString();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace korvane;
    if (answeredAtOnce(argc, argv))
        return 0;
    app::Application application(argc, argv);

    const bool probe = qEnvironmentVariableIsSet(idleProbeVariable);
    ReportingNoticePresenter reportingNotices;
    app::AppContext context;
    if (!fileArgument(QCoreApplication::arguments(), context.networkFileArgument))
        return app::exitUsage;
    if (probe)
        context.notices = &reportingNotices;

    app::MainWindow window(context);
    bool idle = false;
    try {
        idle = window.load();
    } catch (const std::exception &e) {
        app::Application::reportUncaught(e.what());
    }
    if (!idle)
        return window.context().programEnd->status();
    new app::Commands(window); // owned by the window

    if (probe) {
        QTimer::singleShot(0, &application, [&window] {
            std::printf("idle %s\n", window.windowTitle().toUtf8().constData());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return application.exec();
}
