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

    f.advice = std::vector<AdviceRow>{
        {1, "Follow the basic signal.", 1}, {6, "second", 2},      {6, "first", 1},
        {16, awkwardAdvice(), 1},           {16, longAdvice(), 2},
    };
    f.idname = std::vector<IDnameRow>{
        {1, "US$-DEM", false, Cell{}},  {6, "DAX 40", false, Cell{}},
        {7, "FTSE 100", false, Cell{}}, {16, "IBM \"Big Blue\"", false, Cell{}},
        {20, "3 COM", false, Cell{}},
    };
    return writeNetworkFile(path, f);
}

} // namespace korvane::reporttest
