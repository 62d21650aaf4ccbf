/*
 * Checks how chart values become text and how a value axis chooses its ticks. A field name and a
 * window kind select a format, valueText writes a number in that format and a locale, and
 * smallestStep tells the finest difference the format can show. That step is handed on to
 * valueScale, so the scale tests tie both halves together: ticks are acceptable only if their
 * texts differ too. The larger tests walk a table of cases and name the failing row in the
 * message.
 */
#include "instrument/chartlogic/valueaxis.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::instrument;

namespace {

// Fixed locales keep the expected texts independent of the settings of the machine. The case table
// below holds references to them, so they have to outlive it.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

} // namespace

// Each row goes from field name and window to a format, then to text. The window matters as much
// as the field: NetProfit 1234.5 reads 1234.50 in Cur but 1234.5000 in Nyse1. The locale changes
// the decimal sign only, and thousands stay ungrouped.
TEST(ChartValueFormat, ColumnsReadAsTheStatisticsGridOfTheWindowShowsThem)
{
    const struct {
        const char *field;
        WindowKind window;
        double value;
        const QLocale &locale;
        // Compared character by character. The double nearest to 1.005 lies slightly below it, so
        // a plain two-decimal print would give 1.00 where the grid's text is 1.01.
        const char *text;
    } cases[] = {
        {"NetProfit", WindowKind::Cur, 1234.5, english, "1234.50"}, // "#00.00" family
        {"NetProfit", WindowKind::Cur, 1234.5, german, "1234,50"},
        {"NetProfit", WindowKind::Nyse1, 1234.5, english, "1234.5000"}, // "###0.0000"
        {"Close", WindowKind::Nasdaq1, 99.75, english, "99.7500"},
        {"DailyProfit", WindowKind::Indx, 1.005, english, "1.01"}, // the grid's rounding
        {"HitRatio", WindowKind::Cur, 0.5432, english, "54.32%"},  // not 0.5432
        {"hitratio", WindowKind::Nasdaq1, 0.5, english, "50.00%"}, // any letter case
        {"DealRatio", WindowKind::Indx, 0.0925, english, "9.25%"},
        {"PosTrdRatio", WindowKind::Nyse1, 1, english, "100.00%"},
        {"ProfitPct", WindowKind::Indx, -0.1, english, "-10.00%"},
        {"TotalDeal", WindowKind::Cur, 42, english, "42"},     // a count
        {"TotalLoss", WindowKind::Cur, -1.5, english, "-1.5"}, // Cur lays it out unformatted
        {"TotalLoss", WindowKind::Indx, -1.5, english, "-1.50"},
        {"Volume", WindowKind::Cur, 2.5, english, "2.5"}, // not a column: the value's own text
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            valueText(c.value, chartValueFormat(QString::fromLatin1(c.field), c.window), c.locale),
            QString::fromLatin1(c.text))
            << c.field << " in " << windowName(c.window).toStdString();
}

// Unlike the column formats above, an amount groups its thousands, and its argument is the number
// of decimals. The step is compared exactly, so it must be the same double as the literal 0.0001.
TEST(ChartValueFormat, AmountsOfTheTrustPage)
{
    EXPECT_EQ(valueText(6640.47, ValueFormat::amount(2), english), "6,640.47");
    EXPECT_EQ(valueText(-0.01234, ValueFormat::amount(4), english), "-0.0123");
    EXPECT_EQ(smallestStep(ValueFormat::amount(4)), 0.0001);
}

