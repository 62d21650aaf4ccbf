#pragma once

#include "core/currency.h"
#include "instrument/logic/rgb.h"
#include "instrument/logic/signalsummary.h"
#include "instrument/logic/windowkind.h"
#include "jet/value.h"
#include "netfile/networkfile.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace korvane::instrument {

// How late an instrument's newest day is, as the board colours it: no colour, orange, red, red
// (the newest day lies after today: the computer's date or the file is wrong), and none for an
// instrument without a dated row.
enum class Lateness { Current, Late, Stale, Ahead, NoData };

// "current", "late", "stale", "ahead of today", "no data": the word machine output uses.
QString latenessName(Lateness lateness);

inline constexpr Rgb rgbOrange{255, 140, 0};

// One instrument's line on the Signal Board: the newest day's signal and stop levels, as the
// instrument window shows them, and how the network has been doing lately.
struct BoardRow {
    int id = 0;
    WindowKind window = WindowKind::Cur;
    QString name;                 // the selection's display name
    QDate newestDate;             // invalid without rows
    QString timeLabel;            // " Close ", " 10AM EDT ", ...
    std::optional<Signal> signal; // none without a newest row
    std::optional<double> close;
    int pricePlaces = 2; // the decimals its amounts are shown with
    QDate nextSignalDate;
    // Stop profit, its again level, stop loss, its again level: the S and A of the window's
    // stop lines. None where they cannot be worked out; stopProblem says why.
    std::array<std::optional<core::Currency>, 4> stops;
    QString stopProblem;
    std::optional<int> tradingDaysLate; // Monday to Friday from the newest date to today
    Lateness lateness = Lateness::NoData;
    // Rows since the signal last changed: 0 when the newest row changed it. When it never
    // changed, the rows the history holds after its first one, and signalEverChanged is false.
    std::optional<int> rowsSinceChange;
    bool signalEverChanged = false;
    // Change of NetProfit over the last 5, 20 and 250 rows, exact to the ten-thousandth; none
    // when the history is shorter.
    std::array<std::optional<core::Currency>, 3> netProfitOver;
    std::optional<double> hitRatio; // the newest row's HitRatio, a fraction
    bool newTraining = false;       // IDname's NewTraining is True
    jet::Value newTrainDate;        // its NewTrainDate as stored, when newTraining
    QString problem;                // why the instrument cannot be shown; "" when it can
    // The newest signal of an older file compared with this one (set by the caller); the
    // signal cell then says what it was when it has changed since.
    std::optional<Signal> comparedSignal;

    bool flippedSinceCompared() const
    {
        return signal && comparedSignal && *signal != *comparedSignal;
    }
};

inline constexpr std::array<int, 3> boardProfitSpans = {5, 20, 250};

// Monday-to-Friday days after `from` up to and including `to`; negative when `to` lies before
// `from` (then the weekdays after `to` up to and including `from`, counted negatively).
int tradingDaysBetween(const QDate &from, const QDate &to);

// The colour rule: 2 trading days or more is late, 5 or more stale; data dated after today are
// ahead of it. As the file-age check, nothing is flagged on Saturday and Sunday.
Lateness latenessOf(int tradingDaysLate, const QDate &today);

struct InstrumentSelection;

// One instrument's line, read from its selection, with its lateness counted to today.
BoardRow boardRow(const InstrumentSelection &selection, const QDate &today);

// The board's 24 rows, grouped by window (Cur, Indx, Nyse1, Nasdaq1), each group in its toolbar's
// order. Every value is read from the instrument's selection (computeSelection), as the
// instrument window shows it.
std::vector<BoardRow> signalBoard(netfile::NetworkFile &file, const QDate &today,
                                  const QLocale &locale = QLocale());

// The board's columns: heading and the texts of a row, in one order for the window, the copy,
// the CSV export and korvane-report.
enum class BoardColumn {
    Window,
    Id,
    Name,
    Date,
    Time,
    Signal,
    Close,
    NextSignal,
    StopProfit,
    StopProfitAgain,
    StopLoss,
    StopLossAgain,
    DaysLate,
    SinceChange,
    Net5,
    Net20,
    Net250,
    HitRatio,
    NewTraining,
};
inline constexpr int boardColumnCount = 19;

QString boardHeading(BoardColumn column);
QStringList boardHeadings();

// A cell as the window shows it: the window's name as its toolbar button says it, dates short,
// amounts at the instrument's price places (formatAmount), hit ratio as a percentage, "" for what
// is missing. A signal that changed since the compared file reads "BUY (was SELL)".
QString boardCellText(const BoardRow &row, BoardColumn column, const QLocale &locale = QLocale());

// A cell's value the same in every locale: ISO dates (and date-times), numbers with a point at
// full precision (amounts with their four places), texts as they are. What the CSV export, the
// JSON of korvane-report and the sort are made of.
struct BoardValue {
    enum class Kind { Missing, Number, Text };
    Kind kind = Kind::Missing;
    QString text;      // "" when missing
    double number = 0; // for Number
};
BoardValue boardValue(const BoardRow &row, BoardColumn column);

// Orders two rows by a column: missing values first, numbers by value, texts without regard to
// case; ties keep the board's order (by the caller's stable sort).
bool boardLess(const BoardRow &a, const BoardRow &b, BoardColumn column);

// The colour of the signal cell (blue BUY, red SELL), the lateness colour of the days-late cell
// (none when current).
Rgb boardSignalColour(const BoardRow &row);
std::optional<Rgb> latenessColour(Lateness lateness);

// How the board's figures are worked out, in a sentence or two each, for the places that name
// their definitions (the briefing's notes).
QString latenessDefinition();
QString boardStopDefinition();
QString comparedSignalDefinition();

// The rows as CSV: the headings, then a line per row, of boardValue texts.
QString boardCsv(const std::vector<BoardRow> &rows);

} // namespace korvane::instrument
