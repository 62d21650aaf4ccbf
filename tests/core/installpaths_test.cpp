/*
 * Checks where the program looks for its own parts: first beside the executable, then in an
 * installed folder reached from it. The search order is tested on plain path strings, and the
 * lookup on real temporary folders that Prefix builds and removes again. A lookup returns a path
 * even when nothing is found, so the tests check path and found flag together.
 */
#include "core/installpaths.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace korvane::core;
namespace fs = std::filesystem;

namespace {

// A prefix folder with bin/ and whatever else a case puts into it.
class Prefix {
public:
    // m_root is built from m_dir, so m_dir must stay declared first; members are initialised in
    // declaration order.
    Prefix() : m_root(m_dir.path().toStdString() + "/") { fs::create_directories(m_root + "bin"); }
    std::string bin() const { return m_root + "bin/"; }
    std::string at(const std::string &relative) const { return m_root + relative; }
    void file(const std::string &relative) const
    {
        // An ofstream doesn't create missing folders, so the parents come first.
        fs::create_directories(fs::path(at(relative)).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a lookup runs.
        std::ofstream(at(relative)) << "x";
    }
    void folder(const std::string &relative) const { fs::create_directories(at(relative)); }

private:
    QTemporaryDir m_dir;
    std::string m_root;
};

} // namespace

// The order of the list is the search order. A folder given without its final slash gets one, and
// the second entry replaces bin by libexec for programs or share for data.
TEST(InstallPaths, BesideTheProgramThenTheInstalledFolderRelativeToIt)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(installFolders("/usr/bin/", InstalledPart::Program),
              (V{"/usr/bin/", "/usr/libexec/korvane/"}));
    EXPECT_EQ(installFolders("/usr/bin", InstalledPart::Data),
              (V{"/usr/bin/", "/usr/share/korvane/"}));
    EXPECT_EQ(installFolders("/opt/k/bin/", InstalledPart::Data),
              (V{"/opt/k/bin/", "/opt/k/share/korvane/"}));
    EXPECT_EQ(installFolders("/home/a/build/bin/", InstalledPart::Program),
              (V{"/home/a/build/bin/", "/home/a/build/libexec/korvane/"}));
}

TEST(InstallPaths, FoundBesideFirstElseInstalledElseExpectedWhereTheLayoutSays)
{
    // When the file is missing, the expected path depends on the folders: the installed place if
    // that folder exists, otherwise beside the program. A folder bearing the file's name doesn't
    // count as found.
    struct Case {
        const char *name;
        std::vector<std::string> files;   // relative to the prefix
        std::vector<std::string> folders; // relative to the prefix
        const char *expected;             // relative to the prefix
        bool found;
    };
    const Case cases[] = {
        {"build tree: beside", {"bin/korvane-jetread"}, {}, "bin/korvane-jetread", true},
        {"installed",
         {"libexec/korvane/korvane-jetread"},
         {},
         "libexec/korvane/korvane-jetread",
         true},
        {"beside wins over installed",
         {"bin/korvane-jetread", "libexec/korvane/korvane-jetread"},
         {},
         "bin/korvane-jetread",
         true},
        {"installation lost the file",
         {},
         {"libexec/korvane"},
         "libexec/korvane/korvane-jetread",
         false},
        {"no installation: expected beside", {}, {}, "bin/korvane-jetread", false},
        {"a folder of that name is no file",
         {},
         {"bin/korvane-jetread", "libexec/korvane"},
         "libexec/korvane/korvane-jetread",
         false},
    };
    for (const Case &c : cases) {
        // A new prefix for each case keeps files of one layout from satisfying the next.
        Prefix prefix;
        for (const std::string &f : c.files)
            prefix.file(f);
        for (const std::string &f : c.folders)
            prefix.folder(f);
        const InstalledFile result =
            findInstalledFile(prefix.bin(), InstalledPart::Program, "korvane-jetread");
        EXPECT_EQ(result.path, prefix.at(c.expected)) << c.name;
        EXPECT_EQ(result.found, c.found) << c.name;
    }
}

// The data folder alone decides, even while it is empty; the help file is then expected there but
// reported as not found.
TEST(InstallPaths, RunsInstalledWhenTheDataFolderLiesBesideBin)
{
    Prefix prefix;
    EXPECT_FALSE(runsInstalled(prefix.bin()));
    prefix.folder("share/korvane");
    EXPECT_TRUE(runsInstalled(prefix.bin()));
    const InstalledFile help = findInstalledFile(prefix.bin(), InstalledPart::Data, "KORVANE.hlp");
    EXPECT_EQ(help.path, prefix.at("share/korvane/KORVANE.hlp"));
    EXPECT_FALSE(help.found);
}

TEST(InstallPaths, TheRunningProgramsFolder)
{
    const std::string folder = executableFolder();
    // This must be an ASSERT, since back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(fs::is_regular_file(folder + "core_tests"));
}
