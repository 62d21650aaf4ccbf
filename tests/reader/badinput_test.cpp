// Bad input never crashes or hangs: each case ends in a ReadError with a clear message, within the
// reader's time limits. Also: the reader never changes the file, and the client survives a reader
// process that hangs, floods its standard error, crashes or writes garbage.

#include "jet/reader.h"
#include "readertestsupport.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace korvane::jet;
using namespace readertest;

namespace {

// A file that passes the cheap checks: Jet 4 signature on page 0, three pages.
std::string fakeJet4(std::size_t pages = 3)
{
    std::string bytes(pages * 4096, '\0');
    std::memcpy(&bytes[4], "Standard Jet DB", 16);
    bytes[0x14] = 1;
    return bytes;
}

struct Outcome {
    std::string message;
    double seconds = 0;
};

Outcome readExpectingError(const std::filesystem::path &file, const ReadOptions &options = {})
{
    const auto start = std::chrono::steady_clock::now();
    Outcome o;
    try {
        readDatabase(file.string(), options);
        ADD_FAILURE() << "no ReadError for " << file;
    } catch (const ReadError &e) {
        o.message = e.what();
    }
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return o;
}

struct BadFile {
    const char *name;
    std::function<bool(const TempDir &, std::filesystem::path &)> make; // false: skip
    const char *expected;                                               // part of the message
};

bool fromReal(const char *realName, const std::function<void(std::string &)> &damage,
              const TempDir &dir, std::filesystem::path &out)
{
    const auto real = realDb(realName);
    if (real.empty())
        return false;
    std::string bytes = readAll(real);
    damage(bytes);
    out = dir.file(std::string("damaged-") + realName);
    writeAll(out, bytes);
    return true;
}

// In every property blob ("MR2\0" in Jet 4, "KKD\0" in Jet 3), sets the length of the record
// after the name list to zero: libmdb's catalogue reader then loops for ever, allocating.
void zeroPropertyRecords(std::string &bytes, const char *signature)
{
    const std::string sig(signature, 4);
    int patched = 0;
    for (auto at = bytes.find(sig); at != std::string::npos; at = bytes.find(sig, at + 1)) {
        std::uint32_t firstLength;
        std::memcpy(&firstLength, &bytes[at + 4], 4);
        if (firstLength < 6 || firstLength > 5000 || at + 8 + firstLength > bytes.size())
            continue;
        std::memset(&bytes[at + 4 + firstLength], 0, 4);
        ++patched;
    }
    ASSERT_GT(patched, 0);
}

// In every property blob, makes the first record one of length zero and of an unknown type: libmdb
// then prints "Unknown record type" for ever without moving on.
void unknownPropertyRecords(std::string &bytes, const char *signature)
{
    const std::string sig(signature, 4);
    int patched = 0;
    for (auto at = bytes.find(sig); at != std::string::npos; at = bytes.find(sig, at + 1)) {
        std::uint32_t firstLength;
        std::memcpy(&firstLength, &bytes[at + 4], 4);
        if (firstLength < 6 || firstLength > 5000 || at + 8 + firstLength > bytes.size())
            continue;
        std::memset(&bytes[at + 4], 0, 4);
        bytes[at + 8] = '\x99';
        bytes[at + 9] = 0;
        ++patched;
    }
    ASSERT_GT(patched, 0);
}

// Zeroes the data pages of user tables (type 1, owned by a table definition other than the
// catalogue's on page 2): their rows are gone while the definitions still count them.
void zeroUserDataPages(std::string &bytes, std::size_t pageSize)
{
    int zeroed = 0;
    for (std::size_t page = 3; page < bytes.size() / pageSize; ++page) {
        char *p = &bytes[page * pageSize];
        std::uint32_t owner;
        std::memcpy(&owner, p + 4, 4);
        if (p[0] != 1 || owner <= 2 || owner >= bytes.size() / pageSize ||
            bytes[owner * pageSize] != 2)
            continue;
        std::memset(p, 0, pageSize);
        ++zeroed;
    }
    ASSERT_GT(zeroed, 0);
}

const BadFile badFiles[] = {
    {"Missing",
     [](const TempDir &d, auto &p) {
         p = d.file("nothing.mdb");
         return true;
     },
     "does not exist"},
    {"Folder",
     [](const TempDir &d, auto &p) {
         p = d.path();
         return true;
     },
     "folder"},
    {"Empty",
     [](const TempDir &d, auto &p) {
         p = d.file("empty.mdb");
         writeAll(p, "");
         return true;
     },
     "empty"},
    {"Text",
     [](const TempDir &d, auto &p) {
         p = d.file("text.mdb");
         writeAll(p, std::string(9000, 'x') + "\nnot a database\n");
         return true;
     },
     "not a Jet"},
    {"Zeros",
     [](const TempDir &d, auto &p) {
         p = d.file("zeros.mdb");
         writeAll(p, std::string(16384, '\0'));
         return true;
     },
     "not a Jet"},
    {"UnknownVersion",
     [](const TempDir &d, auto &p) {
         p = d.file("v5.mdb");
         std::string b = fakeJet4();
         b[0x14] = 5;
         writeAll(p, b);
         return true;
     },
     "unsupported format"},
    {"SignatureThenZeros",
     [](const TempDir &d, auto &p) {
         p = d.file("hollow.mdb");
         writeAll(p, fakeJet4(8));
         return true;
     },
     "damaged"},
    {"TruncatedMidPage",
     [](const TempDir &d, auto &p) {
         return fromReal(
             "DateTestDatabase.mdb", [](std::string &b) { b.resize(100000); }, d, p);
     },
     "whole number"},
    {"Jet3TruncatedToHalfItsPages",
     [](const TempDir &d, auto &p) {
         return fromReal(
             "nwind.mdb", [](std::string &b) { b.resize(b.size() / 2 / 2048 * 2048); }, d, p);
     },
     "damaged"},
    {"Jet4DataPageZeroed",
     [](const TempDir &d, auto &p) {
         return fromReal(
             "DateTestDatabase.mdb", [](std::string &b) { zeroUserDataPages(b, 4096); }, d, p);
     },
     "damaged"},
    {"Jet4CatalogueLoops",
     [](const TempDir &d, auto &p) {
         return fromReal(
             "DateTestDatabase.mdb", [](std::string &b) { zeroPropertyRecords(b, "MR2"); }, d, p);
     },
     "damaged"},
    {"Jet4CatalogueWarnsWithoutEnd",
     [](const TempDir &d, auto &p) {
         return fromReal(
             "DateTestDatabase.mdb", [](std::string &b) { unknownPropertyRecords(b, "MR2"); }, d,
             p);
     },
     "more than 100 warnings (Unknown record type"},
    {"Jet3CatalogueLoops",
     [](const TempDir &d, auto &p) {
         return fromReal(
             "nwind.mdb", [](std::string &b) { zeroPropertyRecords(b, "KKD"); }, d, p);
     },
     "damaged"},
};

void PrintTo(const BadFile &f, std::ostream *os)
{
    *os << f.name;
}

} // namespace

