// The viewer as korvane runs it (its command line, then runViewer), built for the start-up test
// and the start-up benchmark only: notices are reported on standard output and answered at once,
// and once start-up is complete the program reports "idle" with the main window's caption and
// quits.
#include "app/appinfo.h"
#include "app/application.h"
#include "app/mainwindow.h"
#include "app/viewer.h"
#include "netfile/noticepresenter.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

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

} // namespace

int main(int argc, char **argv)
{
    using namespace korvane;
    if (app::answeredAtOnce(argc, argv))
        return 0;
    app::Application application(argc, argv);
    ReportingNoticePresenter notices;
    app::AppContext context;
    if (!app::fileArgument(QCoreApplication::arguments(), context.networkFileArgument))
        return app::exitUsage;
    context.notices = &notices;
    return app::runViewer(application, context, [](app::MainWindow &window) {
        std::printf("idle %s\n", window.windowTitle().toUtf8().constData());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}
