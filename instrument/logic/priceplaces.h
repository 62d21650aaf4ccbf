#pragma once

#include <span>

namespace korvane::instrument {

// The decimal places an instrument's prices have: the fewest from 2 to 4 that show every given
// close exactly (to 15 significant digits), 4 when even four do not. Currency pairs quoted to the
// pip give 4, stocks and indices 2. Every amount shown beyond the designed windows uses it.
int pricePlaces(std::span<const double> closes);

} // namespace korvane::instrument
