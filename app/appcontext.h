#pragma once

#include "app/eventpump.h"
#include "app/installflow.h"
#include "app/programend.h"
#include "core/clock.h"
#include "netfile/installation.h"
#include "netfile/networkfile.h"
#include "netfile/noticepresenter.h"

#include <functional>
#include <memory>
#include <string>

namespace korvane::app {

// The side effects of start-up and of the commands, each replaceable in tests. Null members get
// the production ones (system clock, notice windows, leaving the event loop, processEvents, the
// executable's own folder, NetworkFile::openFile, the XDG data folder, checkInstallation()).
struct AppContext {
    const core::Clock *clock = nullptr;
    netfile::NoticePresenter *notices = nullptr;
    ProgramEnd *programEnd = nullptr;
    EventPump *eventPump = nullptr;
    // The folder the program was started from, as the platform reports it.
    std::function<std::string()> programLocation;
    // Opens the network file at a path (throws netfile::OpenError, netfile::InstallationError or
    // another std::exception).
    std::function<std::unique_ptr<netfile::NetworkFile>(const std::string &path)> openNetworkFile;
    // The user's data folder for KORVANE, where the file is looked for after the program's folder.
    std::function<std::string()> userDataFolder;
    // The parts of KORVANE's installation that are missing, for the program in programDir.
    std::function<netfile::InstallationCheck(const std::string &programDir)> checkInstallation;
    // The network file named on the command line (korvane FILE); empty: none.
    std::string networkFileArgument;
    // A downloaded archive named on the command line (korvane FILE.zip), to install once the
    // program is idle, or before the network file is opened when there is none yet; empty: none.
    std::string installArgument;
    // The install's windows (preview, refusal, failure); null members get the dialogs.
    InstallSeams installSeams;
};

} // namespace korvane::app
