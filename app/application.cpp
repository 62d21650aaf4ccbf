#include "app/application.h"

#include <QMessageBox>
#include <cstdlib>
#include <exception>

namespace korvane::app {

namespace {
constexpr int exitUncaughtFailure = 3;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("KORVANE"));
    // The desktop entry that an installation puts into share/applications/, so that desktops
    // match the windows with it (name and icon in the task bar).
    setDesktopFileName(QStringLiteral("example.korvane.Korvane"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportUncaught(e.what());
    } catch (...) {
        reportUncaught("unknown failure");
    }
    return false;
}

void Application::reportUncaught(const char *what)
{
    QMessageBox::critical(nullptr, QStringLiteral("KORVANE"), QString::fromUtf8(what));
    std::exit(exitUncaughtFailure);
}

} // namespace korvane::app
