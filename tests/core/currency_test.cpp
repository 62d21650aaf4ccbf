/*
 * Pins down a money value kept as a 64-bit count of ten-thousandths. A table of doubles goes
 * through fromDouble, one test per row, and the count that comes back must be the nearest one,
 * with exact ties going to the even neighbour. The other tests hold the limits: a conversion or
 * checked operation whose result does not fit gives an empty optional, and toString stays exact up
 * to both ends of the range.
 */
#include "core/currency.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

using korvane::core::Currency;

namespace {

// One row of the rounding table; raw is the expected count of ten-thousandths, so 103.65 pairs
// with 1036500.
struct RoundCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char *name;
    double value;
    std::int64_t raw;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundCase; without it a failure would show the row as bytes.
void PrintTo(const RoundCase &c, std::ostream *os)
{
    *os << c.name;
}

class CurrencyRounding : public testing::TestWithParam<RoundCase> {};

TEST_P(CurrencyRounding, RoundsTheExactBinaryValue)
{
    const auto &c = GetParam();
    const auto result = Currency::fromDouble(c.value);
    // Has to end the test here, since reading raw() through an empty optional is undefined.
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ(result->raw(), c.raw) << c.name;
}

// Exact ties exist only where value x 10000 has a fraction of exactly one half, as for the
// dyadic values below (1/32 = 312.5 ten-thousandths).
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrencyRounding,
    testing::Values(
        RoundCase{"zero", 0.0, 0}, RoundCase{"negativeZero", -0.0, 0},
        RoundCase{"plain", 103.65, 1036500}, RoundCase{"plainNegative", -1.25, -12500},
        RoundCase{"tieDownToEven", 0.03125, 312}, RoundCase{"tieUpToEven", 0.09375, 938},
        RoundCase{"negativeTieDownToEven", -0.03125, -312},
        RoundCase{"negativeTieUpToEven", -0.09375, -938},
        RoundCase{"tieFiveThirtySeconds", 0.15625, 1562},
        RoundCase{"tieSevenThirtySeconds", 0.21875, 2188},
        RoundCase{"tieAtLargeMagnitude", 1099511627776.03125, 10995116277760312},
        // 1.00005 and 2.00005 print alike but lie on either side of the tie in binary
        RoundCase{"printedTieAboveInBinary", 1.00005, 10001},
        RoundCase{"printedTieBelowInBinary", 2.00005, 20000},
        // 0.00015 prints as a tie but is a little below it in binary: 1.49999...e-4 x 10000
        RoundCase{"printedTieBelowHalf", 0.00015, 1},
        // 0.00025 is really 2.50000000000000005e-4, a little above the tie
        RoundCase{"printedTieAboveHalf", 0.00025, 3}, RoundCase{"belowQuarterStep", 1e-30, 0},
        RoundCase{"negativeTiny", -1e-300, 0},
        RoundCase{"smallestDenormal", std::numeric_limits<double>::denorm_min(), 0},
        RoundCase{"largestConvertible", 922337203685477.5, 9223372036854775000},
        RoundCase{"smallestConvertible", -922337203685477.5, -9223372036854775000}),
    [](const testing::TestParamInfo<RoundCase> &test) { return std::string(test.param.name); });

TEST(Currency, ExactValuesOfTiesFromTheAdvisorArithmetic)
{
    // 103.5 + 0.25 * 0.6 is not 103.65 in binary; rounding to four places hides that.
    const auto a = Currency::fromDouble(103.5 + (1.5 + -1.25) * 0.6);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->raw(), 1036500);
}

TEST(Currency, FailsInsteadOfWrappingAround)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Doubles of this size are 0.125 apart: the neighbour of 922337203685477.5 is
    // 922337203685477.625, or 9223372036854776250 ten-thousandths, past the INT64_MAX of
    // 9223372036854775807.
    for (double v : {nan, -nan, inf, -inf, std::nextafter(922337203685477.5, inf),
                     std::nextafter(-922337203685477.5, -inf), 9.3e14, -9.3e14, 1e19, -1e19,
                     std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()})
        EXPECT_FALSE(Currency::fromDouble(v).has_value()) << v;
}

TEST(Currency, ToStringIsExactIncludingTheExtremes)
{
    EXPECT_EQ(Currency::fromRaw(1036500).toString(), "103.6500");
    // The whole part is zero and carries no sign, so the minus must come from the count itself.
    EXPECT_EQ(Currency::fromRaw(-5).toString(), "-0.0005");
    EXPECT_EQ(Currency::fromRaw(0).toString(), "0.0000");
    EXPECT_EQ(Currency::max().toString(), "922337203685477.5807");
    EXPECT_EQ(Currency::min().toString(), "-922337203685477.5808");
}

TEST(Currency, ArithmeticDetectsOverflow)
{
    const Currency one = Currency::fromRaw(10000);
    EXPECT_EQ(one.checkedAdd(one)->raw(), 20000);
    EXPECT_EQ(one.checkedSubtract(Currency::fromRaw(30000))->raw(), -20000);
    EXPECT_FALSE(Currency::max().checkedAdd(Currency::fromRaw(1)));
    EXPECT_FALSE(Currency::min().checkedSubtract(Currency::fromRaw(1)));
    // The range holds one more negative count than positive ones: the opposite of min,
    // 9223372036854775808, does not fit, while max negated lands one above min.
    EXPECT_FALSE(Currency::min().checkedNegate());
    EXPECT_EQ(Currency::max().checkedNegate()->raw(), -INT64_MAX);
    EXPECT_EQ(Currency::max().checkedSubtract(Currency::max())->raw(), 0);
    EXPECT_LT(Currency::fromRaw(-1), Currency::fromRaw(0));
}

} // namespace
