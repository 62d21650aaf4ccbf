/*
 * Turns a series of values into an inline SVG line or area. scaleOf finds the range, xOf and yOf
 * map row numbers and values into the viewBox, and chartPoints thins the series and joins the
 * mapped points into one string. svgChart wraps that string in the element; it works out the scale
 * from the same arguments as chartPoints, so the zero line and the points agree.
 */
#include "instrument/briefing/briefingchart.h"

#include "instrument/briefing/briefinghtml.h"
#include "instrument/chartlogic/minmaxreduction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane::instrument::briefing {

namespace {

constexpr double margin = 4; // keeps the line's stroke inside the box

// any is false when no value was finite; chartPoints then returns no points and svgChart draws an
// empty box.
struct Scale {
    double low = 0, high = 0;
    bool any = false;
};

Scale scaleOf(const std::vector<double> &values, ChartStyle style)
{
    Scale s;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        s.low = s.any ? std::min(s.low, v) : v;
        s.high = s.any ? std::max(s.high, v) : v;
        s.any = true;
    }
    // The top is pinned to zero: drawdowns between -30 and -10 give the range -30 to 0.
    if (style == ChartStyle::Area) {
        s.high = 0;
        s.low = std::min(s.low, 0.0);
    }
    // yOf divides by the range, so an empty one is widened. A line of fives gets 4 to 6, and at
    // height 170 lies at 4 + 1 / 2 * 162 = 85, the middle.
    if (s.high - s.low <= 0) {
        // A flat series: drawn across the middle (an area of zeros along the top).
        if (style == ChartStyle::Area)
            s.low = -1;
        else {
            s.low -= 1;
            s.high += 1;
        }
    }
    return s;
}

QString coordinate(double value)
{
    return QString::number(value, 'f', 1);
}

// SVG counts y downwards, hence high minus value. With a range of -20 to 0 and height 80, -5 lies
// at 4 + 5 / 20 * 72 = 22.
double yOf(double value, const Scale &s, int height)
{
    return margin + (s.high - value) / (s.high - s.low) * (height - 2 * margin);
}

// The last row falls on the right edge: of 301 rows, row 150 lies at 300. A single row is centred,
// as rows - 1 would be zero.
double xOf(double row, std::size_t rows)
{
    return rows > 1 ? row * chartWidth / static_cast<double>(rows - 1) : chartWidth / 2.0;
}

} // namespace

QString chartPoints(const std::vector<double> &values, int height, ChartStyle style)
{
    const Scale s = scaleOf(values, style);
    if (!s.any)
        return {};
    const double last = values.empty() ? 0 : static_cast<double>(values.size() - 1);
    QString out;
    for (const QPointF &p : reduceMinMax(values, 0, last, chartWidth)) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += coordinate(xOf(p.x(), values.size())) + QLatin1Char(',') +
               coordinate(yOf(p.y(), s, height));
    }
    return out;
}

QString svgChart(const std::vector<double> &values, int height, ChartStyle style,
                 const QString &label, const QString &cssClass)
{
    // The label goes in last, because a further arg call would take a percent sign and digit in it
    // for a placeholder.
    QString svg = QStringLiteral("<svg class=\"%1\" viewBox=\"0 0 %2 %3\" "
                                 "preserveAspectRatio=\"none\" role=\"img\" aria-label=\"%4\">")
                      .arg(cssClass)
                      .arg(chartWidth)
                      .arg(height)
                      .arg(htmlEscaped(label));
    const Scale s = scaleOf(values, style);
    const QString points = chartPoints(values, height, style);
    if (!points.isEmpty()) {
        const QString zero = coordinate(yOf(0, s, height));
        if (style == ChartStyle::Area) {
            // Closed along the zero line at the first and the last point.
            const qsizetype firstEnd = points.indexOf(QLatin1Char(','));
            // With a single point there is no space to find: -1 + 1 gives 0, and the last point is
            // the first.
            const qsizetype lastStart = points.lastIndexOf(QLatin1Char(' ')) + 1;
            const QString firstX = points.left(firstEnd);
            const QString lastX =
                points.mid(lastStart, points.indexOf(QLatin1Char(','), lastStart) - lastStart);
            svg += QStringLiteral("<polygon class=\"area\" points=\"%1,%2 %3 %4,%2\"/>")
                       .arg(firstX, zero, points, lastX);
        } else {
            if (s.low < 0 && s.high > 0)
                svg += QStringLiteral("<line class=\"zero\" x1=\"0\" y1=\"%1\" x2=\"%2\" "
                                      "y2=\"%1\" vector-effect=\"non-scaling-stroke\"/>")
                           .arg(zero)
                           .arg(chartWidth);
            svg += QStringLiteral("<polyline class=\"line\" points=\"%1\" "
                                  "vector-effect=\"non-scaling-stroke\"/>")
                       .arg(points);
        }
    }
    return svg + QStringLiteral("</svg>");
}

} // namespace korvane::instrument::briefing
