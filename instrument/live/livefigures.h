#pragma once

#include "core/currency.h"
#include "instrument/live/publishedday.h"
#include "instrument/logic/signalsummary.h"
#include "instrument/trust/trustsheet.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

// The live record of one instrument: the signals and stop levels as they were published, day by
// day, judged by the closes of the newest file, beside what the newest file now says about the
// same days. A file rewritten by a retraining changes the second, never the first.
//
// A recorded day is judged when the newest file holds its row and the row after it, both with a
// Close. Following its signal for one day earns the change of the close to that next row for BUY,
// its negative for SELL: the rule the file's own DailyProfit follows (the position of the day
// before times the change of the close). The file's figure applies the same rule to the signal the
// newest file now shows for that day, so both are worked out over the same days and the same
// closes, and differ only where a published signal was later changed.
namespace korvane::instrument::live {

// A figure as the signals were published and as the newest file has it for the same days.
struct LiveFigure {
    std::optional<double> published;
    std::optional<double> file;

    // file - published; none unless both are known.
    std::optional<double> difference() const;
};

// A published signal that the newest file shows differently for its day.
struct Rewrite {
    QDate date;
    Signal published = Signal::Sell;
    Signal now = Signal::Sell;
};

struct LiveFigures {
    std::size_t recorded = 0;   // days the ledger holds for the instrument
    QDate first, last;          // the first and last of them
    std::size_t judged = 0;     // days followed by a close in the newest file
    std::size_t awaiting = 0;   // days the newest file holds no later row for yet
    std::vector<QDate> missing; // recorded days the newest file does not hold
    // Days whose profit was above 0 / judged days: the file's own HitRatio rule (a day of 0 is
    // no hit).
    LiveFigure hitRatio;
    // The sum of the judged days' profits, exact to the ten-thousandth; none before a day is
    // judged.
    std::optional<core::Currency> publishedNet, fileNet;
    // Stop profit reached within 1 and 5 days, stop loss within 1 and 5 days: the trust sheet's
    // rule and shares (only days followed by at least 1 or 5 rows count), applied to the levels as
    // published and to the levels the newest file now gives the same days.
    std::array<LiveFigure, 4> stopShares;
    bool withStops = false; // the stop shares were worked out
    std::vector<Rewrite> rewrites;
};

// The figures of an instrument's published days (oldest first, one per date) against rows, the
// newest file's rows of that instrument (oldest first). With fileStops, the trust sheet's stop
// history of rows, the stop shares are worked out too.
LiveFigures liveFigures(const std::vector<PublishedDay> &days,
                        const std::vector<trust::TrustRow> &rows,
                        const trust::StopHistory *fileStops = nullptr);
LiveFigures liveFigures(const std::vector<PublishedDay> &days, const trust::TrustSheet &sheet);

// The hit ratio gap, in whole percentage points, from which the verdict calls the file
// flattering (or harsh).
inline constexpr int verdictPoints = 5;

// "Since 02/03/2026 (190 days recorded, 189 judged): as published, hit ratio 51 % and net profit
// -312.40; the file now says 58 % and +1,204.10 for the same days; 14 published signals were later
// changed. The file now flatters the network by 7 points of hit ratio: judge it by the record."
// Amounts with `places` decimals, the date in the short form, both in locale.
QString verdictText(const LiveFigures &f, int places, const QLocale &locale = QLocale());

// The figures as a table: the figure's name, as published, the file now, the difference.
struct LiveTableRow {
    QString figure, published, file, difference;
};
std::vector<LiveTableRow> liveTable(const LiveFigures &f, int places,
                                    const QLocale &locale = QLocale());
inline constexpr std::array<const char *, 4> liveTableHeadings = {"Figure", "As published",
                                                                  "The file now", "Difference"};

// "05/03/2026: published BUY, now SELL", one per rewrite, oldest first.
QStringList rewriteLines(const LiveFigures &f, const QLocale &locale = QLocale());

// "51 %"; "-" for none.
QString percentText(const std::optional<double> &share);
// A difference of two shares in whole points, from their percentages as shown: "+7 points",
// "-1 point", "0 points"; "-" when either is unknown.
QString pointsText(const LiveFigure &figure);
// An amount with its sign: "+1,204.10", "-312.40", "0.00".
QString signedAmountText(core::Currency amount, int places, const QLocale &locale = QLocale());

// How the live figures are worked out, for tool tips and the help.
QString liveDefinition();
QString rewriteDefinition();

} // namespace korvane::instrument::live
