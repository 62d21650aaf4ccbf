#include "jet/reader.h"

#include "core/installpaths.h"
#include "core/sanitizerbuild.h"
#include "jet/archive/archiveentry.h"
#include "jet/childspawn.h"
#include "jet/wire/jetheader.h"
#include "jet/wire/wire.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <span>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace korvane::jet {

namespace {

constexpr std::size_t stderrKeep = 64 * 1024;

[[noreturn]] void fail(const std::string &path, const std::string &why)
{
    throw ReadError(path, why);
}

// The status of a path that must be a regular file with something in it. Returns the size.
std::uintmax_t checkRegularFile(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        fail(path, errno == ENOENT ? "the file does not exist" : std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        fail(path, "it is a folder, not a file");
    if (!S_ISREG(st.st_mode))
        fail(path, "it is not a regular file");
    if (st.st_size == 0)
        fail(path, "the file is empty");
    return static_cast<std::uintmax_t>(st.st_size);
}

// Up to size bytes from the start of the file.
std::string fileStart(const std::string &path, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(path, std::strerror(errno));
    std::string head(size, '\0');
    const ssize_t got = ::pread(fd, head.data(), size, 0);
    ::close(fd);
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return head;
}

// Checks that cost nothing and keep libmdb away from files it would misread. Returns the size.
std::uintmax_t checkFile(const std::string &path)
{
    const std::uintmax_t size = checkRegularFile(path);
    const std::string head = fileStart(path, jetHeadSize);
    const std::string problem =
        jetFileProblem(reinterpret_cast<const unsigned char *>(head.data()), head.size(), size);
    if (!problem.empty())
        fail(path, problem);
    return size;
}

bool isZipStart(std::string_view head)
{
    return head.starts_with(std::string_view("PK\x03\x04", 4)) ||
           head.starts_with(std::string_view("PK\x05\x06", 4));
}

bool isJetStart(std::string_view head)
{
    return head.size() >= jetHeadSize && head[0] == '\0' &&
           head.substr(4, 15) == std::string_view("Standard Jet DB");
}

// Markup: what a browser saves when the server answered with a page instead of the file.
bool isWebPage(std::string_view head)
{
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3);
    const std::size_t first = head.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && head[first] == '<';
}

// The archive before the reader is started: a ZIP archive by its first bytes, within the memory
// limit. Returns the size.
std::uintmax_t checkArchive(const std::string &path, const ReadOptions &options)
{
    const std::uintmax_t size = checkRegularFile(path);
    const std::string head = fileStart(path, 512);
    if (isWebPage(head))
        fail(path, "it is a web page (HTML), not a ZIP archive: the download went wrong, and the "
                   "page the server sent instead was saved under the archive's name");
    if (isJetStart(head))
        fail(path, "it is a network file itself, not a ZIP archive");
    if (!isZipStart(head))
        fail(path, "it is not a ZIP archive");
    if (size > options.memoryLimitBytes)
        fail(path, "it is larger than a network file's archive can be (" + std::to_string(size) +
                       " bytes; the reader's memory limit is " +
                       std::to_string(options.memoryLimitBytes) + ")");
    return size;
}

// The child process: killed and reaped whatever happens, so that no zombie is left.
class Child {
public:
    explicit Child(pid_t pid) : m_pid(pid) {}
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    void kill() { ::kill(m_pid, SIGKILL); }
    int wait()
    {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0) {
            if (errno != EINTR) {
                status = -1;
                break;
            }
        }
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid;
};

struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

struct Outcome {
    wire::Decoder decoder;
    std::exception_ptr decodeError; // the first failure of the decoder; later output is dropped
    std::size_t outBytes = 0;
    std::string err;
    int status = 0;
    std::size_t warnings = 0; // lines on the reader's standard error
    bool timedOut = false;    // by the wall clock
    bool cpuExceeded = false; // by its processor time
    bool outputTooLarge = false;
    bool tooManyWarnings = false;
};

struct Limits {
    std::chrono::milliseconds cpu;  // processor time the reader may use
    std::chrono::milliseconds wall; // the wall clock's limit, for a reader that waits
};

// The reader's processor time so far (all its threads), or zero when it cannot be read.
std::chrono::milliseconds cpuTimeOf(clockid_t clock)
{
    timespec ts{};
    if (::clock_gettime(clock, &ts) != 0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(ts.tv_sec * 1000 + ts.tv_nsec / 1'000'000);
}

// What a read of an archive adds: the memory file its network file is unpacked into (the
// reader's descriptor 3) and the most that file may hold.
struct Unpacking {
    int entryFd = -1; // -1: the path is a database, not an archive
    std::uint64_t limit = 0;
};

// Runs the reader on path and collects its output. For an archive, the limits are those of its
// unpacking until the reader starts on the unpacked file, then those of the file's size.
void runReader(Outcome &result, const std::string &program, const std::string &path,
               const std::vector<std::string> &tables, const ReadOptions &options, Limits &limits,
               const Unpacking &unpacking = {})
{
    // A path that starts with '-' must not read as the reader's option.
    SpawnRequest request;
    request.argv = {program};
    if (!options.rows)
        request.argv.push_back("--no-rows");
    if (unpacking.entryFd >= 0)
        request.argv.push_back("--zip=" + std::to_string(unpacking.limit));
    if (!path.empty())
        request.argv.push_back(path.starts_with('-') ? "./" + path : path);
    request.argv.insert(request.argv.end(), tables.begin(), tables.end());
    const std::uint64_t memory = options.memoryLimitBytes;
    // An empty environment: libmdb reads MDBOPTS, MDBICONV, MDBPATH and friends from it.
#if KORVANE_ASAN
    // AddressSanitizer reserves terabytes of address space, so the child cannot have an
    // address-space limit: the sanitizer's own resident-memory limit stands in for it.
    request.environment = {"ASAN_OPTIONS=detect_leaks=0:hard_rss_limit_mb=" +
                           std::to_string(memory >> 20)};
#else
    request.addressSpaceBytes = memory;
#endif
    // The kernel's limit backs up the client's, which is finer than whole seconds.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limits.cpu).count();
    request.cpuSeconds = static_cast<std::uint64_t>(std::max<long long>(1, seconds + 1));
    request.descriptor3 = unpacking.entryFd;
    request.execFailure = "korvane-jetread: cannot be started\n";

    SpawnedChild spawned;
    try {
        spawned = spawnChild(std::move(request));
    } catch (const std::system_error &e) {
        throw ReadError(std::string("cannot start the reader: ") + std::strerror(e.code().value()));
    }
    Child child(spawned.pid);
    Fd outRead{spawned.out}, errRead{spawned.err};

    clockid_t cpuClock{};
    const bool haveCpuClock = ::clock_getcpuclockid(spawned.pid, &cpuClock) == 0;
    auto deadline = std::chrono::steady_clock::now() + limits.wall;
    bool unpacked = unpacking.entryFd < 0;
    // The output is read straight into the decoder's buffer; the errors into one of their own.
    std::vector<char> errBuffer(std::size_t{64} << 10);
    while (outRead.fd >= 0 || errRead.fd >= 0) {
        // Anything after the signature comes once the archive is unpacked (or cannot be): from
        // then on the file's own size sets the limits, as for a file read directly.
        if (!unpacked && result.outBytes > sizeof wire::magic) {
            unpacked = true;
            struct stat st {};
            if (::fstat(unpacking.entryFd, &st) == 0) {
                const auto read = readTimeLimit(static_cast<std::uintmax_t>(st.st_size));
                if (options.cpuTimeout.count() == 0)
                    limits.cpu = (haveCpuClock ? cpuTimeOf(cpuClock) : limits.cpu * 0) + read;
                if (options.timeout.count() == 0) {
                    const auto now = std::chrono::steady_clock::now();
                    limits.wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                        now - (deadline - limits.wall) + read * 4);
                    deadline = now + read * 4;
                }
            }
        }
        pollfd fds[2];
        int n = 0;
        if (outRead.fd >= 0)
            fds[n++] = {outRead.fd, POLLIN, 0};
        if (errRead.fd >= 0)
            fds[n++] = {errRead.fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            child.kill();
            break;
        }
        if (haveCpuClock && cpuTimeOf(cpuClock) > limits.cpu) {
            result.cpuExceeded = true;
            child.kill();
            break;
        }
        // Woken at least every 20 ms to look at the reader's processor time.
        const int ready = ::poll(fds, static_cast<nfds_t>(n),
                                 static_cast<int>(std::min<long long>(left.count(), 20)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            child.kill();
            throw ReadError(std::string("cannot follow the reader: ") + std::strerror(errno));
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0)
                continue;
            const bool isOut = fds[i].fd == outRead.fd;
            // After the decoder failed, the rest of the output goes where nothing decodes it.
            const std::span<char> space =
                isOut && !result.decodeError ? result.decoder.room() : std::span<char>(errBuffer);
            const ssize_t got = ::read(fds[i].fd, space.data(), space.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                (isOut ? outRead : errRead).reset();
                continue;
            }
            if (isOut) {
                result.outBytes += static_cast<std::size_t>(got);
                if (result.outBytes > options.memoryLimitBytes) {
                    result.outputTooLarge = true;
                    child.kill();
                    outRead.reset();
                    errRead.reset();
                    break;
                }
                // Decoded as it arrives; after a failure the rest is drained so that the
                // reader's exit status still tells what happened.
                if (!result.decodeError) {
                    try {
                        result.decoder.received(static_cast<std::size_t>(got));
                    } catch (...) {
                        result.decodeError = std::current_exception();
                    }
                }
            } else {
                // Warnings beyond the first ones are counted and dropped: a looping libmdb
                // prints without end.
                if (result.err.size() < stderrKeep)
                    result.err.append(space.data(), std::min(static_cast<std::size_t>(got),
                                                             stderrKeep - result.err.size()));
                result.warnings +=
                    static_cast<std::size_t>(std::count(space.data(), space.data() + got, '\n'));
                if (result.warnings > options.warningLimit) {
                    result.tooManyWarnings = true;
                    child.kill();
                    outRead.reset();
                    errRead.reset();
                    break;
                }
            }
        }
    }
    result.status = child.wait();
}

std::string firstLine(const std::string &s)
{
    std::size_t a = 0;
    while (a < s.size() && (s[a] == '\n' || s[a] == ' '))
        ++a;
    const std::size_t b = s.find('\n', a);
    std::string line = s.substr(a, b == std::string::npos ? std::string::npos : b - a);
    if (line.size() > 200)
        line.resize(200);
    return line;
}

std::string describeFailure(const Outcome &r, const ReadOptions &options, const Limits &limits)
{
    const std::string detail = r.err.empty() ? "" : " (" + firstLine(r.err) + ")";
    if (r.tooManyWarnings)
        return "the file is damaged: reading it gave more than " +
               std::to_string(options.warningLimit) + " warnings" + detail;
    if (r.cpuExceeded)
        return "the file is damaged: reading it took more than " +
               std::to_string(limits.cpu.count()) + " ms of processor time" + detail;
    if (r.timedOut)
        return "the file is damaged: reading it took longer than " +
               std::to_string(limits.wall.count()) + " ms" + detail;
    if (r.outputTooLarge)
        return "the file is damaged: it yields more data than the memory limit allows";
    // glib aborts on a failed allocation; the sanitizer's memory limit ends the process itself.
    const bool memory = r.err.find("alloc") != std::string::npos ||
                        r.err.find("memory") != std::string::npos ||
                        r.err.find("rss limit") != std::string::npos;
    const bool killed = WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGKILL;
    if (memory || killed)
        return "the file is damaged: reading it exceeded the memory limit of " +
               std::to_string(options.memoryLimitBytes >> 20) + " MiB";
    if (WIFSIGNALED(r.status)) {
        const int sig = WTERMSIG(r.status);
        if (sig == SIGXCPU)
            return "the file is damaged: reading it exceeded the time limit" + detail;
        if (sig == SIGSYS)
            return "the file is damaged: reading it made the reader process attempt what its "
                   "sandbox forbids" +
                   detail;
        return "the file is damaged: the reader process crashed (signal " + std::to_string(sig) +
               ")" + detail;
    }
    return "the file is damaged: the reader process failed (exit status " +
           std::to_string(WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1) + ")" + detail;
}

// How a reader process that wrote nothing ended.
std::string howItEnded(const Outcome &r, const Limits &limits)
{
    if (r.timedOut)
        return "it took longer than " + std::to_string(limits.wall.count()) + " ms";
    if (r.cpuExceeded)
        return "it took more than " + std::to_string(limits.cpu.count()) + " ms of processor time";
    if (WIFSIGNALED(r.status))
        return "it crashed (signal " + std::to_string(WTERMSIG(r.status)) + ")";
    if (WIFEXITED(r.status))
        return "it exited with status " + std::to_string(WEXITSTATUS(r.status));
    return "its end is unknown";
}

} // namespace

