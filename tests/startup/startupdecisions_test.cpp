/*
 * Checks the decisions taken at start-up: the program folder, the notice texts, the age of the
 * data, the training lines, the version and the opening of the file. Most tests describe a
 * MemoryNetwork, open it through openMemory and pass one of its record sets to the function under
 * test. The age tests need no file: they pass a date and a fixed "today", so the real clock plays
 * no part. Only the last test touches the disk, to cover the search by file name and the failure
 * on unreadable content.
 */
#include "core/formats.h"
#include "memorynetwork.h"
#include "netfile/networkfile.h"
#include "netfile/notice.h"
#include "netfile/programdir.h"
#include "netfile/startupdecisions.h"

#include <QLocale>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

using namespace korvane;
using korvane::testing::day;
using korvane::testing::IdnameRow;
using korvane::testing::makeDatabase;
using korvane::testing::MemoryNetwork;

namespace {

std::unique_ptr<netfile::NetworkFile> openMemory(const MemoryNetwork &spec)
{
    // fromDatabase takes the built database directly, so the checks made on opening run here too:
    // a spec that lacks a needed table, field or index throws OpenError.
    return netfile::NetworkFile::fromDatabase(makeDatabase(spec));
}

// The week used for the age rules: Monday 14 to Sunday 20 December 2026.
QDate weekday(int dayOfWeek)
{
    // Days count from Monday as 1, so 1 gives the 14th and 7 gives the 20th.
    return QDate(2026, 12, 13 + dayOfWeek);
}

jet::DateTime jetDate(const QDate &date)
{
    return day(date.year(), date.month(), date.day());
}

} // namespace

TEST(ProgramDir, AppendsOneSeparatorInTheStyleOfThePath)
{
    const struct {
        const char *folder, *expected;
    } cases[] = {
        {"C:\\Programs\\Net", "C:\\Programs\\Net\\"},
        {"D:\\", "D:\\"},
        {"D:", "D:\\"},
        {"/opt/korvane", "/opt/korvane/"},
        {"/", "/"},
        {"/opt/korvane/", "/opt/korvane/"},
        {"", ""},
    };
    // A separator is added only where none ends the path, and its style follows the path: "D:"
    // gets a backslash, "/opt/korvane" a slash. An empty folder stays empty, since a lone "/"
    // would mean the root.
    for (const auto &c : cases)
        EXPECT_EQ(netfile::programDirFrom(c.folder), c.expected) << c.folder;
}

TEST(Notices, ExactTextsAndTheVendorHost)
{
    const std::string host = netfile::vendorWebAddress();
    // An empty host would pass the search for "://" below and leave gaps in the notice texts, so
    // the test stops here.
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host.find("://"), std::string::npos) << "a bare host name";

    const netfile::Notice network = netfile::networkNotice();
    EXPECT_EQ(network.caption, "Missing Network File");
    // The sizes are asserted, not just expected, because the indexing that follows would run past
    // the end of a shorter vector.
    ASSERT_EQ(network.lines.size(), 5u);
    EXPECT_EQ(network.lines[0], "You Have Tried To Run KORVANE Without The NetWork File");
    EXPECT_EQ(network.lines[1], "You Get The File From The Download Site at " + host + " ");
    EXPECT_EQ(network.lines[3], "After Download Unzip The File And Copy The Unzipped File  "
                                "'KOR.ntw' to The Directory Where KORVANE Is Installed");
    EXPECT_TRUE(network.reason.empty());

    const netfile::Notice upgrade = netfile::networkNewNotice();
    EXPECT_EQ(upgrade.caption, "New KORVANE Version");
    ASSERT_EQ(upgrade.lines.size(), 7u);
    EXPECT_EQ(upgrade.lines[1], "You Get The File From The Download Site at " + host +
                                    ". Go to the area 'Version Upgrade'.");
    EXPECT_EQ(upgrade.lines[2], "Name Of The File: KORVANExxxxx.zip (xxxxx: Version No) ");

    const netfile::Notice old = netfile::networkUpNotice(3);
    EXPECT_EQ(old.caption, "Update Networks");
    ASSERT_EQ(old.lines.size(), 6u);
    EXPECT_EQ(old.lines[0], "You Need To Update  KORVANE' s Network File.");
    EXPECT_EQ(old.lines[1], "The File You Have Is 3 Days Old.");

    const netfile::Notice date = netfile::networkNoNotice();
    EXPECT_EQ(date.caption, "Incorrect Date/Time");
    ASSERT_EQ(date.lines.size(), 4u);
    EXPECT_EQ(date.lines[3], "Now Run KORVANE Again");

    const netfile::Notice training = netfile::newTrainingNotice({"a  -  b"});
    EXPECT_EQ(training.caption, "KORVANE New Training Information");
    EXPECT_EQ(training.listLines, std::vector<std::string>{"a  -  b"});
}

