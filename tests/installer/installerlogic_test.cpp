// The installer's decisions as values: where a new file goes, how earlier files are named, listed
// and pruned, and what the preview warns about.
#include "installer/archivefolder.h"
#include "installer/installhooks.h"
#include "installer/installplace.h"
#include "installer/networkinstall.h"
#include "installer/preview.h"
#include "netfile/networklocation.h"
#include "tests/support/tempdir.h"

#include <QDate>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

using namespace korvane;
using namespace korvane::installer;
namespace fs = std::filesystem;

// Calls the installer's small decision functions with literal values or temporary folders and
// compares what they return. Several tests loop over a table of cases and print the case's name or
// input on failure, so a new rule is mostly a new row. The preview tests build their inputs with
// the helpers in the unnamed namespace and hand them straight to the warning and summary
// functions, with no network file read. Two things reach beyond a single test: the installed
// hooks, which stay registered, and the XDG_CONFIG_HOME variable, which one test sets and then
// unsets.
TEST(InstallPlace, TheCurrentFoldersWhenWritableElseTheUsersDataFolder)
{
    // The expected folder ends in a slash even where the input has none: "/opt/korvane" gives
    // "/opt/korvane/". In the last row the current folder is empty, so the data folder is taken
    // although writable is true.
    const struct {
        const char *current;
        bool writable;
        const char *data;
        const char *expected;
    } cases[] = {
        {"/opt/korvane/", true, "/home/u/.local/share/korvane/", "/opt/korvane/"},
        {"/opt/korvane/", false, "/home/u/.local/share/korvane/", "/home/u/.local/share/korvane/"},
        {"/opt/korvane", true, "", "/opt/korvane/"},
        // No data folder (no HOME): the current folder, whose write then says why it fails.
        {"/opt/korvane/", false, "", "/opt/korvane/"},
        {"", true, "/home/u/.local/share/korvane", "/home/u/.local/share/korvane/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(installFolder(c.current, c.writable, c.data), c.expected)
            << c.current << " " << c.writable;
}

TEST(InstallPlace, TheTargetIsTheCurrentFileOrTheFoldersKorNtw)
{
    testsupport::TempDir dir;
    const std::string folder = dir.path() + "/";
    // Neither "KOR.ntw" nor all lower case, so the second check passes only if the folder is
    // searched without regard to case and the spelling found there is returned.
    std::ofstream(folder + "kor.NTW") << "x";
    // Lies beside kor.NTW, so the second check also shows that a network file of another name is
    // not taken for the folder's own.
    std::ofstream(folder + "mine.ntw") << "x";
    // The file named on the command line is replaced, whatever its name.
    EXPECT_EQ(installTarget(folder + "mine.ntw", folder, "").path, folder + "mine.ntw");
    // No current file: the folder's KOR.ntw in the case it has there.
    EXPECT_EQ(installTarget("", folder, "").path, folder + "kor.NTW");
    // Nothing creates new/, so there is no spelling to adopt and the default KOR.ntw is used. A
    // target can be worked out before its folder exists.
    const InstallTarget fresh = installTarget("", folder + "new/", "");
    EXPECT_EQ(fresh.path, folder + "new/KOR.ntw");
    EXPECT_FALSE(fresh.movedToUserData);
}

TEST(InstallPlace, AFolderIsWritableWhenItsNearestExistingFolderIs)
{
    testsupport::TempDir dir;
    EXPECT_TRUE(netfile::folderWritable(dir.path()));
    // None of the three folders exists, so the answer comes from the temporary folder above them,
    // where they could be made.
    EXPECT_TRUE(netfile::folderWritable(dir.path() + "/not/yet/made/"));
    std::ofstream(dir.file("plain")) << "x";
    // Going up from this path, the first thing that exists is a regular file. No folder can be
    // made under it, so the answer is false even though the file's own folder is writable.
    EXPECT_FALSE(netfile::folderWritable(dir.file("plain") + "/under/a/file/"));
}

// Only the name is judged, since none of these files is created. The extension needs its dot,
// needs something before it and must come last, which is why an unfinished "KOR121126.zip.part" is
// not offered.
TEST(OfferedFiles, AnArchiveOrANetworkFileByItsNameInAnyCase)
{
    const struct {
        const char *name;
        OfferedFile expected;
    } cases[] = {
        {"/home/u/Downloads/KOR121126.zip", OfferedFile::Archive},
        {"KOR121126.ZIP", OfferedFile::Archive},
        {"KOR.ntw", OfferedFile::NetworkFile},
        {"/media/stick/KOR.NtW", OfferedFile::NetworkFile},
        {".zip", OfferedFile::None}, // a name that is all extension
        {"KOR121126.zip.part", OfferedFile::None},
        {"KOR121126zip", OfferedFile::None},
        {"", OfferedFile::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(offeredFile(c.name), c.expected) << c.name;
}

TEST(InstalledHooks, EachRunsOnceInOrderAndAFailingOneIsReportedNotFatal)
{
    // Static storage also lets the lambdas use the list without capturing it.
    static std::vector<std::string> ran; // the hooks stay for the program's life
    addInstalledHook([](const InstalledFile &f) { ran.push_back("first " + f.path); });
    // Registered between the two others, so the third hook's entry in the list proves that the run
    // goes on after an exception.
    addInstalledHook([](const InstalledFile &) { throw std::runtime_error("ledger is locked"); });
    addInstalledHook([](const InstalledFile &f) { ran.push_back("third " + f.archived); });
    const std::vector<std::string> problems =
        afterInstall({"/dl/KOR121126.zip", "/data/KOR.ntw", "/data/archive/KOR-2026-12-10.ntw",
                      QDate(2026, 12, 11), false});
    // Comparing the whole list checks the order and that neither hook ran twice.
    EXPECT_EQ(ran, (std::vector<std::string>{"first /data/KOR.ntw",
                                             "third /data/archive/KOR-2026-12-10.ntw"}));
    // Stops the test here if the list is empty, because front() below needs an element.
    ASSERT_EQ(problems.size(), 1u);
    // The report has to carry both the exception's own text and the path of the installed file.
    EXPECT_NE(problems.front().find("ledger is locked"), std::string::npos);
    EXPECT_NE(problems.front().find("/data/KOR.ntw"), std::string::npos);
}

TEST(ArchiveNames, RoundTripAndRefuseAnythingElse)
{
    // The number 1 is left out of the name, so a suffix first appears with the second file of a
    // date, as "-2". An invalid date is written as "undated" and numbered in the same way.
    const std::pair<ArchiveName, const char *> names[] = {
        {{QDate(2026, 12, 11), 1}, "KOR-2026-12-11.ntw"},
        {{QDate(2026, 12, 11), 2}, "KOR-2026-12-11-2.ntw"},
        {{QDate(), 1}, "KOR-undated.ntw"},
        {{QDate(), 3}, "KOR-undated-3.ntw"},
    };
    for (const auto &[name, file] : names) {
        EXPECT_EQ(archiveFileName(name), file);
        EXPECT_EQ(parseArchiveFileName(file), name) << file;
    }
    EXPECT_EQ(archiveId({QDate(2026, 12, 11), 2}), "2026-12-11-2");
    // The suffixes "-1" and "-0" are refused because the first file of a date has no suffix;
    // accepting "-1" would give one archived file two names. The others fail on month 13, a
    // temporary file's ending or leading dot, lower case, a two-digit year and the wrong
    // extension.
    for (const char *other :
         {"KOR.ntw", "KOR-2026-13-01.ntw", "KOR-2026-12-11-1.ntw", "KOR-2026-12-11-0.ntw",
          "KOR-2026-12-11.ntw.tmp-abc", ".KOR-2026-12-11.ntw.tmp-12345678", "kor-2026-12-11.ntw",
          "KOR-26-12-11.ntw", "KOR-2026-12-11.zip"})
        EXPECT_FALSE(parseArchiveFileName(other)) << other;
}

// Newest first by the data's date, then the later file of a date; undated ones last. Only
// regular files named as archived files count.
TEST(ArchiveFolder, ListedNewestFirstPrunedBeyondTheKeepAndFoundById)
{
    testsupport::TempDir dir;
    const std::string archive = archiveFolder(dir.path());
    fs::create_directories(archive);
    // Created out of order, so the order checked below must come from the listing. Each file holds
    // its own name as content, which gives it a known size.
    for (const char *name : {"KOR-2026-12-09.ntw", "KOR-2026-12-11.ntw", "KOR-undated.ntw",
                             "KOR-2026-12-11-2.ntw", "KOR-2026-12-10.ntw", "notes.txt"})
        std::ofstream(archive + name) << name;
    // This folder and the link after it carry the newest dates of all, so either would head the
    // list if it were counted.
    fs::create_directory(archive + "KOR-2026-12-12.ntw");
    fs::create_symlink(archive + "KOR-2026-12-09.ntw", archive + "KOR-2026-12-13.ntw");
    const std::vector<ArchivedFile> files = listArchive(dir.path());
    std::vector<std::string> ids;
    for (const ArchivedFile &f : files)
        ids.push_back(archiveId(f.name));
    EXPECT_EQ(ids, (std::vector<std::string>{"2026-12-11-2", "2026-12-11", "2026-12-10",
                                             "2026-12-09", "undated"}));
    // The newest file holds the 20 characters of its own name.
    EXPECT_EQ(files[0].size, std::string("KOR-2026-12-11-2.ntw").size());
    EXPECT_TRUE(files[0].installed.isValid());

    // Pruning takes the tail of a list that is already newest first: with five files and a keep of
    // 3, the fourth and fifth are returned. Undated files come last and so are the first to go.
    const auto pruned = beyondKeep(files, 3);
    ASSERT_EQ(pruned.size(), 2u);
    EXPECT_EQ(archiveId(pruned[0].name), "2026-12-09");
    EXPECT_EQ(archiveId(pruned[1].name), "undated");
    EXPECT_TRUE(beyondKeep(files, 5).empty());
    // A keep of 0 acts as 1, which leaves four of the five to prune.
    EXPECT_EQ(beyondKeep(files, 0).size(), 4u); // at least the newest stays

    ASSERT_TRUE(findArchived(files, "2026-12-11"));
    // The id must match as a whole: "2026-12-11-2" stands earlier in the list and begins with the
    // same text.
    EXPECT_EQ(archiveId(findArchived(files, "2026-12-11")->name), "2026-12-11");
    EXPECT_EQ(archiveId(findArchived(files, "2026-12-11-2")->name), "2026-12-11-2");
    // That date belongs to the folder made above, which was never listed.
    EXPECT_FALSE(findArchived(files, "2026-12-12"));
    // A data folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(listArchive(dir.file("nowhere")).empty());
}

TEST(ArchiveFolder, TheKeepIsASettingOfAtLeastOne)
{
    // Settings are read from and written to this empty folder, so the test neither depends on the
    // user's own settings nor changes them.
    testsupport::TempDir config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    EXPECT_EQ(archiveKeepSetting(), defaultArchiveKeep);
    setArchiveKeepSetting(3);
    EXPECT_EQ(archiveKeepSetting(), 3);
    EXPECT_TRUE(fs::exists(config.file("korvane/korvane.ini")));
    // A number below the minimum is raised to 1, unlike text that is no number, which gives the
    // default further down.
    setArchiveKeepSetting(0);
    EXPECT_EQ(archiveKeepSetting(), 1);
    // Replaces the whole settings file. The unnamed stream is closed at the end of the statement,
    // so the text is on disk before the next read.
    std::ofstream(config.file("korvane/korvane.ini")) << "[install]\narchiveKeep=many\n";
    EXPECT_EQ(archiveKeepSetting(), defaultArchiveKeep);
    ::unsetenv("XDG_CONFIG_HOME");
}

namespace {

// The default version is the one the installed file gets below, so a case that names no version
// raises no version warning.
FileFacts facts(QDate newest, std::set<int> ids, std::string version = "1.100")
{
    FileFacts f;
    f.newest = newest;
    f.instruments = std::move(ids);
    f.version = std::move(version);
    return f;
}

std::set<int> allIds()
{
    std::set<int> ids;
    for (int id = 1; id <= 24; ++id)
        ids.insert(id);
    return ids;
}

// Keeps the order of the warnings, so comparing with a case's list checks their sequence as well
// as their presence.
std::vector<WarningKind> kinds(const std::vector<Warning> &warnings)
{
    std::vector<WarningKind> k;
    for (const Warning &w : warnings)
        k.push_back(w.kind);
    return k;
}

} // namespace

TEST(PreviewWarnings, WhatIsWarnedAbout)
{
    using K = WarningKind;
    // Instrument 6 is the one the expected texts call DAX.
    std::set<int> without6 = allIds();
    without6.erase(6);
    // The warning adds up the days of both instruments, 2 + 1 = 3, and starts from the earlier
    // date, 2026-11-03. Id 16 is placed before 6 and the text says "IBM, DAX", so the names are
    // not sorted by id.
    instrument::NetworkDiff rewritten;
    rewritten.instruments.resize(2);
    rewritten.instruments[0].id = 16;
    rewritten.instruments[0].rewrittenDays = 2;
    rewritten.instruments[0].firstRewritten = QDate(2026, 11, 3);
    rewritten.instruments[1].id = 6;
    rewritten.instruments[1].rewrittenDays = 1;
    rewritten.instruments[1].firstRewritten = QDate(2026, 12, 1);
    // The yardstick for the cases: data to 2026-12-11, all 24 instruments, version 1.100. An
    // incoming file that ends on the same day is not older, but one without dates is.
    const FileFacts installed = facts(QDate(2026, 12, 11), allIds());
    const struct {
        const char *name;
        FileFacts incoming;
        // When false, a null pointer is passed as the installed file. A lacking instrument is
        // still warned about, but worded as having no data, not as something the installed file
        // has.
        bool withInstalled;
        const instrument::NetworkDiff *diff;
        std::vector<K> expected;
        const char *text; // part of the last warning's text
    } cases[] = {
        {"a daily update", facts(QDate(2026, 12, 14), allIds()), true, nullptr, {}, ""},
        {"the same day", facts(QDate(2026, 12, 11), allIds()), true, nullptr, {}, ""},
        {"older",
         facts(QDate(2026, 12, 10), allIds()),
         true,
         nullptr,
         {K::Older},
         "its data end on 2026-12-10, those of the installed file on 2026-12-11"},
        {"no dates at all", facts(QDate(), allIds()), true, nullptr, {K::Older}, "end on none"},
        {"lacks an instrument",
         facts(QDate(2026, 12, 14), without6),
         true,
         nullptr,
         {K::MissingInstruments},
         "lacks 1 instrument that the installed file has: DAX"},
        {"nothing installed, one lacking",
         facts(QDate(2026, 12, 14), without6),
         false,
         nullptr,
         {K::MissingInstruments},
         "has no data for 1 instrument: DAX"},
        {"rewrites history",
         facts(QDate(2026, 12, 14), allIds()),
         true,
         &rewritten,
         {K::RewritesHistory},
         "3 days that both files hold differ, from 2026-11-03 on (IBM, DAX"},
        {"another version",
         facts(QDate(2026, 12, 14), allIds(), "1.200"),
         true,
         nullptr,
         {K::OtherVersion},
         "New KORVANE Version: New Free Version Upgrade !!! This file was made for version 1.200"},
        {"all at once",
         facts(QDate(2026, 12, 1), without6, "2.0"),
         true,
         &rewritten,
         {K::Older, K::MissingInstruments, K::RewritesHistory, K::OtherVersion},
         "version 2.0"},
    };
    for (const auto &c : cases) {
        // The C locale keeps the texts the same whatever the machine's language.
        const auto warnings =
            warningsFor(c.incoming, c.withInstalled ? &installed : nullptr, c.diff, QLocale::c());
        EXPECT_EQ(kinds(warnings), c.expected) << c.name;
        // back() needs at least one warning, and some cases rightly have none.
        if (!warnings.empty()) {
            EXPECT_TRUE(warnings.back().text.contains(QString::fromUtf8(c.text)))
                << c.name << ": " << warnings.back().text.toStdString();
        }
    }
}

TEST(PreviewWarnings, TheSummaryGroupsInstrumentsThatAgree)
{
    instrument::NetworkDiff diff;
    // Five instruments start out alike, and the lines after the loop change two of them, so each
    // group in the summary can be traced to one difference. Equal old and new signals add nothing
    // to the signals line.
    for (int id = 1; id <= 5; ++id) {
        instrument::InstrumentChange c;
        c.id = id;
        c.name = QStringLiteral("N%1").arg(id);
        c.oldSignal = c.newSignal = instrument::Signal::Buy;
        c.daysAdded = 1;
        c.firstAdded = QDate(2026, 12, 14);
        c.daysDropped = 1;
        diff.instruments.push_back(c);
    }
    // Index 1 is N2. Only its signal differs, so it still counts among the four instruments that
    // gained one day.
    diff.instruments[1].newSignal = instrument::Signal::Sell;
    // Index 4 is N5, which leaves the group of five for days added. A group of one is given by
    // name, a larger one by its count. Days dropped are grouped separately, so that line still
    // counts all 5.
    diff.instruments[4].daysAdded = 2;
    diff.instruments[4].firstAdded = QDate(2026, 12, 11);
    EXPECT_EQ(changeSummary(diff, QLocale::c()),
              (QStringList{QStringLiteral("Signals changed: N2 BUY -> SELL"),
                           QStringLiteral("Days added: 1 day from 2026-12-14 for 4 instruments; 2 "
                                          "days from 2026-12-11 for N5"),
                           QStringLiteral("Days no longer in the file: 1 day for 5 instruments")}));
    // An empty diff gives one line saying so, not an empty list.
    EXPECT_EQ(changeSummary(instrument::NetworkDiff{}, QLocale::c()),
              QStringList{QStringLiteral("No changes.")});
}
