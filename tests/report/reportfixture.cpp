/*
 * Builds the STAT, advice and IDname rows in memory and has writeNetworkFile put them on disk in
 * one step. The three tables are tied together by instrument id alone, so a new instrument needs
 * its rows added to each list that should know it. The two advice texts come from functions of
 * their own that give the same result on every call, so a test can ask for the expected text again
 * instead of copying it.
 */
#include "reportfixture.h"

#include "tests/support/networkfixture.h"

namespace korvane::reporttest {

using namespace testsupport;

// The loop starts at 1 because a NUL is deliberately left out; every other control character below
// the space appears at least once.
std::string awkwardAdvice()
{
    std::string text = "Quote \" backslash \\ slash / tab\t newline\n cr\r bell\x07 nul-free ";
    for (char c = 1; c < 0x20; ++c)
        text += c;
    text += " \xC3\xA9 \xE2\x82\xAC \xE2\x80\xA8 \xF0\x9F\x93\x88 end";
    return text;
}

// The phrase has 23 characters, so eleven repeats give 253 and a twelfth gives 276, which is then
// cut to exactly 255.
std::string longAdvice()
{
    std::string text;
    while (text.size() < 255)
        text += "Long advice 0123456789 ";
    return text.substr(0, 255);
}

std::string writeReportFixture(const std::string &path)
{
    NetworkFixture f;
    std::vector<StatRow> stat = statSeries(1, day(2024, 1, 2), {1.81, 1.8, 1.7965}, "BUY");

    // Built whole rather than field by field: assigning a text to a cell one at a time makes
    // GCC 12 warn falsely about freeing memory it did not allocate.
    stat.push_back({.id = 6,
                    .date = day(1998, 1, 1),
                    .close = 90.0,
                    .sign = "SELL",
                    .dailyProfit = 7.0,
                    .hitRatio = 0.1,
                    .avgProfit = 9.0,
                    .avgLoss = -9.0});
    stat.push_back({.id = 6,
                    .date = day(1998, 1, 2),
                    .close = 100.0,
                    .sign = "BUY",
                    .dailyProfit = 1.5,
                    .netProfit = 3.0,
                    .hitRatio = 0.6,
                    .avgProfit = 2.0,
                    .avgLoss = -1.25});
    // Cell{} is a cell without a value, which is different from a zero loss.
    stat.push_back({.id = 7, .date = day(1998, 1, 2), .sign = "SELL", .avgLoss = Cell{}});

    for (const StatRow &r : statSeries(16, day(2024, 1, 2), {100.5, 101.25, 99.75}, "SELL"))
        stat.push_back(r);
    f.stat = stat;

    std::vector<AdviceRow> advice;
    const auto addAdvice = [&advice](int id, const std::string &text, int sortnr) {
        AdviceRow row;
        row.id = id;
        row.advice = text;
        row.sortnr = sortnr;
        advice.push_back(row);
    };
    addAdvice(1, "Follow the basic signal.", 1);
    addAdvice(6, "second", 2);
    addAdvice(6, "first", 1);
    addAdvice(16, awkwardAdvice(), 1);
    addAdvice(16, longAdvice(), 2);
    f.advice = advice;

    std::vector<IDnameRow> names;
    const auto addName = [&names](int id, const std::string &name) {
        IDnameRow row;
        row.id = id;
        row.name = name;
        // DAX newly trained, at a time of day: machine output writes it ISO in every locale.
        if (id == 6) {
            row.newTraining = true;
            row.newTrainDate = day(2024, 3, 11, 17, 26, 25);
        }
        names.push_back(row);
    };
    addName(1, "US$-DEM");
    addName(6, "DAX 40");
    addName(7, "FTSE 100");
    addName(16, "IBM \"Big Blue\"");
    addName(20, "3 COM");
    f.idname = names;
    return writeNetworkFile(path, f);
}

} // namespace korvane::reporttest
