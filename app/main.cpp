/*
 * Starts the viewer. Arguments that can be answered at once end the program before an Application
 * exists; otherwise the file argument is put into the context, which is moved into runViewer().
 */
#include "app/appinfo.h"
#include "app/application.h"
#include "app/viewer.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    using namespace korvane;
    if (app::answeredAtOnce(argc, argv))
        return 0;
    app::Application application(argc, argv);
    app::AppContext context;
    if (!app::fileArgument(QCoreApplication::arguments(), context.networkFileArgument))
        return app::exitUsage;
    return app::runViewer(application, std::move(context));
}