// Whatever the range, the format and the room: ticks lie on the axis, in order, on whole multiples
// of the finest step the format shows, and no two read alike.
TEST(ValueScale, TicksAreDistinctInTheFormatAndFitTheRoom)
{
    using F = core::NumberFormat;
    // Ten ranges are each tried with four tick limits, which makes 40 scales. Among them are a
    // range of no width (4 to 4), one that ends at zero and one of a few millionths.
    const struct {
        double low, high;
        bool includeZero;
        ValueFormat format;
    } ranges[] = {
        {0.5, 0.55, false, ValueFormat::ofGrid(F::Percent)},
        {0.7012, 0.7034, false, ValueFormat::ofGrid(F::Fixed)}, // narrower than a hundredth
        {0.7012, 0.7034, false, ValueFormat::amount(4)},
        {3, 5, false, ValueFormat::ofGrid(F::GeneralNumber)}, // counts
        {4, 4, false, ValueFormat::ofGrid(F::GeneralNumber)},
        {-1690.12, 20750.5, true, ValueFormat::ofGrid(F::Fixed)},
        {-0.0123, 0.0087, true, ValueFormat::amount(4)},
        {1e-6, 3e-6, false, ValueFormat::ofGrid(F::None)},
        {-3445.66, 0, true, ValueFormat::amount(2)},
        {12000, 48000.5, false, ValueFormat::ofGrid(F::FourDecimals)},
    };
    for (const auto &r : ranges)
        for (int maxTicks : {1, 2, 3, 7}) {
            const ValueScale s =
                valueScale(r.low, r.high, r.includeZero, smallestStep(r.format), maxTicks);
            // std::to_string prints six decimals, just enough to tell the range 1e-6 to 3e-6 from
            // zero in a message.
            const std::string name = std::to_string(r.low) + ".." + std::to_string(r.high) +
                                     " at most " + std::to_string(maxTicks);
            // The scale may be wider than the data but not narrower. With includeZero, zero counts
            // as one more data value on either side.
            EXPECT_LE(s.low, std::min(r.low, r.includeZero ? 0.0 : r.low)) << name;
            EXPECT_GE(s.high, std::max(r.high, r.includeZero ? 0.0 : r.high)) << name;
            // Reported without a fatal assertion, which would leave the test and skip the
            // remaining combinations.
            if (s.ticks.empty()) {
                ADD_FAILURE() << "no tick " << name;
                continue;
            }
            EXPECT_LE(s.ticks.size(), static_cast<std::size_t>(maxTicks)) << name;
            // Two ticks are demanded only where there is room and the range spans four of the
            // finest steps. For 0.7012 to 0.7034 with amount(4) the width 0.0022 exceeds 0.0004,
            // so the demand holds.
            if (maxTicks >= 3 && r.high - r.low >= 4 * smallestStep(r.format)) {
                EXPECT_GE(s.ticks.size(), 2u) << name;
            }
            // A set drops repeats, so its size equals the number of ticks only if no two read
            // alike. Ticks at 0.702 and 0.703 would both read 0.70 with two decimals and fail
            // here.
            QSet<QString> texts;
            for (std::size_t k = 0; k < s.ticks.size(); ++k) {
                EXPECT_GE(s.ticks[k], s.low) << name;
                EXPECT_LE(s.ticks[k], s.high) << name;
                if (k > 0) {
                    EXPECT_GT(s.ticks[k], s.ticks[k - 1]) << name;
                }
                texts.insert(valueText(s.ticks[k], r.format, english));
            }
            EXPECT_EQ(texts.size(), static_cast<qsizetype>(s.ticks.size())) << name;
            const double unit = smallestStep(r.format);
            // A unit of zero sets no finest step, and dividing by it would give no usable
            // multiple.
            if (unit > 0) {
                // The quotient of two doubles is seldom exactly whole, hence the comparison with
                // its nearest integer within a small tolerance.
                const double multiple = s.step / unit;
                EXPECT_NEAR(multiple, std::round(multiple), 1e-6) << name;
            }
        }
}

TEST(ValueScale, RoundStepsFromZeroAndAFixedRange)
{
    // The tick limit and the fixed bounds are left to their defaults here. The range 0 to 1000 in
    // steps of 200 gives six ticks, both ends included.
    const ValueScale money = valueScale(0, 1000, true, 0.01);
    EXPECT_EQ(money.step, 200);
    EXPECT_EQ(money.ticks, (std::vector<double>{0, 200, 400, 600, 800, 1000}));
    EXPECT_EQ(money.low, 0); // a range of positive values keeps zero as its floor

    // The last two arguments fix the range, so the data's 3 to 7 no longer decide the ends. The
    // outermost ticks must fall exactly on -10 and 10.
    const ValueScale fixed = valueScale(3, 7, false, 0, 7, -10, 10);
    EXPECT_EQ(fixed.low, -10);
    EXPECT_EQ(fixed.high, 10);
    EXPECT_EQ(fixed.ticks.front(), -10);
    EXPECT_EQ(fixed.ticks.back(), 10);
}