class BadInput : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadInput, EndsInAClearReadErrorWithinSeconds)
{
    TempDir dir;
    std::filesystem::path file;
    if (!GetParam().make(dir, file))
        GTEST_SKIP() << "the real database folder is absent";
    const Outcome o = readExpectingError(file);
    EXPECT_NE(o.message.find(GetParam().expected), std::string::npos) << o.message;
    EXPECT_NE(o.message.find(file.filename().string()), std::string::npos) << o.message;
    // Never later than the reader's wall-clock limit (four times its processor time), whatever
    // the load; on an idle machine the loops end after the processor time.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    const double wall = 4 * std::chrono::duration<double>(readTimeLimit(ec ? 0 : size)).count();
    EXPECT_LT(o.seconds, wall + 2.0) << o.message;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(badFiles),
                         [](const auto &test) { return std::string(test.param.name); });

TEST(ReadDatabase, AMissingTableIsAnErrorNamingIt)
{
    const auto file = realDb("DateTestDatabase.mdb");
    if (file.empty())
        GTEST_SKIP() << "the real database folder is absent";
    ReadOptions options;
    options.tables = {"DATETEST", "STAT"};
    const Outcome o = readExpectingError(file, options);
    EXPECT_NE(o.message.find("\"STAT\" is missing"), std::string::npos) << o.message;

    options.requireTables = false;
    const Database db = readDatabase(file.string(), options);
    ASSERT_EQ(db.tables.size(), 1u);
    EXPECT_EQ(db.tables[0].name(), "DateTest");
}

TEST(ReadDatabase, LeavesTheFilesBytesAndTimeUnchanged)
{
    const auto real = realDb("DateTestDatabase.mdb");
    if (real.empty())
        GTEST_SKIP() << "the real database folder is absent";
    TempDir dir;
    const std::filesystem::path file = dir.file("copy.mdb");
    const std::string before = readAll(real);
    writeAll(file, before);
    struct stat st1 {};
    ASSERT_EQ(::stat(file.c_str(), &st1), 0);
    ::usleep(20000); // a write would show in the modification time
    const Database db = readDatabase(file.string());
    EXPECT_FALSE(db.tables.empty());
    struct stat st2 {};
    ASSERT_EQ(::stat(file.c_str(), &st2), 0);
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(st1.st_mtim.tv_sec, st2.st_mtim.tv_sec);
    EXPECT_EQ(st1.st_mtim.tv_nsec, st2.st_mtim.tv_nsec);
    EXPECT_EQ(st1.st_size, st2.st_size);
}

// The client's own guards, with stand-in reader programs.
struct FakeReader {
    const char *name;
    const char *script; // body of a shell script; $1 is the file
    const char *expected;
};

