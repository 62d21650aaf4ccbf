/*
 * Walks the equity curve once, keeping the running peak and at most one open drawdown, then picks
 * the deepest and longest from the finished list.
 */
#include "instrument/trust/equity.h"

namespace korvane::instrument::trust {

EquityFigures equityFigures(const std::vector<TrustRow> &rows)
{
    EquityFigures f;
    f.points.reserve(rows.size());
    f.drawdown.reserve(rows.size());
    double peak = 0;
    std::size_t peakRow = 0;
    std::optional<Drawdown> open;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].netProfit) {
            ++f.rowsWithoutEquity;
            continue;
        }
        const double equity = *rows[i].netProfit;
        // The first point sets the peak whatever its sign. Equity of 10, 14, 9, 12, 14 opens a
        // drawdown at row 2 with peak row 1 and depth 5; row 4 equals the peak and closes it with
        // length 3.
        if (f.points.empty() || equity >= peak) {
            if (open) {
                open->recovery = i;
                open->length = i - open->peak;
                f.drawdowns.push_back(*open);
                open.reset();
            }
            peak = equity;
            peakRow = i;
        } else if (!open) {
            open = Drawdown{peakRow, i, std::nullopt, peak - equity, 0};
        } else if (peak - equity > open->depth) {
            open->depth = peak - equity;
            open->trough = i;
        }
        f.points.push_back(i);
        f.drawdown.push_back(equity - peak);
    }
    if (open) {
        // Measured to the last row with a NetProfit, not to later empty rows.
        open->length = f.points.back() - open->peak;
        f.current = f.drawdowns.size();
        f.drawdowns.push_back(*open);
    }
    for (std::size_t d = 0; d < f.drawdowns.size(); ++d) {
        if (!f.worst || f.drawdowns[d].depth > f.drawdowns[*f.worst].depth)
            f.worst = d;
        if (!f.longest || f.drawdowns[d].length > f.drawdowns[*f.longest].length)
            f.longest = d;
    }
    return f;
}

} // namespace korvane::instrument::trust
