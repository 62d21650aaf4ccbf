// A new download copied over the network file while the program holds it: what was read stays as
// it was (the tables live in memory; the file is not kept open), nothing crashes, and opening
// again reads the new file. Both ways of replacing: rename over, and overwrite in place.

#include "jet/reader.h"
#include "netfile/networkfile.h"
#include "tests/support/filebytes.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tools/ntw/demo/demonetwork.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using korvane::testsupport::readBytes;

using namespace korvane;

// Overwrites the file through the same inode, as `cp new KOR.ntw` does: truncate, then write.
void overwriteInPlace(const std::string &path, const std::string &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    for (std::size_t done = 0; done < bytes.size();) {
        // In pieces, as a copy goes.
        const ssize_t n =
            ::write(fd, bytes.data() + done, std::min<std::size_t>(65536, bytes.size() - done));
        ASSERT_GT(n, 0);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// What a session shows of the file, walked through the record sets as the windows walk them.
std::vector<jet::Value> contents(netfile::NetworkFile &file)
{
    std::vector<jet::Value> v;
    jet::Recordset &stat = file.statSet();
    for (stat.moveFirst(); !stat.eof(); stat.moveNext())
        for (const char *field : {"ID", "Date", "Close", "Sign", "NetProfit", "HitRatio"})
            v.push_back(stat.field(field));
    jet::Recordset &names = file.idnameSet();
    names.setIndex("IDIDX");
    for (int id = 1; id <= 24; ++id)
        if (names.seekEqual(std::int64_t{id}))
            v.push_back(names.field("Name"));
    jet::Recordset &advice = file.adviceSet();
    for (advice.moveFirst(); !advice.eof(); advice.moveNext())
        v.push_back(advice.field("Advice"));
    jet::Recordset &version = file.versionSet();
    version.moveFirst();
    v.push_back(version.field("VerNo"));
    return v;
}

class FileReplaced : public ::testing::Test {
protected:
    // Three different downloads: other seeds, lengths and formats.
    std::string write(const std::string &name, jet::JetVersion format, int years, int seed)
    {
        const std::string path = m_dir.file(name);
        demo::DemoOptions options;
        options.end = testsupport::day(2026, 6, 30);
        options.years = years;
        options.seed = static_cast<std::uint64_t>(seed);
        demo::writeDemoNetwork(path, format, options);
        return path;
    }

    void SetUp() override
    {
        m_file = write("KOR.ntw", jet::JetVersion::Jet4, 1, 1);
        m_second = write("second.ntw", jet::JetVersion::Jet4, 2, 2);
        m_third = write("third.ntw", jet::JetVersion::Jet3, 1, 3);
        m_held = netfile::NetworkFile::open(m_dir.path() + "/");
        m_shown = contents(*m_held);
    }

    // The held file still shows what it read; a fresh open shows what expected shows.
    void expectHeldAndReopened(const std::string &expected)
    {
        EXPECT_EQ(contents(*m_held), m_shown);
        const auto reopened = netfile::NetworkFile::open(m_dir.path() + "/");
        const auto reference = netfile::NetworkFile::openFile(expected);
        EXPECT_EQ(contents(*reopened), contents(*reference));
        EXPECT_NE(contents(*reopened), m_shown);
    }

    testsupport::TempDir m_dir;
    std::string m_file, m_second, m_third;
    std::unique_ptr<netfile::NetworkFile> m_held;
    std::vector<jet::Value> m_shown;
};

TEST_F(FileReplaced, RenameOverKeepsWhatWasRead)
{
    // A download saved beside the file, then moved over it: the name now names a new inode.
    const std::string copy = m_dir.file("download.tmp");
    std::filesystem::copy_file(m_second, copy);
    ASSERT_EQ(std::rename(copy.c_str(), m_file.c_str()), 0);
    expectHeldAndReopened(m_second);
}

TEST_F(FileReplaced, OverwriteInPlaceKeepsWhatWasRead)
{
    overwriteInPlace(m_file, readBytes(m_third));
    expectHeldAndReopened(m_third);
    // And back to a longer file through the same inode.
    overwriteInPlace(m_file, readBytes(m_second));
    expectHeldAndReopened(m_second);
}

// Opening while a download is being copied over the file: each open either reads one whole
// version or refuses the file; it never crashes and never shows a mixture as complete.
TEST_F(FileReplaced, OpenWhileBeingOverwritten)
{
    const std::string versions[] = {readBytes(m_file), readBytes(m_second)};
    const std::size_t rows[] = {netfile::NetworkFile::openFile(m_file)->statSet().recordCount(),
                                netfile::NetworkFile::openFile(m_second)->statSet().recordCount()};
    const std::string target = m_dir.file("busy/KOR.ntw");
    std::filesystem::create_directory(m_dir.file("busy"));
    overwriteInPlace(target, versions[0]);

    std::atomic<bool> stop{false};
    std::thread copier([&] {
        for (unsigned i = 0; !stop; ++i) {
            const std::string &v = versions[i % 2];
            // Half a copy first, as a download in progress leaves it.
            overwriteInPlace(target, v.substr(0, v.size() / 2 + (i * 4099) % (v.size() / 2)));
            overwriteInPlace(target, v);
            // The whole file stays a while, as between two downloads.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
    });
    int opened = 0, refused = 0;
    // Opens for a while, until both outcomes have been seen a few times (how often each happens
    // depends on the timing, so neither is required).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until && (opened < 3 || refused < 3)) {
        try {
            const auto f = netfile::NetworkFile::openFile(target);
            const std::size_t n = f->statSet().recordCount();
            EXPECT_TRUE(n == rows[0] || n == rows[1]) << n << " STAT rows";
            contents(*f);
            ++opened;
        } catch (const netfile::OpenError &) {
            ++refused;
        }
    }
    stop = true;
    copier.join();
    std::printf("while being overwritten: %d opened, %d refused\n", opened, refused);
}

} // namespace
