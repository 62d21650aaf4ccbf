/*
 * Turns a data range and a number format into axis limits and tick positions, and picks and
 * applies that format. The format gives the finest useful step, valueScale pads the range,
 * niceStep searches for a step no finer than that, and tickCount tells whether its ticks fit.
 * Comparisons carry small tolerances, since a step such as 0.1 has no exact binary form.
 */
#include "instrument/chartlogic/valueaxis.h"

#include "instrument/logic/windowtraits.h"

#include <algorithm>
#include <cmath>

namespace korvane::instrument {

ValueFormat chartValueFormat(const QString &field, WindowKind kind)
{
    const StatGridFormats formats = selectedFormats(kind);
    for (int c = 0; c < statGridColumnCount; ++c)
        if (field.compare(QLatin1String(statGridColumns[c].field), Qt::CaseInsensitive) == 0)
            return ValueFormat::ofGrid(formats[c]);
    return ValueFormat::ofGrid(core::NumberFormat::None);
}

QString valueText(double value, const ValueFormat &format, const QLocale &locale)
{
    if (format.kind == ValueFormat::Kind::Amount)
        return core::formatAmount(value, format.places, locale);
    return core::formatNumber(value, format.grid, locale);
}

double smallestStep(const ValueFormat &format)
{
    using F = core::NumberFormat;
    if (format.kind == ValueFormat::Kind::Amount)
        return std::pow(10.0, -std::clamp(format.places, 0, 15));
    switch (format.grid) {
    case F::Fixed:
    case F::Standard:
        return 0.01;
    case F::Percent:
    case F::FourDecimals:
        return 0.0001;
    case F::GeneralNumber: // the grid's counts (TotalDeal)
    case F::ShortDate:
        return 1;
    case F::None:
        break;
    }
    return 0;
}

namespace {

bool isWholeMultiple(double step, double unit)
{
    // A unit of 0 sets no limit. With a unit of 1, a step of 2.5 is refused below and 25 passes.
    if (unit <= 0)
        return true;
    const double ratio = step / unit;
    return ratio >= 1 - 1e-9 && std::abs(ratio - std::round(ratio)) < 1e-6 * ratio;
}

// How many multiples of step lie within [low, high].
double tickCount(double low, double high, double step)
{
    return std::floor(high / step + 1e-9) - std::ceil(low / step - 1e-9) + 1;
}

// The finest 1-2-2.5-5 step, a whole multiple of `unit`, that puts no more than maxTicks ticks
// within [low, high].
double niceStep(double low, double high, double unit, int maxTicks)
{
    // A step below this quotient could not keep to maxTicks, so the search starts here. For 0 to
    // 100 and 7 ticks it is 12.5: 10 is too small, 20 gives 6 ticks and is taken.
    const double raw = std::max((high - low) / (maxTicks + 1), unit);
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (int decade = 0; decade < 6; ++decade, magnitude *= 10)
        for (double mantissa : {1.0, 2.0, 2.5, 5.0}) {
            const double step = mantissa * magnitude;
            if (step >= raw * (1 - 1e-9) && isWholeMultiple(step, unit) &&
                tickCount(low, high, step) <= maxTicks)
                return step;
        }
    return magnitude;
}

} // namespace

ValueScale valueScale(double low, double high, bool includeZero, double smallest, int maxTicks,
                      double fixedLow, double fixedHigh)
{
    ValueScale scale;
    if (fixedLow < fixedHigh) {
        low = fixedLow;
        high = fixedHigh;
    } else {
        if (!std::isfinite(low) || !std::isfinite(high))
            return scale;
        if (high < low)
            std::swap(low, high);
        if (includeZero) {
            low = std::min(low, 0.0);
            high = std::max(high, 0.0);
        }
        // Flat data needs some height: 50 becomes 45 to 55, and a flat zero becomes -1 to 1.
        if (high - low < 1e-12) {
            const double pad = std::abs(high) > 1e-12 ? std::abs(high) * 0.1 : 1.0;
            low -= pad;
            high += pad;
        }
        // A little room above and below; a range of positive values keeps zero as its floor.
        const double pad = (high - low) * 0.04;
        // Data from 1 to 101 has a pad of 4, and 1 - 4 would fall below zero, so the axis starts
        // at 0.
        low = (low < 0 || low - pad >= 0) ? low - pad : 0;
        high += pad;
    }
    // With a step of 0.01, a range of 0.113 to 0.118 holds no multiple, so low moves down to 0.11
    // below.
    scale.step = niceStep(low, high, smallest, std::max(maxTicks, 1));
    // A range narrower than the format shows reaches down to the tick below it.
    if (tickCount(low, high, scale.step) < 1 && !(fixedLow < fixedHigh))
        low = std::floor(low / scale.step) * scale.step;
    scale.low = low;
    scale.high = high;
    const double first = std::ceil(low / scale.step - 1e-9);
    // Each tick is multiplied out from k, so rounding errors do not add up along the axis.
    for (double k = first; k * scale.step <= high + scale.step * 1e-9; ++k) {
        const double tick = k * scale.step;
        scale.ticks.push_back(std::abs(tick) < scale.step * 1e-9 ? 0.0 : tick);
        if (scale.ticks.size() > 64)
            break;
    }
    return scale;
}

} // namespace korvane::instrument
