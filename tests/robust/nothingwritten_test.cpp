// The network file is never written: its bytes and modification time are the same after a full
// session, nothing opens it for writing (inotify sees every open for writing at its close, even
// without a write, and every change of its attributes), and no file appears beside it. A file
// that is read-only on disk opens normally.

#include "childprocess.h"
#include "jet/reader.h"
#include "programs.h"
#include "tests/support/filewatch.h"
#include "tests/support/tempdir.h"

#include <QJsonDocument>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace korvane;
using namespace korvane::robust;
using testsupport::FileState;
using Watch = testsupport::FileWatch;

ChildResult run(const std::vector<std::string> &argv)
{
    ChildLimits limits;
    limits.wall = std::chrono::milliseconds(60000);
    return runChild(argv, limits, {{"QT_QPA_PLATFORM", "offscreen"}});
}

// One way of using the file from start to end. The headless ones are here; the GUI session
// (start-up, every selection, exit) belongs in sessions() too, as one more entry.
struct Session {
    const char *name;
    std::function<void(const std::string &file, const std::string &outDir)> run;
};

void reportSession(const std::string &file, const std::string &outDir)
{
    const ChildResult all = run({reportProgram(), "--file", file, "all", "--json", "--stats"});
    ASSERT_EQ(all.exitStatus, 0) << all.err;
    // Every statistics column charted (Date and Sign are refused with the program's message).
    jet::ReadOptions statOnly;
    statOnly.tables = {"STAT"};
    const jet::Database db = jet::readDatabase(file, statOnly);
    for (const jet::ColumnDef &c : db.table("STAT")->columns()) {
        if (jet::equalsIgnoreCase(c.name, "ID"))
            continue;
        const ChildResult chart = run({reportProgram(), "--file", file, "--chart", c.name, "--png",
                                       outDir + "/" + c.name + ".png", "1"});
        const bool refused =
            jet::equalsIgnoreCase(c.name, "Date") || jet::equalsIgnoreCase(c.name, "Sign");
        EXPECT_EQ(chart.exitStatus, refused ? 2 : 0) << c.name << ": " << chart.err;
    }
    // The net-profit chart of every instrument.
    const ChildResult charts =
        run({reportProgram(), "--file", file, "--png", outDir + "/net.png", "all"});
    EXPECT_EQ(charts.exitStatus, 0) << charts.err;
}

void dumpSession(const std::string &file, const std::string &)
{
    const ChildResult list = run({ntwProgram(), "dump", file});
    ASSERT_EQ(list.exitStatus, 0) << list.err;
    for (const char *table : {"STAT", "advice", "IDname", "Version"}) {
        const ChildResult dump = run({ntwProgram(), "dump", file, table});
        EXPECT_EQ(dump.exitStatus, 0) << table << ": " << dump.err;
    }
}

void PrintTo(const Session &s, std::ostream *os)
{
    *os << s.name;
}

const Session sessions[] = {
    {"report", reportSession},
    {"dump", dumpSession},
};

class NothingWritten : public ::testing::TestWithParam<Session> {
protected:
    void SetUp() override
    {
        m_file = m_fileDir.file("KOR.ntw");
        const ChildResult r = run({ntwProgram(), "demo", "--out", m_file, "--years", "1", "--end",
                                   "2026-06-30", "--seed", "3"});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        // An old time stamp, so that any touch of the file would show.
        const timespec times[2] = {{1500000000, 123456789}, {1500000000, 123456789}};
        ASSERT_EQ(::utimensat(AT_FDCWD, m_file.c_str(), times, 0), 0);
    }

    void sessionLeavesFileAlone()
    {
        const FileState before = FileState::of(m_file);
        ASSERT_TRUE(before.found) << m_file;
        {
            Watch watch(m_file, m_fileDir.path());
            GetParam().run(m_file, m_outDir.path());
            EXPECT_EQ(watch.events(), "") << "the file or its folder was touched";
        }
        EXPECT_TRUE(FileState::of(m_file) == before) << "the file's bytes or time stamp changed";
    }

    testsupport::TempDir m_fileDir, m_outDir;
    std::string m_file;
};

TEST_P(NothingWritten, SessionLeavesTheFileAndItsFolderAlone)
{
    sessionLeavesFileAlone();
}

// Root ignores file modes, so a read-only file proves nothing about writes there; it does prove
// that opening asks for no more than reading.
TEST_P(NothingWritten, ReadOnlyFileOpensNormally)
{
    ASSERT_EQ(::chmod(m_file.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(m_fileDir.path().c_str(), 0555), 0);
    sessionLeavesFileAlone();
    ::chmod(m_fileDir.path().c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Sessions, NothingWritten, ::testing::ValuesIn(sessions),
                         [](const auto &test) { return std::string(test.param.name); });

} // namespace
