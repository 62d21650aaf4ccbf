/*
 * Thins a value series for drawing so that its spikes survive at the width of the plot. The index
 * range is cut first; a short range is then copied whole, while a longer one is grouped by pixel
 * column and each group leaves its extremes. The local lambdas share the output vector and the
 * running column, and points leave in index order throughout.
 */
#include "instrument/chartlogic/minmaxreduction.h"

#include <algorithm>
#include <cmath>

namespace korvane::instrument {

std::vector<QPointF> reduceMinMax(const std::vector<double> &values, double visibleFirst,
                                  double visibleLast, int pixelWidth)
{
    std::vector<QPointF> out;
    const auto n = static_cast<std::ptrdiff_t>(values.size());
    // Written as a negation so that a NaN bound also ends here, before it is cast to an index.
    if (n == 0 || !(visibleLast >= visibleFirst))
        return out;

    // The range's rows plus one neighbour on each side.
    std::ptrdiff_t lo = static_cast<std::ptrdiff_t>(std::ceil(visibleFirst)) - 1;
    std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(std::floor(visibleLast)) + 1;
    lo = std::clamp<std::ptrdiff_t>(lo, 0, n - 1);
    hi = std::clamp<std::ptrdiff_t>(hi, 0, n - 1);
    if (hi < lo)
        return out;

    auto add = [&](std::ptrdiff_t i) {
        out.emplace_back(static_cast<double>(i), values[static_cast<std::size_t>(i)]);
    };
    auto present = [&](std::ptrdiff_t i) {
        return !std::isnan(values[static_cast<std::size_t>(i)]);
    };

    const std::ptrdiff_t width = std::max(pixelWidth, 1);
    // For 100 columns, up to 204 rows are copied whole, as grouping so few would hardly shorten
    // the line.
    if (hi - lo + 1 <= 2 * width + 4) {
        out.reserve(static_cast<std::size_t>(hi - lo + 1));
        for (std::ptrdiff_t i = lo; i <= hi; ++i)
            if (present(i))
                add(i);
        return out;
    }

    out.reserve(static_cast<std::size_t>(2 * width + 4));
    // The end points are kept as they are; the rows between them go to their pixel columns.
    std::ptrdiff_t first = lo;
    while (first <= hi && !present(first))
        ++first;
    std::ptrdiff_t last = hi;
    while (last > first && !present(last))
        --last;
    if (first > hi)
        return out;
    add(first);
    if (last == first)
        return out;

    const double span = std::max(visibleLast - visibleFirst, 1e-12);
    const double perPixel = static_cast<double>(width) / span;
    // Showing 0 to 1000 on 100 columns puts row 257 at 25.7, so in column 25. Row 1000 would give
    // 100 and is clamped to 99.
    auto columnOf = [&](std::ptrdiff_t i) {
        const double c = std::floor((static_cast<double>(i) - visibleFirst) * perPixel);
        return static_cast<std::ptrdiff_t>(std::clamp(c, 0.0, static_cast<double>(width - 1)));
    };

    std::ptrdiff_t column = -1, minAt = -1, maxAt = -1;
    auto flush = [&] {
        if (minAt < 0)
            return;
        // The earlier index goes first to keep x increasing. A column with a single row, or with
        // equal values, gives one point.
        add(std::min(minAt, maxAt));
        if (maxAt != minAt)
            add(std::max(minAt, maxAt));
    };
    for (std::ptrdiff_t i = first + 1; i < last; ++i) {
        if (!present(i))
            continue;
        const std::ptrdiff_t c = columnOf(i);
        const double v = values[static_cast<std::size_t>(i)];
        // Column numbers never fall as i grows, so a change means that the former column is
        // complete.
        if (c != column) {
            flush();
            column = c;
            minAt = maxAt = i;
        } else if (v < values[static_cast<std::size_t>(minAt)]) {
            minAt = i;
        } else if (v > values[static_cast<std::size_t>(maxAt)]) {
            maxAt = i;
        }
    }
    // No later row follows to push out the last column, so it is written here, before the end
    // point.
    flush();
    add(last);
    return out;
}

} // namespace korvane::instrument
