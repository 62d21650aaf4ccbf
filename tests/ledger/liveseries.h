#pragma once

#include <string>
#include <vector>

// A series of ten daily network files, KOR030226.ntw (2026-03-02) to KOR031326.ntw (2026-03-13),
// the k-th holding days 1 to k of three instruments, worked out by hand in liveseries.cpp:
//   DAX 40 (6)     signals never changed;
//   US$-DEM (1)    retrained for the seventh file: from it on, days 1 to 6 show other signals;
//   Coca Cola (13) day 2 dropped from the eighth file on.
// Every row's stop levels lie one AvgProfit above and one AvgLoss below (or the other way round)
// its close: DailyProfit is 0 throughout.
namespace korvane::testsupport {

inline constexpr int liveSeriesDays = 10;

// Writes the ten files into folder and returns their paths, oldest first.
std::vector<std::string> writeLiveSeries(const std::string &folder);

// The file of day k (1 to 10) alone, at path.
void writeLiveSeriesFile(const std::string &path, int k);

} // namespace korvane::testsupport
