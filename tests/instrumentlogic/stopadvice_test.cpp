/*
 * Checks the stop and re-entry levels worked out from one statistics row and the signal letter.
 * computeStopAdvice fills four panels: stop and re-entry line for the profit half, then the same
 * for the loss half. A half is written in full or not at all, and where a B or S signal cannot be
 * served, the problem names the cause and the half. The tests read both the texts and the levels
 * behind them, because the texts show two decimals while the stop and re-entry levels are kept to
 * four.
 */
#include "instrument/logic/stopadvice.h"

#include <gtest/gtest.h>

using namespace korvane::instrument;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

// Only DailyProfit varies, because the sign of DailyProfit + AvgLoss decides which way the
// re-entry lines point: 1.5 gives 0.25 and -1.5 gives -2.75.
StopAdviceRow exampleRow(double dailyProfit)
{
    return {100.0, dailyProfit, 2.0, -1.25, 0.6};
}

// A failed ASSERT leaves only this helper, before an empty panel is dereferenced, and the calling
// test goes on. A test that reads the advice afterwards has to check it again.
void expectPanels(const StopAdvice &advice, const std::array<const char *, 4> &texts)
{
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(advice.panels[i].has_value()) << "panel " << i;
        EXPECT_EQ(*advice.panels[i], QString::fromLatin1(texts[i])) << "panel " << i;
    }
    EXPECT_FALSE(advice.problem.has_value());
}

