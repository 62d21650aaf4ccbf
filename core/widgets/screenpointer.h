#pragma once

namespace korvane::core {

// The screen-wide mouse pointer: the default arrow or the hourglass. Setting the hourglass twice
// sets it once; setting the normal pointer removes it however often it was set. Work that takes
// time sets the hourglass at its start and the normal pointer at its end.
class ScreenPointer {
public:
    static void setHourglass();
    static void setNormal();
    static bool isHourglass();

    // The hourglass for a scope: set on entry, the normal pointer on leaving it however it ends.
    class Hourglass {
    public:
        Hourglass() { setHourglass(); }
        ~Hourglass() { setNormal(); }
        Hourglass(const Hourglass &) = delete;
        Hourglass &operator=(const Hourglass &) = delete;
    };
};

} // namespace korvane::core
