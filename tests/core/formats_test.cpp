/*
 * Checks how doubles, Currency amounts, dates and file paths become display text, with tables of
 * literal expectations and with long runs of generated numbers. The generated doubles are compared
 * with a plain digit-string implementation in the reference namespace: significantDigits cuts a
 * value to 15 digits, roundDigits rounds that string, and render adds sign, padding and
 * separators. Currency enters the same chain from its decimal text, skipping the 15-digit cut, so
 * large amounts stay exact. The expected texts follow one rounding rule throughout: half away from
 * zero, with no sign on a result that rounds to zero.
 */
#include "core/formats.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

using namespace korvane::core;

namespace {

// The locales are passed explicitly so that the expected separators don't depend on the settings
// of the machine running the tests.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

// The integer part is padded to two digits, the sign not counted. The ties show that decimal
// digits are rounded, not the binary value: 1.005 is stored slightly below 1.005, but its first 15
// digits read 1.00500000000000, so it becomes 01.01.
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
    // A raw Currency value counts ten-thousandths, so 1036500 is 103.65.
    EXPECT_EQ(formatHash00(Currency::fromRaw(1036500), german), "103,65");
}

// No 15-digit cut is involved here. Raw -50 is -0.0050, a tie that goes away from zero to -00.01,
// while -49 is -0.0049 and becomes a zero without its sign.
TEST(FormatHash00, CurrencyRoundsItsExactDecimalValue)
{
    EXPECT_EQ(formatHash00(Currency::fromRaw(10050), english), "01.01"); // 1.0050, a tie
    EXPECT_EQ(formatHash00(Currency::fromRaw(10049), english), "01.00");
    EXPECT_EQ(formatHash00(Currency::fromRaw(-50), english), "-00.01");
    EXPECT_EQ(formatHash00(Currency::fromRaw(-49), english), "00.00");
    EXPECT_EQ(formatHash00(Currency::max(), english), "922337203685477.58");
    // The magnitude of the smallest raw value doesn't fit a signed 64-bit integer, so formatting
    // can't simply negate it before splitting off the digits.
    EXPECT_EQ(formatHash00(Currency::min(), english), "-922337203685477.58");
}

// These values have no digits to round or pad, and they are tested apart because the reference
// can't parse them.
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

// Each row fixes a boundary of its format. 999.995 gains a digit by rounding, so groups must be
// placed afterwards. General numbers stay plain from 0.0001 up to 15 integer digits and turn to E
// notation outside that range. Percent multiplies before rounding: -0.0105 becomes -1.05%. A date
// is a day count, 35797 being 2 January 1998, and the .75 of a day is dropped.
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

