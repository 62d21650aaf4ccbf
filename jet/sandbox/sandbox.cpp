#include "jet/sandbox/sandbox.h"

#include "core/sanitizerbuild.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/futex.h>
#include <memory>
#include <seccomp.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#if KORVANE_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace korvane::jet {

namespace {

using Filter = std::unique_ptr<void, void (*)(scmp_filter_ctx)>;

void allow(scmp_filter_ctx ctx, int syscall, std::initializer_list<scmp_arg_cmp> args = {})
{
    const int rc = seccomp_rule_add_array(ctx, SCMP_ACT_ALLOW, syscall,
                                          static_cast<unsigned>(args.size()), args.begin());
    if (rc != 0) {
        char *name = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, syscall);
        const std::string what = name ? name : std::to_string(syscall);
        std::free(name);
        throw SandboxError("cannot allow " + what + ": " + std::strerror(-rc));
    }
}

// Argument tests: argument n equals value, or its bits under mask equal value.
scmp_arg_cmp equal(unsigned n, scmp_datum_t value)
{
    return {n, SCMP_CMP_EQ, value, 0};
}
scmp_arg_cmp masked(unsigned n, scmp_datum_t mask, scmp_datum_t value)
{
    return {n, SCMP_CMP_MASKED_EQ, mask, value};
}

#if KORVANE_ASAN
// Sanitizer builds only (never shipped): what the AddressSanitizer and UBSan runtimes do inside the
// process. Their memory-limit thread starts (rseq, set_robust_list), sleeps and reads
// /proc/self/statm; a report reads /proc/self/maps, the program's files and their debug files
// (open, mmap read-only), asks whether standard error is a terminal, and tests whether memory is
// readable by writing it to a pipe; a C++ throw looks at the signal stack. So: read-only opens and
// file mappings, reads and writes on any descriptor. Sockets, opening for writing, exec, fork and
// executable memory stay forbidden. LeakSanitizer's check at exit would need to trace the process
// (clone, ptrace): it is run here instead, before the filter, and so covers what was allocated up
// to the sandbox; what is allocated inside it is not leak-checked.
void allowSanitizerRuntime(scmp_filter_ctx ctx)
{
    allow(ctx, SCMP_SYS(open), {masked(1, O_ACCMODE | O_CREAT | O_TRUNC, O_RDONLY)});
    allow(ctx, SCMP_SYS(openat), {masked(2, O_ACCMODE | O_CREAT | O_TRUNC, O_RDONLY)});
    allow(ctx, SCMP_SYS(mmap), {masked(2, PROT_EXEC, 0)});
    for (const int call :
         {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(lseek), SCMP_SYS(fstat), SCMP_SYS(newfstatat),
          SCMP_SYS(readlink), SCMP_SYS(fcntl), SCMP_SYS(write), SCMP_SYS(writev), SCMP_SYS(pipe2),
          SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep), SCMP_SYS(sched_yield), SCMP_SYS(rseq),
          SCMP_SYS(set_robust_list), SCMP_SYS(futex), SCMP_SYS(sigaltstack)})
        allow(ctx, call);
    allow(ctx, SCMP_SYS(ioctl), {equal(1, TCGETS)});
    __lsan_do_leak_check(); // moves the check at exit here; nothing when leaks are not checked
}
#endif

} // namespace

void enterReaderSandbox(int fileFd, std::initializer_list<int> outputFds)
{
    // Also set by libseccomp on load; set here first so that it holds whatever its defaults.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        throw SandboxError(std::string("cannot set no-new-privileges: ") + std::strerror(errno));
    Filter ctx(seccomp_init(SCMP_ACT_KILL_PROCESS), seccomp_release);
    if (!ctx)
        throw SandboxError("cannot create the system call filter");
    if (seccomp_attr_set(ctx.get(), SCMP_FLTATR_CTL_TSYNC, 1) != 0)
        throw SandboxError("cannot apply the system call filter to every thread");

    const auto fd = static_cast<scmp_datum_t>(fileFd);
    // The file: read into memory at once, or page by page through libmdb's stdio stream, whose
    // seek from the end asks for the file's size (fstat, which glibc makes newfstatat(fd, "",
    // AT_EMPTY_PATH); with a file as the descriptor no other path can be reached through it).
    allow(ctx.get(), SCMP_SYS(read), {equal(0, fd)});
    allow(ctx.get(), SCMP_SYS(pread64), {equal(0, fd)});
    allow(ctx.get(), SCMP_SYS(lseek), {equal(0, fd)});
    allow(ctx.get(), SCMP_SYS(fstat), {equal(0, fd)});
    allow(ctx.get(), SCMP_SYS(newfstatat), {equal(0, fd), equal(3, AT_EMPTY_PATH)});
    // The stream to the client and the warnings on standard error.
    for (const int out : outputFds) {
        const auto o = static_cast<scmp_datum_t>(out);
        allow(ctx.get(), SCMP_SYS(write), {equal(0, o)});
        allow(ctx.get(), SCMP_SYS(writev), {equal(0, o)});
    }
    allow(ctx.get(), SCMP_SYS(close));
    // The C++ runtime's once-only initialisation (on the first exception thrown, for one) wakes
    // waiters through futex: the process-private operations only.
    allow(ctx.get(), SCMP_SYS(futex), {equal(1, FUTEX_WAKE_PRIVATE)});
    allow(ctx.get(), SCMP_SYS(futex), {equal(1, FUTEX_WAIT_PRIVATE)});
    // Memory, never executable: new code cannot be mapped in.
    allow(ctx.get(), SCMP_SYS(brk));
    allow(ctx.get(), SCMP_SYS(munmap));
    allow(ctx.get(), SCMP_SYS(mremap));
    allow(ctx.get(), SCMP_SYS(madvise));
    allow(ctx.get(), SCMP_SYS(mmap),
          {masked(2, PROT_EXEC, 0), masked(3, MAP_ANONYMOUS, MAP_ANONYMOUS)});
    allow(ctx.get(), SCMP_SYS(mprotect), {masked(2, PROT_EXEC, 0)});
    // Ending: normally, or through abort() (glib's answer to a failed allocation), which signals
    // only this process.
    allow(ctx.get(), SCMP_SYS(exit));
    allow(ctx.get(), SCMP_SYS(exit_group));
    allow(ctx.get(), SCMP_SYS(rt_sigreturn));
    allow(ctx.get(), SCMP_SYS(rt_sigprocmask));
    allow(ctx.get(), SCMP_SYS(rt_sigaction));
    allow(ctx.get(), SCMP_SYS(getpid));
    allow(ctx.get(), SCMP_SYS(gettid));
    allow(ctx.get(), SCMP_SYS(tgkill), {equal(0, static_cast<scmp_datum_t>(::getpid()))});
#if KORVANE_ASAN
    allowSanitizerRuntime(ctx.get());
#endif
    if (const int rc = seccomp_load(ctx.get()); rc != 0)
        throw SandboxError(std::string("cannot load the system call filter: ") +
                           std::strerror(-rc));
}

} // namespace korvane::jet
