#pragma once

#include "core/currency.h"
#include "instrument/logic/rgb.h"
#include "instrument/logic/windowtraits.h"

#include <QLocale>
#include <QString>
#include <array>
#include <optional>

namespace korvane::instrument {

// The five fields of the newest STAT row that the advisor reads; nullopt is an empty field.
struct StopAdviceRow {
    std::optional<double> close;
    std::optional<double> dailyProfit;
    std::optional<double> avgProfit;
    std::optional<double> avgLoss;
    std::optional<double> hitRatio;
};

// The names the advisor looks the fields up by (matched without regard to case), in the order
// of StopAdviceRow.
inline constexpr std::array<const char *, 5> stopAdviceFieldNames = {
    "Close", "Dailyprofit", "avgprofit", "avgloss", "hitratio"};

// One half of the advice: S, A and R.
struct StopHalf {
    core::Currency stop;  // S
    core::Currency again; // A, computed from the rounded S
    double alternative;   // R, not rounded to currency
    bool againBelowStop;  // which form the again-line takes
};

// Why the levels could not be worked out.
struct StopAdviceProblem {
    enum class Kind {
        NoRow,      // the instrument has no STAT rows
        EmptyField, // `subject` names the field, e.g. "DailyProfit"
        OutOfRange, // `subject` names the level, e.g. "stop-loss level"
    };
    Kind kind;
    QString subject;
    bool lossHalf; // true when the profit half (panels 0 and 1) was written

    // One sentence for the user, e.g. "The stop levels cannot be worked out: the newest
    // statistics row has no value for HitRatio."
    QString message() const;
};

// The result of ShowStopAdvice: the panels written, in order 0..3 (nullopt = not written), and
// the problem that stopped it, if any. A problem in the profit half leaves every panel
// unwritten; one in the loss half leaves panels 0 and 1 written. A letter other than "B" or
// "S" writes nothing and is no problem.
struct StopAdvice {
    std::array<std::optional<QString>, 4> panels;
    std::optional<StopHalf> profit;
    std::optional<StopHalf> loss;
    std::optional<StopAdviceProblem> problem;
};

// `newestRow` is nullopt when the instrument has no STAT row. `letter` is compared
// case-sensitively with "B" and "S". Numbers use "#00.00" with the locale's separator.
StopAdvice computeStopAdvice(const std::optional<StopAdviceRow> &newestRow, const QString &letter,
                             JoinerSet joiners, const QLocale &locale = QLocale());

// Text colours of the panels: the profit pair (0, 1) blue, the loss pair (2, 3) red.
Rgb stopPanelColour(int panel);

// The panels' look, the same in every window.
inline constexpr Rgb stopPanelBackground{192, 192, 192};
inline constexpr const char *stopPanelFontFamily = "Small Fonts";
inline constexpr double stopPanelFontPointSize = 6.75;
inline constexpr bool stopPanelFontBold = true;

} // namespace korvane::instrument