// The straightforward form of the rounding rules in formats.h (printf's %.14e, digit strings),
// kept as the reference the allocation-free formatting must agree with.
namespace reference {

// As roundDigits returns it, integer has no needless leading zero but at least one digit, fraction
// has exactly the requested number of places, and negative is false for zero. render relies on
// this form.
struct Decimal {
    bool negative = false;
    std::string integer;
    std::string fraction;
};

// Splits a finite value into at most 15 digits and a decimal exponent: 1234.5 prints as
// 1.23450000000000e+03 and gives "12345" and 3. Infinity or NaN would print without an exponent
// and make std::stoi throw.
void significantDigits(double value, std::string &digits, int &exponent)
{
    char buffer[40];
    // One digit before the point and 14 after it make the 15 significant digits. Taking the
    // absolute value keeps the first digit at index 0, which the substr offsets below depend on;
    // the sign is passed on separately.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const std::string text(buffer);
    const auto ePos = text.find('e');
    digits = text.substr(0, 1) + text.substr(2, ePos - 2);
    exponent = std::stoi(text.substr(ePos + 1));
    // Trailing zeros must go because general derives the number of decimals from the digits left.
    // One digit always stays, so the string is never empty.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

// The value is the digit string with the decimal point after pointPos digits; zero or a negative
// pointPos means zeros follow the point first. For 1.005 the input is "1005" with pointPos 1; at
// two places the dropped digit is 5, so "100" becomes "101" and the result is 1.01.
Decimal roundDigits(bool negative, const std::string &digits, int pointPos, int places)
{
    std::string integer;
    std::string fraction;
    const int length = static_cast<int>(digits.size());
    if (pointPos >= length) {
        // The digits end before the point, so the stripped zeros come back: "1" with pointPos 16
        // is 1 followed by 15 zeros.
        integer = digits + std::string(pointPos - length, '0');
    } else if (pointPos > 0) {
        integer = digits.substr(0, pointPos);
        fraction = digits.substr(pointPos);
    } else {
        integer = "0";
        // 0.005 arrives as "5" with pointPos -2, which gives the fraction "005".
        fraction = std::string(-pointPos, '0') + digits;
    }
    if (static_cast<int>(fraction.size()) > places) {
        // The first dropped digit alone decides. Since the sign is held apart, rounding the
        // magnitude up means away from zero for negative values too.
        const bool roundUp = fraction[places] >= '5';
        fraction.resize(places);
        if (roundUp) {
            // Integer and fraction are joined so that a carry can cross the point. 9.995 leaves
            // "999", which turns to "000" and then gets a leading 1: "1000", split again into 10
            // and 00.
            std::string all = integer + fraction;
            int i = static_cast<int>(all.size()) - 1;
            while (i >= 0 && all[i] == '9')
                all[i--] = '0';
            if (i >= 0)
                ++all[i];
            else
                all.insert(all.begin(), '1');
            // The split counts from the end, because the carry may have made the string one digit
            // longer.
            integer = all.substr(0, all.size() - places);
            fraction = all.substr(all.size() - places);
        }
    }
    // Short fractions are filled up to the requested places; with zero places the fraction stays
    // empty, which tells render to leave out the point.
    fraction.resize(places, '0');
    const auto firstNonZero = integer.find_first_not_of('0');
    // An all-zero integer needs its own case, since substr would throw when given npos.
    integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);
    // Zero is judged after rounding: -0.004 at two places loses its sign, while -0.005 has become
    // 0.01 and keeps it.
    const bool zero = integer == "0" && fraction.find_first_not_of('0') == std::string::npos;
    return {negative && !zero, integer, fraction};
}

Decimal roundDouble(double value, int places)
{
    // The comparison also holds for -0.0, so negative zero takes the unsigned path.
    if (value == 0.0)
        return roundDigits(false, "0", 1, places);
    std::string digits;
    int exponent = 0;
    significantDigits(value, digits, exponent);
    // Scientific notation has one digit before the point, hence the + 1: 1234.5 has exponent 3 and
    // four integer digits.
    return roundDigits(value < 0, digits, exponent + 1, places);
}

// Expects an already rounded Decimal. Padding comes before the digit loop, so padded zeros would
// count towards the groups as well.
QString render(const Decimal &d, const QLocale &locale, int minIntegerDigits, bool grouping)
{
    std::string integer = d.integer;
    if (static_cast<int>(integer.size()) < minIntegerDigits)
        integer.insert(0, minIntegerDigits - integer.size(), '0');
    QString result;
    if (d.negative)
        result += locale.negativeSign();
    const int length = static_cast<int>(integer.size());
    for (int i = 0; i < length; ++i) {
        // A separator goes before a digit when the digits from there to the end are a multiple of
        // three: for 1234567 at indexes 1 and 4. Without i > 0, 123456 would begin with a
        // separator.
        if (grouping && i > 0 && (length - i) % 3 == 0)
            result += locale.groupSeparator();
        result += QChar(integer[i]);
    }
    if (!d.fraction.empty())
        result += locale.decimalPoint() + QString::fromStdString(d.fraction);
    return result;
}

// Shows up to 15 significant digits with no trailing zeros. Exponents from -4 to 14 are written
// plainly, the others in E notation, so 123456789012345 stays plain and 1e15 becomes 1E+15.
QString general(double value, const QLocale &locale)
{
    if (value == 0.0)
        return QStringLiteral("0");
    std::string digits;
    int exponent = 0;
    significantDigits(value, digits, exponent);
    const bool negative = value < 0;
    if (exponent >= -4 && exponent < 15) {
        const int pointPos = exponent + 1;
        // Exactly as many places as there are digits after the point, so roundDigits only
        // positions the point here: 1234567.25 has nine digits, seven before the point, leaving
        // two. For 1234000 the difference is negative and is raised to zero.
        const int places = std::max(0, static_cast<int>(digits.size()) - pointPos);
        return render(roundDigits(negative, digits, pointPos, places), locale, 1, false);
    }
    QString result;
    if (negative)
        result += locale.negativeSign();
    result += QChar(digits[0]);
    if (digits.size() > 1)
        result += locale.decimalPoint() + QString::fromStdString(digits.substr(1));
    char exponentText[16];
    // The exponent has a sign and at least two digits, as in 1E-05, and three where needed, as in
    // 1E+308.
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    return result + QString::fromLatin1(exponentText);
}

// None and GeneralNumber share the default branch. ShortDate would end up there too and be written
// as a number, so it isn't among the formats compared with this function.
QString number(double value, NumberFormat format, const QLocale &locale)
{
    switch (format) {
    case NumberFormat::Fixed:
        return render(roundDouble(value, 2), locale, 1, false);
    case NumberFormat::Standard:
        return render(roundDouble(value, 2), locale, 1, true);
    case NumberFormat::Percent:
        // Scaling comes before the cut to 15 digits, as the order affects which digits are
        // rounded. The product must still be finite; the caller sorts out values where it isn't.
        return render(roundDouble(value * 100.0, 2), locale, 1, false) + locale.percent();
    case NumberFormat::FourDecimals:
        return render(roundDouble(value, 4), locale, 1, false);
    default:
        return general(value, locale);
    }
}

// Works on the exact decimal text, never on a double. "-1.0050" loses its sign, the point is found
// at 1, and "10050" rounds to 1.01, shown as -01.01. The two integer digits match formatHash00.
QString currency(Currency value, const QLocale &locale)
{
    std::string text = value.toString();
    const bool negative = text.front() == '-';
    // The sign must be removed before the point is searched, since the index found serves as the
    // count of integer digits.
    if (negative)
        text.erase(0, 1);
    const auto point = text.find('.');
    const std::string digits = text.substr(0, point) + text.substr(point + 1);
    return render(roundDigits(negative, digits, static_cast<int>(point), 2), locale, 2, false);
}

} // namespace reference

