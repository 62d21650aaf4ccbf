/*
 * Runs a program under limits and records how it ended, what it wrote and what it used. runChild
 * starts it in a process group of its own, drains both pipes until they close or time runs out,
 * kills the group and only then reaps the program. That order matters: the pipes must be emptied
 * while it runs, or it would block on a full one, and the group must be killed while its id is
 * still held. sanitizerReport can then search the captured text.
 */
#include "childprocess.h"

#include "jet/childspawn.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char **environ;

namespace korvane::robust {

std::string sanitizerReport(const std::string &text)
{
    static const char *const marks[] = {
        "AddressSanitizer", "LeakSanitizer",      "UndefinedBehaviorSanitizer",
        "runtime error:",   "==================", "ThreadSanitizer"};
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // Passes over a line about the memory limit even when it also carries a sanitizer's name,
        // and goes on searching the lines after it.
        if (line.find("hard rss limit exhausted") == std::string::npos)
            for (const char *mark : marks)
                if (line.find(mark) != std::string::npos)
                    return line.substr(0, 300);
        start = end + 1;
    }
    return {};
}

// The order of the checks matters: a program killed for its time-out has no signal recorded, so it
// must be caught before the last line reports an exit status it never had.
std::string ChildResult::describe() const
{
    if (!started)
        return "could not be started";
    if (timedOut)
        return "timed out after " + std::to_string(elapsed.count()) + " ms";
    if (signal != 0)
        return "killed by signal " + std::to_string(signal);
    return "exit " + std::to_string(exitStatus);
}

ChildResult runChild(const std::vector<std::string> &argvIn, const ChildLimits &limits,
                     const std::map<std::string, std::string> &environment)
{
    ChildResult result;
    jet::SpawnRequest request;
    request.argv = argvIn;
    // An inherited variable that the caller also sets is dropped here, so that each such name
    // reaches the program once, with the caller's value.
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!environment.contains(entry.substr(0, entry.find('='))))
            request.environment.push_back(entry);
    }
    for (const auto &[key, value] : environment)
        request.environment.push_back(key + "=" + value);
    if (!builtWithAsan())
        request.addressSpaceBytes = limits.addressSpaceBytes;
    request.cpuSeconds = static_cast<std::uint64_t>(limits.cpuSeconds);
    // Makes the child's pid the id of its group as well, which the kill(-pid) calls below rely on.
    request.ownProcessGroup = true;
    const auto start = std::chrono::steady_clock::now();
    jet::SpawnedChild spawned;
    try {
        spawned = jet::spawnChild(std::move(request));
    } catch (const std::system_error &) {
        // Nothing was started, so there is nothing to clean up and started stays false.
        return result;
    }
    const pid_t pid = spawned.pid;
    result.started = true;

    int fdOut = spawned.out, fdErr = spawned.err;
    const auto deadline = start + limits.wall;
    char buf[65536];
    // A pipe counts as open until every process holding its write end has closed it, so a
    // surviving grandchild can keep this loop going until the deadline. A descriptor of -1 marks a
    // closed pipe.
    while (fdOut >= 0 || fdErr >= 0) {
        pollfd fds[2];
        int n = 0;
        if (fdOut >= 0)
            fds[n++] = {fdOut, POLLIN, 0};
        if (fdErr >= 0)
            fds[n++] = {fdErr, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        const int ready = ::poll(fds, static_cast<nfds_t>(n),
                                 static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
        if (ready < 0 && errno != EINTR)
            break;
        // After an interrupted poll the revents are not meaningful, and after a time-out none are
        // set, so the reads are skipped and the remaining time is worked out afresh.
        for (int i = 0; i < n && ready > 0; ++i) {
            // Any event leads to a read, not just POLLIN: a hang-up without data then reads 0 and
            // closes the pipe.
            if (fds[i].revents == 0)
                continue;
            int &fd = fds[i].fd == fdOut ? fdOut : fdErr;
            const ssize_t got = ::read(fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                ::close(fd);
                fd = -1;
                continue;
            }
            const auto size = static_cast<std::size_t>(got);
            if (&fd == &fdOut) {
                result.outBytes += size;
                // Once the limit is reached the bytes are still read and counted, but dropped. The
                // test also keeps the unsigned subtraction from wrapping.
                if (result.out.size() < limits.keepOutput)
                    result.out.append(buf, std::min(size, limits.keepOutput - result.out.size()));
            } else {
                if (result.err.size() < limits.keepErrors)
                    result.err.append(buf, std::min(size, limits.keepErrors - result.err.size()));
                result.errTail.append(buf, size);
                // The tail may grow to twice its limit before it is cut back, so the bytes are not
                // shifted on every read. With the default of 256 KiB it is cut on passing 512 KiB;
                // the last trim follows after the loop.
                if (result.errTail.size() > 2 * limits.keepErrors)
                    result.errTail.erase(0, result.errTail.size() - limits.keepErrors);
            }
        }
    }
    if (result.timedOut)
        ::kill(-pid, SIGKILL);
    if (fdOut >= 0)
        ::close(fdOut);
    if (fdErr >= 0)
        ::close(fdErr);

    // Wait for the end without reaping, so that the group id cannot be reused before whatever
    // the program left behind in its group (a reader process it did not reap) is killed.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    ::kill(-pid, SIGKILL);
    int status = 0;
    rusage usage{};
    // This call reaps the program and frees its pid, so no kill may come after it.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    result.maxRssKiB = usage.ru_maxrss;
    // Seconds and microseconds become whole milliseconds, rounded down: 1 s and 250,900 µs give
    // 1250 ms.
    const auto ms = [](const timeval &t) {
        return std::chrono::milliseconds(static_cast<std::int64_t>(t.tv_sec) * 1000 +
                                         t.tv_usec / 1000);
    };
    result.cpu = ms(usage.ru_utime) + ms(usage.ru_stime);
    if (result.errTail.size() > limits.keepErrors)
        result.errTail.erase(0, result.errTail.size() - limits.keepErrors);
    if (WIFEXITED(status)) {
        result.exited = true;
        // After a time-out the signal is our own SIGKILL and is not recorded as the program's
        // fault.
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status) && !result.timedOut) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

} // namespace korvane::robust
