// Where the network file is looked for: a file named on the command line, else beside the
// program, else in the user's data folder.
#include "netfile/networklocation.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace korvane::netfile;
namespace fs = std::filesystem;

namespace {

// The program's folder and the user's data folder, side by side in a temporary folder.
class Places {
public:
    Places() : m_root(m_dir.path().toStdString() + "/")
    {
        fs::create_directories(program());
        fs::create_directories(data());
    }
    std::string program() const { return m_root + "bin/"; }
    std::string data() const { return m_root + "data/korvane/"; }
    std::string root() const { return m_root; }
    static void put(const std::string &path) { std::ofstream(path) << "x"; }

private:
    QTemporaryDir m_dir;
    std::string m_root;
};

} // namespace

TEST(NetworkLocation, BesideTheProgramThenInTheDataFolder)
{
    struct Case {
        const char *name;
        const char *beside; // file name put beside the program, or null
        const char *inData; // file name put into the data folder, or null
        bool installed;
        bool fromData; // the location is in the data folder (else beside the program)
        const char *fileName;
        bool found;
        bool programWritable; // the user may write beside the program
    };
    const Case cases[] = {
        {"beside", "KOR.ntw", nullptr, false, false, "KOR.ntw", true, true},
        {"beside, any case", "kor.NTW", nullptr, true, false, "kor.NTW", true, true},
        {"beside wins", "KOR.ntw", "KOR.ntw", true, false, "KOR.ntw", true, true},
        {"in the data folder", nullptr, "Kor.ntw", false, true, "Kor.ntw", true, true},
        {"missing: expected beside a program of its own", nullptr, nullptr, false, false, "KOR.ntw",
         false, true},
        {"missing: expected in the data folder when installed", nullptr, nullptr, true, true,
         "KOR.ntw", false, true},
        {"another name is no network file", "KOR.ntw.zip", "KOR0512.ntw", true, true, "KOR.ntw",
         false, true},
        // Where installs go when the program's folder is not the user's to write.
        {"the data folder wins over an unwritable program folder", "KOR.ntw", "KOR.ntw", true, true,
         "KOR.ntw", true, false},
        {"an unwritable program folder still serves alone", "KOR.ntw", nullptr, false, false,
         "KOR.ntw", true, false},
    };
    for (const Case &c : cases) {
        Places places;
        if (c.beside)
            Places::put(places.program() + c.beside);
        if (c.inData)
            Places::put(places.data() + c.inData);
        const NetworkFileLocation where = locateNetworkFile(
            {places.program(), places.data(), {}, c.installed, c.programWritable});
        const std::string folder = c.fromData ? places.data() : places.program();
        EXPECT_EQ(where.folder, folder) << c.name;
        EXPECT_EQ(where.path, folder + c.fileName) << c.name;
        EXPECT_EQ(where.found, c.found) << c.name;
    }
}

TEST(NetworkLocation, WithoutADataFolderOnlyBesideTheProgram)
{
    Places places;
    const NetworkFileLocation where = locateNetworkFile({places.program(), {}, {}, true});
    EXPECT_EQ(where.path, places.program() + "KOR.ntw");
    EXPECT_FALSE(where.found);
}

TEST(NetworkLocation, AFileNamedAsTheArgumentWinsWhateverItsName)
{
    Places places;
    Places::put(places.program() + "KOR.ntw");
    Places::put(places.data() + "KOR.ntw");
    const std::string other = places.root() + "downloads/KOR1226.ntw";
    fs::create_directories(places.root() + "downloads");
    Places::put(other);

    NetworkFileLocation where = locateNetworkFile({places.program(), places.data(), other, true});
    EXPECT_EQ(where.path, other);
    EXPECT_EQ(where.folder, places.root() + "downloads/");
    EXPECT_TRUE(where.found);

    // Named but missing: the others are not looked at.
    const std::string gone = places.root() + "downloads/gone.ntw";
    where = locateNetworkFile({places.program(), places.data(), gone, false});
    EXPECT_EQ(where.path, gone);
    EXPECT_EQ(where.folder, places.root() + "downloads/");
    EXPECT_FALSE(where.found);

    // A folder is searched for KOR.ntw in any case.
    Places::put(places.root() + "downloads/kor.ntw");
    where =
        locateNetworkFile({places.program(), places.data(), places.root() + "downloads", false});
    EXPECT_EQ(where.path, places.root() + "downloads/kor.ntw");
    EXPECT_TRUE(where.found);

    // A relative path is taken from the current folder.
    const std::string before = fs::current_path().string();
    fs::current_path(places.root());
    where = locateNetworkFile({places.program(), {}, "downloads/../downloads/KOR1226.ntw", false});
    fs::current_path(before);
    EXPECT_EQ(where.path, other);
    EXPECT_TRUE(where.found);
}

TEST(NetworkLocation, TheUsersDataFolderFollowsTheXdgRules)
{
    struct Case {
        const char *xdgDataHome;
        const char *home;
        const char *expected;
    };
    const Case cases[] = {
        {"/srv/anna/data", "/home/anna", "/srv/anna/data/korvane/"},
        {"/srv/anna/data/", nullptr, "/srv/anna/data/korvane/"},
        {nullptr, "/home/anna", "/home/anna/.local/share/korvane/"},
        {"", "/home/anna/", "/home/anna/.local/share/korvane/"},
        {"relative/data", "/home/anna", "/home/anna/.local/share/korvane/"},
        {nullptr, nullptr, ""},
        {"", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(userDataFolder(c.xdgDataHome, c.home), c.expected)
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
}
