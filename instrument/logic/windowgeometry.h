#pragma once

#include "instrument/logic/windowtraits.h"

#include <QRect>
#include <QSize>
#include <array>
#include <vector>

// Where the parts of an instrument window go: the designed layout in twips, zoomed as a whole
// (fonts and places together, as a browser zooms a page), and grown into the room a larger window
// gives. At its designed size the window is exactly the designed layout; it never gets smaller.
namespace korvane::instrument {

// The zoom steps the View menu walks through, in per cent of the designed size.
inline constexpr std::array<int, 8> zoomStepsPercent = {100, 110, 125, 150, 175, 200, 250, 300};
inline constexpr double minimumZoom = 1.0;
inline constexpr double maximumZoom = 3.0;

// zoom within [minimumZoom, maximumZoom]; 1 for a value that is no number.
double boundedZoom(double zoom);
// The first step above zoom, or the largest; the last step below zoom, or the smallest.
double zoomInStep(double zoom);
double zoomOutStep(double zoom);

// Twips in pixels at a zoom: at zoom 1 the same as core::twips.
int zoomedTwips(int twips, double zoom);
QRect zoomedTwipsRect(int left, int top, int width, int height, double zoom);

// Column widths that fill `available` pixels: each column its designed width and a share of the
// spare room in proportion to it (the widths add up to `available` exactly). Where there is no
// spare room, the designed widths.
std::vector<int> filledColumnWidths(const std::vector<int> &designed, int available);

// The designed extent of SSPanel1's content, in twips: SSFrame1's and SSPanel2's right and
// bottom edges with the designed margin of 120 beyond them.
inline constexpr int designedContentWidth = 11895;
inline constexpr int designedContentHeight = 6975;
// TDBGridS2's designed width, which the advice panel widens from.
inline constexpr int designedAdviceGridWidth = 4215;

// What the parts' contents ask of the layout, in pixels at the zoom.
struct WindowLayoutNeeds {
    int adviceWidth = 0;   // TDBGridS2's width that shows its widest line whole
    int captionGrowth = 0; // how much taller Frame1's caption is than its line (the grid yields)
    int stopGrowth = 0;    // how much taller the stop frame's caption and lines make it
    QSize trustButton{};   // the trust page's button
};

// Each rectangle in its parent's coordinates, in pixels.
struct WindowGeometry {
    QSize content;  // the window's area the layout takes: the available one, or the designed one
    QRect ssPanel1; // in the window
    QRect toolbar;  // Toolbar1
    QRect ssPanel2; // around the chart
    QRect graph;    // Graph1, in SSPanel2
    QRect chartNotice;
    QRect trustButton;   // over SSPanel2's top right corner
    QRect frame1;        // the signal panel
    QRect adviceGrid;    // TDBGridS2, in Frame1; the problem notice takes its place
    QRect frame1Caption; // one line high; the grid below yields what it grows by
    QRect label1;
    QRect image1;
    QRect frame3d2;              // around the stop frame
    QRect frame3d5;              // the stop frame, in Frame3D2
    QRect stopCaption;           // one line; it and the lines below grow as they need
    std::array<QRect, 4> panels; // Panel3D8(0..3), in Frame3D5
    QRect ssFrame1;              // around the statistics grid
    QRect statGrid;              // TDBGridS1, in SSFrame1
};

// The picture on each of Toolbar1's six buttons at zoom: a sixth of the toolbar's room, less what
// a button draws around its picture. toolbarFrame: the toolbar's own margins and the spaces
// between its buttons, across and down; buttonFrame: a button's beyond its picture.
QSize toolbarBadgeSize(const WindowTraits &traits, double zoom, QSize toolbarFrame,
                       QSize buttonFrame);

// The layout of a window of traits' kind in an area of available pixels at zoom. Above the
// designed size (zoomed) the advice panel widens as far as its lines need, the chart takes the
// rest of the width and the statistics grid the height; below it nothing shrinks.
WindowGeometry windowGeometry(const WindowTraits &traits, QSize available, double zoom,
                              const WindowLayoutNeeds &needs = {});

} // namespace korvane::instrument
