/*
 * Chooses the network file to open by trying folders in an order set by the argument, the write
 * permission and the kind of installation.
 */
#include "netfile/networklocation.h"

#include "netfile/networkfile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace korvane::netfile {

namespace {

namespace fs = std::filesystem;

std::string withSlash(std::string folder)
{
    // An empty folder stays empty, since a slash alone would turn the current folder into the
    // root.
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder;
}

bool isFile(const std::string &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

NetworkFileLocation inFolder(const std::string &folder)
{
    const std::string path = findNetworkFile(folder);
    return {path, folder, isFile(path)};
}

} // namespace

NetworkFileLocation locateNetworkFile(const NetworkFileSearch &search)
{
    if (!search.argument.empty()) {
        std::error_code ec;
        fs::path given = fs::absolute(search.argument, ec);
        if (ec)
            given = search.argument;
        // Works on the text alone: "/x/../y" becomes "/y" without a look at the disk.
        given = given.lexically_normal();
        if (fs::is_directory(given, ec))
            return inFolder(withSlash(given.string()));
        const std::string folder = withSlash(given.parent_path().string());
        return {given.string(), folder, isFile(given.string())};
    }
    const NetworkFileLocation beside = inFolder(search.programDir);
    // With a file in both folders, the data folder's wins if the program's folder is read-only,
    // and the one beside the program wins otherwise.
    if (beside.found && !search.programDirWritable && !search.userDataDir.empty()) {
        const NetworkFileLocation data = inFolder(search.userDataDir);
        if (data.found)
            return data;
    }
    if (beside.found)
        return beside;
    if (!search.userDataDir.empty()) {
        const NetworkFileLocation data = inFolder(search.userDataDir);
        if (data.found || search.installed)
            return data;
    }
    return beside;
}

std::string userDataFolder(const char *xdgDataHome, const char *home)
{
    if (xdgDataHome && *xdgDataHome == '/')
        return withSlash(xdgDataHome) + "korvane/";
    if (home && *home)
        return withSlash(home) + ".local/share/korvane/";
    return {};
}

std::string userDataFolder()
{
    return userDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

bool folderWritable(const std::string &folder)
{
    std::error_code ec;
    fs::path at = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec)
        return false;
    at = at.lexically_normal();
    // Climbs to the nearest existing path: for /home/x/y with only /home present it stops at
    // /home. The root has no relative part and is its own parent, so the check inside ends the
    // loop there.
    while (!fs::exists(at, ec)) {
        if (!at.has_relative_path())
            return false;
        at = at.parent_path();
    }
    // Making a file in a folder takes both write and search permission. An existing path that is
    // no folder gives false.
    return fs::is_directory(at, ec) && ::access(at.c_str(), W_OK | X_OK) == 0;
}

} // namespace korvane::netfile
