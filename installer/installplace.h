#pragma once

#include <string>

// Where a new network file is installed. No widgets, no dialogs: values that the viewer and
// korvane-ntw act on.
namespace korvane::installer {

// The file to write and the folder it lies in (ending in '/').
struct InstallTarget {
    std::string folder;
    std::string path;
    // The folder is the user's data folder because the current file's folder is not writable.
    bool movedToUserData = false;
};

// The folder of the current network file (where it was found, or where it is expected when there
// is none) when the user may write there, else the user's data folder; the current folder again
// when there is no user's data folder.
std::string installFolder(const std::string &currentFolder, bool currentFolderWritable,
                          const std::string &userDataFolder);

// The target for a new file: in installFolder(...), the current file itself when it lies there
// (whatever its name), else the folder's KOR.ntw in whatever case it has there.
InstallTarget installTarget(const std::string &currentPath, const std::string &currentFolder,
                            const std::string &userDataFolder);

} // namespace korvane::installer
