#pragma once

#include "instrument/trust/trustrows.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace korvane::instrument::trust {

// How the network did over its last `window` rows against its whole history, from DailyProfit:
// the hit ratio is the share of days with a profit among the days with a profit or a loss (a day
// of 0 is neither), the net profit the sum of DailyProfit.
struct RollingFigure {
    std::size_t window = 0;         // rows asked for
    std::size_t days = 0;           // rows in the window that have a DailyProfit
    std::optional<double> hitRatio; // none: no day with a profit or a loss
    double netProfit = 0;
    double allTimeNetPerWindow = 0; // the whole history's net profit scaled to `window` rows
};

struct RollingFigures {
    std::vector<RollingFigure> recent; // one per window, in the order asked for
    std::optional<double> allTimeHitRatio;
    double allTimeNetProfit = 0;
    std::size_t days = 0; // rows with a DailyProfit
    // Per row, the hit ratio over the `seriesWindow` rows up to it (none until the window is full
    // or when it holds no day with a profit or a loss).
    std::size_t seriesWindow = 0;
    std::vector<std::optional<double>> hitRatioSeries;
};

inline constexpr std::size_t shortWindow = 20;
inline constexpr std::size_t longWindow = 60;

RollingFigures rollingFigures(const std::vector<TrustRow> &rows,
                              const std::vector<std::size_t> &windows = {shortWindow, longWindow},
                              std::size_t seriesWindow = longWindow);

// Signal changes and how long a signal is held. A change is a row whose letter ("B" or "S")
// differs from the letter of the previous row that has one; rows with another letter neither
// hold nor change a signal.
struct SignalHabits {
    struct Year {
        int year = 0;
        std::size_t changes = 0;
    };
    std::vector<Year> changesPerYear; // every year from the first to the last dated row
    std::size_t changes = 0;
    std::optional<double> averageHeld; // rows per signal held from one change to the next; none
                                       // before the second change
    std::size_t currentHeld = 0;       // rows of the signal held at the last row
    QString currentLetter;             // that signal's letter, "" when no row has one
};

SignalHabits signalHabits(const std::vector<TrustRow> &rows);

} // namespace korvane::instrument::trust
