// sandbox_probe ACTION FILE [OUT]: opens FILE read-only, enters the reader process's sandbox with
// the very function the reader calls, then does ACTION. An action the sandbox allows prints
// "allowed" and exits 0; a forbidden one should end the process with SIGSYS before it returns.
// Only the tests run this program; it is not installed.

#include "jet/sandbox/sandbox.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// What the reader does inside the sandbox: seek and read its file, allocate and free memory of
// every size, throw and catch, write its output.
int work(int fd)
{
    char head[32] = {};
    if (::pread(fd, head, sizeof head, 0) < 0 || ::lseek(fd, 0, SEEK_SET) != 0 ||
        ::read(fd, head, sizeof head) < 0)
        return 10;
    std::vector<char> big(std::size_t{64} << 20, 'x');
    big.resize(std::size_t{96} << 20, 'y');
    std::string grown;
    for (int i = 0; i < 100000; ++i)
        grown += "row ";
    try {
        throw std::runtime_error("damaged");
    } catch (const std::runtime_error &) {
    }
    big.clear();
    big.shrink_to_fit();
    std::printf("allowed: read, memory, exceptions (%zu)\n", grown.size());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string action = argv[1];
    const int fd = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 3;
    // As in the reader: stdio must not need to look at the descriptor (fstat) inside the sandbox.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    try {
        korvane::jet::enterReaderSandbox(fd, {STDOUT_FILENO, STDERR_FILENO});
    } catch (const korvane::jet::SandboxError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 4;
    }
    long rc = 0;
    if (action == "work") {
        return work(fd);
    } else if (action == "socket") {
        rc = ::socket(AF_INET, SOCK_STREAM, 0);
    } else if (action == "open-write") {
        rc = ::open(argc > 3 ? argv[3] : "probe-output", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    } else if (action == "open-read") {
        rc = ::open(argv[2], O_RDONLY);
    } else if (action == "exec") {
        char *const args[] = {const_cast<char *>("true"), nullptr};
        rc = ::execv("/bin/true", args);
    } else if (action == "fork") {
        rc = ::fork();
        if (rc == 0)
            ::_exit(0);
    } else if (action == "write-file") {
        rc = ::write(fd, "x", 1);
    } else if (action == "overflow") {
        // A read past a heap block (an unterminated text): a sanitizer build must still report
        // it in full.
        char *block = new char[16];
        std::memset(block, 'x', 16);
        rc = static_cast<long>(std::strlen(block));
        delete[] block;
    } else if (action == "mmap-exec") {
        void *p = ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        rc = p == MAP_FAILED ? -1 : 0;
    } else {
        return 2;
    }
    std::printf("allowed: %s returned %ld (%s)\n", action.c_str(), rc, std::strerror(errno));
    return 0;
}