// Random values of every magnitude, values on the rounding edges (x.xx5, x.xxxx5, runs of 9s),
// integers and tiny and huge numbers, in three locales and every numeric format.
TEST(FormatNumber, AgreesWithTheReferenceRoundingOnManyValues)
{
    // The fixed seed makes a failure repeatable with the same standard library; the distributions
    // below may turn the same engine output into different values elsewhere.
    std::mt19937_64 random(20261213);
    std::vector<double> values = {0.005,
                                  1.005,
                                  -1.005,
                                  0.995,
                                  9.995,
                                  99.995,
                                  -0.004,
                                  -0.005,
                                  0.00005,
                                  1e15,
                                  -1e15,
                                  1e-4,
                                  9.99999999999999e14,
                                  123456789012.345,
                                  5e-324,
                                  1.7976931348623157e308,
                                  -2.5e-310};
    // Shortest forms of 15, 16 and 17 digits, and the smallest normal double and its neighbours.
    for (double v : {0.123456789012345, 0.1234567890123456, 1.0000000000000002, 9.999999999999995,
                     0.30000000000000004, 123456.78901234567, 2.2250738585072014e-308,
                     2.2250738585072009e-308, 2.2250738585072019e-308})
        values.push_back(v);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // These powers reach well past both ends of the plain range of general numbers, 0.0001 and
    // 1e15.
    std::uniform_int_distribution<int> power(-12, 22);
    std::uniform_int_distribution<std::int64_t> cents(-10'000'000, 10'000'000);
    for (int i = 0; i < 10000; ++i) {
        values.push_back(unit(random) * std::pow(10.0, power(random)));
        // A whole number of cents plus half a cent is a tie at two places, such as 123.45 + 0.005.
        // The next line does the same at four places, which is also a tie for Percent after
        // scaling.
        values.push_back(static_cast<double>(cents(random)) / 100.0 + 0.005);
        values.push_back(static_cast<double>(cents(random)) / 10000.0 + 0.00005);
        // Random bit patterns reach the whole exponent range, including subnormal numbers, which
        // the distributions above hardly touch. memcpy reinterprets the bits without breaking the
        // aliasing rules. Patterns for infinity and NaN are skipped, as the reference can't handle
        // them.
        std::uint64_t bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any))
            values.push_back(any);
    }
    const NumberFormat formats[] = {NumberFormat::None,          NumberFormat::Fixed,
                                    NumberFormat::Standard,      NumberFormat::Percent,
                                    NumberFormat::GeneralNumber, NumberFormat::FourDecimals};
    for (const QLocale &locale : {english, german, QLocale::c()}) {
        for (double value : values) {
            for (NumberFormat format : formats) {
                // Finite values beyond about 1.8e306 overflow when multiplied by 100. The expected
                // text is then the bare name, without a percent sign.
                if (format == NumberFormat::Percent && !std::isfinite(value * 100.0)) {
                    ASSERT_EQ(formatNumber(value, format, locale),
                              value < 0 ? "-Infinity" : "Infinity");
                    continue;
                }
                // ASSERT ends the test at the first mismatch, so one wrong rule doesn't print many
                // thousands of failures.
                ASSERT_EQ(formatNumber(value, format, locale),
                          reference::number(value, format, locale))
                    << value << " format " << static_cast<int>(format);
            }
            const reference::Decimal d = reference::roundDouble(value, 2);
            ASSERT_EQ(formatHash00(value, locale), reference::render(d, locale, 2, false)) << value;
        }
    }
}

