// Comparing two network files: each kind of change, a rewritten day, identical files.
#include "instrument/board/networkdiff.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::instrument;
using testsupport::day;

namespace {

// The older file: id 1 SELL for five days to Friday 2024-01-05, id 6 BUY for three days, the
// default advice lines of ids 1 and 2, nobody newly trained.
testsupport::NetworkFixture olderFixture()
{
    // Rows 0 to 4 belong to id 1 and rows 5 to 7 to id 6; tests below insert and edit by these
    // positions.
    testsupport::NetworkFixture f;
    auto stat = testsupport::statSeries(1, day(2024, 1, 1), {100, 101, 102, 103, 104}, "SELL");
    const auto six = testsupport::statSeries(6, day(2024, 1, 1), {6200, 6210, 6190});
    stat.insert(stat.end(), six.begin(), six.end());
    f.stat = stat;
    return f;
}

// Returns a reference into the diff's own list, so the diff must outlive it; an id that is not
// there throws, which fails the test.
const InstrumentChange &changeOf(const NetworkDiff &diff, int id)
{
    for (const InstrumentChange &c : diff.instruments)
        if (c.id == id)
            return c;
    throw std::runtime_error("no instrument");
}

// Writes two fixtures as real files, opens them and compares them. The files are members declared
// after the directory, so they are destroyed before it.
class NetworkDiffTest : public ::testing::Test {
protected:
    NetworkDiff compare(const testsupport::NetworkFixture &newer)
    {
        m_older = netfile::NetworkFile::openFile(
            testsupport::writeNetworkFile(m_dir.file("old.ntw"), olderFixture()));
        m_newer = netfile::NetworkFile::openFile(
            testsupport::writeNetworkFile(m_dir.file("new.ntw"), newer));
        return compareNetworkFiles(*m_older, *m_newer);
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<netfile::NetworkFile> m_older, m_newer;
};

TEST_F(NetworkDiffTest, IdenticalFilesChangeNothing)
{
    const NetworkDiff diff = compare(olderFixture());
    // All 24 instruments get an entry, although only ids 1 and 6 have rows.
    ASSERT_EQ(diff.instruments.size(), 24u);
    EXPECT_TRUE(diff.identical());
    EXPECT_EQ(diffText(diff), QStringLiteral("No changes.\n"));
}

TEST_F(NetworkDiffTest, EachKindOfChange)
{
    testsupport::NetworkFixture newer = olderFixture();
    // Id 1: Monday's row added, on which the signal turns to BUY.
    auto monday = testsupport::statSeries(1, day(2024, 1, 8), {105}, "BUY");
    // Position 5 is just past id 1's five rows, so Monday follows Friday 5 January. Id 6's rows
    // move from 5-7 to 6-8: index 7 below is then 2 January and index 8 is 3 January, which holds
    // only if this insert comes first.
    newer.stat->insert(newer.stat->begin() + 5, monday.front());
    // Id 6: the second day's close rewritten, and the third's.
    (*newer.stat)[7].close = 6211.0;
    (*newer.stat)[8].netProfit = 1.0;
    // Id 2: another advice line; id 3 newly trained.
    newer.advice = {{.id = 1, .advice = "first", .sortnr = 1},
                    {.id = 2, .advice = "changed", .sortnr = 1}};
    auto older = olderFixture();
    // The older side gets the same line for id 1, so that only id 2 differs in advice.
    older.advice = {{.id = 1, .advice = "first", .sortnr = 1},
                    {.id = 2, .advice = "kept", .sortnr = 1}};
    std::vector<testsupport::IDnameRow> names;
    for (int id = 1; id <= 24; ++id)
        names.push_back(
            {.id = id,
             .name = "N" + std::to_string(id),
             .newTraining = id == 3,
             .newTrainDate = id == 3 ? testsupport::Cell{"2024-01-07"} : testsupport::Cell{}});
    newer.idname = names;
    // The older names are the same rows with the training taken out, which leaves id 3 as the only
    // training change.
    for (auto &n : names) {
        n.newTraining = false;
        n.newTrainDate = testsupport::Cell{};
    }
    older.idname = names;

    // compare() writes olderFixture() as the older file; here that side is altered too, so both
    // are opened by hand.
    m_older =
        netfile::NetworkFile::openFile(testsupport::writeNetworkFile(m_dir.file("old.ntw"), older));
    m_newer =
        netfile::NetworkFile::openFile(testsupport::writeNetworkFile(m_dir.file("new.ntw"), newer));
    const NetworkDiff diff = compareNetworkFiles(*m_older, *m_newer);
    EXPECT_FALSE(diff.identical());

    // The newest rows decide the flip: SELL on 5 January against BUY on 8 January. The five days
    // both files hold are equal.
    const InstrumentChange &one = changeOf(diff, 1);
    EXPECT_TRUE(one.flipped());
    EXPECT_EQ(one.oldSignal, Signal::Sell);
    EXPECT_EQ(one.newSignal, Signal::Buy);
    EXPECT_EQ(one.daysAdded, 1);
    EXPECT_EQ(one.rewrittenDays, 0);
    EXPECT_EQ(one.newNewest, QDate(2024, 1, 8));
    EXPECT_FALSE(one.adviceChanged);

    // Rewritten days are counted by day, whichever value differs: a close on 2 January and a net
    // profit on 3 January make 2, and the first is the earlier one.
    const InstrumentChange &six = changeOf(diff, 6);
    EXPECT_FALSE(six.flipped());
    EXPECT_EQ(six.daysAdded, 0);
    EXPECT_EQ(six.rewrittenDays, 2);
    EXPECT_EQ(six.firstRewritten, QDate(2024, 1, 2));

    EXPECT_TRUE(changeOf(diff, 2).adviceChanged);
    EXPECT_FALSE(changeOf(diff, 2).newlyTrained());
    const InstrumentChange &three = changeOf(diff, 3);
    EXPECT_TRUE(three.newlyTrained());
    EXPECT_TRUE(three.newTraining);
    EXPECT_FALSE(changeOf(diff, 4).changed());

    const QString text = diffText(diff, QLocale::c());
    EXPECT_TRUE(text.contains(
        QStringLiteral("N1 (Cur): signal SELL -> BUY; 1 day added from 2024-01-08\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("N2 (Cur): advice changed\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("N6 (Indx): history rewritten: 2 days from ")));
    EXPECT_FALSE(text.contains(QStringLiteral("N4 ")));
}

TEST_F(NetworkDiffTest, DaysTheNewerFileNoLongerHolds)
{
    testsupport::NetworkFixture newer = olderFixture();
    newer.stat->erase(newer.stat->begin()); // id 1's first day
    // Copied, not bound to a reference: the diff returned by compare() is gone once this statement
    // ends.
    const InstrumentChange one = changeOf(compare(newer), 1);
    EXPECT_EQ(one.daysDropped, 1);
    EXPECT_EQ(one.daysAdded, 0);
    EXPECT_TRUE(one.changed());
}

// A day the newer file holds before the older file's newest day is a day added too (a row of
// id 7 only in the newer file, dated a year before everything else).
TEST_F(NetworkDiffTest, DaysAddedAnywhere)
{
    testsupport::NetworkFixture newer = olderFixture();
    const auto seven = testsupport::statSeries(7, day(2023, 1, 10), {7000});
    newer.stat->insert(newer.stat->end(), seven.begin(), seven.end());
    auto early = testsupport::statSeries(1, day(2023, 12, 29), {99}, "SELL");
    // Put in front to keep id 1's rows in date order. As it is SELL like the rest, the signal
    // stays the same and the report line names the added day alone.
    newer.stat->insert(newer.stat->begin(), early.front());
    const NetworkDiff diff = compare(newer);
    EXPECT_FALSE(diff.identical());
    EXPECT_EQ(changeOf(diff, 7).daysAdded, 1);
    EXPECT_EQ(changeOf(diff, 7).firstAdded, QDate(2023, 1, 10));
    EXPECT_EQ(changeOf(diff, 1).daysAdded, 1);
    EXPECT_EQ(changeOf(diff, 1).firstAdded, QDate(2023, 12, 29));
    const QString text = diffText(diff, QLocale::c());
    EXPECT_TRUE(text.contains(QStringLiteral("US$-DEM (Cur): 1 day added from 2023-12-29\n")))
        << text.toStdString();
}

// Training, the instrument's name and the file's version: each change reported as what it is.
TEST_F(NetworkDiffTest, TrainingNameAndVersionAsSeparateFacts)
{
    using testsupport::Cell;
    // One case for one instrument: the flag and date on each side, the answers expected, and how
    // the report text starts. A null text means that no change is expected.
    struct TrainingCase {
        const char *name;
        bool oldFlag;
        Cell oldDate;
        bool newFlag;
        Cell newDate;
        bool newlyTrained, flagChanged, dateChanged;
        const char *text;
    };
    const Cell d1 = day(2024, 1, 7, 17, 26, 25), d2 = day(2024, 2, 1);
    // Newly trained goes with a set flag in the newer file and a change of flag or date:
    // TrainedAgain keeps the flag but moves from d1 to d2, while OnlyTheDate moves the date with
    // the flag unset and does not count.
    const TrainingCase cases[] = {
        {"FlagSet", false, Cell{}, true, d1, true, true, true, "newly trained "},
        {"TrainedAgain", true, d1, true, d2, true, false, true, "newly trained "},
        {"FlagCleared", true, d1, false, d1, false, true, false,
         "new training no longer announced"},
        {"OnlyTheDate", false, d1, false, d2, false, false, true, "new-training date "},
        {"Unchanged", true, d1, true, d1, false, false, false, nullptr},
    };
    testsupport::NetworkFixture older = olderFixture(), newer = olderFixture();
    std::vector<testsupport::IDnameRow> oldNames, newNames;
    for (int id = 1; id <= 24; ++id) {
        testsupport::IDnameRow o{.id = id, .name = "N" + std::to_string(id)};
        testsupport::IDnameRow n = o;
        // Case n goes to id n, so the five cases take ids 1 to 5. A sixth would land on id 6,
        // reported as (Indx) above, and miss the (Cur) prefix expected below.
        if (id <= static_cast<int>(std::size(cases))) {
            const TrainingCase &c = cases[id - 1];
            o.newTraining = c.oldFlag;
            o.newTrainDate = c.oldDate;
            n.newTraining = c.newFlag;
            n.newTrainDate = c.newDate;
        }
        if (id == 9)
            n.name = "NZX 50";
        oldNames.push_back(o);
        newNames.push_back(n);
    }
    older.idname = oldNames;
    newer.idname = newNames;
    // The older file keeps the fixture's own version, reported below as 1.100.
    newer.versions = std::vector<Cell>{Cell{"1.200"}};
    m_older =
        netfile::NetworkFile::openFile(testsupport::writeNetworkFile(m_dir.file("old.ntw"), older));
    m_newer =
        netfile::NetworkFile::openFile(testsupport::writeNetworkFile(m_dir.file("new.ntw"), newer));
    const NetworkDiff diff = compareNetworkFiles(*m_older, *m_newer);
    const QString text = diffText(diff, QLocale::c());
    for (int id = 1; id <= static_cast<int>(std::size(cases)); ++id) {
        const TrainingCase &c = cases[id - 1];
        SCOPED_TRACE(c.name);
        const InstrumentChange &change = changeOf(diff, id);
        EXPECT_EQ(change.newlyTrained(), c.newlyTrained);
        EXPECT_EQ(change.trainingFlagChanged(), c.flagChanged);
        EXPECT_EQ(change.trainDateChanged(), c.dateChanged);
        EXPECT_EQ(change.changed(), c.text != nullptr);
        if (c.text) {
            // The match runs from the name through the colon, so the training part must be the
            // first thing reported for the instrument.
            EXPECT_TRUE(text.contains(QStringLiteral("N%1 (Cur): %2").arg(id).arg(c.text)))
                << text.toStdString();
        }
    }
    // Id 9 lies beyond the cases, so its name is its only change; its line is headed by the newer
    // name.
    EXPECT_TRUE(changeOf(diff, 9).nameChanged());
    EXPECT_TRUE(text.contains(QStringLiteral("NZX 50 (Indx): name \"N9\" -> \"NZX 50\"\n")))
        << text.toStdString();
    EXPECT_TRUE(diff.versionChanged());
    EXPECT_TRUE(text.startsWith(QStringLiteral("File version: 1.100 -> 1.200\n")));
}

} // namespace
