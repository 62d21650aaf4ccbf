#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace korvane::core {

// Layouts are given in twips (1440 per inch). Qt lays out in device-independent pixels of 1/96
// inch, so one pixel is 15 twips and high-dpi screens scale the result.
constexpr int twipsPerPixel = 15;

constexpr int twips(int t)
{
    return (t + (t >= 0 ? twipsPerPixel / 2 : -twipsPerPixel / 2)) / twipsPerPixel;
}
inline QSize twipsSize(int w, int h)
{
    return QSize(twips(w), twips(h));
}
inline QRect twipsRect(int left, int top, int w, int h)
{
    return QRect(twips(left), twips(top), twips(w), twips(h));
}

} // namespace korvane::core
