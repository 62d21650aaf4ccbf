#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace korvane::dialogs {

// Top-left corner of a window of size own inside an area of size area: centred across, its middle
// at a third of the area's height. Never negative, so a small frame still shows the title bar.
QPoint placeAtUpperThird(QSize area, QSize own);

// Top-left corner of a window of size own centred on screen (in the screen's coordinates). Never
// left or above the screen.
QPoint placeCentred(const QRect &screen, QSize own);

} // namespace korvane::dialogs
