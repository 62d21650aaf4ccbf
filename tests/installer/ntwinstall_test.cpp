// korvane-ntw install as a download job runs it: each exit status of the README's table, what it
// prints, and the installed file after each run.
#include "ledger/ledger.h"
#include "tests/support/externalreaders.h"
#include "tests/support/filebytes.h"
#include "tests/support/tempdir.h"
#include "tools/ntw/demo/demonetwork.h"
#include "tools/ntw/demo/ziparchive.h"

#include <QDate>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace korvane;
namespace fs = std::filesystem;

namespace {

using korvane::testsupport::readBytes;

} // namespace

TEST(NtwInstall, StatusesAndTheInstalledFileAfterEachRun)
{
    testsupport::TempDir dir;
    // The keep setting of this run only.
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    // The live record each install keeps, away from the user's.
    ::setenv("XDG_DATA_HOME", dir.file("userdata").c_str(), 1);
    std::map<int, std::string> files; // day of December 2026 -> network file
    for (int day : {10, 11}) {
        const auto r = testsupport::runCommand(
            {KORVANE_NTW, "demo", "--out", dir.file("n.ntw"), "--zip", dir.path(), "--end",
             "2026-12-" + std::to_string(day), "--years", "1", "--seed", "4"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        files[day] = readBytes(dir.file("n.ntw"));
    }
    std::ofstream(dir.file("KOR121426.zip"), std::ios::binary)
        << readBytes(dir.file("KOR121126.zip")).substr(0, 5000);
    const std::string installed = dir.file("data/KOR.ntw");
    const std::string d10 = dir.file("KOR121026.zip"), d11 = dir.file("KOR121126.zip");

    const struct {
        std::vector<std::string> args;
        int status;
        const char *out;  // part of standard output
        const char *err;  // part of standard error
        int installedDay; // 0: none installed
    } runs[] = {
        {{"--yes", d10}, 0, "Installed: ", "", 10},
        {{d11},
         6,
         "Days added: 1 day from 2026-12-11 for 24 instruments",
         "not installed: --yes installs without asking",
         10},
        {{"--yes", d11}, 0, "The earlier file is kept as ", "", 11},
        {{"--yes", d10},
         6,
         "This file is older than the installed one",
         "older than the installed file's (--force installs it)",
         11},
        {{"--yes", "--force", d10}, 0, "archive/KOR-2026-12-11.ntw", "", 10},
        {{"--yes", d10}, 0, "nothing to install", "", 10},
        {{"--yes", dir.file("KOR121426.zip")},
         3,
         "",
         "incomplete one (a download cut short?). Nothing was installed.",
         10},
        {{"--list"}, 0, "2026-12-10  ", "", 10},
        {{"--yes", "--restore", "2026-12-11"}, 0, "Installed: ", "", 11},
        {{"--yes", "--restore", "2026-01-02"}, 3, "", "no earlier file of 2026-01-02", 11},
        {{}, 2, "", "install: FILE is required", 11},
        {{"--list", d10}, 2, "", "--list takes no FILE", 11},
        {{"--keep", "0", d10}, 2, "", "--keep must be a whole number from 1 to 1000", 11},
        {{"--yes=1", d10}, 2, "", "--yes takes no value", 11},
    };
    for (const auto &run : runs) {
        std::vector<std::string> argv{KORVANE_NTW, "install", "--file", installed};
        argv.insert(argv.end(), run.args.begin(), run.args.end());
        const auto r = testsupport::runCommand(argv);
        const std::string what = run.args.empty() ? "(none)" : run.args.back();
        EXPECT_EQ(r.exitCode, run.status) << what << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(run.out), std::string::npos) << what << "\n" << r.out;
        EXPECT_NE(r.err.find(run.err), std::string::npos) << what << "\n" << r.err;
        EXPECT_TRUE(readBytes(installed) == files[run.installedDay]) << what;
    }
    // Two earlier files, the one of the 10th kept once although it was replaced twice.
    const auto list =
        testsupport::runCommand({KORVANE_NTW, "install", "--file", installed, "--list"});
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2) << list.out;

    // Each file installed is in the live record, once for its newest day.
    const std::unique_ptr<ledger::Ledger> book = ledger::Ledger::open(
        ledger::ledgerPathIn(dir.file("userdata/korvane")), ledger::Ledger::Mode::ReadOnly);
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->hasFileFor(QDate(2026, 12, 10)));
    EXPECT_TRUE(book->hasFileFor(QDate(2026, 12, 11)));

    // A folder that cannot be made (a file is in the way): not written, status 1.
    const auto blocked = testsupport::runCommand(
        {KORVANE_NTW, "install", "--file", installed + "/sub/KOR.ntw", "--yes", d10});
    EXPECT_EQ(blocked.exitCode, 1) << blocked.err;
    EXPECT_NE(blocked.err.find("The installed file is unchanged."), std::string::npos)
        << blocked.err;
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
}

