/*
 * Judges each row's stop levels by the closes that follow it and puts the results into words.
 * stopHistory gets the levels of a row from computeStopAdvice and passes them to judgeStops, or
 * records why there are none. reachedShare then condenses the outcomes into shares, which
 * stopSummaryText writes out, while reachedText describes a single outcome. Distances are counted
 * in rows, so the rows must be in date order.
 */
#include "instrument/trust/stophistory.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace korvane::instrument::trust {

namespace {

// Without a problem on record the missing levels are put down to the signal. Kinds that get no
// wording of their own here fall through to the problem's own message.
QString withoutReason(const StopAdvice &advice)
{
    if (!advice.problem)
        return QStringLiteral("no BUY or SELL signal");
    switch (advice.problem->kind) {
    case StopAdviceProblem::Kind::NoRow:
        break;
    case StopAdviceProblem::Kind::EmptyField:
        return QStringLiteral("no value for %1").arg(advice.problem->subject);
    case StopAdviceProblem::Kind::OutOfRange:
        return QStringLiteral("the %1 lies outside the range of currency amounts")
            .arg(advice.problem->subject);
    }
    return advice.problem->message();
}

QString percent(double share)
{
    return QString::number(std::lround(share * 100)) + QStringLiteral(" %");
}

QString dayWord(std::size_t n)
{
    return n == 1 ? QStringLiteral("day") : QStringLiteral("days");
}

QString halfText(const StopHistory &h, bool profit)
{
    QString text = profit ? QStringLiteral("stop profit") : QStringLiteral("stop loss");
    // A day with 5 later rows also has 1, so when no day can be judged for 1 none can be for 5.
    // The reverse can happen in a short history, and then the 5-day part is dropped.
    const auto one = reachedShare(h, profit, 1);
    const auto five = reachedShare(h, profit, 5);
    if (!one)
        return text + QStringLiteral(": no day to judge");
    text += QStringLiteral(" reached within 1 day in %1 of days").arg(percent(*one));
    if (five)
        text += QStringLiteral(", within 5 days in %1").arg(percent(*five));
    return text;
}

} // namespace

StopOutcome::Reached StopOutcome::reached() const
{
    if (profitAfter && lossAfter)
        return Reached::Both;
    if (profitAfter)
        return Reached::Profit;
    if (lossAfter)
        return Reached::Loss;
    return Reached::Neither;
}

StopHistory stopHistory(const std::vector<TrustRow> &rows, JoinerSet joiners, std::size_t horizon)
{
    StopHistory h;
    h.horizon = horizon;
    // The panel texts are not read here; the C locale spares the locale lookups.
    const QLocale locale = QLocale::c();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString letter = rows[i].letter();
        const StopAdvice advice = computeStopAdvice(rows[i].advisor, letter, joiners, locale);
        // A row needs both levels to be judged, so one with a single level goes to the list
        // without levels. Each row thus lands in exactly one of the two lists.
        if (!advice.profit || !advice.loss) {
            h.without.push_back(RowWithoutLevels{i, withoutReason(advice)});
            continue;
        }
        h.outcomes.push_back(judgeStops(rows, i, letter == QLatin1String("B"), advice.profit->stop,
                                        advice.loss->stop, horizon));
    }
    return h;
}

StopOutcome judgeStops(const std::vector<TrustRow> &rows, std::size_t row, bool buy,
                       core::Currency stopProfit, core::Currency stopLoss, std::size_t horizon)
{
    StopOutcome o;
    o.row = row;
    o.buy = buy;
    o.stopProfit = stopProfit;
    o.stopLoss = stopLoss;
    const double profit = stopProfit.toDouble();
    const double loss = stopLoss.toDouble();
    // The end is exclusive. Row 10 with a horizon of 20 looks at rows 11 to 30, but with 15 rows
    // in all it stops at row 14 and laterRows is 4.
    const std::size_t end = std::min(rows.size(), row + 1 + horizon);
    // A row at or past the end of the rows gets 0 here, where the unsigned subtraction would
    // otherwise wrap.
    o.laterRows = end > row ? end - row - 1 : 0;
    for (std::size_t j = row + 1; j < end && !(o.profitAfter && o.lossAfter); ++j) {
        const auto &close = rows[j].advisor.close;
        if (!close)
            continue;
        // The first hit is kept. On a BUY with levels 105 and 95, closes of 101, 106 and 94 give
        // profitAfter 2 and lossAfter 3.
        if (!o.profitAfter && (buy ? *close >= profit : *close <= profit))
            o.profitAfter = j - row;
        if (!o.lossAfter && (buy ? *close <= loss : *close >= loss))
            o.lossAfter = j - row;
    }
    return o;
}

std::optional<double> reachedShare(const StopHistory &h, bool profit, std::size_t days)
{
    std::size_t judged = 0;
    std::size_t reached = 0;
    for (const StopOutcome &o : h.outcomes) {
        const auto &after = profit ? o.profitAfter : o.lossAfter;
        // laterRows never exceeds the horizon the outcome was judged with, so asking for more days
        // than that horizon leaves nothing to judge.
        if (o.laterRows < days)
            continue;
        ++judged;
        reached += after && *after <= days ? 1u : 0u;
    }
    if (judged == 0)
        return std::nullopt;
    return static_cast<double>(reached) / static_cast<double>(judged);
}

QString stopSummaryText(const StopHistory &h)
{
    QString text = halfText(h, true) + QStringLiteral("; ") + halfText(h, false);
    if (!h.without.empty())
        text += QStringLiteral("; %1 %2 without levels")
                    .arg(h.without.size())
                    .arg(dayWord(h.without.size()));
    return text;
}

QString reachedText(const StopOutcome &o, std::size_t horizon)
{
    // reached() names a side only when its count is set, which is what the dereferences in these
    // cases rest on.
    switch (o.reached()) {
    case StopOutcome::Reached::Both:
        return QStringLiteral("both: profit after %1, loss after %2")
            .arg(*o.profitAfter)
            .arg(*o.lossAfter);
    case StopOutcome::Reached::Profit:
        return QStringLiteral("profit after %1").arg(*o.profitAfter);
    case StopOutcome::Reached::Loss:
        return QStringLiteral("loss after %1").arg(*o.lossAfter);
    case StopOutcome::Reached::Neither:
        break;
    }
    if (o.laterRows == 0)
        return QStringLiteral("no later day yet");
    // With 7 later rows and a horizon of 20 this reads "neither within 7".
    return QStringLiteral("neither within %1").arg(std::min(o.laterRows, horizon));
}

} // namespace korvane::instrument::trust
