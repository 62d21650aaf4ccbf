/*
 * Computes pixel rectangles for the parts of an instrument window from a layout designed in twips.
 * windowGeometry bounds the zoom, scales the designed places, then shares out what room is left:
 * width to the advice panel first and the chart after it, height to the statistics grid. Room that
 * taller captions and stop lines need is added to the content's least height beforehand, so it is
 * not taken from the grid. The zoom steps and the column filling are separate helpers without
 * shared state.
 */
#include "instrument/logic/windowgeometry.h"

#include "core/twips.h"

#include <algorithm>
#include <cmath>

namespace korvane::instrument {

namespace {

constexpr std::array<int, 4> panelTops = {360, 600, 960, 1200};

// Steps compare in whole per cent, so that 1.1 read back from a setting is the 110 % step.
int percentOf(double zoom)
{
    // Rounding matters: 1.1 * 100 may come out a hair above or below 110, and cutting it off could
    // give 109.
    return static_cast<int>(std::lround(boundedZoom(zoom) * 100.0));
}

} // namespace

double boundedZoom(double zoom)
{
    // Infinity ends here too, so it gives the smallest zoom and not the largest. A NaN would pass
    // through std::clamp unchanged.
    if (!std::isfinite(zoom))
        return minimumZoom;
    return std::clamp(zoom, minimumZoom, maximumZoom);
}

double zoomInStep(double zoom)
{
    const int now = percentOf(zoom);
    // Relies on the steps rising: 1.1 is 110, so the first larger step is 125. A zoom between
    // steps, such as 1.3, goes to 150.
    for (int step : zoomStepsPercent)
        if (step > now)
            return step / 100.0;
    return zoomStepsPercent.back() / 100.0;
}

double zoomOutStep(double zoom)
{
    const int now = percentOf(zoom);
    // Walks from the largest step down, so 1.3 goes back to 125.
    for (auto it = zoomStepsPercent.rbegin(); it != zoomStepsPercent.rend(); ++it)
        if (*it < now)
            return *it / 100.0;
    return zoomStepsPercent.front() / 100.0;
}

int zoomedTwips(int twips, double zoom)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) * zoom / core::twipsPerPixel));
}

QRect zoomedTwipsRect(int left, int top, int width, int height, double zoom)
{
    // Position and size are rounded separately, so a right or bottom edge can land a pixel away
    // from its own zoomed value.
    return QRect(zoomedTwips(left, zoom), zoomedTwips(top, zoom), zoomedTwips(width, zoom),
                 zoomedTwips(height, zoom));
}

QSize toolbarBadgeSize(const WindowTraits &traits, double zoom, QSize toolbarFrame,
                       QSize buttonFrame)
{
    zoom = boundedZoom(zoom);
    // The toolbar's frame comes off before the division by six, a button's own frame after it. The
    // integer division drops leftover pixels, so six buttons do not outgrow the toolbar.
    return QSize(
        (zoomedTwips(traits.toolbarWidth, zoom) - toolbarFrame.width()) / 6 - buttonFrame.width(),
        zoomedTwips(traits.toolbarHeight, zoom) - toolbarFrame.height() - buttonFrame.height());
}

