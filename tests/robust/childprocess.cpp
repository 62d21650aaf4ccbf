#include "childprocess.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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
        if (line.find("hard rss limit exhausted") == std::string::npos)
            for (const char *mark : marks)
                if (line.find(mark) != std::string::npos)
                    return line.substr(0, 300);
        start = end + 1;
    }
    return {};
}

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
    // Everything the child needs is built before fork: other threads may hold locks.
    std::vector<std::string> args = argvIn;
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        if (!environment.contains(key))
            env.push_back(entry);
    }
    for (const auto &[key, value] : environment)
        env.push_back(key + "=" + value);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return result;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            ::dup2(devnull, 0);
        ::syscall(SYS_close_range, 3u, ~0u, 0u);
        if (!builtWithAsan()) {
            const rlimit as{limits.addressSpaceBytes, limits.addressSpaceBytes};
            ::setrlimit(RLIMIT_AS, &as);
        }
        const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds),
                         static_cast<rlim_t>(limits.cpuSeconds + 1)};
        ::setrlimit(RLIMIT_CPU, &cpu);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return result;
    }
    // Set the group from this side too, so that a kill right after fork finds it.
    ::setpgid(pid, pid);
    result.started = true;

    int fdOut = outPipe[0], fdErr = errPipe[0];
    const auto deadline = start + limits.wall;
    char buf[65536];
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
        for (int i = 0; i < n && ready > 0; ++i) {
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
                if (result.out.size() < limits.keepOutput)
                    result.out.append(buf, std::min(size, limits.keepOutput - result.out.size()));
            } else {
                if (result.err.size() < limits.keepErrors)
                    result.err.append(buf, std::min(size, limits.keepErrors - result.err.size()));
                result.errTail.append(buf, size);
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
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    result.maxRssKiB = usage.ru_maxrss;
    const auto ms = [](const timeval &t) {
        return std::chrono::milliseconds(static_cast<std::int64_t>(t.tv_sec) * 1000 +
                                         t.tv_usec / 1000);
    };
    result.cpu = ms(usage.ru_utime) + ms(usage.ru_stime);
    if (result.errTail.size() > limits.keepErrors)
        result.errTail.erase(0, result.errTail.size() - limits.keepErrors);
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status) && !result.timedOut) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

} // namespace korvane::robust
