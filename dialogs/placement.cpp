/*
 * Computes window positions with integer arithmetic, holding offsets at zero when the window is
 * too large.
 */
#include "dialogs/placement.h"

#include <algorithm>

namespace korvane::dialogs {

QPoint placeAtUpperThird(QSize area, QSize own)
{
    const int left = area.width() / 2 - own.width() / 2;
    const int top = area.height() / 3 - own.height() / 2;
    return {std::max(0, left), std::max(0, top)};
}

QPoint placeCentred(const QRect &screen, QSize own)
{
    const int left = screen.width() / 2 - own.width() / 2;
    const int top = screen.height() / 2 - own.height() / 2;
    // Clamped before the origin is added, so a screen starting at x = 1920 keeps its offset.
    return screen.topLeft() + QPoint(std::max(0, left), std::max(0, top));
}

} // namespace korvane::dialogs
