#include "instrument/logic/signalruns.h"

namespace korvane::instrument {

std::vector<SignalRun> signalRuns(const QStringList &signs)
{
    std::vector<SignalRun> runs;
    for (qsizetype i = 0; i < signs.size(); ++i) {
        const Signal signal = signalFromSign(signs[i]);
        if (runs.empty() || runs.back().signal != signal)
            runs.push_back(SignalRun{signal, static_cast<std::size_t>(i), 0});
        ++runs.back().rows;
    }
    return runs;
}

} // namespace korvane::instrument
