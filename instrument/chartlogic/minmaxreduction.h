#pragma once

#include <QPointF>
#include <cstddef>
#include <vector>

namespace korvane::instrument {

// The polyline to draw for points (i, values[i]) when the day axis shows [visibleFirst,
// visibleLast] on pixelWidth pixel columns. Keeps, for each pixel column, the point with the
// smallest and the one with the largest value (in index order), plus the first and last point of
// the range and one neighbour outside it on each side so that the line runs to the plot's edges.
// Points without a value (NaN) are left out. When the range holds no more than about two points
// per pixel column, every point of it is kept. At most 2 x pixelWidth + 4 points come back, in
// increasing x, so drawing time no longer follows the number of points.
std::vector<QPointF> reduceMinMax(const std::vector<double> &values, double visibleFirst,
                                  double visibleLast, int pixelWidth);

} // namespace korvane::instrument
