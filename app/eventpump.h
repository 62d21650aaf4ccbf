#pragma once

#include <QCoreApplication>

namespace korvane::app {

// Lets pending window events run once, at the fixed points where the program does so (after the
// start-up status bar is shown, after a command greys its button). Tests count or observe.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void processPendingEvents() { QCoreApplication::processEvents(); }
};

} // namespace korvane::app
