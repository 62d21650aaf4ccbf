/*
 * Checks where the parts of an instrument window are placed for a given area, zoom and set of text
 * needs. windowGeometry starts from a design in twips, 15 to a pixel at zoom 1, does not shrink
 * below it, and gives spare room to certain parts only. The tests turn the designed twips into
 * pixels with the rounding helpers and add the expected growth. Rectangles are relative to their
 * parents, so parts with different parents cannot be compared directly.
 */
#include "core/twips.h"
#include "instrument/logic/windowgeometry.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace korvane::instrument;
using korvane::core::twipsRect;

namespace {

// Ties a field of the result to its designed place. Since places are relative to the parent,
// Graph1 and Frame1 can both start at 120 from the left without overlapping.
struct Part {
    const char *name;
    std::function<QRect(const WindowGeometry &)> of;
    QRect twips; // the designed place in the Cur window
};

// The designed layout of Cur, in its parents' twips.
const std::vector<Part> &designedParts()
{
    static const std::vector<Part> parts = {
        {"Toolbar1", [](const WindowGeometry &g) { return g.toolbar; }, {120, 120, 4485, 630}},
        {"SSPanel2", [](const WindowGeometry &g) { return g.ssPanel2; }, {4680, 120, 7095, 4695}},
        {"Graph1", [](const WindowGeometry &g) { return g.graph; }, {120, 120, 6855, 4455}},
        {"Frame1", [](const WindowGeometry &g) { return g.frame1; }, {120, 840, 4455, 1935}},
        {"TDBGridS2", [](const WindowGeometry &g) { return g.adviceGrid; }, {120, 240, 4215, 1575}},
        {"Label1", [](const WindowGeometry &g) { return g.label1; }, {1320, 240, 1575, 255}},
        {"Image1", [](const WindowGeometry &g) { return g.image1; }, {600, 120, 480, 480}},
        {"Frame3D2", [](const WindowGeometry &g) { return g.frame3d2; }, {120, 2760, 4455, 2055}},
        {"Frame3D5", [](const WindowGeometry &g) { return g.frame3d5; }, {120, 240, 4215, 1695}},
        {"Panel3D8(0)", [](const WindowGeometry &g) { return g.panels[0]; }, {120, 360, 3975, 255}},
        {"Panel3D8(1)", [](const WindowGeometry &g) { return g.panels[1]; }, {120, 600, 3975, 255}},
        {"Panel3D8(2)", [](const WindowGeometry &g) { return g.panels[2]; }, {120, 960, 3975, 255}},
        {"Panel3D8(3)",
         [](const WindowGeometry &g) { return g.panels[3]; },
         {120, 1200, 3975, 255}},
        {"SSFrame1", [](const WindowGeometry &g) { return g.ssFrame1; }, {120, 4800, 11655, 2055}},
        {"TDBGridS1", [](const WindowGeometry &g) { return g.statGrid; }, {120, 240, 11415, 1695}},
    };
    return parts;
}

QRect designedPixels(const QRect &t)
{
    return twipsRect(t.x(), t.y(), t.width(), t.height());
}

const WindowTraits &cur()
{
    return windowTraits(WindowKind::Cur);
}

// The designed window area of Cur: SSPanel1's top and the designed content.
const QSize designedArea(793, 8 + 465);

TEST(WindowGeometry, DesignedSizeGivesTheDesignedPlaces)
{
    // At the designed area and at any smaller one: nothing shrinks below the design.
    for (const QSize area : {designedArea, QSize(300, 200), QSize(0, 0)}) {
        const WindowGeometry g = windowGeometry(cur(), area, 1.0);
        EXPECT_EQ(g.content, designedArea);
        // The width is 120 + 11655 + 120 = 11895 twips, or 793 pixels. The height is 4800 + 2055 +
        // 120 = 6975 twips, or 465 pixels, below the panel's top at 8.
        EXPECT_EQ(g.ssPanel1, QRect(0, 8, 793, 465));
        for (const Part &part : designedParts())
            EXPECT_EQ(part.of(g), designedPixels(part.twips)) << part.name;
    }
}

TEST(WindowGeometry, EachWindowKeepsItsOwnToolbarAndPrompt)
{
    for (WindowKind kind : allWindowKinds) {
        const WindowTraits &t = windowTraits(kind);
        const WindowGeometry g = windowGeometry(t, QSize(1600, 1000), 1.0);
        EXPECT_EQ(g.toolbar, twipsRect(120, 120, t.toolbarWidth, t.toolbarHeight));
        EXPECT_EQ(g.label1, twipsRect(t.label1Left, 240, 1575, 255));
        EXPECT_EQ(g.image1.left(), korvane::core::twips(t.image1Left));
        EXPECT_EQ(g.ssPanel1.top(), korvane::core::twips(t.ssPanel1Top));
        // QRect::bottom is the last row inside, so an area 1000 high ends at 999 whatever the
        // panel's top.
        EXPECT_EQ(g.ssPanel1.bottom(), 999);
    }
}

TEST(WindowGeometry, ChartTakesTheWidthAndTheGridTheHeight)
{
    const WindowGeometry g = windowGeometry(cur(), QSize(1600, 1000), 1.0);
    // The spare room is 807 by 527 pixels. The chart takes width only, the statistics grid both,
    // and each container must grow by as much as its content or the margins would change.
    const int wider = 1600 - 793;
    const int taller = 1000 - 8 - 465;
    EXPECT_EQ(g.content, QSize(1600, 1000));
    EXPECT_EQ(g.ssPanel1, QRect(0, 8, 1600, 992));
    EXPECT_EQ(g.ssPanel2, twipsRect(4680, 120, 7095, 4695).adjusted(0, 0, wider, 0));
    EXPECT_EQ(g.graph, twipsRect(120, 120, 6855, 4455).adjusted(0, 0, wider, 0));
    EXPECT_EQ(g.ssFrame1, twipsRect(120, 4800, 11655, 2055).adjusted(0, 0, wider, taller));
    EXPECT_EQ(g.statGrid, twipsRect(120, 240, 11415, 1695).adjusted(0, 0, wider, taller));
    // The panel keeps its margin on the right and at the bottom.
    EXPECT_EQ(g.ssPanel1.width() - g.ssPanel2.right() - 1, 8);
    EXPECT_EQ(g.ssPanel1.height() - g.ssFrame1.bottom() - 1, 8);
    // The signal panel and the stop frame keep their size while the advice needs no more.
    EXPECT_EQ(g.frame1, twipsRect(120, 840, 4455, 1935));
    EXPECT_EQ(g.frame3d5, twipsRect(120, 240, 4215, 1695));
}

TEST(WindowGeometry, AdvicePanelWidensAsFarAsItsLinesNeed)
{
    // 4215 twips are 281 pixels. The widening is the need beyond 281, at least 0 and at most the
    // spare width: with 900 available, 500 are asked for and 900 - 793 = 107 granted.
    const int grid = korvane::core::twips(4215);
    const struct {
        int available;
        int needed;
        int widening;
    } cases[] = {
        {1600, 0, 0},                 // nothing asked
        {1600, grid - 10, 0},         // already wide enough
        {1600, grid + 120, 120},      // as far as asked
        {900, grid + 500, 900 - 793}, // no further than the room
        {793, grid + 500, 0},         // no room at the designed size
    };
    for (const auto &c : cases) {
        WindowLayoutNeeds needs;
        needs.adviceWidth = c.needed;
        const WindowGeometry g = windowGeometry(cur(), QSize(c.available, 700), 1.0, needs);
        EXPECT_EQ(g.adviceGrid.width(), grid + c.widening) << c.available << " " << c.needed;
        EXPECT_EQ(g.frame1.width(), korvane::core::twips(4455) + c.widening);
        EXPECT_EQ(g.panels[0].width(), korvane::core::twips(3975) + c.widening);
        // The chart starts right of the widened panel and still reaches the margin.
        EXPECT_EQ(g.ssPanel2.left(), korvane::core::twips(4680) + c.widening);
        // QRect::right is the last column inside, so a margin of 8 puts it 9 below the width.
        EXPECT_EQ(g.ssPanel2.right(), g.content.width() - 9);
        EXPECT_GE(g.graph.width(), korvane::core::twips(6855));
    }
}

TEST(WindowGeometry, GrowthOfTheTextsMovesWhatLiesBelow)
{
    WindowLayoutNeeds needs;
    needs.stopGrowth = 20;
    needs.captionGrowth = 12;
    // An area of 0 by 0 yields the minimum size, so the growth is not mixed with spare room.
    const WindowGeometry g = windowGeometry(cur(), QSize(0, 0), 1.0, needs);
    EXPECT_EQ(g.frame3d2.height(), korvane::core::twips(2055) + 20);
    EXPECT_EQ(g.frame3d5.height(), korvane::core::twips(1695) + 20);
    EXPECT_EQ(g.ssFrame1.top(), korvane::core::twips(4800) + 20);
    EXPECT_EQ(g.content.height(), 8 + 465 + 20);
    EXPECT_EQ(g.frame1Caption.height(), 16);
    EXPECT_EQ(g.adviceGrid.top(), 16 + 12);
    // The caption takes its 12 pixels from the grid: the top moves from 16 to 28 while the bottom
    // stays, so the height falls from 105 to 93.
    EXPECT_EQ(g.adviceGrid.bottom(), twipsRect(120, 240, 4215, 1575).bottom());
}

TEST(WindowGeometry, ZoomScalesTheWholeDesign)
{
    for (int percent : zoomStepsPercent) {
        const double zoom = percent / 100.0;
        const WindowGeometry g = windowGeometry(cur(), QSize(0, 0), zoom);
        const auto scaled = [zoom](int pixels) { return pixels * zoom; };
        EXPECT_NEAR(g.content.width(), scaled(793), 1.0) << percent;
        EXPECT_NEAR(g.content.height(), scaled(8 + 465), 2.0) << percent;
        for (const Part &part : designedParts()) {
            const QRect r = part.of(g);
            const QRect t = part.twips;
            EXPECT_EQ(r, zoomedTwipsRect(t.x(), t.y(), t.width(), t.height(), zoom))
                << part.name << " at " << percent;
            // The check above uses the code's own rounding; this one ties the width to the true
            // size. 255 twips at zoom 1.25 are 21.25 pixels, and a whole number may miss that by
            // half a pixel at most.
            EXPECT_NEAR(r.width(), t.width() * zoom / 15.0, 0.5) << part.name;
        }
        // Rounding never lays one part over its neighbour.
        EXPECT_LT(g.stopCaption.bottom(), g.panels[0].top()) << percent;
        EXPECT_FALSE(g.frame1Caption.intersects(g.adviceGrid)) << percent;
    }
    // A zoomed window grows the same way into a larger area.
    const WindowGeometry big = windowGeometry(cur(), QSize(2560, 1440), 2.0);
    EXPECT_EQ(big.content, QSize(2560, 1440));
    // The design is 11895 twips wide, 1586 pixels at zoom 2. The remaining 974 all go to the
    // chart: 914 + 974 = 1888.
    EXPECT_EQ(big.graph.width(), zoomedTwips(6855, 2.0) + 2560 - zoomedTwips(11895, 2.0));
}

// A step goes to the next listed zoom strictly above or below, also from a value between two steps
// such as 1.3. Values outside 1 to 3 are bounded first, so 0.5 acts as 1 and 7 as 3, and at either
// end the step stays put.
TEST(WindowGeometry, ZoomSteps)
{
    const struct {
        double zoom;
        double in;
        double out;
    } cases[] = {
        {1.0, 1.1, 1.0},  {1.1, 1.25, 1.0}, {1.25, 1.5, 1.1}, {1.3, 1.5, 1.25},
        {2.0, 2.5, 1.75}, {3.0, 3.0, 2.5},  {0.5, 1.1, 1.0},  {7.0, 3.0, 2.5},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(zoomInStep(c.zoom), c.in) << c.zoom;
        EXPECT_DOUBLE_EQ(zoomOutStep(c.zoom), c.out) << c.zoom;
    }
    // NaN fails every ordered comparison, so checks against the two bounds alone would not catch
    // it.
    EXPECT_DOUBLE_EQ(boundedZoom(std::nan("")), 1.0);
    EXPECT_DOUBLE_EQ(boundedZoom(0.25), 1.0);
    EXPECT_DOUBLE_EQ(boundedZoom(1.75), 1.75);
    EXPECT_DOUBLE_EQ(boundedZoom(9.0), 3.0);
}

TEST(WindowGeometry, BadgesShareTheToolbar)
{
    const WindowTraits &nasdaq = windowTraits(WindowKind::Nasdaq1);
    // 4455 x 555 twips: 297 x 37 pixels, 6 across a frame of 9 and buttons of 6 x 5 beyond.
    EXPECT_EQ(toolbarBadgeSize(nasdaq, 1.0, QSize(9, 4), QSize(6, 5)), QSize(42, 28));
    // The frame and button margins are taken as pixels and not zoomed. The width is (594 - 9) / 6
    // = 97.5, cut to 97, less 6 = 91; the height is 74 - 4 - 5 = 65.
    EXPECT_EQ(toolbarBadgeSize(nasdaq, 2.0, QSize(9, 4), QSize(6, 5)), QSize(91, 65));
}

TEST(WindowGeometry, TrustButtonSitsInTheChartsCorner)
{
    WindowLayoutNeeds needs;
    needs.trustButton = QSize(70, 20);
    for (const QSize area : {QSize(0, 0), QSize(1600, 1000)}) {
        const WindowGeometry g = windowGeometry(cur(), area, 1.0, needs);
        // The chart is placed inside ssPanel2, the button in the coordinates around that panel, so
        // the chart is shifted by the panel's corner before the two are compared.
        const QRect graph = g.graph.translated(g.ssPanel2.topLeft());
        EXPECT_EQ(g.trustButton.size(), needs.trustButton);
        EXPECT_TRUE(graph.contains(g.trustButton));
        EXPECT_EQ(graph.right() - g.trustButton.right(), 4);
    }
}

} // namespace

// The widths follow from rounding running totals down, not each column by itself. For 285 the
// spare shares add up to 0.95, 1.91, 2.86 and 4, so the columns gain 0, 1, 1 and 2 pixels. The
// last total is exact, which is why the sum fills the room.
TEST(WindowGeometry, ColumnsShareTheSpareWidth)
{
    const std::vector<int> grid = {67, 67, 67, 80}; // three of 1000 twips and one of 1200
    const struct {
        int available;
        std::vector<int> widths;
    } cases[] = {
        {281, {67, 67, 67, 80}},     // the designed widths exactly
        {200, {67, 67, 67, 80}},     // narrower: the columns keep their widths and scroll
        {562, {134, 134, 134, 160}}, // twice the room: each twice as wide
        {285, {67, 68, 68, 82}},     // four spare pixels, shared by width
        {283, {67, 67, 68, 81}},     // two: rounding never adds up to more or less
    };
    for (const auto &c : cases)
        EXPECT_EQ(filledColumnWidths(grid, c.available), c.widths) << c.available;
    EXPECT_TRUE(filledColumnWidths({}, 300).empty());
}
