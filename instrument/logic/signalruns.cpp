/*
 * Folds a history of signals into runs of equal neighbours in one pass; Sign texts are first
 * turned into signals.
 */
#include "instrument/logic/signalruns.h"

namespace korvane::instrument {

std::vector<SignalRun> signalRuns(const std::vector<Signal> &each)
{
    std::vector<SignalRun> runs;
    for (std::size_t i = 0; i < each.size(); ++i) {
        // A new run starts with 0 rows because the increment below counts its first row too: BUY,
        // BUY, SELL gives runs of 2 and 1, starting at 0 and 2.
        if (runs.empty() || runs.back().signal != each[i])
            runs.push_back(SignalRun{each[i], i, 0});
        ++runs.back().rows;
    }
    return runs;
}

std::vector<SignalRun> signalRuns(const QStringList &signs)
{
    std::vector<Signal> each;
    each.reserve(static_cast<std::size_t>(signs.size()));
    for (const QString &sign : signs)
        each.push_back(signalFromSign(sign));
    return signalRuns(each);
}

} // namespace korvane::instrument