// For B and 1.5 the profit stop is 100 + 1.5 + 2 = 103.50 and its re-entry level 103.50 + (1.5 -
// 1.25) * 0.6 = 103.65. The loss stop is 100 - 1.5 - 1.25 = 97.25 and its re-entry level 97.25 -
// 0.15 = 97.10. For S the stops are mirrored around the close to 96.50 and 102.75, but the
// re-entry offsets keep their signs: 96.65 and 102.60.
TEST(StopAdvice, WorkedExampleInBothJoinerSets)
{
    const JoinerSet cur = windowTraits(WindowKind::Cur).joiners;
    const JoinerSet indx = windowTraits(WindowKind::Indx).joiners;
    const struct {
        const char *letter;
        // The stops use the size of DailyProfit, so -1.5 leaves them unchanged. The re-entry level
        // uses its sign: (-1.5 - 1.25) * 0.6 = -1.65 takes 103.50 to 101.85, below the stop, and
        // the comparison signs of the line turn round.
        double dailyProfit;
        JoinerSet joiners;
        // The level after "Or" depends on the side of the stop. With re-entry above it, the profit
        // line takes the stop less twice AvgProfit, 103.50 - 4 = 99.50; below it, the stop less
        // AvgLoss, 103.50 + 1.25 = 104.75. The loss line takes the stop plus AvgProfit, 99.25,
        // when re-entry lies below, and otherwise the stop plus twice AvgLoss, 94.75.
        std::array<const char *, 4> panels;
    } cases[] = {
        {"B",
         1.5,
         cur,
         {"Stop Profit  >= 103.50", "BUY Again   >= 103.65  -  Or BUY Again  <= 99.50",
          "Stop Loss    <= 97.25", "BUY Again   <= 97.10  -  Or BUY Again  >= 99.25"}},
        {"B",
         1.5,
         indx,
         {"Stop Profit  >= 103.50", "BUY Again   >= 103.65 - Or BUY Again <= 99.50",
          "Stop Loss    <= 97.25", "BUY Again   <= 97.10 - Or BUY Again >= 99.25"}},
        {"B",
         -1.5,
         cur,
         {"Stop Profit  >= 103.50", "BUY Again   <= 101.85  -  Or BUY Again  >= 104.75",
          "Stop Loss    <= 97.25", "BUY Again   >= 98.90  -  Or BUY Again  <= 94.75"}},
        {"B",
         -1.5,
         indx,
         {"Stop Profit  >= 103.50", "BUY Again   <= 101.85 - Or BUY Again >= 104.75",
          "Stop Loss    <= 97.25", "BUY Again   >= 98.90 - Or BUY Again <= 94.75"}},
        {"S",
         1.5,
         cur,
         {"Stop Profit  <= 96.50", "SELL Again  >= 96.65  -  Or SELL Again  <= 92.50",
          "Stop Loss    >= 102.75", "SELL Again  <= 102.60  -  Or SELL Again  >= 104.75"}},
        {"S",
         1.5,
         indx,
         {"Stop Profit  <= 96.50", "SELL Again  >= 96.65 - Or SELL Again <= 92.50",
          "Stop Loss    >= 102.75", "SELL Again  <= 102.60 - Or SELL Again >= 104.75"}},
        {"S",
         -1.5,
         cur,
         {"Stop Profit  <= 96.50", "SELL Again  <= 94.85  -  Or SELL Again  >= 97.75",
          "Stop Loss    >= 102.75", "SELL Again  >= 104.40  -  Or SELL Again  <= 100.25"}},
        {"S",
         -1.5,
         indx,
         {"Stop Profit  <= 96.50", "SELL Again  <= 94.85 - Or SELL Again >= 97.75",
          "Stop Loss    >= 102.75", "SELL Again  >= 104.40 - Or SELL Again <= 100.25"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << " " << c.dailyProfit << " "
                                        << (c.joiners == JoinerSet::Long ? "long" : "short"));
        expectPanels(computeStopAdvice(exampleRow(c.dailyProfit), QString::fromLatin1(c.letter),
                                       c.joiners, english),
                     c.panels);
    }
}

TEST(StopAdvice, SecondExampleAndExactLevels)
{
    const StopAdvice advice =
        computeStopAdvice(StopAdviceRow{5.0, 0.25, 0.5, -0.75, 0.5}, "B", JoinerSet::Long, english);
    expectPanels(advice,
                 {"Stop Profit  >= 05.75", "BUY Again   <= 05.50  -  Or BUY Again  >= 06.50",
                  "Stop Loss    <= 04.00", "BUY Again   >= 04.25  -  Or BUY Again  <= 02.50"});
    ASSERT_TRUE(advice.profit && advice.loss);
    // raw counts ten-thousandths: 57500 is 5 + 0.25 + 0.5 = 5.75, and 55000 is 5.75 + (0.25 -
    // 0.75) * 0.5 = 5.50.
    EXPECT_EQ(advice.profit->stop.raw(), 57500);
    EXPECT_EQ(advice.profit->again.raw(), 55000);
    EXPECT_TRUE(advice.profit->againBelowStop);
    EXPECT_DOUBLE_EQ(advice.profit->alternative, 6.5);
    EXPECT_EQ(advice.loss->stop.raw(), 40000);
    // The loss half subtracts the same offset of -0.25, so its re-entry level is 4.25 and lies
    // above the stop of 4.00.
    EXPECT_FALSE(advice.loss->againBelowStop);
}

TEST(StopAdvice, AgainEqualToStopTakesTheSecondForm)
{
    // HitRatio 0.
    expectPanels(computeStopAdvice(StopAdviceRow{100.0, 1.5, 2.0, -1.25, 0.0}, "B", JoinerSet::Long,
                                   english),
                 {"Stop Profit  >= 103.50", "BUY Again   >= 103.50  -  Or BUY Again  <= 99.50",
                  "Stop Loss    <= 97.25", "BUY Again   >= 97.25  -  Or BUY Again  <= 94.75"});
    // DailyProfit + AvgLoss = 0.
    expectPanels(computeStopAdvice(StopAdviceRow{100.0, 1.25, 2.0, -1.25, 0.6}, "S",
                                   JoinerSet::Short, english),
                 {"Stop Profit  <= 96.75", "SELL Again  >= 96.75 - Or SELL Again <= 92.75",
                  "Stop Loss    >= 102.50", "SELL Again  >= 102.50 - Or SELL Again <= 100.00"});
    // A lies 0.00001 below S before rounding; the rounded values are equal.
    const StopAdvice rounded = computeStopAdvice(StopAdviceRow{100.0, 0.25, 2.0, -1.25, 0.00001},
                                                 "B", JoinerSet::Long, english);
    ASSERT_TRUE(rounded.profit);
    // The stop is 102.25 and the offset (0.25 - 1.25) * 0.00001 gives 102.24999, which four places
    // turn back into 102.25. The side must be chosen from the rounded values, or this line would
    // take the other form.
    EXPECT_EQ(rounded.profit->again, rounded.profit->stop);
    EXPECT_EQ(*rounded.panels[1], "BUY Again   >= 102.25  -  Or BUY Again  <= 98.25");
}

TEST(StopAdvice, AlternativeLevelIsNotRoundedToFourPlaces)
{
    // R = 1 + 0.00496 = 1.00496 shows as 01.00; rounded to 1.0050 first it would show 01.01.
    const StopAdvice advice = computeStopAdvice(StopAdviceRow{1.0, 0.0, 0.0, -0.00496, 1.0}, "B",
                                                JoinerSet::Long, english);
    ASSERT_TRUE(advice.profit);
    // Re-entry is 1 - 0.00496 = 0.99504, below the stop of 1, although the panel prints it as
    // 01.00.
    EXPECT_TRUE(advice.profit->againBelowStop);
    EXPECT_EQ(*advice.panels[1], "BUY Again   <= 01.00  -  Or BUY Again  >= 01.00");
}

TEST(StopAdvice, LossLevelSignsDifferBetweenBuyAndSell)
{
    // A buy adds AvgLoss with its sign, so 0.5 lifts the stop to 100.50. A sell adds its size, so
    // both signs give 100.50.
    const auto lossStop = [](const char *letter, double avgLoss) {
        return computeStopAdvice(StopAdviceRow{100.0, 0.0, 1.0, avgLoss, 0.0}, letter,
                                 JoinerSet::Long, english)
            .loss->stop.raw();
    };
    EXPECT_EQ(lossStop("B", -0.5), 995000);
    EXPECT_EQ(lossStop("S", -0.5), 1005000);
    EXPECT_EQ(lossStop("B", 0.5), 1005000);
    EXPECT_EQ(lossStop("S", 0.5), 1005000);
}

// An unknown letter outranks a missing row: no problem is reported even when there is no row to
// work from. Case counts here too.
TEST(StopAdvice, OtherLettersWriteNothing)
{
    for (const char *letter : {"b", "s", "", "X", "BUY"}) {
        for (const auto &row :
             {std::optional<StopAdviceRow>(exampleRow(1.5)), std::optional<StopAdviceRow>()}) {
            const StopAdvice advice =
                computeStopAdvice(row, QString::fromLatin1(letter), JoinerSet::Long, english);
            for (const auto &panel : advice.panels)
                EXPECT_FALSE(panel.has_value()) << letter;
            EXPECT_FALSE(advice.problem.has_value()) << letter;
        }
    }
}

TEST(StopAdvice, NoRowWritesNothingAndSaysWhy)
{
    const StopAdvice advice = computeStopAdvice(std::nullopt, "S", JoinerSet::Long, english);
    for (const auto &panel : advice.panels)
        EXPECT_FALSE(panel.has_value());
    ASSERT_TRUE(advice.problem);
    EXPECT_EQ(advice.problem->kind, StopAdviceProblem::Kind::NoRow);
    EXPECT_EQ(advice.problem->message(),
              "The stop levels cannot be worked out: this instrument has no statistics rows.");
}

TEST(StopAdvice, AnEmptyFieldWritesNoPanel)
{
    const struct {
        std::optional<double> StopAdviceRow::*field;
        const char *name;
    } fields[] = {
        {&StopAdviceRow::close, "Close"},         {&StopAdviceRow::dailyProfit, "DailyProfit"},
        {&StopAdviceRow::avgProfit, "AvgProfit"}, {&StopAdviceRow::avgLoss, "AvgLoss"},
        {&StopAdviceRow::hitRatio, "HitRatio"},
    };
    for (const auto &f : fields) {
        StopAdviceRow row = exampleRow(1.5);
        row.*f.field = std::nullopt;
        const StopAdvice advice = computeStopAdvice(row, "B", JoinerSet::Long, english);
        for (const auto &panel : advice.panels)
            EXPECT_FALSE(panel.has_value()) << f.name;
        ASSERT_TRUE(advice.problem) << f.name;
        EXPECT_EQ(advice.problem->kind, StopAdviceProblem::Kind::EmptyField);
        EXPECT_EQ(advice.problem->subject, f.name);
        // One missing value blanks both halves, even AvgLoss, so the problem is not put down to
        // the loss half alone.
        EXPECT_FALSE(advice.problem->lossHalf);
    }
    StopAdviceRow row = exampleRow(1.5);
    row.hitRatio.reset();
    EXPECT_EQ(computeStopAdvice(row, "S", JoinerSet::Short, english).problem->message(),
              "The stop levels cannot be worked out: the newest statistics row has no value for "
              "HitRatio.");
}

// A failure in the loss half leaves the two profit panels standing. In lossAgain the profit levels
// -6e14 and -1e14 still fit, but the loss re-entry level is -6e14 + 1 - 5e14, about -1.1e15, and
// does not.
TEST(StopAdvice, LevelsBeyondTheCurrencyRange)
{
    const struct {
        const char *name;
        StopAdviceRow row;
        const char *letter;
        const char *level;
        // Counts from the first panel. In profitAlternative the stop is a harmless 0, but the
        // second level comes to 2e308, more than a double holds, and the stop's panel is withheld
        // with it.
        int panelsWritten;
    } cases[] = {
        {"profitStop", {1e15, 0.0, 0.0, 0.0, 0.0}, "B", "stop-profit level", 0},
        {"profitStopNaN", {std::nan(""), 0.0, 0.0, 0.0, 0.0}, "S", "stop-profit level", 0},
        {"profitAgain", {100.0, 0.0, 0.0, -1e15, 1.0}, "B", "profit re-entry level", 0},
        {"lossStop", {100.0, 0.0, 0.0, -1e15, 0.0}, "B", "stop-loss level", 2},
        {"lossAgain", {-6e14, 0.0, 0.0, 1.0, 5e14}, "B", "loss re-entry level", 2},
        {"profitAlternative",
         {1e308, 0.0, -1e308, 0.0, 0.0},
         "B",
         "alternative profit re-entry level",
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const StopAdvice advice = computeStopAdvice(c.row, c.letter, JoinerSet::Long, english);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(advice.panels[i].has_value(), i < c.panelsWritten) << "panel " << i;
        ASSERT_TRUE(advice.problem);
        EXPECT_EQ(advice.problem->kind, StopAdviceProblem::Kind::OutOfRange);
        EXPECT_EQ(advice.problem->subject, c.level);
        EXPECT_EQ(advice.problem->lossHalf, c.panelsWritten == 2);
    }
    const StopAdvice loss = computeStopAdvice(StopAdviceRow{100.0, 0.0, 0.0, -1e15, 0.0}, "B",
                                              JoinerSet::Long, english);
    EXPECT_EQ(*loss.panels[0], "Stop Profit  >= 100.00");
    EXPECT_EQ(loss.problem->message(), "The stop-loss levels cannot be worked out: the stop-loss "
                                       "level lies outside the range of currency amounts.");
}

TEST(StopAdvice, UsesTheLocaleDecimalSeparator)
{
    const StopAdvice advice = computeStopAdvice(exampleRow(1.5), "B", JoinerSet::Short,
                                                QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(*advice.panels[0], "Stop Profit  >= 103,50");
    EXPECT_EQ(*advice.panels[1], "BUY Again   >= 103,65 - Or BUY Again <= 99,50");
}

TEST(StopAdvice, PanelColours)
{
    // Panels 0 and 1 belong to the profit half and are blue, 2 and 3 to the loss half and are red.
    EXPECT_EQ(stopPanelColour(0), (Rgb{0, 0, 255}));
    EXPECT_EQ(stopPanelColour(1), (Rgb{0, 0, 255}));
    EXPECT_EQ(stopPanelColour(2), (Rgb{255, 0, 0}));
    EXPECT_EQ(stopPanelColour(3), (Rgb{255, 0, 0}));
}

} // namespace
