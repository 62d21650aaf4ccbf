#pragma once

#include "app/appcontext.h"

#include <QStringList>
#include <functional>
#include <string>

namespace korvane::app {

class Application;
class MainWindow;

// Answers --help and --version on standard output, before Qt starts: they need no display.
// True when one was answered (the program then ends with status 0).
bool answeredAtOnce(int argc, char **argv);

// The one file argument of `korvane [FILE]`, from the arguments Qt has left (its own options
// taken out; the first is the program). False, with the reason and the usage on standard error,
// for anything else.
bool fileArgument(QStringList args, std::string &file);

// The viewer: start-up in the main window, then, once it is idle, the command layer and the
// event loop until the program ends. Returns the exit status. `context` replaces side effects
// (null members get the real ones); whenIdle, when given, runs once the event loop has started
// with the idle main window.
int runViewer(Application &application, AppContext context = {},
              const std::function<void(MainWindow &)> &whenIdle = {});

} // namespace korvane::app
