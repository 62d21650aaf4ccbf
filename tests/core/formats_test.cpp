#include "core/formats.h"

#include <gtest/gtest.h>
#include <limits>

using namespace korvane::core;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

TEST(FormatHash00, EnglishTable)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {5.75, "05.75"},
        {-3.5, "-03.50"},
        {103.5, "103.50"},
        {1.7965, "01.80"},
        {4321, "4321.00"},
        {0.5, "00.50"},
        {0, "00.00"},
        {-0.0, "00.00"},
        {1234567.891, "1234567.89"},
        {99.995, "100.00"},
        {9.999, "10.00"},
        {-0.004, "00.00"},
        {-0.005, "-00.01"},
        {0.125, "00.13"},
        {-0.125, "-00.13"},
        {1.005, "01.01"},
        {2.675, "02.68"},
        {1e15, "1000000000000000.00"},
        {99.5 - 2 * 2, "95.50"},
        {97.1 + 0.0, "97.10"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatHash00(c.value, english), QString::fromLatin1(c.text)) << c.value;
}

TEST(FormatHash00, UsesTheLocaleSeparatorAndNeverGroups)
{
    EXPECT_EQ(formatHash00(5.75, german), "05,75");
    EXPECT_EQ(formatHash00(-3.5, german), "-03,50");
    EXPECT_EQ(formatHash00(4321.0, german), "4321,00");
    EXPECT_EQ(formatHash00(Currency::fromRaw(1036500), german), "103,65");
}

TEST(FormatHash00, CurrencyRoundsItsExactDecimalValue)
{
    EXPECT_EQ(formatHash00(Currency::fromRaw(10050), english), "01.01"); // 1.0050, a tie
    EXPECT_EQ(formatHash00(Currency::fromRaw(10049), english), "01.00");
    EXPECT_EQ(formatHash00(Currency::fromRaw(-50), english), "-00.01");
    EXPECT_EQ(formatHash00(Currency::fromRaw(-49), english), "00.00");
    EXPECT_EQ(formatHash00(Currency::max(), english), "922337203685477.58");
    EXPECT_EQ(formatHash00(Currency::min(), english), "-922337203685477.58");
}

TEST(FormatHash00, NonFiniteValuesAreNamed)
{
    EXPECT_EQ(formatHash00(std::numeric_limits<double>::quiet_NaN(), english), "NaN");
    EXPECT_EQ(formatHash00(-std::numeric_limits<double>::infinity(), english), "-Infinity");
}

struct NumberCase {
    double value;
    NumberFormat format;
    const char *englishText;
    const char *germanText;
};

TEST(FormatNumber, GridFormatsInEnglishAndGerman)
{
    using F = NumberFormat;
    const NumberCase cases[] = {
        {0, F::Fixed, "0.00", "0,00"},
        {1234.5, F::Fixed, "1234.50", "1234,50"},
        {-0.5, F::Fixed, "-0.50", "-0,50"},
        {0.005, F::Fixed, "0.01", "0,01"},
        {-0.001, F::Fixed, "0.00", "0,00"},
        {1234567.891, F::Standard, "1,234,567.89", "1.234.567,89"},
        {-1234.5, F::Standard, "-1,234.50", "-1.234,50"},
        {999.995, F::Standard, "1,000.00", "1.000,00"},
        {12, F::Standard, "12.00", "12,00"},
        {0.125, F::Percent, "12.50%", "12,50%"},
        {0.6, F::Percent, "60.00%", "60,00%"},
        {-0.0105, F::Percent, "-1.05%", "-1,05%"},
        {12.3456, F::Percent, "1234.56%", "1234,56%"},
        {42, F::GeneralNumber, "42", "42"},
        {0.1 + 0.2, F::GeneralNumber, "0.3", "0,3"},
        {1234567.25, F::GeneralNumber, "1234567.25", "1234567,25"},
        {1.0 / 3.0, F::GeneralNumber, "0.333333333333333", "0,333333333333333"},
        {123456789012345, F::GeneralNumber, "123456789012345", "123456789012345"},
        {1e15, F::GeneralNumber, "1E+15", "1E+15"},
        {-1.5e20, F::GeneralNumber, "-1.5E+20", "-1,5E+20"},
        {0.0001, F::GeneralNumber, "0.0001", "0,0001"},
        {0.00001, F::GeneralNumber, "1E-05", "1E-05"},
        {-2.5, F::None, "-2.5", "-2,5"},
        {103.65, F::None, "103.65", "103,65"},
        {0, F::None, "0", "0"},
        {1.7965, F::FourDecimals, "1.7965", "1,7965"},
        {1234.5, F::FourDecimals, "1234.5000", "1234,5000"},
        {0.00005, F::FourDecimals, "0.0001", "0,0001"},
        {-0.00004, F::FourDecimals, "0.0000", "0,0000"},
        {35797, F::ShortDate, "1/2/1998", "02.01.1998"},
        {35797.75, F::ShortDate, "1/2/1998", "02.01.1998"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formatNumber(c.value, c.format, english), QString::fromLatin1(c.englishText))
            << c.value << " format " << static_cast<int>(c.format);
        EXPECT_EQ(formatNumber(c.value, c.format, german), QString::fromLatin1(c.germanText))
            << c.value << " format " << static_cast<int>(c.format);
    }
}

TEST(FormatDates, ShortDateHasAFourDigitYear)
{
    EXPECT_EQ(formatShortDate(QDate(1998, 1, 5), english), "1/5/1998");
    EXPECT_EQ(formatShortDate(QDate(1997, 12, 31), german), "31.12.1997");
    EXPECT_EQ(formatShortDate(QDate(), english), "");
    // No locale configured: a numeric form that fits the grid's date column, not "5 Jan 1998".
    EXPECT_EQ(formatShortDate(QDate(1998, 1, 5), QLocale::c()), "1998-01-05");
    EXPECT_EQ(formatShortDate(QDate(100, 3, 1), QLocale::c()), "0100-03-01");
}

TEST(FormatDates, DayMonthUsesEnglishAbbreviations)
{
    EXPECT_EQ(formatDayMonth(QDate(1998, 1, 5)), "05-Jan");
    EXPECT_EQ(formatDayMonth(QDate(1997, 12, 31)), "31-Dec");
    EXPECT_EQ(formatDayMonth(QDate(2001, 5, 17)), "17-May");
}

} // namespace
