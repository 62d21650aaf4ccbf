/*
 * Drives ChartControl through its numbered members and reads the result back as points, labels,
 * log entries and signals. Member 30 sets the count and starts an empty chart, member 42 takes the
 * next pass back to the first point, and members 16 and 25 then supply values and labels one at a
 * time. The last test covers how ChartWindowState stores a reported column name.
 */
#include "instrument/chartlogic/chartcontrol.h"
#include "instrument/chartlogic/chartwindowstate.h"

#include <cmath>
#include <gtest/gtest.h>

using korvane::instrument::ChartControl;
using korvane::instrument::ChartWindowState;

TEST(ChartControl, PointsGoInOrderAndEachPassStartsAtTheFirstAfterMember42)
{
    ChartControl c;
    c.setInt(30, 3);
    c.setInt(42, 1);
    for (double v : {1.5, -2.0, 3.0, 99.0}) // the fourth lies past the count
        c.setDouble(16, v);
    c.setInt(42, 1);
    for (const char *l : {"05-Jan", "06-Jan", "07-Jan"})
        c.setText(25, QString::fromLatin1(l));
    EXPECT_EQ(c.values(), (std::vector<double>{1.5, -2.0, 3.0}));
    EXPECT_EQ(c.labels(), (std::vector<QString>{"05-Jan", "06-Jan", "07-Jan"}));
    EXPECT_EQ(c.member(30), 3);

    // A second value pass overwrites from the first point; labels stay.
    c.setInt(42, 1);
    // Only one value is written in this pass, so the second and third points keep -2.0 and 3.0.
    c.setDouble(16, 7.0);
    EXPECT_EQ(c.values(), (std::vector<double>{7.0, -2.0, 3.0}));
    EXPECT_EQ(c.labels()[0], "05-Jan");

    // A new count starts an empty chart.
    c.setInt(30, 2);
    EXPECT_EQ(c.pointCount(), 2);
    EXPECT_TRUE(std::isnan(c.values()[0]));
    EXPECT_TRUE(c.labels()[1].isEmpty());
}

TEST(ChartControl, CountHasNo16BitLimit)
{
    // 40000 lies above 32767, the largest signed 16-bit number.
    ChartControl c;
    c.setInt(30, 40000);
    EXPECT_EQ(c.member(30), 40000);
    c.setInt(42, 1);
    for (int i = 0; i < 40000; ++i)
        c.setDouble(16, i);
    EXPECT_EQ(c.values().back(), 39999.0);
}

TEST(ChartControl, MembersReadBackAndLogInOrder)
{
    ChartControl c;
    EXPECT_EQ(c.member(19), 0);
    EXPECT_TRUE(c.memberText(18).isEmpty());
    // 100 / 15 is about 6.67: memberDouble gives it back in full, while member rounds it to 7.
    c.setDouble(23, 100.0 / 15);
    c.setInt(19, 8);
    c.setText(18, "FTSE 100 - Net Profit");
    c.setDouble(16, 2.0); // per-point members stay out of the log
    c.setInt(24, 1);
    EXPECT_DOUBLE_EQ(c.memberDouble(23), 100.0 / 15);
    EXPECT_EQ(c.member(23), 7);
    EXPECT_EQ(c.styleCode(), 8);
    EXPECT_EQ(c.title(), "FTSE 100 - Net Profit");
    // The four entries are members 23, 19, 18 and 24, in the order they were set.
    ASSERT_EQ(c.log().size(), 4u);
    EXPECT_EQ(c.log()[0].member, 23);
    EXPECT_EQ(c.log()[3].member, 24);

    // A new count begins a new chart and a new log; the log stays bounded without one.
    c.setInt(30, 5);
    c.setInt(7, 2);
    EXPECT_EQ(c.log(),
              (std::vector<ChartControl::MemberSet>{{30, std::int64_t{5}}, {7, std::int64_t{2}}}));
    // Setting a member without a new count must drop old entries, not the newest one.
    for (int i = 0; i < 100000; ++i)
        c.setInt(7, 1);
    EXPECT_LE(c.log().size(), 1024u);
    EXPECT_EQ(c.log().back().member, 7);
}

TEST(ChartControl, DrawingStateNotifiesTheView)
{
    ChartControl c;
    int drawn = 0, cleared = 0;
    QObject::connect(&c, &ChartControl::drawn, [&] { ++drawn; });
    QObject::connect(&c, &ChartControl::cleared, [&] { ++cleared; });
    // Setting 2 signals drawn and setting 1 signals cleared, even when the state is 1 already,
    // hence one and two.
    c.setInt(7, 2);
    c.setInt(7, 1);
    c.setInt(7, 1);
    c.setInt(19, 2); // other members notify nothing
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(c.drawingState(), 1);
}

TEST(ChartWindowState, ColumnReportTrimsBlanksOnly)
{
    // Spaces go from both ends, but a leading tab stays part of the name.
    ChartWindowState s;
    s.reportColumn("  DailyProfit   ");
    EXPECT_EQ(s.chartField, "DailyProfit");
    s.reportColumn("\tHitRatio");
    EXPECT_EQ(s.chartField, "\tHitRatio");
    s.reportColumn("   ");
    EXPECT_TRUE(s.chartField.isEmpty());
}
