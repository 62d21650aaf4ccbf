#pragma once

#include "app/eventpump.h"
#include "app/programend.h"
#include "core/clock.h"
#include "netfile/networkfile.h"
#include "netfile/noticepresenter.h"

#include <functional>
#include <memory>
#include <string>

namespace korvane::app {

// The side effects of start-up and of the commands, each replaceable in tests. Null members get
// the production ones (system clock, notice windows, leaving the event loop, processEvents, the
// executable's own folder, NetworkFile::open).
struct AppContext {
    const core::Clock *clock = nullptr;
    netfile::NoticePresenter *notices = nullptr;
    ProgramEnd *programEnd = nullptr;
    EventPump *eventPump = nullptr;
    // The folder the program was started from, as the platform reports it.
    std::function<std::string()> programLocation;
    // Opens the network file in a folder (throws netfile::OpenError or another std::exception).
    std::function<std::unique_ptr<netfile::NetworkFile>(const std::string &networkDir)>
        openNetworkFile;
};

} // namespace korvane::app
