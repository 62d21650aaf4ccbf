// Replacing a file whole, and only a regular file.
#include "core/filereplace.h"

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using korvane::core::FileReplaceError;
using korvane::core::FileReplacement;
using korvane::core::replaceFile;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an error of its own.
std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::string &path, const std::string &text)
{
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

// Directory iteration leaves out "." and ".." but not other names with a leading dot, so a
// leftover temporary file shows under whatever name it has.
std::set<std::string> entries(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

void writeAll(FileReplacement &r, const std::string &text)
{
    r.writeAt(0, text.data(), text.size());
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder of its own,
// removed with its content when the fixture goes.
class Folder : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    std::string file(const std::string &name) const
    {
        return m_dir.path().toStdString() + "/" + name;
    }
    std::string folder() const { return m_dir.path().toStdString(); }
};

// What stands at the target, made by make (false with a reason when the system refuses).
struct NonRegularCase {
    const char *name;
    bool (*make)(const std::string &path, std::string &why);
};

const NonRegularCase nonRegularCases[] = {
    {"CharacterDevice",
     [](const std::string &path, std::string &why) {
         // /dev/null's numbers: harmless even if something did write to it.
         if (::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0)
             return true;
         // Making a device node usually needs privileges an ordinary user lacks, so the reason is
         // kept for the skip message.
         why = std::string("mknod: ") + std::strerror(errno);
         return false;
     }},
    {"Fifo",
     [](const std::string &path, std::string &) { return ::mkfifo(path.c_str(), 0644) == 0; }},
    {"Socket",
     [](const std::string &path, std::string &why) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // An equal length is refused too, because the copy below takes size() + 1 bytes to
         // include the closing zero.
         if (path.size() >= sizeof address.sun_path) {
             why = "the temporary folder's path is too long for a socket";
             return false;
         }
         std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         // bind creates the socket's entry in the folder, and the entry stays after the descriptor
         // is closed.
         const bool bound = ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
         ::close(s);
         return bound;
     }},
    {"Folder",
     [](const std::string &path, std::string &) { return ::mkdir(path.c_str(), 0755) == 0; }},
    {"LinkToARegularFile",
     [](const std::string &path, std::string &) {
         writeText(path + ".real", "real");
         return ::symlink((path + ".real").c_str(), path.c_str()) == 0;
     }},
    {"DanglingLink",
     [](const std::string &path, std::string &) {
         // lstat finds this link while stat would report nothing there, so a check that follows
         // links would take the target for a free name.
         return ::symlink((path + ".nowhere").c_str(), path.c_str()) == 0;
     }},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test beside the one in Folder.
class NonRegularTarget : public Folder, public ::testing::WithParamInterface<NonRegularCase> {};

TEST_P(NonRegularTarget, isRefusedAndNothingIsCreated)
{
    const std::string target = file("target");
    std::string why;
    if (!GetParam().make(target, why))
        GTEST_SKIP() << "cannot make a " << GetParam().name << " here: " << why;
    struct stat before {};
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    // Listed after make, so that the ".real" file beside a link counts as present from the start.
    const auto namesBefore = entries(folder());

    bool called = false;
    try {
        replaceFile(target, [&](FileReplacement &) { called = true; });
        ADD_FAILURE() << "replaced";
    } catch (const FileReplaceError &e) {
        EXPECT_EQ(std::string(e.what()), target + " is not a regular file");
    }
    // The refusal has to come before the writer is called at all.
    EXPECT_FALSE(called);
    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(entries(folder()), namesBefore);
    if (std::string(GetParam().name) == "LinkToARegularFile") {
        EXPECT_EQ(readText(target + ".real"), "real");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NonRegularTarget, ::testing::ValuesIn(nonRegularCases),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(Folder, aRegularFileIsReplacedWholeKeepingItsPermissions)
{
    const std::string target = file("data.bin");
    // Writing "new" over the start of this longer text would leave its tail behind, which the
    // comparison of the whole content would catch.
    writeText(target, "the old content, longer than the new");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    replaceFile(target, [](FileReplacement &r) { writeAll(r, "new"); });
    EXPECT_EQ(readText(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(folder()), std::set<std::string>{"data.bin"});

    const std::string fresh = file("fresh.bin");
    replaceFile(fresh, [](FileReplacement &r) { writeAll(r, "made"); });
    EXPECT_EQ(readText(fresh), "made");
    EXPECT_EQ(entries(folder()), (std::set<std::string>{"data.bin", "fresh.bin"}));
}

// A writer that fails halfway, a replacement abandoned, and a target that turns into a FIFO
// before the commit: each leaves the old file whole and no temporary file behind.
TEST_F(Folder, aFailureLeavesTheOldFileWholeAndNoTemporaryFile)
{
    const std::string target = file("data.bin");
    const std::string old = "old content";
    writeText(target, old);

    EXPECT_THROW(replaceFile(target,
                             [](FileReplacement &r) {
                                 // Some text is already written when the exception comes, so the
                                 // cleanup is tried on a file with content.
                                 writeAll(r, "half of the new con");
                                 throw std::runtime_error("the writer failed");
                             }),
                 std::runtime_error);
    EXPECT_EQ(readText(target), old);
    EXPECT_EQ(entries(folder()), std::set<std::string>{"data.bin"});

    {
        // There is no commit before the closing brace, so the destructor has to remove the
        // temporary file.
        FileReplacement abandoned(target);
        writeAll(abandoned, "never committed");
        // A rename cannot cross file systems, and a temporary file in the target's own folder does
        // not have to.
        EXPECT_EQ(fs::path(abandoned.temporaryPath()).parent_path(), fs::path(folder()));
        EXPECT_EQ(entries(folder()).size(), 2u);
    }
    EXPECT_EQ(readText(target), old);
    EXPECT_EQ(entries(folder()), std::set<std::string>{"data.bin"});

    const std::string swapped = file("swapped");
    writeText(swapped, old);
    FileReplacement r(swapped);
    writeAll(r, "new");
    // The target is a regular file when r is built and a FIFO at the commit, so its kind has to be
    // checked again there.
    ASSERT_EQ(::unlink(swapped.c_str()), 0);
    ASSERT_EQ(::mkfifo(swapped.c_str(), 0644), 0);
    try {
        r.commit();
        ADD_FAILURE() << "committed over a FIFO";
    } catch (const FileReplaceError &e) {
        EXPECT_EQ(std::string(e.what()), swapped + " is not a regular file");
    }
    // r lives until the end of the test, so leaving the removal to its destructor would be too
    // late for the listing below.
    r.discard();
    struct stat st {};
    ASSERT_EQ(::lstat(swapped.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(entries(folder()), (std::set<std::string>{"data.bin", "swapped"}));
}

// Two replacements of one file at once each write their own temporary file; the last commit
// wins whole.
TEST_F(Folder, temporaryNamesAreUnique)
{
    const std::string target = file("data.bin");
    FileReplacement first(target);
    FileReplacement second(target);
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    // If both wrote to one shared file, the shorter text over the longer would give "second the
    // longer one".
    writeAll(first, "first, the longer one");
    writeAll(second, "second");
    first.commit();
    EXPECT_EQ(readText(target), "first, the longer one");
    // The file at the target is by now the one that first put there, and second must replace it
    // all the same.
    second.commit();
    EXPECT_EQ(readText(target), "second");
    EXPECT_EQ(entries(folder()), std::set<std::string>{"data.bin"});
}

TEST_F(Folder, aMissingFolderIsACreateError)
{
    const std::string target = file("no/such/data.bin");
    try {
        // The constructor already needs the folder, so the error is expected here, before any
        // write or commit.
        FileReplacement r(target);
        ADD_FAILURE() << "created";
    } catch (const FileReplaceError &e) {
        // The message names the target the caller asked for, not the temporary file, and ends with
        // the system's text for ENOENT.
        EXPECT_EQ(std::string(e.what()), "cannot create " + target + ": No such file or directory");
    }
}

} // namespace
