#pragma once

#include "instrument/logic/windowkind.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace korvane::instrument {

// One of the 24 instruments: its id keys tables STAT, advice and IDname. Its entry lies in the main
// window's menu of its window (windowTraits).
struct Instrument {
    int id;
    WindowKind window;
    int button;          // place on the window's Toolbar1, 1 = leftmost
    QString toolTip;     // of that button, which has no caption
    QString menuName;    // control name of the menu entry
    QString menuCaption; // caption of the menu entry
    int menuPosition;    // place within its menu, 1 = top
    // The time of day its signal is for, as the captions put it between blanks: the currency
    // pairs traded through the European morning at 10 a.m. New York time, the two Pacific ones at
    // 4 p.m. when their own day begins, the indices and stocks at the close.
    QString timeLabel;
};

inline constexpr int instrumentCount = 24;

// All instruments in id order (ids 1 to 24).
const std::array<Instrument, instrumentCount> &instruments();

// nullptr for an id outside 1..24.
const Instrument *instrumentById(int id);

// The instrument of button 1..6 of a window's toolbar; nullptr for another button.
const Instrument *instrumentAt(WindowKind window, int button);

// A window's six instruments in toolbar button order.
std::vector<const Instrument *> windowInstruments(WindowKind window);

// The name an instrument goes by outside the designed windows (board, comparison, trust sheet,
// report): IDname's Name when the file gives one, else its menu caption.
QString displayName(int id, const std::optional<QString> &idnameName);

// A window's six menu entries in menu order, top to bottom.
std::vector<const Instrument *> menuEntries(WindowKind window);

} // namespace korvane::instrument
