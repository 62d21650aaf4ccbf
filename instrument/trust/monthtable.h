#pragma once

#include "core/currency.h"
#include "instrument/trust/trustrows.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace korvane::instrument::trust {

// Profit per calendar month: the sum of DailyProfit over the month's rows, in the instrument's
// units. Each DailyProfit is rounded to currency (four decimals) before it is added, so that a
// month's sum is exact and the same on every machine.
struct MonthTable {
    struct Year {
        int year = 0;
        std::array<std::optional<core::Currency>, 12> months; // none: no row in that month
        core::Currency total;                                 // the sum of the months present
    };
    struct Month {
        int year = 0;
        int month = 0; // 1..12
        core::Currency profit;
    };
    std::vector<Year> years;   // every year from the first row's to the last row's, in order
    std::optional<Month> best; // the month of most profit (the earliest of ties)
    std::optional<Month> worst;
    std::size_t rowsLeftOut = 0; // rows with no date, no DailyProfit, or one beyond currency
};

MonthTable monthTable(const std::vector<TrustRow> &rows);

} // namespace korvane::instrument::trust