TEST(AgeCheck, RulesOnEveryDayOfTheWeek)
{
    // Each rule is tried on all seven days, since the notice about old data depends on the weekday
    // while the other results must not.
    for (int dow = 1; dow <= 7; ++dow) {
        const QDate today = weekday(dow);
        const bool workingDay = dow <= 5;
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());

        for (int back : {0, 1}) {
            const auto check = netfile::checkNetworkFileAge(jetDate(today.addDays(-back)), today);
            EXPECT_EQ(check.age, back);
            EXPECT_FALSE(check.notice);
            EXPECT_TRUE(check.goOn);
        }

        // Data dated after today means the clock is wrong, so start-up must stop, at the weekend
        // as well.
        const auto tomorrow = netfile::checkNetworkFileAge(jetDate(today.addDays(1)), today);
        EXPECT_EQ(tomorrow.age, -1);
        ASSERT_TRUE(tomorrow.notice);
        EXPECT_EQ(tomorrow.notice->kind, netfile::NoticeKind::NetworkNo);
        EXPECT_FALSE(tomorrow.goOn);

        // 2 is the smallest age that counts as old, and 9 lies more than a week back. At the
        // weekend neither brings a notice, and on no day does old data stop the program.
        for (int back : {2, 9}) {
            const auto old = netfile::checkNetworkFileAge(jetDate(today.addDays(-back)), today);
            EXPECT_EQ(old.age, back);
            EXPECT_TRUE(old.goOn);
            EXPECT_EQ(bool(old.notice), workingDay);
            if (old.notice) {
                EXPECT_EQ(old.notice->kind, netfile::NoticeKind::NetworkUp);
                EXPECT_EQ(old.notice->lines[1],
                          "The File You Have Is " + std::to_string(back) + " Days Old.");
            }
        }
    }
}

TEST(AgeCheck, NamedCases)
{
    // Friday's data opened on Monday: three days old on a working day.
    const auto monday = netfile::checkNetworkFileAge(day(2026, 12, 11), weekday(1));
    EXPECT_EQ(monday.age, 3);
    ASSERT_TRUE(monday.notice);
    EXPECT_EQ(monday.notice->lines[1], "The File You Have Is 3 Days Old.");

    // Thursday's data on Saturday and Sunday: no notice.
    EXPECT_FALSE(netfile::checkNetworkFileAge(day(2026, 12, 17), weekday(6)).notice);
    // The ages here are 2 on Saturday the 19th and 3 on Sunday the 20th, so it is the weekday of
    // today that silences the notice, not the age.
    EXPECT_FALSE(netfile::checkNetworkFileAge(day(2026, 12, 17), weekday(7)).notice);

    // Times of day play no part: late today is age 0, just after midnight tomorrow is -1.
    const QDate today = weekday(3);
    // Only calendar days may be subtracted. From midnight on the 16th to 23:59:59 that day is
    // almost a whole day, which rounding would turn into -1.
    EXPECT_EQ(
        netfile::checkNetworkFileAge(jet::DateTime::fromCivil(2026, 12, 16, 23, 59, 59), today).age,
        0);
    EXPECT_EQ(
        netfile::checkNetworkFileAge(jet::DateTime::fromCivil(2026, 12, 17, 0, 0, 1), today).age,
        -1);
}

TEST(AgeCheck, AnAgeBeyondSixteenBitsIsKept)
{
    const QDate today = weekday(2);
    const auto check = netfile::checkNetworkFileAge(day(1900, 1, 1), today);
    // This comes to 46369 days. Held in a signed 16-bit number it would wrap to -19167 and bring
    // the date notice instead of the one about old data.
    EXPECT_EQ(check.age, QDate(1900, 1, 1).daysTo(today));
    EXPECT_GT(check.age, 32767);
    ASSERT_TRUE(check.notice);
    EXPECT_EQ(check.notice->lines[1],
              "The File You Have Is " + std::to_string(check.age) + " Days Old.");

    // Data dated a century ahead: far negative, still the date notice.
    const auto future = netfile::checkNetworkFileAge(day(2126, 1, 1), today);
    // The age is -36176, which would wrap to 29360 in 16 bits and pass for old data.
    EXPECT_LT(future.age, -32768);
    EXPECT_EQ(future.notice->kind, netfile::NoticeKind::NetworkNo);
}

