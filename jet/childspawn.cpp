#include "jet/childspawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace korvane::jet {

namespace {

[[noreturn]] void failWith(int error, const char *what)
{
    throw std::system_error(error, std::generic_category(), what);
}

void closeBoth(const int (&fds)[2])
{
    ::close(fds[0]);
    ::close(fds[1]);
}

// The child's side, between vfork and the program: system calls only.
[[noreturn]] void runChild(const SpawnRequest &request, char *const *argv, char *const *envp,
                           int out, int err, const rlimit &addressSpace, const rlimit &cpu,
                           const rlimit &noCore, const sigset_t &mask)
{
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction action {};
        if (::sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_IGN &&
            action.sa_handler != SIG_DFL) {
            action.sa_handler = SIG_DFL;
            action.sa_flags = 0;
            ::sigaction(sig, &action, nullptr);
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    if (request.ownProcessGroup)
        ::setpgid(0, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0)
        ::dup2(devnull, 0);
    unsigned firstToClose = 3;
    if (request.descriptor3 >= 0) {
        // dup2 onto itself would keep close-on-exec.
        if (request.descriptor3 == 3)
            ::fcntl(3, F_SETFD, 0);
        else
            ::dup2(request.descriptor3, 3);
        firstToClose = 4;
    }
    ::syscall(SYS_close_range, firstToClose, ~0u, 0u);
    if (request.addressSpaceBytes != 0)
        ::setrlimit(RLIMIT_AS, &addressSpace);
    if (request.cpuSeconds != 0)
        ::setrlimit(RLIMIT_CPU, &cpu);
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::execve(argv[0], argv, envp);
    if (!request.execFailure.empty()) {
        [[maybe_unused]] auto ignored =
            ::write(2, request.execFailure.data(), request.execFailure.size());
    }
    ::_exit(127);
}

} // namespace

SpawnedChild spawnChild(SpawnRequest request)
{
    // Everything the child needs is prepared before it starts: it makes system calls only.
    std::vector<char *> argv;
    for (std::string &a : request.argv)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &e : request.environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const rlimit addressSpace{request.addressSpaceBytes, request.addressSpaceBytes};
    const rlimit cpu{request.cpuSeconds, request.cpuSeconds + 1};
    const rlimit noCore{0, 0};

    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        failWith(errno, "pipe");
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        const int error = errno;
        closeBoth(outPipe);
        failWith(error, "pipe");
    }
    // The reader writes its stream in batches of up to a few hundred kilobytes: a pipe of a
    // megabyte lets it go on while this side decodes, instead of waking both sides every 64 KiB.
    // Where the system allows less, the default stays.
    ::fcntl(outPipe[0], F_SETPIPE_SZ, 1 << 20);

    // The child shares this process's memory until it runs the program (vfork): nothing is
    // copied, however large this process is, and no page here turns copy-on-write. It may only
    // make system calls then. Signals are held meanwhile, so that no handler of this process runs
    // in the child: the child sets every handled one back to its default before letting them in.
    sigset_t all, before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t pid = ::vfork();
    if (pid == 0)
        runChild(request, argv.data(), envp.data(), outPipe[1], errPipe[1], addressSpace, cpu,
                 noCore, before);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        failWith(forkError, "vfork");
    }
    // Set the group from this side too, so that a kill right after fork finds it.
    if (request.ownProcessGroup)
        ::setpgid(pid, pid);
    return {pid, outPipe[0], errPipe[0]};
}

} // namespace korvane::jet
