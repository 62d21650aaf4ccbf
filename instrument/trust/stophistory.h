#pragma once

#include "core/currency.h"
#include "instrument/logic/stopadvice.h"
#include "instrument/logic/windowtraits.h"
#include "instrument/trust/trustrows.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

namespace korvane::instrument::trust {

// The stop levels of every row, worked out by computeStopAdvice from that row and its own
// signal letter as if it were the newest, and what the closes of the rows after it did.
//
// The file holds one Close a day and no intraday high or low, so a level counts as reached on
// the first later row whose Close is at or beyond it in the direction the level is set: on a BUY
// signal the stop profit when Close >= the level, the stop loss when Close <= the level; on a
// SELL signal the stop profit when Close <= the level, the stop loss when Close >= the level. A
// later row without a Close reaches nothing but still counts as a day. Only the `horizon` rows
// after a row are looked at.
struct StopOutcome {
    std::size_t row = 0; // index into the trust rows
    bool buy = true;     // the row's letter was "B" (else "S")
    core::Currency stopProfit;
    core::Currency stopLoss;
    std::optional<std::size_t> profitAfter; // rows until the stop profit was reached (1 = next)
    std::optional<std::size_t> lossAfter;
    std::size_t laterRows = 0; // rows looked at: the horizon, or fewer at the end

    enum class Reached { Neither, Profit, Loss, Both };
    Reached reached() const;
};

// A row whose levels cannot be worked out, and why ("no BUY or SELL signal", "no value for
// HitRatio", ...).
struct RowWithoutLevels {
    std::size_t row = 0;
    QString reason;
};

struct StopHistory {
    std::size_t horizon = 0;
    std::vector<StopOutcome> outcomes;     // the rows with both levels, in order
    std::vector<RowWithoutLevels> without; // the others, in order
};

inline constexpr std::size_t stopHorizon = 20;

StopHistory stopHistory(const std::vector<TrustRow> &rows, JoinerSet joiners,
                        std::size_t horizon = stopHorizon);

// The rule above for one day's levels, whoever set them: the closes of the `horizon` rows after
// `row` tested against stopProfit and stopLoss in the direction of a BUY (buy) or a SELL.
StopOutcome judgeStops(const std::vector<TrustRow> &rows, std::size_t row, bool buy,
                       core::Currency stopProfit, core::Currency stopLoss,
                       std::size_t horizon = stopHorizon);

// The share of days whose stop profit (or stop loss) was reached within `days` rows, among the
// days that can be judged: those with at least `days` later rows looked at, whether the level
// was reached or not. A day near the end is left out even when its level was reached early, as
// counting only its hits would push the share up. None when no day can be judged.
std::optional<double> reachedShare(const StopHistory &h, bool profit, std::size_t days);

// "stop profit reached within 1 day in 31 % of days, within 5 days in 58 %; stop loss reached
// within 1 day in 12 % of days, within 5 days in 30 %", followed by the days without levels when
// there are any ("; 3 days without levels").
QString stopSummaryText(const StopHistory &h);

// "Reached" column text of an outcome: "profit after 2", "loss after 1", "both: profit after 3,
// loss after 1", "neither within 20" (or within the fewer days left), or "no later day yet".
QString reachedText(const StopOutcome &o, std::size_t horizon);

} // namespace korvane::instrument::trust
