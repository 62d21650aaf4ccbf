#pragma once

#include "core/formats.h"
#include "instrument/logic/rgb.h"
#include "instrument/logic/windowkind.h"

#include <QString>
#include <array>
#include <optional>

namespace korvane::instrument {

// How a window picks the time label of its signal captions.
enum class TimeLabelRule { ById, AlwaysClose };

// The advisor's joiner texts: double blanks (Cur, Nyse1, Nasdaq1) or single blanks (Indx).
enum class JoinerSet { Long, Short };

// The statistics grid's columns in display order; each heading is also the data field. The order
// is not that of the statistics query's fields.
struct StatGridColumn {
    const char *field;
    bool leftAligned; // only Sign, which holds text
};
inline constexpr int statGridColumnCount = 16;
inline constexpr std::array<StatGridColumn, statGridColumnCount> statGridColumns = {{
    {"Date", false},
    {"Close", false},
    {"Sign", true},
    {"DailyProfit", false},
    {"NetProfit", false},
    {"TotalProfit", false},
    {"TotalLoss", false},
    {"ProfitPct", false},
    {"TotalDeal", false},
    {"HitRatio", false},
    {"DealRatio", false},
    {"PosTrdRatio", false},
    {"AvgProfit", false},
    {"AvgLoss", false},
    {"MaxProfit", false},
    {"MaxLoss", false},
}};

// The money columns that windows with fourDecimals get "###0.0000" on, in the order it is set.
inline constexpr std::array<int, 9> fourDecimalColumns = {1, 3, 4, 5, 6, 12, 13, 14, 15};

using StatGridFormats = std::array<core::NumberFormat, statGridColumnCount>;

// Everything in which the four instrument windows differ, and the main window's toolbar button and
// menu for each: the only place these facts are written. Places and sizes are in twips.
struct WindowTraits {
    WindowKind kind;
    QString name;               // "Cur"
    QString caption;            // window caption, e.g. "Currency " (trailing blank included)
    int mainToolbarButton;      // button of the main window's toolbar that opens it, 2 to 5
    QString mainToolbarCaption; // that button's caption
    QString mainToolbarToolTip; // and its tool tip
    QString mainMenuName;       // control name of the main window's menu with its instruments
    QString mainMenuCaption;
    char mainMenuKey; // the menu's keyboard mnemonic, a letter of its caption
    Rgb buttonColour; // the badge colour of the pictures of its Toolbar1 buttons
    int ssPanel1Top;
    int toolbarWidth;
    int toolbarHeight;
    int label1Left;
    int image1Left;
    bool rightButtonHandlers; // on Toolbar1, Frame3D5 and both grids
    TimeLabelRule timeLabelRule;
    bool fourDecimals; // whether a selection switches the money columns to "###0.0000"
    JoinerSet joiners;
    StatGridFormats laidOutFormats; // the grid's formats before any selection
};

const WindowTraits &windowTraits(WindowKind kind);

// The window that button 2 to 5 of the main window's toolbar opens; none for another button.
std::optional<WindowKind> windowOfMainToolbarButton(int button);

// The grid's formats as a selection leaves them: the laid-out ones, with "###0.0000" on the
// money columns in windows with fourDecimals.
StatGridFormats selectedFormats(WindowKind kind);

} // namespace korvane::instrument
