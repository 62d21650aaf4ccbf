#pragma once

#include "core/formats.h"
#include "instrument/logic/rgb.h"
#include "instrument/logic/windowtraits.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/trust/equity.h"
#include "instrument/trust/monthtable.h"
#include "instrument/trust/rolling.h"
#include "instrument/trust/stophistory.h"
#include "instrument/trust/trustrows.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

namespace korvane::instrument::trust {

// Everything the trust view shows and `korvane-report --trust` prints for one instrument.
struct TrustSheet {
    std::vector<TrustRow> rows;
    EquityFigures equity;
    MonthTable months;
    RollingFigures rolling;
    SignalHabits habits;
    StopHistory stops;
    int decimals = 2; // of every amount shown: the places of the instrument's prices
};

// The sheet of rows for a window with these joiners; fourDecimals as the window's grid.
TrustSheet trustSheet(std::vector<TrustRow> rows, JoinerSet joiners, bool fourDecimals = false);

// The sheet of a selection's STAT rows, with its window's joiners and its price places: the one the
// trust page shows and korvane-report prints.
TrustSheet trustSheet(const InstrumentSelection &selection);

// How a date is put into the texts below; none: the short form in their locale.
using core::DateWriter;

// The texts both show: amounts with the sheet's decimals (formatAmount), dates in the short form
// (formatShortDate), both in `locale`.
QString dateText(const TrustSheet &s, std::size_t row, const QLocale &locale = QLocale());
QString amountText(const TrustSheet &s, double value, const QLocale &locale);
QString drawdownText(const TrustSheet &s, const Drawdown &d, const QLocale &locale,
                     const DateWriter &writeDate = {});
QString rollingText(const TrustSheet &s, const RollingFigure &f, const QLocale &locale);
QString habitsText(const SignalHabits &h, const QLocale &locale);
QString monthName(int month); // "Jan" .. "Dec"
// A cell of the month table: the profit, "" for a month without rows.
QString monthCellText(const TrustSheet &s, const std::optional<core::Currency> &profit,
                      const QLocale &locale);

// The figures whose definitions the texts name.
enum class TrustFigure { Drawdown, Month, WinRate, Signal, StopShare };

struct TrustSummaryLine {
    QString text;
    TrustFigure figure = TrustFigure::Drawdown; // the definition the line's figures follow
    bool dayWithoutLevels = false;              // names one day whose levels cannot be worked out
};

// The sheet as lines of text: drawdowns, months, rolling figures, signals and stop levels, then a
// line for each day without stop levels.
std::vector<TrustSummaryLine> trustSummary(const TrustSheet &s, const QLocale &locale,
                                           const DateWriter &writeDate = {});
QStringList trustSummaryLines(const TrustSheet &s, const QLocale &locale);

// How each figure is worked out, in a few sentences for the page's tool tips.
QString drawdownDefinition();
QString monthDefinition();
QString winRateDefinition();
QString signalDefinition();
QString stopShareDefinition();
QString trustDefinition(TrustFigure figure);

// The background of a month cell: green for a profit, red for a loss, deeper the nearer the value
// is to the largest magnitude of its kind (`largest`, > 0); a pale grey for none. Text on it is
// black.
Rgb monthShade(double value, double largest);

} // namespace korvane::instrument::trust
