#include "instrument/logic/priceplaces.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korvane::instrument {

namespace {

// Places after the decimal point of the value's 15-digit text, trailing zeros dropped.
int placesOf(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return 0;
    char text[40];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15).ptr;
    const char *point = std::find(text, end, '.');
    if (std::find(text, end, 'e') != end)
        return 4; // below 1e-4 or beyond 1e15: nothing a price rounds to
    if (point == end)
        return 0;
    const char *last = end;
    while (last > point + 1 && last[-1] == '0')
        --last;
    return static_cast<int>(last - point - 1);
}

} // namespace

int pricePlaces(std::span<const double> closes)
{
    int places = 2;
    for (double close : closes) {
        places = std::max(places, std::min(placesOf(close), 4));
        if (places == 4)
            break;
    }
    return places;
}

} // namespace korvane::instrument