WindowGeometry windowGeometry(const WindowTraits &traits, QSize available, double zoom,
                              const WindowLayoutNeeds &needs)
{
    // Must come before the lambdas, which copy the zoom when they are created.
    zoom = boundedZoom(zoom);
    const auto rect = [zoom](int left, int top, int width, int height) {
        return zoomedTwipsRect(left, top, width, height, zoom);
    };
    const auto px = [zoom](int twips) { return zoomedTwips(twips, zoom); };
    WindowGeometry g;

    const int top = px(traits.ssPanel1Top);
    const int stopGrowth = std::max(0, needs.stopGrowth);
    // Taking the larger of available and designed size keeps extraWidth and extraHeight below from
    // going negative.
    g.content = QSize(std::max(available.width(), px(designedContentWidth)),
                      std::max(available.height(), top + px(designedContentHeight) + stopGrowth));
    g.ssPanel1 = QRect(0, top, g.content.width(), g.content.height() - top);
    // The room beyond the designed layout: the advice panel takes what its lines need of the
    // width, the chart the rest; the statistics grid takes the height.
    const int extraWidth = g.ssPanel1.width() - px(designedContentWidth);
    const int extraHeight = g.ssPanel1.height() - px(designedContentHeight) - stopGrowth;
    // The panel gets no more than it asks for and no more than there is: with 300 pixels spare and
    // 100 needed it takes 100, and the chart gets 200.
    const int adviceWidening =
        std::clamp(needs.adviceWidth - px(designedAdviceGridWidth), 0, std::max(0, extraWidth));
    const int chartWidening = extraWidth - adviceWidening;

    g.toolbar = rect(120, 120, traits.toolbarWidth, traits.toolbarHeight);

    g.frame1 = rect(120, 840, 4455, 1935).adjusted(0, 0, adviceWidening, 0);
    const int captionGrowth = std::max(0, needs.captionGrowth);
    g.frame1Caption = rect(120, 0, 4215, 240).adjusted(0, 0, adviceWidening, 0);
    // Only the top edge moves down; the bottom stays, so the grid gets shorter by the caption's
    // growth and Frame1 keeps its height.
    g.adviceGrid =
        rect(120, 240, designedAdviceGridWidth, 1575).adjusted(0, captionGrowth, adviceWidening, 0);
    g.label1 = rect(traits.label1Left, 240, 1575, 255);
    g.image1 = rect(traits.image1Left, 120, 480, 480);

    g.frame3d2 = rect(120, 2760, 4455, 2055).adjusted(0, 0, adviceWidening, stopGrowth);
    g.frame3d5 = rect(120, 240, 4215, 1695).adjusted(0, 0, adviceWidening, stopGrowth);
    for (std::size_t i = 0; i < panelTops.size(); ++i)
        g.panels[i] = rect(120, panelTops[i], 3975, 255).adjusted(0, 0, adviceWidening, 0);
    // It ends where the first line begins (zoomed sizes may round it a pixel further).
    g.stopCaption = rect(120, 45, 3975, 315).adjusted(0, 0, adviceWidening, 0);
    g.stopCaption.setBottom(std::min(g.stopCaption.bottom(), g.panels[0].top() - 1));

    // Shifted by what the advice panel gained, then widened by the rest, so the right edge moves
    // by the whole extra width.
    g.ssPanel2 =
        rect(4680, 120, 7095, 4695).translated(adviceWidening, 0).adjusted(0, 0, chartWidening, 0);
    g.graph = rect(120, 120, 6855, 4455).adjusted(0, 0, chartWidening, 0);
    g.chartNotice = rect(240, 240, 6615, 300).adjusted(0, 0, chartWidening, 0);
    // In the corner of the chart's title line, clear of the plot.
    const QRect graphInPanel = g.graph.translated(g.ssPanel2.topLeft());
    const int inset = px(60);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 to get the edge itself.
    g.trustButton =
        QRect(graphInPanel.right() + 1 - inset - needs.trustButton.width(),
              graphInPanel.top() + inset, needs.trustButton.width(), needs.trustButton.height());

    // Moves down by what the stop frame grew, as that frame stands above it.
    g.ssFrame1 = rect(120, 4800, 11655, 2055)
                     .translated(0, stopGrowth)
                     .adjusted(0, 0, extraWidth, std::max(0, extraHeight));
    g.statGrid = rect(120, 240, 11415, 1695).adjusted(0, 0, extraWidth, std::max(0, extraHeight));
    return g;
}

std::vector<int> filledColumnWidths(const std::vector<int> &designed, int available)
{
    long long total = 0;
    for (int w : designed)
        total += std::max(w, 0);
    const long long spare = available - total;
    // The test for a zero total also guards the division below. Without spare room negative widths
    // go back unchanged, though the sum counts them as 0.
    if (spare <= 0 || total == 0)
        return designed;
    // Each column ends where its designed end falls on the stretched scale, so the rounding
    // never adds up to more or less than the spare room.
    std::vector<int> widths;
    widths.reserve(designed.size());
    long long designedEnd = 0;
    long long placedEnd = 0;
    for (int w : designed) {
        designedEnd += std::max(w, 0);
        // Three columns of 10 in 40 pixels have 10 spare: the ends fall at 13, 26 and 40, giving
        // widths 13, 13 and 14. The last end is total + spare, which is exactly available. long
        // long keeps the product from overflowing an int.
        const long long end = designedEnd + spare * designedEnd / total;
        widths.push_back(static_cast<int>(end - placedEnd));
        placedEnd = end;
    }
    return widths;
}

} // namespace korvane::instrument
