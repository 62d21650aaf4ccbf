/*
 * Works out by path arithmetic which folders may hold a part of the installation, then asks the
 * file system which one does. installFolders() touches no disk; findInstalledFile() and
 * runsInstalled() rely on its order, the program's own folder first and the installed one last.
 * The file checks take an error_code, so a failing check counts as "not there" instead of
 * throwing.
 */
#include "core/installpaths.h"

#include <filesystem>
#include <system_error>

#if !defined(KORVANE_LIBEXEC_FROM_BIN) || !defined(KORVANE_DATA_FROM_BIN)
#error "KORVANE_LIBEXEC_FROM_BIN and KORVANE_DATA_FROM_BIN must be defined by the build"
#endif

namespace korvane::core {

namespace {

namespace fs = std::filesystem;

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

} // namespace

std::vector<std::string> installFolders(const std::string &programDir, InstalledPart part)
{
    // An empty programDir means the current directory; withSlash("") would give "/", the root.
    const std::string own = programDir.empty() ? std::string("./") : withSlash(programDir);
    const char *relative =
        part == InstalledPart::Program ? KORVANE_LIBEXEC_FROM_BIN : KORVANE_DATA_FROM_BIN;
    // If the relative part is "../share/korvane", "/usr/bin/" gives "/usr/bin/../share/korvane"
    // and then "/usr/share/korvane". Links are not resolved.
    const fs::path installed = (fs::path(own) / relative).lexically_normal();
    return {own, withSlash(installed.string())};
}

InstalledFile findInstalledFile(const std::string &programDir, InstalledPart part,
                                const std::string &name)
{
    const std::vector<std::string> folders = installFolders(programDir, part);
    std::error_code ec;
    for (const std::string &folder : folders)
        if (fs::is_regular_file(folder + name, ec))
            return {folder + name, true};
    const std::string &installed = folders.back();
    const bool installedLayout = fs::is_directory(installed, ec);
    return {(installedLayout ? installed : folders.front()) + name, false};
}

bool runsInstalled(const std::string &programDir)
{
    std::error_code ec;
    return fs::is_directory(installFolders(programDir, InstalledPart::Data).back(), ec);
}

std::string executableFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path())
        return {};
    return withSlash(exe.parent_path().string());
}

std::string notInstalledText(const std::string &what)
{
    return notInstalledCompletely + what;
}

} // namespace korvane::core
