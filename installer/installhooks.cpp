/*
 * Keeps a process-wide list of callbacks, guarded by a mutex, and runs them after an install,
 * turning what they throw into messages.
 */
#include "installer/installhooks.h"

#include <exception>
#include <mutex>

namespace korvane::installer {

namespace {

std::mutex hooksMutex;

std::vector<InstalledHook> &hooks()
{
    static std::vector<InstalledHook> list;
    return list;
}

} // namespace

void addInstalledHook(InstalledHook hook)
{
    const std::lock_guard lock(hooksMutex);
    hooks().push_back(std::move(hook));
}

std::vector<std::string> afterInstall(const InstalledFile &file)
{
    std::vector<InstalledHook> run;
    {
        const std::lock_guard lock(hooksMutex);
        // Copied so that the hooks run without the lock: one that calls addInstalledHook would
        // otherwise deadlock. A hook added that way first runs at the next install.
        run = hooks();
    }
    std::vector<std::string> problems;
    for (const InstalledHook &hook : run) {
        try {
            hook(file);
        } catch (const std::exception &e) {
            problems.push_back(std::string("after installing ") + file.path + ": " + e.what());
        } catch (...) {
            problems.push_back("after installing " + file.path + ": an unknown failure");
        }
    }
    return problems;
}

} // namespace korvane::installer
