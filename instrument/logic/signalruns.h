#pragma once

#include "instrument/logic/signalsummary.h"

#include <QStringList>
#include <cstddef>
#include <vector>

namespace korvane::instrument {

// Consecutive rows that show the same signal, each row's Sign read as the window reads it
// (signalFromSign: BUY exactly when Sign starts with "B", SELL otherwise, also when empty).
struct SignalRun {
    Signal signal = Signal::Sell;
    std::size_t first = 0; // index of its first row
    std::size_t rows = 0;  // rows it holds, at least 1

    bool operator==(const SignalRun &) const = default;
};

// The runs of a history of Sign texts, oldest first; every row lies in exactly one run, so a
// change of signal is the first row of every run but the first. The last run is the signal held
// now: it has held for `rows` rows, that is `rows - 1` rows since the signal last changed.
std::vector<SignalRun> signalRuns(const QStringList &signs);
// The same from each row's signal.
std::vector<SignalRun> signalRuns(const std::vector<Signal> &each);

} // namespace korvane::instrument