TEST(FormatHash00, CurrencyAgreesWithTheReferenceOnManyAmounts)
{
    std::mt19937_64 random(7);
    // The fixed amounts are zero, ties and their neighbours, carries into a new digit (999950 is
    // 99.9950 and becomes 100.00) and the limits of the raw type.
    std::vector<std::int64_t> raws = {0,     49,     50,        -50,       9950,
                                      -9950, 999950, INT64_MAX, INT64_MIN, INT64_MIN + 1};
    for (int i = 0; i < 20000; ++i) {
        raws.push_back(static_cast<std::int64_t>(random()));
        // Adds ordinary amounts between -1000 and 1000, which the full-range values above would
        // practically never produce. The cast comes before the subtraction, because an unsigned
        // result would wrap instead of going negative.
        raws.push_back(static_cast<std::int64_t>(random() % 20'000'000) - 10'000'000);
    }
    for (const QLocale &locale : {english, german})
        for (std::int64_t raw : raws)
            ASSERT_EQ(formatHash00(Currency::fromRaw(raw), locale),
                      reference::currency(Currency::fromRaw(raw), locale))
                << raw;
}

// Grid cells of currency columns: every digit of the amount, where a double keeps only 15.
TEST(FormatNumber, CurrencyShowsItsExactAmount)
{
    // Percent only moves the point by two, so the four stored decimals become two and nothing is
    // rounded: raw 125 is 0.0125 and shows as 1.25%. The general formats drop trailing zeros, but
    // unlike doubles they write all 19 digits of the limits without an exponent.
    const struct {
        std::int64_t raw;
        NumberFormat format;
        const char *text;
    } cases[] = {
        {INT64_MAX, NumberFormat::FourDecimals, "922337203685477.5807"},
        {INT64_MAX, NumberFormat::None, "922337203685477.5807"},
        {INT64_MIN, NumberFormat::GeneralNumber, "-922337203685477.5808"},
        {INT64_MAX, NumberFormat::Fixed, "922337203685477.58"},
        {INT64_MAX, NumberFormat::Standard, "922,337,203,685,477.58"},
        {INT64_MAX, NumberFormat::Percent, "92233720368547758.07%"},
        {1234567890123456, NumberFormat::None, "123456789012.3456"},
        {15000, NumberFormat::None, "1.5"},
        {-1, NumberFormat::None, "-0.0001"},
        {-1, NumberFormat::Fixed, "0.00"},
        {0, NumberFormat::GeneralNumber, "0"},
        {-50, NumberFormat::Fixed, "-0.01"},
        {125, NumberFormat::Percent, "1.25%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatNumber(Currency::fromRaw(c.raw), c.format, english), c.text)
            << c.raw << " format " << static_cast<int>(c.format);

    // Amounts of up to 15 digits show as the same amount held in a double does.
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        // Amounts stay within 100 million, at most 13 digits with their four decimals. That is
        // inside the 15 digits a double carries reliably, so both overloads must agree; larger
        // raws would differ rightly.
        const auto raw =
            static_cast<std::int64_t>(random() % 2'000'000'000'000) - 1'000'000'000'000;
        const Currency amount = Currency::fromRaw(raw);
        for (NumberFormat format :
             {NumberFormat::None, NumberFormat::Fixed, NumberFormat::Standard,
              NumberFormat::Percent, NumberFormat::GeneralNumber, NumberFormat::FourDecimals})
            for (const QLocale &locale : {english, german})
                ASSERT_EQ(formatNumber(amount, format, locale),
                          formatNumber(amount.toDouble(), format, locale))
                    << raw << " format " << static_cast<int>(format);
    }
}

// Unlike formatHash00, this groups the integer part and doesn't pad it. With zero places the point
// disappears too, and 12.5 becomes 13, not the even neighbour 12.
TEST(FormatAmount, PlacesGroupingAndTheGridsRounding)
{
    const struct {
        double value;
        int places;
        const char *english, *german;
    } cases[] = {
        {0.7034, 4, "0.7034", "0,7034"}, // no leading zero, the price's four places
        {0.7034, 2, "0.70", "0,70"},
        {1.005, 2, "1.01", "1,01"}, // 15 digits first, then half away from zero
        {2.675, 2, "2.68", "2,68"},
        {-0.004, 2, "0.00", "0,00"},          // a zero carries no sign
        {6640.47, 2, "6,640.47", "6.640,47"}, // groups
        {-1234567.5, 0, "-1,234,568", "-1.234.568"},
        {12.5, 0, "13", "13"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formatAmount(c.value, c.places, english), QString::fromLatin1(c.english))
            << c.value;
        EXPECT_EQ(formatAmount(c.value, c.places, german), QString::fromLatin1(c.german))
            << c.value;
    }
    EXPECT_EQ(formatAmount(Currency::fromRaw(-10050), 2, english), "-1.01");
    EXPECT_EQ(formatAmount(Currency::fromRaw(67623456), 4, english), "6,762.3456");
    EXPECT_EQ(formatAmount(std::numeric_limits<double>::quiet_NaN(), 2, english), "NaN");
}

// Whether day and month are padded depends on the locale: 1/5 in English, but 02.01. in German. A
// null date gives an empty text.
TEST(FormatDates, ShortDateHasAFourDigitYear)
{
    EXPECT_EQ(formatShortDate(QDate(1998, 1, 5), english), "1/5/1998");
    EXPECT_EQ(formatShortDate(QDate(1997, 12, 31), german), "31.12.1997");
    EXPECT_EQ(formatShortDate(QDate(), english), "");
    // No locale configured: a numeric form that fits the grid's date column, not "5 Jan 1998".
    EXPECT_EQ(formatShortDate(QDate(1998, 1, 5), QLocale::c()), "1998-01-05");
    EXPECT_EQ(formatShortDate(QDate(100, 3, 1), QLocale::c()), "0100-03-01");
}

// The function takes no locale, so the month names are expected in English for every user.
TEST(FormatDates, DayMonthUsesEnglishAbbreviations)
{
    EXPECT_EQ(formatDayMonth(QDate(1998, 1, 5)), "05-Jan");
    EXPECT_EQ(formatDayMonth(QDate(1997, 12, 31)), "31-Dec");
    EXPECT_EQ(formatDayMonth(QDate(2001, 5, 17)), "17-May");
}

TEST(ElidedPath, TheMiddleGoesTheFileNameStays)
{
    const struct {
        const char *path;
        // Counted in UTF-16 units, as QString::size counts; the ellipsis is one of them.
        qsizetype max;
        const char *text;
    } cases[] = {
        {"/tmp/older/KOR.ntw", 40, "/tmp/older/KOR.ntw"},
        {"/home/someone/Downloads/korvane/2026-12-01/KOR.ntw", 30,
         "/home/someone/D\u2026-12-01/KOR.ntw"},
        {"/home/someone/Downloads/a-very-long-name-of-a-network-file.ntw", 30,
         "\u2026/a-very-long-name-of-a-network-file.ntw"},
        {"C:\\Users\\someone\\Documents\\Korvane\\older\\KOR.ntw", 24,
         "C:\\Users\\som\u2026der\\KOR.ntw"},
    };
    // For a limit of 30, the ellipsis leaves 29 units, 15 from the front and 14 from the back.
    for (const auto &c : cases) {
        const QString text = elidedPath(QString::fromUtf8(c.path), c.max);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.path;
        // The limit may be exceeded only when the file name alone is too long; the text then
        // starts with the ellipsis and keeps the whole name.
        EXPECT_TRUE(text.size() <= c.max || text.startsWith(QChar(0x2026))) << c.path;
    }
}

} // namespace