std::string readerProgramPath()
{
    const std::string folder = core::executableFolder();
    if (folder.empty())
        throw ReaderUnavailable("the reader program cannot be found: /proc/self/exe is unreadable");
    return core::findInstalledFile(folder, core::InstalledPart::Program, "korvane-jetread").path;
}

void checkReaderProgram(const std::string &program)
{
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw ReaderUnavailable(program + core::isMissing);
    if (::access(program.c_str(), X_OK) != 0)
        throw ReaderUnavailable(program + " cannot be run: " + std::strerror(errno));
}

void probeReaderProgram(const std::string &program)
{
    checkReaderProgram(program);
    // Started without a file, the reader prints its usage and ends at once; 127 means it could
    // not be started at all.
    ReadOptions options;
    options.timeout = std::chrono::milliseconds(5000);
    Outcome r;
    Limits limits{options.timeout, options.timeout};
    runReader(r, program, {}, {}, options, limits);
    if (WIFEXITED(r.status) && WEXITSTATUS(r.status) == 127)
        throw ReaderUnavailable(program + " cannot be started" +
                                (r.err.empty() ? std::string() : " (" + firstLine(r.err) + ")"));
}

std::chrono::milliseconds readTimeLimit(std::uintmax_t fileSize)
{
    // A sound read uses about 15 ms of processor time to start and 1.3 ms per MiB (50 ms for the
    // 27 MB 30-year network files), and 5-11 ms per MiB where libmdb reads a file too large to
    // copy into memory page by page: base and rate leave a margin of at least thirty times that
    // for network files, several times for the largest. A sanitizer build runs several times
    // slower.
    constexpr std::uintmax_t baseMs = 500;
    constexpr std::uintmax_t msPerMiB = 40;
#if KORVANE_ASAN
    constexpr std::uintmax_t slowdown = 4;
#else
    constexpr std::uintmax_t slowdown = 1;
#endif
    return std::chrono::milliseconds(
        static_cast<std::int64_t>(slowdown * (baseMs + fileSize * msPerMiB / (1u << 20))));
}

