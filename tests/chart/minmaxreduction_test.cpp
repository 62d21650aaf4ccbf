/*
 * Checks reduceMinMax, which thins a long row of values to the few points that a chart of a given
 * pixel width needs. Small inputs are compared point by point, while random walks go through
 * expectFaithful, which works out each pixel column's lowest and highest value for itself and
 * looks for them in the result. Other cases put spikes or NaN at known indexes and look at what
 * comes back. In the result, x is a point's index in the input and y its value.
 */
#include "instrument/chartlogic/minmaxreduction.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using korvane::instrument::reduceMinMax;

namespace {

std::vector<double> randomWalk(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> step(0, 1);
    std::vector<double> v(static_cast<std::size_t>(n));
    double y = 0;
    for (double &x : v)
        x = y += step(gen);
    return v;
}

// The reduced line keeps, in every pixel column, the lowest and the highest point, and nothing
// that is not a point of the data.
void expectFaithful(const std::vector<double> &v, double first, double last, int width)
{
    const std::vector<QPointF> r = reduceMinMax(v, first, last, width);
    ASSERT_FALSE(r.empty());
    EXPECT_LE(r.size(), static_cast<std::size_t>(2 * width + 4));
    for (std::size_t k = 1; k < r.size(); ++k)
        ASSERT_LT(r[k - 1].x(), r[k].x()) << "x must increase";
    for (const QPointF &p : r) {
        // x must be a whole index into v, since it is cast and used to look up the value that y
        // has to match exactly.
        const auto i = static_cast<std::size_t>(p.x());
        ASSERT_EQ(p.x(), static_cast<double>(i));
        ASSERT_EQ(p.y(), v[i]);
    }

    // One point beyond each end is expected, so that the line runs on to the plot's edges: 10000.5
    // to 25000.25 gives 10000 and 25001. At the ends of the data there is no neighbour, hence the
    // limits 0 and size - 1.
    const auto lo = static_cast<std::size_t>(std::max(0.0, std::ceil(first) - 1));
    const auto hi = std::min(v.size() - 1, static_cast<std::size_t>(std::floor(last) + 1));
    EXPECT_EQ(r.front().x(), static_cast<double>(lo));
    EXPECT_EQ(r.back().x(), static_cast<double>(hi));

    std::vector<double> colMin(static_cast<std::size_t>(width), INFINITY);
    std::vector<double> colMax(static_cast<std::size_t>(width), -INFINITY);
    for (std::size_t i = lo; i <= hi; ++i) {
        // The point at last falls on column width and the neighbours lie outside the range, so all
        // are clamped into the edge columns. For 0 to 39999 on 300 pixels, point 12345 gives
        // 92.59, column 92.
        const double c = std::floor((static_cast<double>(i) - first) * width / (last - first));
        const auto col = static_cast<std::size_t>(std::clamp(c, 0.0, width - 1.0));
        colMin[col] = std::min(colMin[col], v[i]);
        colMax[col] = std::max(colMax[col], v[i]);
    }
    for (std::size_t col = 0; col < colMin.size(); ++col) {
        if (std::isinf(colMin[col]))
            continue;
        bool hasMin = false, hasMax = false;
        for (const QPointF &p : r) {
            hasMin |= p.y() == colMin[col];
            hasMax |= p.y() == colMax[col];
        }
        EXPECT_TRUE(hasMin && hasMax) << "column " << col;
    }
}

} // namespace

TEST(MinMaxReduction, FewPointsComeBackUnchanged)
{
    const std::vector<double> v = {3, 1, 4, 1, 5};
    const std::vector<QPointF> r = reduceMinMax(v, 0, 4, 800);
    ASSERT_EQ(r.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(r[i], QPointF(static_cast<double>(i), v[i]));
}

TEST(MinMaxReduction, KeepsEveryColumnsExtremesOverTheWholeRange)
{
    for (int n : {2000, 40000, 190000})
        expectFaithful(randomWalk(n, static_cast<unsigned>(n)), 0, n - 1, 640);
}

TEST(MinMaxReduction, ZoomedRangeKeepsOneNeighbourOnEachSide)
{
    const std::vector<double> v = randomWalk(40000, 7);
    expectFaithful(v, 10000.5, 25000.25, 500);
    // Few points in the range: every one, plus the neighbours.
    const std::vector<QPointF> r = reduceMinMax(v, 100, 110, 500);
    ASSERT_EQ(r.size(), 13u);
    EXPECT_EQ(r.front().x(), 99);
    EXPECT_EQ(r.back().x(), 111);
}

TEST(MinMaxReduction, SingleSpikeSurvives)
{
    std::vector<double> v(40000, 0.0);
    v[12345] = 50;
    v[30001] = -70;
    const std::vector<QPointF> r = reduceMinMax(v, 0, 39999, 300);
    EXPECT_LE(r.size(), 604u);
    bool spike = false, dip = false;
    for (const QPointF &p : r) {
        spike |= p == QPointF(12345, 50);
        dip |= p == QPointF(30001, -70);
    }
    EXPECT_TRUE(spike);
    EXPECT_TRUE(dip);
}

TEST(MinMaxReduction, PointsWithoutValueAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> v = randomWalk(10000, 3);
    v[0] = nan;
    v[5000] = nan;
    v[9999] = nan;
    // At 200 pixels about fifty points share a column, at 8000 little more than one, so NaN is
    // tried both with and without heavy thinning.
    for (double width : {200.0, 8000.0}) {
        const std::vector<QPointF> r = reduceMinMax(v, 0, 9999, static_cast<int>(width));
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.front().x(), 1);
        EXPECT_EQ(r.back().x(), 9998);
        for (const QPointF &p : r)
            EXPECT_FALSE(std::isnan(p.y()));
    }
    EXPECT_TRUE(reduceMinMax(std::vector<double>(50, nan), 0, 49, 10).empty());
    EXPECT_TRUE(reduceMinMax({}, 0, 10, 10).empty());
}
