#include "app/viewer.h"

#include "app/application.h"
#include "app/commands.h"
#include "app/mainwindow.h"

#include <QTimer>
#include <exception>

namespace korvane::app {

int runViewer(Application &application, AppContext context,
              const std::function<void(MainWindow &)> &whenIdle)
{
    MainWindow window(std::move(context));
    bool idle = false;
    try {
        idle = window.load();
    } catch (const std::exception &e) {
        Application::reportUncaught(e.what());
    }
    if (!idle)
        return window.context().programEnd->status();
    new Commands(window); // owned by the window

    if (whenIdle)
        QTimer::singleShot(0, &application, [&window, &whenIdle] { whenIdle(window); });
    return application.exec();
}

} // namespace korvane::app
