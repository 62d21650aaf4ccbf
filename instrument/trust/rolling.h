#pragma once

#include "instrument/logic/signalsummary.h"
#include "instrument/trust/trustrows.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace korvane::instrument::trust {

// How the network did over its last `window` rows against its whole history, from DailyProfit:
// the win rate is winning days / (winning + losing days), a day of 0 counting as neither, and
// the net profit the sum of DailyProfit. The win rate is worked out here; it is not the file's
// HitRatio column.
struct RollingFigure {
    std::size_t window = 0;        // rows asked for
    std::size_t days = 0;          // rows in the window that have a DailyProfit
    std::optional<double> winRate; // none: no day with a profit or a loss
    double netProfit = 0;
    double allTimeNetPerWindow = 0; // the whole history's net profit scaled to `window` rows
};

struct RollingFigures {
    std::vector<RollingFigure> recent; // one per window, in the order asked for
    std::optional<double> allTimeWinRate;
    double allTimeNetProfit = 0;
    std::size_t days = 0; // rows with a DailyProfit
    // Per row, the win rate over the `seriesWindow` rows up to it (none until the window is full
    // or when it holds no day with a profit or a loss).
    std::size_t seriesWindow = 0;
    std::vector<std::optional<double>> winRateSeries;
};

inline constexpr std::size_t shortWindow = 20;
inline constexpr std::size_t longWindow = 60;

RollingFigures rollingFigures(const std::vector<TrustRow> &rows,
                              const std::vector<std::size_t> &windows = {shortWindow, longWindow},
                              std::size_t seriesWindow = longWindow);

// Signal changes and how long a signal is held, every row's signal read as the window reads it
// (signalRuns). A change is the first row of a run after the first run.
struct SignalHabits {
    struct Year {
        int year = 0;
        std::size_t changes = 0;
    };
    std::vector<Year> changesPerYear; // every year from the first to the last dated row; a change
                                      // on a row without a date counts in none
    std::size_t changes = 0;
    // Rows per signal held from one change to the next. The first signal began before the file
    // and the current one has not ended, so both are left out; none before the second change.
    std::optional<double> averageHeld;
    std::size_t currentHeld = 0;   // rows of the signal held at the last row, its change included
    std::optional<Signal> current; // that signal; none without rows
};

SignalHabits signalHabits(const std::vector<TrustRow> &rows);

} // namespace korvane::instrument::trust
