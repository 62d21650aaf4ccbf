#include "instrument/trust/trustsheet.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace korvane;
using namespace korvane::instrument;
using namespace korvane::instrument::trust;

namespace {

using Opt = std::optional<double>;

TrustRow equityRow(QDate date, Opt net)
{
    TrustRow r;
    r.date = date;
    r.netProfit = net;
    return r;
}

TrustRow dailyRow(QDate date, Opt daily, const char *sign = "B")
{
    TrustRow r;
    r.date = date;
    r.sign = QString::fromLatin1(sign);
    r.advisor.dailyProfit = daily;
    return r;
}

// A row with the advisor's worked example: Close 100 on BUY gives stop profit 103.50 and stop
// loss 97.25; Close 102 on SELL gives 98.50 and 104.75.
TrustRow levelRow(const char *sign, double close)
{
    TrustRow r;
    r.date = QDate(2020, 1, 1);
    r.sign = QString::fromLatin1(sign);
    r.advisor = StopAdviceRow{close, 1.5, 2.0, -1.25, 0.6};
    return r;
}

TrustRow closeRow(Opt close, const char *sign = "")
{
    TrustRow r;
    r.date = QDate(2020, 1, 2);
    r.sign = QString::fromLatin1(sign);
    r.advisor.close = close;
    return r;
}

QDate day(int n)
{
    return QDate(2020, 3, 2).addDays(n);
}

} // namespace

TEST(Equity, DrawdownsWorkedOutByHand)
{
    // Equity 0 10 7 4 (no value) 8 12 11 9 13 10:
    //   peak 10 on row 1, lowest 4 on row 3, back at 12 on row 6: 6 deep, 5 rows long;
    //   peak 12 on row 6, lowest 9 on row 8, back at 13 on row 9: 3 deep, 3 rows;
    //   peak 13 on row 9, 10 on row 10 at the end: 3 deep, 1 row, not recovered.
    const std::vector<Opt> equity = {0, 10, 7, 4, std::nullopt, 8, 12, 11, 9, 13, 10};
    std::vector<TrustRow> rows;
    for (std::size_t i = 0; i < equity.size(); ++i)
        rows.push_back(equityRow(day(static_cast<int>(i)), equity[i]));
    const EquityFigures f = equityFigures(rows);

    EXPECT_EQ(f.rowsWithoutEquity, 1u);
    ASSERT_EQ(f.points.size(), 10u);
    EXPECT_EQ(f.drawdown, (std::vector<double>{0, 0, -3, -6, -2, 0, -1, -3, 0, -3}));
    ASSERT_EQ(f.drawdowns.size(), 3u);
    const Drawdown &first = f.drawdowns[0];
    EXPECT_EQ(first.peak, 1u);
    EXPECT_EQ(first.trough, 3u);
    EXPECT_EQ(first.recovery, 6u);
    EXPECT_DOUBLE_EQ(first.depth, 6);
    EXPECT_EQ(first.length, 5u);
    EXPECT_EQ(f.drawdowns[1].peak, 6u);
    EXPECT_EQ(f.drawdowns[1].trough, 8u);
    EXPECT_EQ(f.drawdowns[1].length, 3u);
    EXPECT_DOUBLE_EQ(f.drawdowns[1].depth, 3);
    EXPECT_FALSE(f.drawdowns[2].recovery);
    EXPECT_EQ(f.drawdowns[2].length, 1u);
    EXPECT_EQ(f.worst, 0u);
    EXPECT_EQ(f.longest, 0u);
    EXPECT_EQ(f.current, 2u);

    TrustSheet s;
    s.rows = rows;
    EXPECT_EQ(drawdownText(s, first, QLocale::c()),
              "6.00 deep, 5 rows from the peak on 2020-03-03 (lowest on 2020-03-05), recovered "
              "on 2020-03-08");
}

TEST(Equity, RisingCurveHasNoDrawdown)
{
    const std::vector<TrustRow> rows = {equityRow(day(0), 1), equityRow(day(1), 1),
                                        equityRow(day(2), 2)};
    const EquityFigures f = equityFigures(rows);
    EXPECT_TRUE(f.drawdowns.empty());
    EXPECT_FALSE(f.worst);
    EXPECT_FALSE(f.current);
}

