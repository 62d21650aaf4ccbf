#pragma once

#include <string>

// One small network file for the report's tests:
//   id 1 (Cur)     three rows, BUY, newest close 1.7965 (shown 01.80)
//   id 6 (Indx)    an older SELL row and, newest on Friday 2 January 1998, the advisor's worked
//                  example on BUY: Close 100, DailyProfit 1.5, AvgProfit 2, AvgLoss -1.25,
//                  HitRatio 0.6; two advice lines stored out of sortnr order
//   id 7 (Indx)    one SELL row whose AvgLoss has no value: the stop levels cannot be worked out
//   id 16 (Nyse1)  three SELL rows with closes 100.5, 101.25, 99.75; one advice line full of
//                  quotes, backslashes and control characters, and one of 255 characters,
//                  the longest a text field holds
//   id 20          an IDname row but no STAT rows
namespace korvane::reporttest {

// The advice line of id 16 with every awkward character.
std::string awkwardAdvice();
std::string longAdvice();

// Writes the file (Jet 4) at path and returns path.
std::string writeReportFixture(const std::string &path);

} // namespace korvane::reporttest
