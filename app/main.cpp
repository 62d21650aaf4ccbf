#include "app/application.h"
#include "app/commands.h"
#include "app/mainwindow.h"
#include "netfile/noticepresenter.h"

#include <QTimer>
#include <cstdio>
#include <exception>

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
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    using namespace korvane;
    app::Application application(argc, argv);

    const bool probe = qEnvironmentVariableIsSet(idleProbeVariable);
    ReportingNoticePresenter reportingNotices;
    app::AppContext context;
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
