#pragma once

#include "instrument/trust/trustrows.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace korvane::instrument::trust {

// One stretch of the equity curve below its earlier peak. Row numbers index the trust rows.
struct Drawdown {
    std::size_t peak = 0;                // the last row at the peak before the fall
    std::size_t trough = 0;              // the first row at the lowest point
    std::optional<std::size_t> recovery; // the first row back at or above the peak; none: current
    double depth = 0;                    // peak minus the lowest equity, > 0
    std::size_t length = 0;              // rows from the peak to the recovery (or the last row)
};

// The equity curve (NetProfit) and its drawdowns.
struct EquityFigures {
    std::vector<std::size_t> points;    // the rows that have a NetProfit, in order
    std::vector<double> drawdown;       // per point: equity minus the running peak, <= 0
    std::vector<Drawdown> drawdowns;    // every drawdown, oldest first
    std::optional<std::size_t> worst;   // index into drawdowns of the deepest (first of ties)
    std::optional<std::size_t> longest; // the longest (first of ties)
    std::optional<std::size_t> current; // the one not yet recovered at the last point
    std::size_t rowsWithoutEquity = 0;  // rows with an empty NetProfit, left out of the curve
};

EquityFigures equityFigures(const std::vector<TrustRow> &rows);

} // namespace korvane::instrument::trust
