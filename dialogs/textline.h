#pragma once

#include <QString>

namespace korvane::dialogs {

// A place in twips (left, top, width, height), relative to the window's inner area or to the
// frame that holds it.
struct TwipsBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// One fixed line of a window: where it stands and what it says.
struct TextLine {
    TwipsBox box;
    QString text;
};

} // namespace korvane::dialogs