namespace {

// Runs the reader and turns what it gave into the file's tables, or the reason why not.
Database readWithReader(const std::string &program, const std::string &path,
                        const ReadOptions &options, Limits &limits, const Unpacking &unpacking = {})
{
    Outcome r;
    runReader(r, program, path, options.tables, options, limits, unpacking);
    // The reader writes its signature before it looks at the file (libmdb's warnings about the
    // file come after it): without it, the reader never ran (127: exec failed in the child, or the
    // dynamic loader could not start the program) or is not the reader it should be. Either way the
    // program, not the file, is at fault.
    if (r.outBytes == 0 && !r.tooManyWarnings) {
        const std::string detail = r.err.empty() ? "" : " (" + firstLine(r.err) + ")";
        if (WIFEXITED(r.status) && WEXITSTATUS(r.status) == 127)
            throw ReaderUnavailable(program + " cannot be started" + detail);
        throw ReaderUnavailable(
            program + " ended without writing anything: " + howItEnded(r, limits) + detail);
    }
    Database db;
    try {
        if (r.decodeError)
            std::rethrow_exception(r.decodeError);
        db = r.decoder.finish();
    } catch (const wire::ReaderFailure &e) {
        fail(path, e.what());
    } catch (const wire::FormatError &e) {
        const bool clean = WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0 && !r.timedOut &&
                           !r.cpuExceeded && !r.outputTooLarge && !r.tooManyWarnings;
        fail(path, clean ? std::string("the reader's output is malformed: ") + e.what()
                         : describeFailure(r, options, limits));
    } catch (const std::exception &e) {
        fail(path, std::string("the reader's output cannot be used: ") + e.what());
    }
    // A status of -1: the child was reaped elsewhere (SIGCHLD ignored); the complete stream with
    // its end record is then proof enough.
    const bool exitedCleanly =
        r.status == -1 || (WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
    if (r.timedOut || r.cpuExceeded || r.outputTooLarge || r.tooManyWarnings || !exitedCleanly)
        fail(path, describeFailure(r, options, limits));

    // libmdb ends a table silently where a page is damaged: compare with the stated row count.
    for (const Table &t : db.tables) {
        if (options.rows && t.storedRowCount() >= 0 &&
            static_cast<std::int64_t>(t.rowCount()) != t.storedRowCount())
            fail(path, "the file is damaged: table \"" + t.name() + "\" holds " +
                           std::to_string(t.rowCount()) + " readable rows but states " +
                           std::to_string(t.storedRowCount()));
    }
    if (options.requireTables) {
        for (const std::string &name : options.tables)
            if (db.table(name) == nullptr)
                fail(path, "the table \"" + name + "\" is missing");
    }
    return db;
}

// The time allowed for unpacking up to size bytes: inflating runs at hundreds of MB a second,
// this allows a tenth of that.
std::chrono::milliseconds unpackTimeLimit(std::uintmax_t size)
{
#if KORVANE_ASAN
    constexpr std::uintmax_t slowdown = 4;
#else
    constexpr std::uintmax_t slowdown = 1;
#endif
    return std::chrono::milliseconds(
        static_cast<std::int64_t>(slowdown * (500 + size * 10 / (1u << 20))));
}

class MemoryFile {
public:
    MemoryFile() : m_fd(::memfd_create("korvane-unpacked", MFD_CLOEXEC | MFD_ALLOW_SEALING)) {}
    ~MemoryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

Database readDatabase(const std::string &path, const ReadOptions &options)
{
    // The installation first: a missing reader is never reported as a fault of the file.
    const std::string program =
        options.readerProgram.empty() ? readerProgramPath() : options.readerProgram;
    checkReaderProgram(program);
    const std::uintmax_t size = checkFile(path);
    Limits limits;
    limits.cpu = options.cpuTimeout.count() > 0 ? options.cpuTimeout : readTimeLimit(size);
    limits.wall = options.timeout.count() > 0 ? options.timeout : limits.cpu * 4;
    return readWithReader(program, path, options, limits);
}

ArchivedDatabase readArchivedDatabase(const std::string &path, const ReadOptions &options)
{
    const std::string program =
        options.readerProgram.empty() ? readerProgramPath() : options.readerProgram;
    checkReaderProgram(program);
    const std::uintmax_t size = checkArchive(path, options);
    MemoryFile entry;
    if (entry.fd() < 0)
        throw ReadError(std::string("cannot make room to unpack an archive: ") +
                        std::strerror(errno));
    Unpacking unpacking;
    unpacking.entryFd = entry.fd();
    unpacking.limit = options.memoryLimitBytes;
    const std::uintmax_t most =
        std::min<std::uintmax_t>(options.memoryLimitBytes, size * archive::maximumPackingRatio);
    Limits limits;
    limits.cpu = options.cpuTimeout.count() > 0 ? options.cpuTimeout : unpackTimeLimit(most);
    limits.wall = options.timeout.count() > 0 ? options.timeout : limits.cpu * 4;

    ArchivedDatabase result;
    result.db = readWithReader(program, path, options, limits, unpacking);
    // The reader sealed the file before it read it: these are the bytes it read.
    const int seals = ::fcntl(entry.fd(), F_GET_SEALS);
    if (seals < 0 || (seals & F_SEAL_WRITE) == 0)
        fail(path, "the reader did not seal the file it unpacked");
    struct stat st {};
    if (::fstat(entry.fd(), &st) != 0)
        fail(path, std::string("the unpacked file cannot be read: ") + std::strerror(errno));
    result.bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < result.bytes.size()) {
        const ssize_t n = ::pread(entry.fd(), result.bytes.data() + got, result.bytes.size() - got,
                                  static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(path, std::string("the unpacked file cannot be read: ") +
                           (n < 0 ? std::strerror(errno) : "it is shorter than it was"));
        got += static_cast<std::size_t>(n);
    }
    return result;
}

FileFormat fileFormatOf(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileFormat::Other;
    char head[jetHeadSize] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    const std::string_view start(head, got > 0 ? static_cast<std::size_t>(got) : 0);
    if (isJetStart(start))
        return FileFormat::Jet;
    if (isZipStart(start))
        return FileFormat::Zip;
    return FileFormat::Other;
}

} // namespace korvane::jet
