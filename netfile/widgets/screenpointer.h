#pragma once

namespace korvane::netfile {

// The screen-wide mouse pointer: the default arrow or the hourglass. Setting the normal pointer
// removes the hourglass however often it was set, as the old screen pointer did.
class ScreenPointer {
public:
    static void setHourglass();
    static void setNormal();
    static bool isHourglass();
};

} // namespace korvane::netfile