TEST(MonthTable, AcrossYearEndsWithMissingMonthsAndYear)
{
    const std::vector<TrustRow> rows = {
        dailyRow(QDate(2017, 12, 29), -1.0),
        dailyRow(QDate(2019, 11, 28), 1.25),
        dailyRow(QDate(2019, 11, 29), -0.5),
        dailyRow(QDate(2019, 11, 30), std::nullopt), // no profit: left out, counted
        dailyRow(QDate(2020, 1, 2), 0.1),            // 0.1 + 0.2 adds up to 0.3 exactly
        dailyRow(QDate(2020, 1, 3), 0.2),
        dailyRow(QDate(2020, 1, 6), 2.0),
        dailyRow(QDate(), 5.0), // no date: left out
    };
    const MonthTable t = monthTable(rows);
    EXPECT_EQ(t.rowsLeftOut, 2u);
    ASSERT_EQ(t.years.size(), 4u);
    EXPECT_EQ(t.years[0].year, 2017);
    EXPECT_EQ(t.years[0].months[11], core::Currency::fromRaw(-10000));
    EXPECT_EQ(t.years[1].year, 2018);
    for (const auto &m : t.years[1].months)
        EXPECT_FALSE(m);
    EXPECT_EQ(t.years[1].total, core::Currency());
    EXPECT_EQ(t.years[2].months[10], core::Currency::fromRaw(7500));
    EXPECT_FALSE(t.years[2].months[11]); // December 2019 has no row: empty, not 0
    EXPECT_EQ(t.years[2].total, core::Currency::fromRaw(7500));
    EXPECT_EQ(t.years[3].months[0], core::Currency::fromRaw(23000));
    EXPECT_FALSE(t.years[3].months[1]);
    EXPECT_EQ(t.years[3].total, core::Currency::fromRaw(23000));
    ASSERT_TRUE(t.best && t.worst);
    EXPECT_EQ(std::make_pair(t.best->year, t.best->month), std::make_pair(2020, 1));
    EXPECT_EQ(std::make_pair(t.worst->year, t.worst->month), std::make_pair(2017, 12));
}

TEST(Rolling, RecentWindowsAgainstAllTime)
{
    // DailyProfit 1 -1 0 2 -3: all-time 2 wins of 4 decided days (the 0 is neither), net -1.
    std::vector<TrustRow> rows;
    const double daily[] = {1, -1, 0, 2, -3};
    for (int i = 0; i < 5; ++i)
        rows.push_back(dailyRow(day(i), daily[i]));
    const RollingFigures f = rollingFigures(rows, {2, 4}, 2);
    EXPECT_EQ(f.allTimeWinRate, 0.5);
    EXPECT_DOUBLE_EQ(f.allTimeNetProfit, -1);
    ASSERT_EQ(f.recent.size(), 2u);
    EXPECT_EQ(f.recent[0].winRate, 0.5);
    EXPECT_DOUBLE_EQ(f.recent[0].netProfit, -1);
    EXPECT_DOUBLE_EQ(f.recent[0].allTimeNetPerWindow, -0.4);
    EXPECT_DOUBLE_EQ(*f.recent[1].winRate, 1.0 / 3);
    EXPECT_DOUBLE_EQ(f.recent[1].netProfit, -2);
    EXPECT_EQ(f.winRateSeries, (std::vector<Opt>{std::nullopt, 0.5, 0.0, 1.0, 0.5}));
    TrustSheet s;
    s.rolling = f;
    EXPECT_EQ(rollingText(s, f.recent[0], QLocale::c()),
              "last 2 days: win rate 50 % (all-time 50 %), net profit -1.00 (all-time -0.40 per "
              "2 days)");
}

