#include "app/application.h"
#include "app/viewer.h"

int main(int argc, char **argv)
{
    korvane::app::Application application(argc, argv);
    return korvane::app::runViewer(application);
}
