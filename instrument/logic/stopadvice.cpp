/*
 * Works out stop and re-entry levels from the newest statistics row and formats them as four panel
 * texts. computeStopAdvice picks the BUY or SELL wording, checks the fields, then computes the
 * profit half and after it the loss half, each as stop, re-entry level and alternative. The
 * helpers throw Failure when a level cannot be used; it is caught in the same function and becomes
 * the result's problem, so callers get a value and not this exception. What was finished before
 * the failure stays in the result.
 */
#include "instrument/logic/stopadvice.h"

#include "core/formats.h"

#include <cmath>
#include <utility>

namespace korvane::instrument {

namespace {

using core::Currency;

struct Texts {
    QString stopProfit;
    QString stopLoss;
    QString againBelow; // the "<=" lead-in, used when A is below S
    QString againOther; // the ">=" lead-in
    QString upward;     // joiner when A is below S
    QString downward;   // joiner otherwise
};

// The texts fill Texts by position, so their order must match its fields. The joiner carries the
// opposite comparison to its lead-in: "<=" goes with upward, which has ">=".
Texts buyTexts(JoinerSet joiners)
{
    const bool isLong = joiners == JoinerSet::Long;
    return {
        QStringLiteral("Stop Profit  >= "),
        QStringLiteral("Stop Loss    <= "),
        QStringLiteral("BUY Again   <= "),
        QStringLiteral("BUY Again   >= "),
        isLong ? QStringLiteral("  -  Or BUY Again  >= ") : QStringLiteral(" - Or BUY Again >= "),
        isLong ? QStringLiteral("  -  Or BUY Again  <= ") : QStringLiteral(" - Or BUY Again <= ")};
}

// Same positions as buyTexts. Only the two stop lines swap their comparison signs, since a short
// position gains as the price falls.
Texts sellTexts(JoinerSet joiners)
{
    const bool isLong = joiners == JoinerSet::Long;
    return {QStringLiteral("Stop Profit  <= "),
            QStringLiteral("Stop Loss    >= "),
            QStringLiteral("SELL Again  <= "),
            QStringLiteral("SELL Again  >= "),
            isLong ? QStringLiteral("  -  Or SELL Again  >= ")
                   : QStringLiteral(" - Or SELL Again >= "),
            isLong ? QStringLiteral("  -  Or SELL Again  <= ")
                   : QStringLiteral(" - Or SELL Again <= ")};
}

// Thrown inside computeStopAdvice only; ends the work where the failing step stands.
struct Failure {
    StopAdviceProblem problem;
};

// Rounds a level to currency, or ends the computation when it does not fit; level and lossHalf
// only serve the message.
Currency toCurrency(double value, const char *level, bool lossHalf)
{
    const auto c = Currency::fromDouble(value);
    if (!c)
        throw Failure{{StopAdviceProblem::Kind::OutOfRange, QString::fromLatin1(level), lossHalf}};
    return *c;
}

double checkedAlternative(double value, const char *level, bool lossHalf)
{
    // The alternative stays a double, so there is no currency conversion to catch a bad value;
    // infinity and NaN have to be stopped here.
    if (!std::isfinite(value))
        throw Failure{{StopAdviceProblem::Kind::OutOfRange, QString::fromLatin1(level), lossHalf}};
    return value;
}

QString againLine(const StopHalf &half, const Texts &t, const QLocale &locale)
{
    // One flag picks both lead-in and joiner, so the two comparisons on a line always point in
    // opposite directions.
    return (half.againBelowStop ? t.againBelow : t.againOther) +
           core::formatHash00(half.again, locale) + (half.againBelowStop ? t.upward : t.downward) +
           core::formatHash00(half.alternative, locale);
}

} // namespace

QString StopAdviceProblem::message() const
{
    QString reason;
    switch (kind) {
    case Kind::NoRow:
        reason = QStringLiteral("this instrument has no statistics rows.");
        break;
    case Kind::EmptyField:
        reason = QStringLiteral("the newest statistics row has no value for %1.").arg(subject);
        break;
    case Kind::OutOfRange:
        reason = QStringLiteral("the %1 lies outside the range of currency amounts.").arg(subject);
        break;
    }
    // The lead-in tells the user which part is missing: with lossHalf set, the profit lines are
    // already there.
    return (lossHalf ? QStringLiteral("The stop-loss levels cannot be worked out: ")
                     : QStringLiteral("The stop levels cannot be worked out: ")) +
           reason;
}

StopAdvice computeStopAdvice(const std::optional<StopAdviceRow> &newestRow, const QString &letter,
                             JoinerSet joiners, const QLocale &locale)
{
    StopAdvice advice;
    const bool buy = letter == QLatin1String("B");
    // This test comes before the one for a missing row, so an unknown letter stays silent even
    // when there are no statistics.
    if (!buy && letter != QLatin1String("S"))
        return advice;
    if (!newestRow) {
        advice.problem = StopAdviceProblem{StopAdviceProblem::Kind::NoRow, QString(), false};
        return advice;
    }

    const Texts t = buy ? buyTexts(joiners) : sellTexts(joiners);
    try {
        // The profit half reads all five fields before it writes anything; report the first
        // empty one in the order they are read.
        const std::pair<const std::optional<double> &, const char *> fields[] = {
            {newestRow->close, "Close"},         {newestRow->dailyProfit, "DailyProfit"},
            {newestRow->avgProfit, "AvgProfit"}, {newestRow->avgLoss, "AvgLoss"},
            {newestRow->hitRatio, "HitRatio"},
        };
        // After this loop every optional holds a value, which the plain dereferences below rely
        // on. The loss half needs no check of its own, as it reads the same fields.
        for (const auto &[value, name] : fields)
            if (!value)
                throw Failure{
                    {StopAdviceProblem::Kind::EmptyField, QString::fromLatin1(name), false}};
        const double close = *newestRow->close;
        const double daily = *newestRow->dailyProfit;
        const double avgProfit = *newestRow->avgProfit;
        const double avgLoss = *newestRow->avgLoss;
        const double hitRatio = *newestRow->hitRatio;

        // S and A are rounded to currency; A starts from the rounded S. R is left unrounded.
        // A half is worked out whole before its two panels are written, so a failure never
        // leaves a stop line without its again-line.
        StopHalf profit{};
        // For BUY with close 100, daily 1, avgProfit 3, avgLoss -2 and hitRatio 0.6 the stop is
        // 100 + 1 + 3 = 104.
        profit.stop = toCurrency(buy ? close + std::fabs(daily) + avgProfit
                                     : close - std::fabs(daily) - avgProfit,
                                 "stop-profit level", false);
        // In the same example A is 104 + (1 - 2) * 0.6 = 103.40.
        profit.again = toCurrency(profit.stop.toDouble() + (daily + avgLoss) * hitRatio,
                                  "profit re-entry level", false);
        // Both sides are already rounded, so a difference that rounds away counts as not below and
        // takes the ">=" form.
        profit.againBelowStop = profit.again < profit.stop;
        // The alternative lies on the other side of the stop when A is below it: 104 + 2 = 106,
        // giving "<= 103.40" or ">= 106.00".
        profit.alternative =
            checkedAlternative(profit.againBelowStop ? profit.stop.toDouble() + std::fabs(avgLoss)
                                                     : profit.stop.toDouble() - 2 * avgProfit,
                               "alternative profit re-entry level", false);
        advice.panels[0] = t.stopProfit + core::formatHash00(profit.stop, locale);
        advice.panels[1] = againLine(profit, t, locale);
        advice.profit = profit;

        StopHalf loss{};
        // The example goes on with 100 - 1 - 2 = 97.
        loss.stop = toCurrency(buy ? close - std::fabs(daily) + avgLoss
                                   : close + std::fabs(daily) + std::fabs(avgLoss),
                               "stop-loss level", true);
        // The term the profit half adds is subtracted here, so A moves the other way from its
        // stop: 97 + 0.6 = 97.60.
        loss.again = toCurrency(loss.stop.toDouble() - (daily + avgLoss) * hitRatio,
                                "loss re-entry level", true);
        loss.againBelowStop = loss.again < loss.stop;
        // Here A is not below the stop, so R is 97 - 2 * 2 = 93 and the line reads ">= 97.60" or
        // "<= 93.00".
        loss.alternative =
            checkedAlternative(loss.againBelowStop ? loss.stop.toDouble() + avgProfit
                                                   : loss.stop.toDouble() - 2 * std::fabs(avgLoss),
                               "alternative loss re-entry level", true);
        advice.panels[2] = t.stopLoss + core::formatHash00(loss.stop, locale);
        advice.panels[3] = againLine(loss, t, locale);
        advice.loss = loss;
    } catch (const Failure &failure) {
        // advice is declared outside the try block, so panels and halves stored before the throw
        // are kept next to the problem.
        advice.problem = failure.problem;
    }
    return advice;
}

Rgb stopPanelColour(int panel)
{
    return panel < 2 ? rgbBlue : rgbRed;
}

} // namespace korvane::instrument
