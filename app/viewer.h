#pragma once

#include "app/appcontext.h"

#include <functional>

namespace korvane::app {

class Application;
class MainWindow;

// The viewer: start-up in the main window, then, once it is idle, the command layer and the
// event loop until the program ends. Returns the exit status. `context` replaces side effects
// (null members get the real ones); whenIdle, when given, runs once the event loop has started
// with the idle main window.
int runViewer(Application &application, AppContext context = {},
              const std::function<void(MainWindow &)> &whenIdle = {});

} // namespace korvane::app