TEST(AgeCheck, NoDatedRowMeansAnUnusableFile)
{
    // With no date there is no age to judge, so the result is the notice for a missing file, with
    // a reason added to tell the two apart.
    const auto check = netfile::checkNetworkFileAge(std::nullopt, weekday(1));
    ASSERT_TRUE(check.notice);
    EXPECT_EQ(check.notice->kind, netfile::NoticeKind::Network);
    EXPECT_EQ(check.notice->reason, netfile::texts::noTradingDays);
    EXPECT_FALSE(check.goOn);
}

TEST(NewestStatDate, TakenOverAllInstrumentsAndNoneWhenUndated)
{
    MemoryNetwork spec;
    // The newest date stands in neither the first nor the last row and belongs to another id than
    // its neighbours, so taking an end row or a single instrument would fail.
    spec.stat = {{1, day(2026, 12, 9)},
                 {19, day(2026, 12, 11)},
                 {1, day(2026, 12, 10)},
                 {3, day(2026, 12, 8)}};
    auto file = openMemory(spec);
    EXPECT_EQ(netfile::newestStatDate(file->statSet()), day(2026, 12, 11));

    spec.stat.clear();
    // The temporary file lives until the end of the full expression, so its record set is still
    // valid while newestStatDate reads it.
    EXPECT_EQ(netfile::newestStatDate(openMemory(spec)->statSet()), std::nullopt);

    // Rows without a single date must give the same result as no rows at all.
    spec.stat = {{1, jet::Value{}}, {2, jet::Value{}}};
    EXPECT_EQ(netfile::newestStatDate(openMemory(spec)->statSet()), std::nullopt);

    // A null date sorts first: one dated row still decides.
    spec.stat = {{1, day(2026, 12, 1)}, {2, jet::Value{}}};
    EXPECT_EQ(netfile::newestStatDate(openMemory(spec)->statSet()), day(2026, 12, 1));
}

TEST(NewTraining, LinesInIdOrderWithNullsContributingNothing)
{
    MemoryNetwork spec;
    // A text column lets the dates reach the lines exactly as written here, free of any locale.
    spec.newTrainDateType = jet::ColumnType::Text;
    spec.idname = {
        {19, std::string("ORACLE Net"), true, std::string("12/01/2026")},
        {7, std::string("FTSE Net"), false, std::string("11/01/2026")},
        {3, std::string("GBP Net"), true, std::string("11/30/2026")},
        {5, jet::Value{}, true, std::string("10/02/2026")},
        {6, std::string("DAX Net"), true, jet::Value{}},
        {8, std::string("SP Net"), jet::Value{}, std::string("09/09/2026")},
    };
    auto file = openMemory(spec);
    const auto lines = netfile::newTrainingLines(file->idnameSet());
    // Of the ids in order, 3, 5, 6 and 19 are flagged; 7 is false and 8 is Null, which counts as
    // not flagged. A Null name or date becomes empty text but the separator stays, hence the line
    // that starts with it and the one that ends with it.
    EXPECT_EQ(lines, (std::vector<std::string>{"GBP Net  -  11/30/2026", "  -  10/02/2026",
                                               "DAX Net  -  ", "ORACLE Net  -  12/01/2026"}));
    // The lines are gathered by moving the file's own record set, which is left past its last row.
    EXPECT_TRUE(file->idnameSet().eof());

    spec.idname = {{1, std::string("DEM Net"), false, jet::Value{}}};
    EXPECT_TRUE(netfile::newTrainingLines(openMemory(spec)->idnameSet()).empty());
}

TEST(NewTraining, ADateShowsInTheShortDateForm)
{
    MemoryNetwork spec;
    spec.idname = {{2, std::string("JPY Net"), true, day(2026, 11, 30)}};
    auto file = openMemory(spec);
    // The expected text is built with the same formatter and default locale, so the test holds
    // whatever the machine's settings are.
    const std::string expected =
        "JPY Net  -  " + core::formatShortDate(QDate(2026, 11, 30), QLocale()).toStdString();
    EXPECT_EQ(netfile::newTrainingLines(file->idnameSet()), std::vector<std::string>{expected});
}