TEST(SignalHabits, ChangesPerYearAndDaysHeld)
{
    const char *signs[] = {"B", "B", "S", "SELL", "S", "B", "", "BUY", "S"};
    std::vector<TrustRow> rows;
    for (int i = 0; i < 9; ++i)
        rows.push_back(dailyRow(i < 5 ? QDate(2019, 12, 20 + i) : QDate(2020, 1, i), 0, signs[i]));
    const SignalHabits h = signalHabits(rows);
    // The empty Sign is SELL, as the window shows it: B B | S SELL S | B | "" | BUY | S.
    EXPECT_EQ(h.changes, 5u);
    ASSERT_EQ(h.changesPerYear.size(), 2u);
    EXPECT_EQ(h.changesPerYear[0].changes, 1u);
    EXPECT_EQ(h.changesPerYear[1].changes, 4u);
    // The first BUY began before the file and the last SELL goes on: the average is over the
    // four signals between, held 3, 1, 1 and 1 rows.
    EXPECT_EQ(h.averageHeld, 1.5);
    EXPECT_EQ(h.current, Signal::Sell);
    EXPECT_EQ(h.currentHeld, 1u);
    EXPECT_EQ(habitsText(h, QLocale::c()),
              "5 signal changes, a signal held 1.5 rows on average (the first and the current left "
              "out), the current SELL held 1 row");
}

TEST(SignalHabits, FewRunsHaveNoAverage)
{
    EXPECT_FALSE(signalHabits({}).current);
    EXPECT_EQ(habitsText(signalHabits({}), QLocale::c()), "0 signal changes");

    // Two changes are needed for a signal held from one change to the next; an empty Sign at
    // the end is a SELL held since the change.
    const std::vector<TrustRow> rows = {dailyRow(day(0), 0, "B"), dailyRow(day(1), 0, "S"),
                                        dailyRow(day(2), 0, "")};
    const SignalHabits h = signalHabits(rows);
    EXPECT_EQ(h.changes, 1u);
    EXPECT_FALSE(h.averageHeld);
    EXPECT_EQ(h.current, Signal::Sell);
    EXPECT_EQ(h.currentHeld, 2u);
}

struct ReachedCase {
    const char *name;
    const char *sign;
    double close;
    std::vector<Opt> later;
    const char *reached;
};

class StopReached : public testing::TestWithParam<ReachedCase> {};

TEST_P(StopReached, LaterClosesAgainstTheLevels)
{
    const ReachedCase &c = GetParam();
    std::vector<TrustRow> rows = {levelRow(c.sign, c.close)};
    for (const Opt &close : c.later)
        rows.push_back(closeRow(close));
    const StopHistory h = stopHistory(rows, JoinerSet::Long);
    ASSERT_FALSE(h.outcomes.empty());
    EXPECT_EQ(h.outcomes[0].row, 0u);
    EXPECT_EQ(reachedText(h.outcomes[0], h.horizon), c.reached);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopReached,
    testing::Values(
        ReachedCase{"BuyProfitNextDay", "B", 100, {104}, "profit after 1"},
        ReachedCase{"BuyLossNextDay", "B", 100, {97}, "loss after 1"},
        ReachedCase{"BuyLevelItselfCounts", "B", 100, {99, 103.5}, "profit after 2"},
        ReachedCase{"BuyBoth", "B", 100, {97, 104}, "both: profit after 2, loss after 1"},
        ReachedCase{"BuyNeverAtTheEnd", "B", 100, {100, 101}, "neither within 2"},
        ReachedCase{"NewestHasNoLaterDay", "B", 100, {}, "no later day yet"},
        ReachedCase{"EmptyCloseReachesNothing", "B", 100, {std::nullopt, 104}, "profit after 2"},
        ReachedCase{"SellProfitBelow", "S", 102, {98}, "profit after 1"},
        ReachedCase{"SellLossAbove", "S", 102, {105}, "loss after 1"},
        ReachedCase{"BeyondTheHorizon", "B", 100, std::vector<Opt>(20, 100.0),
                    "neither within 20"}),
    [](const testing::TestParamInfo<ReachedCase> &p) { return p.param.name; });

TEST(StopHistory, HorizonEndsTheSearch)
{
    std::vector<TrustRow> rows = {levelRow("B", 100)};
    for (int i = 0; i < 20; ++i)
        rows.push_back(closeRow(100));
    rows.push_back(closeRow(110)); // the 21st row after: too late
    const StopHistory h = stopHistory(rows, JoinerSet::Long);
    EXPECT_EQ(h.outcomes[0].reached(), StopOutcome::Reached::Neither);
    EXPECT_EQ(h.outcomes[0].laterRows, 20u);
}

