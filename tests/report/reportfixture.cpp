#include "reportfixture.h"

#include "networkfixture.h"

namespace korvane::reporttest {

using namespace testsupport;

std::string awkwardAdvice()
{
    std::string text = "Quote \" backslash \\ slash / tab\t newline\n cr\r bell\x07 nul-free ";
    for (char c = 1; c < 0x20; ++c)
        text += c;
    text += " \xC3\xA9 \xE2\x82\xAC \xE2\x80\xA8 \xF0\x9F\x93\x88 end";
    return text;
}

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

    StatRow older;
    older.id = 6;
    older.date = day(1998, 1, 1);
    older.close = 90.0;
    older.sign = "SELL";
    older.dailyProfit = 7.0;
    older.avgProfit = 9.0;
    older.avgLoss = -9.0;
    older.hitRatio = 0.1;
    stat.push_back(older);
    StatRow newest;
    newest.id = 6;
    newest.date = day(1998, 1, 2);
    newest.close = 100.0;
    newest.sign = "BUY";
    newest.dailyProfit = 1.5;
    newest.netProfit = 3.0;
    newest.avgProfit = 2.0;
    newest.avgLoss = -1.25;
    newest.hitRatio = 0.6;
    stat.push_back(newest);

    StatRow noAvgLoss;
    noAvgLoss.id = 7;
    noAvgLoss.date = day(1998, 1, 2);
    noAvgLoss.sign = "SELL";
    noAvgLoss.avgLoss = Cell{};
    stat.push_back(noAvgLoss);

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
