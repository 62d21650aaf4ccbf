// The reader process's sandbox: a probe program enters it with the function the reader calls and
// then tries what a hijacked reader would (a socket, a file opened for writing, a program started,
// a child, writing to its file, executable memory), and is killed by SIGSYS; what reading needs
// still works. The shipped reader runs under the filter while it reads.

#include "core/sanitizerbuild.h"
#include "jet/jetwriter.h"
#include "readertestsupport.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace korvane::jet;
using readertest::TempDir;

extern char **environ;

namespace {

constexpr bool sanitizerBuild()
{
    return KORVANE_ASAN;
}

std::string beside(const char *program)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string();
}

struct Spawned {
    pid_t pid = -1;
    int out = -1; // read end of the program's standard output
};

// Standard error goes to errorFile when one is named.
Spawned spawn(const std::vector<std::string> &args, const std::string &errorFile = {})
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    Spawned s;
    if (::posix_spawn(&s.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    s.out = pipeFds[0];
    return s;
}

struct Finished {
    int status = -1;
    std::string out;
};

Finished finish(const Spawned &s)
{
    Finished f;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(s.out, buf, sizeof buf)) > 0)
        f.out.append(buf, static_cast<std::size_t>(n));
    ::close(s.out);
    ::waitpid(s.pid, &f.status, 0);
    return f;
}

struct ProbeCase {
    const char *action;
    bool allowed;
};

void PrintTo(const ProbeCase &c, std::ostream *os)
{
    *os << c.action;
}

class Sandbox : public ::testing::TestWithParam<ProbeCase> {};

} // namespace

TEST_P(Sandbox, AllowsReadingAndKillsEverythingElse)
{
    TempDir dir;
    const std::filesystem::path file = dir.file("input.mdb");
    readertest::writeAll(file, std::string(8192, 'j'));
    const std::filesystem::path written = dir.file("written.txt");
    const Spawned s =
        spawn({beside("sandbox_probe"), GetParam().action, file.string(), written.string()});
    ASSERT_GT(s.pid, 0);
    const Finished f = finish(s);
    if (GetParam().allowed) {
        EXPECT_TRUE(WIFEXITED(f.status) && WEXITSTATUS(f.status) == 0) << f.status;
        EXPECT_EQ(f.out.rfind("allowed", 0), 0u) << f.out;
    } else {
        ASSERT_TRUE(WIFSIGNALED(f.status)) << "not killed: " << f.out;
        EXPECT_EQ(WTERMSIG(f.status), SIGSYS);
        EXPECT_EQ(f.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(written));
    EXPECT_EQ(readertest::readAll(file), std::string(8192, 'j'));
}

// Opening a file only to read it and writing to a descriptor other than the outputs are refused
// too, except in the sanitizer build, whose runtime reads /proc/self and the program's files to
// check its memory limit and to symbolise its reports, and probes memory through a pipe.
INSTANTIATE_TEST_SUITE_P(Cases, Sandbox,
                         ::testing::Values(ProbeCase{"work", true}, ProbeCase{"socket", false},
                                           ProbeCase{"open-write", false},
                                           ProbeCase{"open-read", sanitizerBuild()},
                                           ProbeCase{"exec", false}, ProbeCase{"fork", false},
                                           ProbeCase{"write-file", sanitizerBuild()},
                                           ProbeCase{"mmap-exec", false}),
                         [](const auto &test) {
                             std::string name = test.param.action;
                             std::erase(name, '-');
                             return name;
                         });

// The reader itself: while it reads (held in a write to a full pipe, since its output is larger
// than the pipe holds), it has no new privileges and runs under a seccomp filter.
TEST(Sandbox, TheReaderProcessReadsUnderTheFilter)
{
    TempDir dir;
    const std::filesystem::path file = dir.file("big.mdb");
    Table t("STAT", {{"id", ColumnType::Int32}, {"Sign", ColumnType::Text, 0}});
    for (int i = 0; i < 20000; ++i)
        t.appendRow({std::int64_t{i}, std::string(i % 2 ? "BUY" : "SELL")});
    writeDatabase(file.string(), JetVersion::Jet4, {t});

    const Spawned s = spawn({beside("korvane-jetread"), file.string()});
    ASSERT_GT(s.pid, 0);
    const std::string statusPath = "/proc/" + std::to_string(s.pid) + "/status";
    std::string seccomp, noNewPrivs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seccomp != "2" && std::chrono::steady_clock::now() < deadline) {
        std::ifstream status(statusPath);
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Seccomp:", 0) == 0)
                seccomp = line.substr(line.find_first_not_of(" \t", 8));
            else if (line.rfind("NoNewPrivs:", 0) == 0)
                noNewPrivs = line.substr(line.find_first_not_of(" \t", 11));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Finished f = finish(s);
    EXPECT_EQ(seccomp, "2"); // filter mode
    EXPECT_EQ(noNewPrivs, "1");
    EXPECT_TRUE(WIFEXITED(f.status) && WEXITSTATUS(f.status) == 0) << f.status;
    EXPECT_GT(f.out.size(), 200000u);
}

// The sanitizer build keeps its reports inside the sandbox: the runtime may read what it needs to
// name the faulting line.
TEST(Sandbox, ASanitizerReportInsideItIsComplete)
{
    if (!sanitizerBuild())
        GTEST_SKIP() << "not a sanitizer build";
    TempDir dir;
    const std::filesystem::path file = dir.file("input.mdb");
    readertest::writeAll(file, std::string(8192, 'j'));
    const std::filesystem::path errors = dir.file("errors.txt");
    const Finished f =
        finish(spawn({beside("sandbox_probe"), "overflow", file.string()}, errors.string()));
    const std::string report = readertest::readAll(errors);
    EXPECT_FALSE(WIFSIGNALED(f.status) && WTERMSIG(f.status) == SIGSYS) << report;
    EXPECT_NE(report.find("ERROR: AddressSanitizer: heap-buffer-overflow"), std::string::npos)
        << report;
    EXPECT_NE(report.find("sandboxprobe.cpp:"), std::string::npos) << report;
}
