/*
 * Chooses the folder and file path for a new network file from the current location, its
 * writability and the user's data folder. Folders are given a trailing slash first, so they can be
 * compared as plain strings.
 */
#include "installer/installplace.h"

#include "netfile/networkfile.h"
#include "netfile/networklocation.h"

#include <filesystem>
#include <system_error>

namespace korvane::installer {

namespace {

namespace fs = std::filesystem;

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder;
}

} // namespace

std::string installFolder(const std::string &currentFolder, bool currentFolderWritable,
                          const std::string &userDataFolder)
{
    // Without a user's data folder the current one is returned even if it is not writable.
    if ((currentFolderWritable && !currentFolder.empty()) || userDataFolder.empty())
        return withSlash(currentFolder);
    return withSlash(userDataFolder);
}

InstallTarget installTarget(const std::string &currentPath, const std::string &currentFolder,
                            const std::string &userDataFolder)
{
    InstallTarget target;
    const std::string current = withSlash(currentFolder);
    target.folder = installFolder(current, netfile::folderWritable(current), userDataFolder);
    target.movedToUserData = target.folder != current;
    const fs::path file(currentPath);
    // The current file's own name is kept only if it lies directly in the chosen folder.
    if (!currentPath.empty() && !target.movedToUserData &&
        withSlash(file.parent_path().string()) == current)
        target.path = currentPath;
    else
        target.path = netfile::findNetworkFile(target.folder);
    return target;
}

} // namespace korvane::installer
