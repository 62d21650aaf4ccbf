/*
 * Adds up daily profits per calendar month, then spreads the sums over a table of years with
 * totals and the best and worst month. The sorted map between the two passes gives the year range
 * and the date order.
 */
#include "instrument/trust/monthtable.h"

#include <map>
#include <utility>

namespace korvane::instrument::trust {

namespace {

// Adds the raw integers with an overflow check, since signed overflow is undefined in C++.
std::optional<core::Currency> add(core::Currency a, core::Currency b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a.raw(), b.raw(), &sum))
        return std::nullopt;
    return core::Currency::fromRaw(sum);
}

} // namespace

MonthTable monthTable(const std::vector<TrustRow> &rows)
{
    MonthTable table;
    std::map<std::pair<int, int>, core::Currency> sums;
    for (const TrustRow &row : rows) {
        const auto daily = row.advisor.dailyProfit
                               ? core::Currency::fromDouble(*row.advisor.dailyProfit)
                               : std::nullopt;
        if (!row.date.isValid() || !daily) {
            ++table.rowsLeftOut;
            continue;
        }
        const auto key = std::make_pair(row.date.year(), row.date.month());
        const auto found = sums.find(key);
        if (found == sums.end()) {
            sums.emplace(key, *daily);
        } else if (const auto sum = add(found->second, *daily)) {
            found->second = *sum;
        } else {
            // The month keeps its earlier sum, and the row that would overflow it counts as left
            // out.
            ++table.rowsLeftOut;
        }
    }
    if (sums.empty())
        return table;

    // Needs a sum to exist, hence the return above. Keys sort by year, then month.
    const int first = sums.begin()->first.first;
    const int last = sums.rbegin()->first.first;
    table.years.reserve(static_cast<std::size_t>(last - first + 1));
    // Years without rows get an entry too, so year minus first is the index: with 1996 and 1998,
    // index 1 is an empty 1997.
    for (int year = first; year <= last; ++year)
        table.years.push_back(MonthTable::Year{year, {}, core::Currency()});
    for (const auto &[key, profit] : sums) {
        MonthTable::Year &year = table.years[static_cast<std::size_t>(key.first - first)];
        year.months[static_cast<std::size_t>(key.second - 1)] = profit;
        // A year's total that would overflow stays at the sum of the months before.
        if (const auto total = add(year.total, profit))
            year.total = *total;
        const MonthTable::Month month{key.first, key.second, profit};
        // Strict comparisons in date order keep the earliest month of a tie.
        if (!table.best || profit > table.best->profit)
            table.best = month;
        if (!table.worst || profit < table.worst->profit)
            table.worst = month;
    }
    return table;
}

} // namespace korvane::instrument::trust