TEST(Version, OnlyExactlyTheCurrentVersionAsksForNothing)
{
    EXPECT_FALSE(netfile::versionNeedsNotice(std::string("1.100")));
    // Null asks for nothing, whereas the empty text below does: a missing value and a wrong one
    // are kept apart.
    EXPECT_FALSE(netfile::versionNeedsNotice(jet::Value{}));
    // The comparison is by text, not by number: 1.1 equals 1.100 as a number but still asks for
    // the notice, as does a trailing space.
    EXPECT_TRUE(netfile::versionNeedsNotice(std::string("1.1")));
    EXPECT_TRUE(netfile::versionNeedsNotice(std::string("1.100 ")));
    EXPECT_TRUE(netfile::versionNeedsNotice(std::string("")));
    EXPECT_TRUE(netfile::versionNeedsNotice(1.1));
}

TEST(NetworkFile, OpensTheFourRecordSetsInTheirOrders)
{
    MemoryNetwork spec;
    spec.stat = {{2, day(2026, 12, 10)}, {1, day(2026, 12, 8)}};
    spec.idname = {{9, std::string("b"), false, jet::Value{}},
                   {4, std::string("a"), false, jet::Value{}}};
    auto file = openMemory(spec);
    EXPECT_EQ(file->statSet().recordCount(), 2u);
    // Given second, this row comes first once opened. The lower-case "date" also shows that field
    // names are found without regard to case.
    EXPECT_EQ(file->statSet().field("date"), jet::Value(day(2026, 12, 8)));
    EXPECT_EQ(file->idnameSet().field("Name"), jet::Value(std::string("a")));
    EXPECT_EQ(file->versionSet().field("VerNo"), jet::Value(std::string("1.100")));
    EXPECT_EQ(file->adviceSet().recordCount(), 1u);
}

TEST(NetworkFile, WhatTheFileLacksIsAnOpenError)
{
    // Only OpenError counts as the expected failure; an exception of another type leaves the
    // lambda and fails the test.
    const auto fails = [](const MemoryNetwork &spec) {
        try {
            netfile::NetworkFile::fromDatabase(makeDatabase(spec));
        } catch (const netfile::OpenError &) {
            return true;
        }
        return false;
    };
    for (const char *table : {"STAT", "advice", "IDname", "Version"}) {
        MemoryNetwork spec;
        spec.dropTables = {table};
        EXPECT_TRUE(fails(spec)) << table;
    }
    const std::pair<std::string, std::string> fields[] = {
        {"STAT", "Date"},          {"advice", "id"},           {"IDname", "Name"},
        {"IDname", "NewTraining"}, {"IDname", "NewTrainDate"}, {"Version", "VerNo"}};
    // Renaming one column at a time shows that each of these fields is checked on opening, not
    // when it is first read.
    for (const auto &field : fields) {
        MemoryNetwork spec;
        spec.renameFields = {field};
        EXPECT_TRUE(fails(spec)) << field.first << "." << field.second;
    }
    MemoryNetwork noIndex;
    noIndex.withIdidx = false;
    EXPECT_TRUE(fails(noIndex));
    MemoryNetwork emptyVersion;
    emptyVersion.versions.clear();
    EXPECT_TRUE(fails(emptyVersion));
    MemoryNetwork emptyVerNo; // a row whose VerNo has no value is a valid file
    emptyVerNo.versions = {jet::Value{}};
    EXPECT_FALSE(fails(emptyVerNo));
}

TEST(NetworkFile, FoundWithoutRegardToCaseAndMissingIsAnOpenError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    // With no file there, the search still returns a full path under the default name instead of
    // an empty one.
    EXPECT_EQ(netfile::findNetworkFile(folder), folder + "KOR.ntw");
    EXPECT_THROW(netfile::NetworkFile::open(folder), netfile::OpenError);

    // The stream is a temporary, so it is closed at the end of this statement and the text is on
    // disk before the search.
    std::ofstream(folder + "kor.ntw") << "not a database";
    EXPECT_EQ(netfile::findNetworkFile(folder), folder + "kor.ntw");
    // Found, but not a Jet file: still the failure path.
    EXPECT_THROW(netfile::NetworkFile::open(folder), netfile::OpenError);
}
