#pragma once

#include "installer/installplace.h"
#include "installer/networkinstall.h"
#include "installer/preview.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>

// Installing a file from the viewer: read it, show its preview, install it when the user agrees.
// The decisions are the installer's; this only strings its steps together around the windows.
namespace korvane::app {

// Where the open network file lies, to install beside it.
struct InstallPlace {
    std::string currentPath;    // the installed file; "" for none
    std::string currentFolder;  // where it lies, or where one is expected
    std::string userDataFolder; // "" for none
};

// The windows of an install; tests replace them.
struct InstallSeams {
    // The preview with Install and Cancel; true to install.
    std::function<bool(const installer::Preview &, const installer::InstallTarget &)> confirm;
    // A file that cannot be installed: its name and why.
    std::function<void(const QString &source, const QString &reason)> refuse;
    // Installing failed, or went through with problems (an archived file that could not be
    // removed): what to tell.
    std::function<void(const QString &text)> fail;
};

struct Installed {
    installer::Preview preview;
    installer::InstallTarget target;
    installer::InstallResult result;
    bool restoring = false; // an earlier file installed again from the archive
};

// Reads path, shows its preview against the file at place.currentPath and installs it when
// confirmed (keeping installer::archiveKeepSetting() earlier files); after an install the
// installer's afterInstall hooks run. None when the file was refused, the user cancelled or the
// install failed, each told through seams; the installed file is then as it was.
std::optional<Installed> installInteractively(const std::string &path, const InstallPlace &place,
                                              const InstallSeams &seams, bool restoring = false);

} // namespace korvane::app
