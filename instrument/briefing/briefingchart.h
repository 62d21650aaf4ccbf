#pragma once

#include <QString>
#include <vector>

namespace korvane::instrument::briefing {

// A chart of one series over the rows of a file, as an inline SVG element that stretches to the
// width of its box. Where rows outnumber the chart's width, each unit of width keeps the least and
// the greatest value of its rows (reduceMinMax), so thirty years of days stay a few kilobytes.
enum class ChartStyle {
    Line, // a line, with the zero line when zero lies inside the range
    Area, // filled from zero down to the values (a drawdown, <= 0)
};

inline constexpr int chartWidth = 600; // units of the viewBox; the page scales it

// values: one per row, NaN where the row has none. label: the chart's text alternative (its key
// figures), escaped here. Coordinates are written with a point in every locale.
QString svgChart(const std::vector<double> &values, int height, ChartStyle style,
                 const QString &label, const QString &cssClass);

// The points of the chart's line, "x,y x,y ...", in the viewBox of chartWidth x height: the
// highest value at the top (less a margin), the lowest at the bottom. For Area the range runs
// from zero down to the lowest value.
QString chartPoints(const std::vector<double> &values, int height, ChartStyle style);

} // namespace korvane::instrument::briefing
