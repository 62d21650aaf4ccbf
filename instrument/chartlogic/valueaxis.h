#pragma once

#include "core/formats.h"
#include "instrument/logic/windowkind.h"

#include <QLocale>
#include <QString>
#include <vector>

namespace korvane::instrument {

// How a chart writes its values, on the value axis and in the read-out: in the statistics grid's
// format of the charted column, or as an amount with a fixed number of places (the trust page's
// one number form).
struct ValueFormat {
    enum class Kind { Grid, Amount };
    Kind kind = Kind::Grid;
    core::NumberFormat grid = core::NumberFormat::None;
    int places = 2; // of an amount

    static ValueFormat ofGrid(core::NumberFormat format) { return {Kind::Grid, format, 2}; }
    static ValueFormat amount(int places)
    {
        return {Kind::Amount, core::NumberFormat::None, places};
    }
    bool operator==(const ValueFormat &) const = default;
};

// The format in which the statistics grid of a window of this kind shows the column `field`
// once an instrument is selected (fields compared without regard to case); the value's default
// text form for a field the grid does not have.
ValueFormat chartValueFormat(const QString &field, WindowKind kind);

// A value as the format writes it.
QString valueText(double value, const ValueFormat &format, const QLocale &locale = QLocale());

// The finest step between two ticks whose texts still differ: a hundredth for two places, one
// for whole counts, none (0) for the default text form.
double smallestStep(const ValueFormat &format);

// The value axis over data from low to high: a range padded a little, and ticks at round
// multiples of a 1-2-2.5-5 step, at most maxTicks (at least 1) of them, anchored at zero, never
// finer than `smallestStep` allows and each a whole multiple of it, so that no two tick texts are
// alike; a range too narrow for any tick reaches down to the one below it. includeZero widens
// the range to zero; a fixed range (fixedLow < fixedHigh) is kept as given.
struct ValueScale {
    double low = 0;
    double high = 1;
    double step = 1;
    std::vector<double> ticks; // increasing, within [low, high]
};
ValueScale valueScale(double low, double high, bool includeZero, double smallestStep,
                      int maxTicks = 7, double fixedLow = 0, double fixedHigh = 0);

} // namespace korvane::instrument
