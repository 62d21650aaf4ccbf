#pragma once

#include "networkfixture.h"

#include <string>

// A network file whose briefing figures are worked out by hand (see briefingfixture.cpp), and the
// older file it is compared with.
namespace korvane::testsupport {

// Id 1 (US$-DEM), quoted to four places, BUY throughout: closes 1.2345 1.2400 1.2300 1.2350
// 1.2500 on Tuesday 2024-01-30 to Monday 2024-02-05, NetProfit 0, 0.0055, -0.0045, 0.0005,
// 0.0155. The worst drawdown is 0.0100 deep, from the peak on 2024-01-31 (lowest on 2024-02-01),
// 3 rows long, recovered on 2024-02-05; January made 0.0055, February 0.0100, the year 0.0155.
// Id 6 (an index, two places): SELL at 98.50 on Friday 2024-02-02, then BUY on Monday 2024-02-05
// with the advisor's worked example (Close 100, DailyProfit 1.5, AvgProfit 2, AvgLoss -1.25,
// HitRatio 0.6): stop profit 103.50, again 103.65, stop loss 97.25, again 97.10.
// Id 16: one row, a name and an advice line full of markup, quotes, "%1" and a control character.
// The other instruments have no rows.
NetworkFixture briefingFixture();
// The same without each instrument's newest row: id 6's signal was SELL, id 1's BUY.
NetworkFixture olderBriefingFixture();

inline const std::string hostileName = "<b>\"Evil\" & 'Co' %1 %2\x01</b>";
inline const std::string hostileAdvice = "<script>alert(\"x\")</script> & <img src=x>";

} // namespace korvane::testsupport
