#pragma once

namespace korvane::instrument {

// A colour as red, green and blue components, so that pure code needs no GUI types.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;

    constexpr bool operator==(const Rgb &) const = default;
};

inline constexpr Rgb rgbBlue{0, 0, 255}; // &H00FF0000&
inline constexpr Rgb rgbRed{255, 0, 0};  // &H000000FF&

} // namespace korvane::instrument