const FakeReader fakeReaders[] = {
    {"Hangs", "exec sleep 30", "took longer than"},
    {"PrintsWarningsWithoutEnd", "exec yes 'warning: page 5 from map does not match' >&2",
     "more than 100 warnings (warning: page 5 from map does not match)"},
    {"Crashes", "kill -SEGV $$", "crashed"},
    {"WritesGarbage", "printf 'hello, world'", "malformed"},
    {"FailsWithoutOutput", "echo 'something went wrong' >&2; exit 4", "something went wrong"},
    {"ReportsDamage",
     "printf 'KJR2\\004X\\043\\000\\000\\000the file is damaged: page 9 is gone'; exit 3",
     "the file is damaged: page 9 is gone"},
};

void PrintTo(const FakeReader &f, std::ostream *os)
{
    *os << f.name;
}

class Client : public ::testing::TestWithParam<FakeReader> {};

TEST_P(Client, TurnsAMisbehavingReaderIntoAReadError)
{
    TempDir dir;
    const std::filesystem::path file = dir.file("fake.mdb");
    writeAll(file, fakeJet4());
    const std::filesystem::path program = dir.file("fake-reader");
    writeAll(program, std::string("#!/bin/sh\n") + GetParam().script + "\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ReadOptions options;
    options.readerProgram = program.string();
    options.timeout = std::chrono::milliseconds(700);
    const Outcome o = readExpectingError(file, options);
    EXPECT_NE(o.message.find(GetParam().expected), std::string::npos) << o.message;
    EXPECT_LT(o.seconds, 4.0);
    // The reader process has been reaped: no child, not even a zombie, is left.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

INSTANTIATE_TEST_SUITE_P(Cases, Client, ::testing::ValuesIn(fakeReaders),
                         [](const auto &test) { return std::string(test.param.name); });

// A reader program that is missing or cannot start is the installation's fault, named as such.
// Missing or not executable, that is known before the file is looked at, whether the file is there
// or not; one that cannot be started, once it is started: by the probe, or by reading a file.
TEST(ReaderUnavailable, MissingUnrunnableOrUnstartableProgram)
{
    struct Case {
        const char *name;
        const char *script; // the program's text; null: no program at all
        bool executable;
        const char *expected; // after the program's path
    };
    const Case cases[] = {
        {"missing", nullptr, false, " is missing"},
        {"not executable", "#!/bin/sh\nexit 0\n", false, " cannot be run: Permission denied"},
        {"its interpreter is missing", "#!/nonexistent/sh\nexit 0\n", true,
         " cannot be started (korvane-jetread: cannot be started)"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        const std::filesystem::path program = dir.file("korvane-jetread");
        if (c.script) {
            writeAll(program, c.script);
            std::filesystem::permissions(program, c.executable
                                                      ? std::filesystem::perms::owner_all
                                                      : std::filesystem::perms::owner_read);
        }
        const std::string expected = program.string() + c.expected;
        const std::filesystem::path file = dir.file("present.mdb");
        writeAll(file, fakeJet4());
        std::vector<std::function<void()>> uses = {[&] { probeReaderProgram(program.string()); },
                                                   [&] {
                                                       ReadOptions options;
                                                       options.readerProgram = program.string();
                                                       readDatabase(file.string(), options);
                                                   }};
        if (!c.executable)
            uses.push_back([&] {
                ReadOptions options;
                options.readerProgram = program.string();
                readDatabase(dir.file("absent.mdb"), options);
            });
        for (const auto &use : uses) {
            try {
                use();
                ADD_FAILURE() << c.name << ": no error";
            } catch (const ReaderUnavailable &e) {
                EXPECT_EQ(std::string(e.what()), expected) << c.name;
            } catch (const ReadError &e) {
                ADD_FAILURE() << c.name << ": not ReaderUnavailable: " << e.what();
            }
        }
    }
}

TEST(ReaderUnavailable, TheDefaultReaderIsTheOneBesideTheProgram)
{
    const std::string path = readerProgramPath();
    EXPECT_EQ(std::filesystem::path(path).filename(), "korvane-jetread");
    EXPECT_EQ(std::filesystem::path(path).parent_path(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path());
    EXPECT_NO_THROW(probeReaderProgram(path));
}

// Without a time limit of its own, a read gets one from the file's size: a reader of a small file
// that loops is stopped after half a second of processor time, not after a fixed quarter of a
// minute (one that waits without using the processor is stopped by the wall clock).
TEST(Client, StopsALoopingReaderAtTheProcessorTimeForTheFilesSize)
{
    TempDir dir;
    const std::filesystem::path file = dir.file("fake.mdb");
    writeAll(file, fakeJet4());
    const std::filesystem::path program = dir.file("fake-reader");
    writeAll(program, "#!/bin/sh\nwhile :; do :; done\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ReadOptions options;
    options.readerProgram = program.string();
    options.timeout = std::chrono::minutes(1); // only the processor time is to stop it, on any load
    const Outcome o = readExpectingError(file, options);
    const auto limit = readTimeLimit(std::filesystem::file_size(file));
    EXPECT_NE(
        o.message.find("took more than " + std::to_string(limit.count()) + " ms of processor time"),
        std::string::npos)
        << o.message;
    EXPECT_LT(limit, readTimeLimit(std::uintmax_t{27} << 20));
}