// --briefing: once the file is installed and recorded, the page korvane-report --html writes for it
// (compared with the archived file, with the live record) goes into archive/briefing-DATE; without
// it nothing is written; a page that cannot be written is reported and the install stands.
TEST(NtwInstall, BriefingBesideTheArchive)
{
    testsupport::TempDir dir;
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.file("userdata").c_str(), 1);
    for (int day : {10, 11, 14}) {
        const auto r = testsupport::runCommand(
            {KORVANE_NTW, "demo", "--out", dir.file("n.ntw"), "--zip", dir.path(), "--end",
             "2026-12-" + std::to_string(day), "--years", "1", "--seed", "4"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const std::string installed = dir.file("data/KOR.ntw");
    const std::string archive = dir.file("data/archive/");
    const auto install = [&](const std::vector<std::string> &args) {
        std::vector<std::string> argv{KORVANE_NTW, "install", "--file", installed, "--yes"};
        argv.insert(argv.end(), args.begin(), args.end());
        return testsupport::runCommand(argv);
    };

    auto r = install({dir.file("KOR121026.zip")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(archive + "briefing-2026-12-10"));
    EXPECT_EQ(r.out.find("Briefing"), std::string::npos) << r.out;

    const QDate before = QDate::currentDate();
    r = install({"--briefing", dir.file("KOR121126.zip")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string page = archive + "briefing-2026-12-11/index.html";
    EXPECT_NE(r.out.find("Briefing written to " + page + "\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const std::string html = readBytes(page);
    EXPECT_NE(html.find("compared with KOR-2026-12-10.ntw"), std::string::npos);
    // Both installs are in the ledger, and the page says so.
    EXPECT_NE(html.find("(2 days recorded, 1 judged)"), std::string::npos);
    const auto report =
        testsupport::runCommand({KORVANE_REPORT, "--file", installed, "--html", dir.file("report"),
                                 "--since", archive + "KOR-2026-12-10.ntw"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    // Lateness is counted to today: the same bytes unless midnight passed between the runs.
    if (QDate::currentDate() == before) {
        EXPECT_TRUE(readBytes(dir.file("report/index.html")) == html);
    }

    // A file where the page's folder goes: the install is done all the same, and says why not.
    std::ofstream(archive + "briefing-2026-12-14") << "in the way";
    r = install({"--briefing", dir.file("KOR121426.zip")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(readBytes(installed) == readBytes(dir.file("n.ntw"))); // the file of the 14th
    EXPECT_NE(r.err.find("korvane-ntw: the briefing was not written: "), std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(archive + "KOR-2026-12-11.ntw"));
    EXPECT_EQ(readBytes(archive + "briefing-2026-12-14"), "in the way");

    EXPECT_EQ(install({"--briefing", "--restore", "2026-12-10"}).exitCode, 2);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
}
