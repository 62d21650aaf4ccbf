/*
 * Builds the daily files from one fixed table of instruments. Each file is generated afresh from
 * its day number k, which decides how many days it holds, which signals it shows and whether a day
 * is left out. Writing the whole series repeats the single-file path for each k, so a file written
 * alone has the same rows as its twin in the series.
 */
#include "liveseries.h"

#include "tests/support/networkfixture.h"

#include <array>
#include <cstdio>

namespace korvane::testsupport {

namespace {

// 2026-03-02 is a Monday: the ten days are two weeks of weekdays.
jet::DateTime seriesDay(int k)
{
    // Days 6 to 10 skip the weekend: k = 5 gives offset 4 (6 March), k = 6 gives 7 (9 March).
    const int offset = k - 1 + (k > 5 ? 2 : 0);
    return day(2026, 3, 2 + offset);
}

struct Instrument {
    int id;
    double level; // AvgProfit; AvgLoss is its negative
    std::array<double, liveSeriesDays> closes;
    std::array<const char *, liveSeriesDays> published; // as first published, day by day
    // Null pointers where retrainedFrom is 0, so read it only after checking that.
    std::array<const char *, liveSeriesDays> retrained; // as files from retrainedFrom on show it
    int retrainedFrom;                                  // 0: never
    int droppedDay;                                     // 0: none
    int droppedFrom;
};

const std::array<Instrument, 3> &instruments()
{
    static const std::array<Instrument, 3> list = {{
        {6,
         1.0,
         {100, 102, 101, 103, 104, 102, 105, 107, 106, 108},
         {"BUY", "BUY", "SELL", "BUY", "BUY", "SELL", "BUY", "BUY", "SELL", "BUY"},
         {},
         0,
         0,
         0},
        {1,
         0.0010,
         {1.6000, 1.6010, 1.6005, 1.6020, 1.6000, 1.6030, 1.6040, 1.6035, 1.6050, 1.6060},
         {"SELL", "BUY", "SELL", "BUY", "SELL", "SELL", "BUY", "SELL", "BUY", "BUY"},
         {"BUY", "SELL", "BUY", "SELL", "BUY", "BUY", "BUY", "SELL", "BUY", "BUY"},
         7,
         0,
         0},
        {13,
         1.0,
         {50, 51, 52, 51, 53, 54, 53, 55, 56, 57},
         {"BUY", "BUY", "BUY", "BUY", "BUY", "BUY", "BUY", "BUY", "BUY", "BUY"},
         {},
         0,
         2,
         8},
    }};
    return list;
}

NetworkFixture seriesFile(int k)
{
    NetworkFixture f;
    f.stat.emplace();
    for (const Instrument &in : instruments()) {
        for (int d = 1; d <= k; ++d) {
            // Day 2 of instrument 13 is in files 2 to 7 and absent from file 8 on, which leaves
            // that file seven rows for it.
            if (in.droppedDay == d && k >= in.droppedFrom)
                continue;
            const auto i = static_cast<std::size_t>(d - 1);
            // Depends on the file's k, not the row's d: file 7 swaps the whole history at once.
            // The two signal lists agree from day 7 on, so only days 1 to 6 change.
            const bool retrained = in.retrainedFrom != 0 && k >= in.retrainedFrom;
            StatRow r;
            r.id = in.id;
            r.date = seriesDay(d);
            r.close = in.closes[i];
            r.sign = retrained ? in.retrained[i] : in.published[i];
            r.hitRatio = 0.5;
            r.avgProfit = in.level;
            r.avgLoss = -in.level;
            f.stat->push_back(r);
        }
    }
    return f;
}

} // namespace

void writeLiveSeriesFile(const std::string &path, int k)
{
    writeNetworkFile(path, seriesFile(k));
}

std::vector<std::string> writeLiveSeries(const std::string &folder)
{
    std::vector<std::string> paths;
    for (int k = 1; k <= liveSeriesDays; ++k) {
        const auto civil = seriesDay(k).toCivil();
        char name[32];
        // The name brings its own slash, so folder is passed without a trailing one.
        std::snprintf(name, sizeof name, "/KOR%02d%02d%02d.ntw", civil.month, civil.day,
                      civil.year % 100);
        paths.push_back(folder + name);
        writeLiveSeriesFile(paths.back(), k);
    }
    return paths;
}

} // namespace korvane::testsupport
