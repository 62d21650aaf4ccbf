#pragma once

#include "core/sanitizerbuild.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace korvane::robust {

// Limits for a program run by a test. Memory is an address-space limit, left off in sanitizer
// builds (ASan reserves terabytes of address space); the peak resident size is measured either way.
struct ChildLimits {
    std::chrono::milliseconds wall{30000};
    std::size_t addressSpaceBytes = std::size_t{3} << 30;
    int cpuSeconds = 40;
    std::size_t keepOutput = std::size_t{16} << 20; // bytes of stdout kept; the rest is counted
    std::size_t keepErrors = 256 * 1024;
};

struct ChildResult {
    bool started = false;
    bool timedOut = false;
    bool exited = false;
    int exitStatus = -1; // when exited
    int signal = 0;      // when killed by a signal (not by the time-out)
    long maxRssKiB = 0;  // the program's peak resident size, its waited-for children included
    std::string out;     // first keepOutput bytes
    std::size_t outBytes = 0;
    std::string err;     // first keepErrors bytes of standard error
    std::string errTail; // its last keepErrors bytes (a sanitizer reports at the end)
    std::chrono::milliseconds elapsed{0};
    // Processor time (user and system) of the program and of the children it waited for, such as
    // the reader process: on a loaded machine the wall clock says more about the machine.
    std::chrono::milliseconds cpu{0};

    std::string describe() const; // "exit 3", "signal 11", "timed out after 30000 ms"
};

// Runs argv[0] (a path) with argv in its own process group under the limits. environment entries
// are added to (or replace those of) this process's environment. Safe to call from several
// threads at once. The whole process group is killed on time-out, so that a hanging grandchild
// (the reader process) goes too.
ChildResult runChild(const std::vector<std::string> &argv, const ChildLimits &limits = {},
                     const std::map<std::string, std::string> &environment = {});

// The first line of text that a sanitizer writes when it finds a fault (its own report, or one of
// the reader process quoted in an error message), or "" when there is none. ASan's hard RSS limit
// is not a fault: it is how the reader's memory limit works in sanitizer builds.
std::string sanitizerReport(const std::string &text);

// True when this program was built with AddressSanitizer.
constexpr bool builtWithAsan()
{
    return KORVANE_ASAN != 0;
}

} // namespace korvane::robust
