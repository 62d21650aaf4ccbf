/*
 * Checks the text forms meant for machines: ISO dates, amounts with four decimals, shortest
 * numbers and JSON strings. The append functions add to a string owned by the caller, and the
 * written helper runs one of them and returns just what it added. Locale settings must not
 * influence the results, so the first test changes the global ones and sets them to C afterwards.
 */
#include "core/machinetext.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <limits>

using namespace korvane::core;
using namespace korvane::core::machine;

namespace {

// A function that replaced the text instead of appending would lose its first character here and
// fail the comparison.
template <typename F> std::string written(F write)
{
    std::string out = "x"; // appends, never replaces
    write(out);
    return out.substr(1);
}

TEST(MachineText, DatesAreIsoWhateverTheLocale)
{
    // The C library's and Qt's locales both set to one that writes dates and numbers otherwise.
    const char *const before = std::setlocale(LC_ALL, "de_DE.UTF-8");
    // setlocale returns null if the system lacks that locale; the test then still runs with Qt's
    // default changed.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(isoDate(QDate(2024, 3, 11)), "2024-03-11");
    EXPECT_EQ(isoDate(QDate(100, 1, 2)), "0100-01-02");
    EXPECT_EQ(isoDate(QDate()), "");
    EXPECT_EQ(written([](std::string &o) { appendIsoDateTime(o, 2024, 3, 11, 17, 26, 5); }),
              "2024-03-11 17:26:05");
    EXPECT_EQ(written([](std::string &o) { appendShortest(o, 0.5); }), "0.5");
    // Both settings are global to the process, so they are reset for the tests that follow. The
    // checks above are EXPECTs, which don't leave the function early and skip this.
    QLocale::setDefault(QLocale::c());
    if (before)
        std::setlocale(LC_ALL, "C");
}

// Trailing zeros stay, unlike in the grid's general format, and both ways of writing an amount
// must give the same text.
TEST(MachineText, AmountsKeepTheirFourDecimals)
{
    const struct {
        std::int64_t raw;
        const char *text;
    } cases[] = {
        {0, "0.0000"},
        {182, "0.0182"},
        {-182, "-0.0182"},
        {67620000, "6762.0000"},
        {INT64_MAX, "922337203685477.5807"},
        {INT64_MIN, "-922337203685477.5808"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(written([&](std::string &o) { appendCurrency(o, Currency::fromRaw(c.raw)); }),
                  c.text);
        EXPECT_EQ(Currency::fromRaw(c.raw).toString(), c.text);
    }
}

TEST(MachineText, NumbersInTheirShortestRoundTripForm)
{
    EXPECT_EQ(written([](std::string &o) { appendShortest(o, 0.1 + 0.2); }), "0.30000000000000004");
    EXPECT_EQ(written([](std::string &o) { appendShortest(o, 1e300); }), "1e+300");
    EXPECT_EQ(written([](std::string &o) { appendShortest(o, -0.0); }), "-0");
    // The float must be written as a float; widened to double first, it would read
    // 0.10000000149011612.
    EXPECT_EQ(written([](std::string &o) { appendShortest(o, 0.1f); }), "0.1");
    EXPECT_EQ(written([](std::string &o) { appendInteger(o, INT64_MIN); }), "-9223372036854775808");
}

TEST(MachineText, JsonStringsEscapeWhatJsonAndJavaScriptNeed)
{
    const struct {
        const char *name;
        // A std::string with an explicit length can hold the nul byte, where a plain C string
        // would end.
        std::string in;
        const char *out;
    } cases[] = {
        {"plain", "S&P 500", R"("S&P 500")"},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"named controls", "\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {"other controls", std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {"nul", std::string("a\0b", 3), R"("a\u0000b")"},
        {"non-ASCII kept", "Ums\xC3\xA4tze \xE2\x82\xAC", "\"Ums\xC3\xA4tze \xE2\x82\xAC\""},
        {"line separators", "\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")"},
        {"four-byte character kept", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"invalid byte", "a\xFFz", "\"a\xEF\xBF\xBDz\""},
        {"cut sequence", "a\xE2\x82", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"encoded surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"overlong", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    // Each invalid byte gets its own replacement character, EF BF BD: the cut sequence has two
    // bytes and gives two, the encoded surrogate gives three.
    for (const auto &c : cases)
        EXPECT_EQ(written([&](std::string &o) { appendJsonString(o, std::string_view(c.in)); }),
                  c.out)
            << c.name;
    // From a QString: a lone surrogate cannot travel in UTF-8.
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    EXPECT_EQ(written([&](std::string &o) { appendJsonString(o, lone); }), "\"a\xEF\xBF\xBD"
                                                                           "b\"");
}

} // namespace
