// Comparing two network files: each kind of change, a rewritten day, identical files.
#include "instrument/board/networkdiff.h"
#include "networkfixture.h"
#include "tempdir.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::instrument;
using testsupport::day;

namespace {

// The older file: id 1 SELL for five days to Friday 2024-01-05, id 6 BUY for three days, the
// default advice lines of ids 1 and 2, nobody newly trained.
testsupport::NetworkFixture olderFixture()
{
    testsupport::NetworkFixture f;
    auto stat = testsupport::statSeries(1, day(2024, 1, 1), {100, 101, 102, 103, 104}, "SELL");
    const auto six = testsupport::statSeries(6, day(2024, 1, 1), {6200, 6210, 6190});
    stat.insert(stat.end(), six.begin(), six.end());
    f.stat = stat;
    return f;
}

const InstrumentChange &changeOf(const NetworkDiff &diff, int id)
{
    for (const InstrumentChange &c : diff.instruments)
        if (c.id == id)
            return c;
    throw std::runtime_error("no instrument");
}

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
    ASSERT_EQ(diff.instruments.size(), 24u);
    EXPECT_TRUE(diff.identical());
    EXPECT_EQ(diffText(diff), QStringLiteral("No changes.\n"));
}

TEST_F(NetworkDiffTest, EachKindOfChange)
{
    testsupport::NetworkFixture newer = olderFixture();
    // Id 1: Monday's row added, on which the signal turns to BUY.
    auto monday = testsupport::statSeries(1, day(2024, 1, 8), {105}, "BUY");
    newer.stat->insert(newer.stat->begin() + 5, monday.front());
    // Id 6: the second day's close rewritten, and the third's.
    (*newer.stat)[7].close = 6211.0;
    (*newer.stat)[8].netProfit = 1.0;
    // Id 2: another advice line; id 3 newly trained.
    newer.advice = {{.id = 1, .advice = "first", .sortnr = 1},
                    {.id = 2, .advice = "changed", .sortnr = 1}};
    auto older = olderFixture();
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
    for (auto &n : names) {
        n.newTraining = false;
        n.newTrainDate = testsupport::Cell{};
    }
    older.idname = names;

    m_older =
        netfile::NetworkFile::openFile(testsupport::writeNetworkFile(m_dir.file("old.ntw"), older));
    m_newer =
        netfile::NetworkFile::openFile(testsupport::writeNetworkFile(m_dir.file("new.ntw"), newer));
    const NetworkDiff diff = compareNetworkFiles(*m_older, *m_newer);
    EXPECT_FALSE(diff.identical());

    const InstrumentChange &one = changeOf(diff, 1);
    EXPECT_TRUE(one.flipped());
    EXPECT_EQ(one.oldSignal, Signal::Sell);
    EXPECT_EQ(one.newSignal, Signal::Buy);
    EXPECT_EQ(one.daysAdded, 1);
    EXPECT_EQ(one.rewrittenDays, 0);
    EXPECT_EQ(one.newNewest, QDate(2024, 1, 8));
    EXPECT_FALSE(one.adviceChanged);

    const InstrumentChange &six = changeOf(diff, 6);
    EXPECT_FALSE(six.flipped());
    EXPECT_EQ(six.daysAdded, 0);
    EXPECT_EQ(six.rewrittenDays, 2);
    EXPECT_EQ(six.firstRewritten, QDate(2024, 1, 2));

    EXPECT_TRUE(changeOf(diff, 2).adviceChanged);
    EXPECT_FALSE(changeOf(diff, 2).newlyTrained);
    const InstrumentChange &three = changeOf(diff, 3);
    EXPECT_TRUE(three.newlyTrained);
    EXPECT_TRUE(three.newTraining);
    EXPECT_FALSE(changeOf(diff, 4).changed());

    const QString text = diffText(diff, QLocale::c());
    EXPECT_TRUE(text.contains(QStringLiteral("N1 (Cur): signal SELL -> BUY; 1 day added\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("N2 (Cur): advice changed\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("N6 (Indx): history rewritten: 2 days from ")));
    EXPECT_FALSE(text.contains(QStringLiteral("N4 ")));
}

TEST_F(NetworkDiffTest, DaysTheNewerFileNoLongerHolds)
{
    testsupport::NetworkFixture newer = olderFixture();
    newer.stat->erase(newer.stat->begin()); // id 1's first day
    const InstrumentChange one = changeOf(compare(newer), 1);
    EXPECT_EQ(one.daysDropped, 1);
    EXPECT_EQ(one.daysAdded, 0);
    EXPECT_TRUE(one.changed());
}

} // namespace