TEST(StopHistory, LevelsOfEveryRowRowsWithoutLevelsAndSummary)
{
    TrustRow noHitRatio = levelRow("B", 101);
    noHitRatio.advisor.hitRatio.reset();
    const std::vector<TrustRow> rows = {
        levelRow("B", 100), // 103.50 / 97.25: profit on the next row, loss never
        closeRow(104, ""),  // no signal
        levelRow("S", 102), // 98.50 / 104.75: neither in the two rows left
        noHitRatio,         // close 101
        closeRow(103, "X"), // no signal
    };
    const StopHistory h = stopHistory(rows, JoinerSet::Short);
    ASSERT_EQ(h.outcomes.size(), 2u);
    EXPECT_EQ(h.outcomes[0].stopProfit, core::Currency::fromRaw(1035000));
    EXPECT_EQ(h.outcomes[0].stopLoss, core::Currency::fromRaw(972500));
    EXPECT_EQ(h.outcomes[0].reached(), StopOutcome::Reached::Profit);
    EXPECT_FALSE(h.outcomes[1].buy);
    EXPECT_EQ(h.outcomes[1].stopProfit, core::Currency::fromRaw(985000));
    EXPECT_EQ(h.outcomes[1].stopLoss, core::Currency::fromRaw(1047500));
    EXPECT_EQ(h.outcomes[1].reached(), StopOutcome::Reached::Neither);

    ASSERT_EQ(h.without.size(), 3u);
    EXPECT_EQ(h.without[0].row, 1u);
    EXPECT_EQ(h.without[0].reason, "no BUY or SELL signal");
    EXPECT_EQ(h.without[1].row, 3u);
    EXPECT_EQ(h.without[1].reason, "no value for HitRatio");
    EXPECT_EQ(h.without[2].row, 4u);

    // Within 1 day both outcomes can be judged; within 5 neither (4 and 2 later rows).
    EXPECT_EQ(reachedShare(h, true, 1), 0.5);
    EXPECT_FALSE(reachedShare(h, true, 5));
    EXPECT_EQ(reachedShare(h, false, 1), 0.0);
    EXPECT_FALSE(reachedShare(h, false, 5));
    EXPECT_EQ(stopSummaryText(h), "stop profit reached within 1 day in 50 % of days; stop loss "
                                  "reached within 1 day in 0 % of days; 3 days without levels");
}

TEST(StopHistory, DaysTooNearTheEndAreNotJudgedEvenWhenReached)
{
    // Row 0 (BUY, 103.50 / 97.25) is followed by six closes of 100 and then 104: judged within
    // 5 days, not reached. Row 6 has the same levels and one later row, the 104, which reaches
    // its stop profit the next day: it counts within 1 day, but not within 5, as it has no 5
    // later rows that could have shown a miss. Counting its hit would make the share 50 %.
    std::vector<TrustRow> rows = {levelRow("B", 100)};
    for (int i = 0; i < 5; ++i)
        rows.push_back(closeRow(100));
    rows.push_back(levelRow("B", 100));
    rows.push_back(closeRow(104));
    const StopHistory h = stopHistory(rows, JoinerSet::Long);
    ASSERT_EQ(h.outcomes.size(), 2u);
    EXPECT_EQ(h.outcomes[1].profitAfter, 1u);
    EXPECT_EQ(reachedShare(h, true, 1), 0.5);
    EXPECT_EQ(reachedShare(h, true, 5), 0.0);
    EXPECT_EQ(stopSummaryText(h), "stop profit reached within 1 day in 50 % of days, within 5 "
                                  "days in 0 %; stop loss reached within 1 day in 0 % of days, "
                                  "within 5 days in 0 %; 6 days without levels");
}

TEST(StopHistory, LevelOutsideCurrencyRangeIsNamed)
{
    TrustRow huge = levelRow("B", 1e300);
    const StopHistory h = stopHistory({huge}, JoinerSet::Long);
    ASSERT_EQ(h.without.size(), 1u);
    EXPECT_EQ(h.without[0].reason,
              "the stop-profit level lies outside the range of currency amounts");
    EXPECT_EQ(stopSummaryText(h), "stop profit: no day to judge; stop loss: no day to judge; 1 "
                                  "day without levels");
}
