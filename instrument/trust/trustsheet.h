#pragma once

#include "instrument/logic/windowtraits.h"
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
    // Places of every amount shown: 4 in the windows that show four decimals; the trust page and
    // the report set the places of the instrument's prices.
    int decimals = 2;
};

// The sheet of rows for a window with these joiners; fourDecimals as the window's grid.
TrustSheet trustSheet(std::vector<TrustRow> rows, JoinerSet joiners, bool fourDecimals = false);

// The texts both show, amounts by core::formatAmount with the sheet's decimals in `locale`, dates
// as YYYY-MM-DD.
QString dateText(const TrustSheet &s, std::size_t row);
QString amountText(const TrustSheet &s, double value, const QLocale &locale);
QString drawdownText(const TrustSheet &s, const Drawdown &d, const QLocale &locale);
QString rollingText(const TrustSheet &s, const RollingFigure &f, const QLocale &locale);
QString habitsText(const SignalHabits &h, const QLocale &locale);
QString monthName(int month); // "Jan" .. "Dec"
// A cell of the month table: the profit, "" for a month without rows.
QString monthCellText(const TrustSheet &s, const std::optional<core::Currency> &profit,
                      const QLocale &locale);

// The sheet as lines of text: drawdowns, months, rolling figures, signals and stop levels.
QStringList trustSummaryLines(const TrustSheet &s, const QLocale &locale);

} // namespace korvane::instrument::trust
