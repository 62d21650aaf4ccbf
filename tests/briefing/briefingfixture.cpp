/*
 * Builds two small network files in memory from one list of STAT rows, so that the older file can
 * differ from the newer only in the rows left out of it. NetProfit runs as the sum of DailyProfit:
 * 0.0055 - 0.0100 gives -0.0045, and adding 0.0050 gives 0.0005.
 */
#include "briefingfixture.h"

namespace korvane::testsupport {

namespace {

StatRow row(int id, jet::DateTime date, double close, const char *sign, double daily, double net)
{
    StatRow r;
    r.id = id;
    r.date = date;
    r.close = close;
    r.sign = sign;
    r.dailyProfit = daily;
    r.netProfit = net;
    return r;
}

NetworkFixture fixture(bool older)
{
    NetworkFixture f;
    std::vector<StatRow> stat = {
        row(1, day(2024, 1, 30), 1.2345, "BUY", 0, 0),
        row(1, day(2024, 1, 31), 1.2400, "BUY", 0.0055, 0.0055),
        row(1, day(2024, 2, 1), 1.2300, "BUY", -0.0100, -0.0045),
        row(1, day(2024, 2, 2), 1.2350, "BUY", 0.0050, 0.0005),
        row(6, day(2024, 2, 2), 98.5, "SELL", 0, 0),
        row(16, day(2024, 2, 2), 10.0, "SELL", 0, 0),
    };
    if (!older) {
        // Position 4 is just past id 1's four rows, so its fifth row stays with them and ahead of
        // id 6. Id 16 keeps its single row in both files.
        stat.insert(stat.begin() + 4, row(1, day(2024, 2, 5), 1.2500, "BUY", 0.0150, 0.0155));
        StatRow example = row(6, day(2024, 2, 5), 100.0, "BUY", 1.5, 1.5);
        example.avgProfit = 2.0;
        example.avgLoss = -1.25;
        example.hitRatio = 0.6;
        stat.push_back(example);
    }
    f.stat = stat;
    f.advice = std::vector<AdviceRow>{{1, "Follow the basic signal.", 1}, {16, hostileAdvice, 1}};
    f.idname = std::vector<IDnameRow>{{1, "US$-DEM", false, Cell{}},
                                      {6, "DAX 40", false, Cell{}},
                                      {16, hostileName, false, Cell{}}};
    return f;
}

} // namespace

NetworkFixture briefingFixture()
{
    return fixture(false);
}

NetworkFixture olderBriefingFixture()
{
    return fixture(true);
}

} // namespace korvane::testsupport
