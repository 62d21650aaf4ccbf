/*
 * Gathers the newest state of each instrument into one table and gives its cells as text, as sort
 * order and as CSV. signalBoard computes a selection per instrument and boardRow condenses it into
 * a BoardRow. boardValue then turns one column of a row into a typed value without any locale.
 * boardCellText, boardLess and boardCsv all start from boardValue, so they agree on which cells
 * are missing.
 */
#include "instrument/board/signalboard.h"

#include "core/formats.h"
#include "core/machinetext.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"
#include "instrument/selection/instrumentselection.h"
#include "jet/csv.h"
#include "jet/qtvalue.h"
#include "netfile/startupdecisions.h"

#include <algorithm>

namespace korvane::instrument {

namespace {

bool isWeekday(const QDate &date)
{
    return date.dayOfWeek() != Qt::Saturday && date.dayOfWeek() != Qt::Sunday;
}

// A column not found has index -1; it is turned away before the cast, which would make a huge
// index of it.
std::optional<double> numberAt(const jet::ResultSet &rows, std::size_t row, int column)
{
    if (column < 0 || row >= rows.rowCount())
        return std::nullopt;
    return jet::toNumber(rows.value(row, static_cast<std::size_t>(column)));
}

// Works on the rows as they stand, with the newest last. An empty table returns at once, as n - 1
// would wrap around.
void readMovement(BoardRow &row, const InstrumentSelection &s)
{
    const jet::ResultSet &stat = s.stat;
    const std::size_t n = stat.rowCount();
    if (n == 0)
        return;
    const std::size_t newest = n - 1;
    const int netCol = stat.columnIndex("NetProfit");
    const int hitCol = stat.columnIndex("HitRatio");

    if (!s.signalRuns.empty()) {
        // The last run includes the row on which the signal changed, so a run of 4 rows means 3
        // rows since the change.
        row.rowsSinceChange = static_cast<int>(s.signalRuns.back().rows - 1);
        // With a single run the change lies before the first row or never happened, so
        // rowsSinceChange is only a lower bound; boardCellText marks it with ">".
        row.signalEverChanged = s.signalRuns.size() > 1;
    }
    // Net profit is an amount of money: the change is worked out in ten-thousandths, exactly.
    const auto amountAt = [&](std::size_t r) -> std::optional<core::Currency> {
        const std::optional<double> value = numberAt(stat, r, netCol);
        return value ? core::Currency::fromDouble(*value) : std::nullopt;
    };
    const std::optional<core::Currency> netNow = amountAt(newest);
    for (std::size_t i = 0; i < boardProfitSpans.size(); ++i) {
        const auto span = static_cast<std::size_t>(boardProfitSpans[i]);
        // Looking back 5 rows takes at least 6: with n = 6 the newest row is 5 and the earlier one
        // is 0. With too few rows, or no newest amount, the entry stays empty.
        if (!netNow || n <= span)
            continue;
        if (const std::optional<core::Currency> before = amountAt(newest - span))
            row.netProfitOver[i] = netNow->checkedSubtract(*before);
    }
    row.hitRatio = numberAt(stat, newest, hitCol);
}

QString plainNumber(double value)
{
    std::string text;
    core::machine::appendShortest(text, value);
    return QString::fromStdString(text);
}

// An int such as row.id also lands here, because the conversion to double ranks before the
// construction of an optional.
BoardValue number(double value)
{
    return {BoardValue::Kind::Number, plainNumber(value), value};
}

BoardValue number(const std::optional<double> &value)
{
    return value ? number(*value) : BoardValue{};
}

// The text comes from the exact amount; the double beside it serves for ordering. boardCellText
// goes back to the amount in the row instead of using the double.
BoardValue currency(const std::optional<core::Currency> &value)
{
    if (!value)
        return {};
    return {BoardValue::Kind::Number, QString::fromStdString(value->toString()), value->toDouble()};
}

// An empty text counts as missing, so it sorts with the other missing cells.
BoardValue text(const QString &value)
{
    if (value.isEmpty())
        return {};
    return {BoardValue::Kind::Text, value, 0};
}

// The kind is Text, but the Julian day goes along as the number, and boardLess orders the date
// columns by it.
BoardValue date(const QDate &value)
{
    if (!value.isValid())
        return {};
    return {BoardValue::Kind::Text, QString::fromStdString(core::machine::isoDate(value)),
            static_cast<double>(value.toJulianDay())};
}

} // namespace

// Counts the weekdays after from up to and including to, so Friday to Monday is 1. The result is
// negative when to lies before from. An invalid date gives 0, the same as two equal dates, so
// callers that need the difference must check first, as boardRow does.
int tradingDaysBetween(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    // The swapped call has its dates in order, so this goes only one level deep.
    if (to < from)
        return -tradingDaysBetween(to, from);
    // Whole weeks hold five trading days each; the days left over are counted one by one.
    const qint64 days = from.daysTo(to);
    // Thursday to the Tuesday 12 days later: one whole week gives 5 and moves d to the next
    // Thursday. Of the 5 days left, Friday, Monday and Tuesday count, which makes 8. The loop runs
    // at most 6 times, however far apart the dates are.
    qint64 count = days / 7 * 5;
    QDate d = from.addDays(days / 7 * 7);
    while (d < to) {
        d = d.addDays(1);
        if (isWeekday(d))
            ++count;
    }
    return static_cast<int>(count);
}

QString latenessName(Lateness lateness)
{
    switch (lateness) {
    case Lateness::Current:
        return QStringLiteral("current");
    case Lateness::Late:
        return QStringLiteral("late");
    case Lateness::Stale:
        return QStringLiteral("stale");
    case Lateness::Ahead:
        return QStringLiteral("ahead of today");
    case Lateness::NoData:
        return QStringLiteral("no data");
    }
    return {};
}

// The test for a negative count comes first, so a row ahead of today is reported on any day of the
// week. A newest row from Friday is current on Monday with 1 day, late on Tuesday with 2 and stale
// from the next Friday with 5.
Lateness latenessOf(int tradingDaysLate, const QDate &today)
{
    if (tradingDaysLate < 0)
        return Lateness::Ahead; // the computer's date or the file is wrong
    // On a day without age warnings the count is ignored, however high it is.
    if (!netfile::isAgeWarningDay(today))
        return Lateness::Current;
    if (tradingDaysLate >= 5)
        return Lateness::Stale;
    return tradingDaysLate >= 2 ? Lateness::Late : Lateness::Current;
}

// Only copies and derives; a part the selection lacks leaves the field at its BoardRow default.
BoardRow boardRow(const InstrumentSelection &s, const QDate &today)
{
    BoardRow row;
    row.id = s.id;
    row.window = s.window;
    row.name = s.displayName;
    row.timeLabel = timeLabel(s.window, s.id);
    row.problem = s.problem;
    row.pricePlaces = s.pricePlaces;
    if (s.newestRow) {
        row.newestDate = s.newestRow->date;
        row.close = s.newestRow->close;
    }
    row.signal = s.signal();
    if (s.summary)
        row.nextSignalDate = s.summary->nextSignalDate;
    if (s.stop) {
        // The order in stops is profit, profit again, loss, loss again. boardValue and
        // boardCellText pick entries by these positions, so all three must change together.
        const StopAdvice &advice = s.stop->advice;
        if (advice.profit) {
            row.stops[0] = advice.profit->stop;
            row.stops[1] = advice.profit->again;
        }
        if (advice.loss) {
            row.stops[2] = advice.loss->stop;
            row.stops[3] = advice.loss->again;
        }
    }
    row.stopProblem = s.stopProblem;
    // The general summary failure is used only when there is no stop advice and no more specific
    // stop problem to show.
    if (row.stopProblem.isEmpty() && !s.stop && !s.summaryFailure.isEmpty())
        row.stopProblem = s.summaryFailure;
    // tradingDaysLate is set only with a valid newest date; otherwise the 0 from
    // tradingDaysBetween would pass for a file that is up to date.
    if (row.newestDate.isValid()) {
        row.tradingDaysLate = tradingDaysBetween(row.newestDate, today);
        row.lateness = latenessOf(*row.tradingDaysLate, today);
    }
    readMovement(row, s);
    // The date is taken over only together with the flag, so a date without an announced training
    // does not reach the board.
    if (s.training && s.training->newTraining) {
        row.newTraining = true;
        row.newTrainDate = s.training->newTrainDate;
    }
    return row;
}

std::vector<BoardRow> signalBoard(netfile::NetworkFile &file, const QDate &today,
                                  const QLocale &locale)
{
    std::vector<BoardRow> rows;
    rows.reserve(instrumentCount);
    SelectionOptions options;
    options.locale = locale;
    options.chart = false;
    // The rows come out by window kind and, within it, in the order of windowInstruments. All are
    // measured against the same today.
    for (WindowKind kind : allWindowKinds)
        for (const Instrument *in : windowInstruments(kind))
            rows.push_back(boardRow(computeSelection(file, kind, in->id, options), today));
    return rows;
}

// These texts also form the first line of the CSV, so a changed heading changes the exported text
// as well.
QString boardHeading(BoardColumn column)
{
    switch (column) {
    case BoardColumn::Window:
        return QStringLiteral("Window");
    case BoardColumn::Id:
        return QStringLiteral("Id");
    case BoardColumn::Name:
        return QStringLiteral("Name");
    case BoardColumn::Date:
        return QStringLiteral("Date");
    case BoardColumn::Time:
        return QStringLiteral("Time");
    case BoardColumn::Signal:
        return QStringLiteral("Signal");
    case BoardColumn::Close:
        return QStringLiteral("Close");
    case BoardColumn::NextSignal:
        return QStringLiteral("Next Signal");
    case BoardColumn::StopProfit:
        return QStringLiteral("Stop Profit");
    case BoardColumn::StopProfitAgain:
        return QStringLiteral("Profit Again");
    case BoardColumn::StopLoss:
        return QStringLiteral("Stop Loss");
    case BoardColumn::StopLossAgain:
        return QStringLiteral("Loss Again");
    case BoardColumn::DaysLate:
        return QStringLiteral("Days Late");
    case BoardColumn::SinceChange:
        return QStringLiteral("Since Change");
    case BoardColumn::Net5:
        return QStringLiteral("Net 5");
    case BoardColumn::Net20:
        return QStringLiteral("Net 20");
    case BoardColumn::Net250:
        return QStringLiteral("Net 250");
    case BoardColumn::HitRatio:
        return QStringLiteral("Hit Ratio");
    case BoardColumn::NewTraining:
        return QStringLiteral("New Training");
    }
    return {};
}

QStringList boardHeadings()
{
    QStringList headings;
    // The cast needs the BoardColumn values to run from 0 to boardColumnCount - 1 without gaps;
    // boardCsv relies on the same.
    for (int c = 0; c < boardColumnCount; ++c)
        headings.append(boardHeading(static_cast<BoardColumn>(c)));
    return headings;
}

// The text here is the form for machines: ISO dates and plain numbers. What a person sees is made
// by boardCellText.
BoardValue boardValue(const BoardRow &row, BoardColumn column)
{
    switch (column) {
    case BoardColumn::Window:
        return text(windowName(row.window));
    case BoardColumn::Id:
        return number(row.id);
    case BoardColumn::Name:
        return text(row.name);
    case BoardColumn::Date:
        return date(row.newestDate);
    case BoardColumn::Time:
        return text(row.timeLabel.trimmed());
    case BoardColumn::Signal:
        return text(signalWord(row.signal));
    case BoardColumn::Close:
        return number(row.close);
    case BoardColumn::NextSignal:
        return date(row.nextSignalDate);
    case BoardColumn::StopProfit:
        return currency(row.stops[0]);
    case BoardColumn::StopProfitAgain:
        return currency(row.stops[1]);
    case BoardColumn::StopLoss:
        return currency(row.stops[2]);
    case BoardColumn::StopLossAgain:
        return currency(row.stops[3]);
    case BoardColumn::DaysLate:
        return row.tradingDaysLate ? number(*row.tradingDaysLate) : BoardValue{};
    case BoardColumn::SinceChange:
        return row.rowsSinceChange ? number(*row.rowsSinceChange) : BoardValue{};
    case BoardColumn::Net5:
        // The indexes follow the order of boardProfitSpans; a span moved there would appear under
        // the wrong heading.
        return currency(row.netProfitOver[0]);
    case BoardColumn::Net20:
        return currency(row.netProfitOver[1]);
    case BoardColumn::Net250:
        return currency(row.netProfitOver[2]);
    case BoardColumn::HitRatio:
        return number(row.hitRatio);
    case BoardColumn::NewTraining:
        // Three outcomes: no announced training is a missing cell, a training without a date reads
        // yes, and one with a date gives that date.
        if (!row.newTraining)
            return {};
        if (jet::isNull(row.newTrainDate))
            return text(QStringLiteral("yes"));
        return text(QString::fromStdString(jet::machineText(row.newTrainDate)));
    }
    return {};
}

QString boardCellText(const BoardRow &row, BoardColumn column, const QLocale &locale)
{
    const BoardValue v = boardValue(row, column);
    // This return also protects the code below: once past it, the optional amounts and counts read
    // with * for this column are known to hold a value.
    if (v.kind == BoardValue::Kind::Missing)
        return {};
    switch (column) {
    case BoardColumn::Window:
        return windowTraits(row.window).mainToolbarCaption.trimmed();
    case BoardColumn::Date:
        return core::formatShortDate(row.newestDate, locale);
    case BoardColumn::NextSignal:
        return core::formatShortDate(row.nextSignalDate, locale);
    case BoardColumn::Signal:
        if (row.flippedSinceCompared())
            return QStringLiteral("%1 (was %2)").arg(v.text, signalWord(*row.comparedSignal));
        return v.text;
    case BoardColumn::Close:
        return core::formatAmount(v.number, row.pricePlaces, locale);
    case BoardColumn::Net5:
    case BoardColumn::Net20:
    case BoardColumn::Net250:
        // The distance from Net5 is the index, so Net20 reads entry 1. That needs Net5, Net20 and
        // Net250 to follow one another in the enum.
        return core::formatAmount(*row.netProfitOver[static_cast<std::size_t>(column) -
                                                     static_cast<std::size_t>(BoardColumn::Net5)],
                                  row.pricePlaces, locale);
    case BoardColumn::StopProfit:
    case BoardColumn::StopProfitAgain:
    case BoardColumn::StopLoss:
    case BoardColumn::StopLossAgain:
        // The same reckoning from StopProfit: StopLoss lies two further on and reads stops[2]. The
        // four columns must stay together and in this order.
        return core::formatAmount(*row.stops[static_cast<std::size_t>(column) -
                                             static_cast<std::size_t>(BoardColumn::StopProfit)],
                                  row.pricePlaces, locale);
    case BoardColumn::NewTraining:
        // As the new-training notice lists it.
        return jet::isNull(row.newTrainDate)
                   ? v.text
                   : QString::fromStdString(netfile::defaultText(row.newTrainDate));
    case BoardColumn::HitRatio:
        return core::formatNumber(v.number, core::NumberFormat::Percent, locale);
    case BoardColumn::SinceChange:
        // A signal that never changed has held at least this long.
        return row.signalEverChanged ? locale.toString(*row.rowsSinceChange)
                                     : QStringLiteral(">") + locale.toString(*row.rowsSinceChange);
    case BoardColumn::Id:
    case BoardColumn::DaysLate:
        // Both columns began as an int, which a double holds exactly, so the cast back loses
        // nothing.
        return locale.toString(static_cast<int>(v.number));
    // Reached by Name and Time, whose text needs no locale.
    default:
        return v.text;
    }
}

// Works as a comparison for sorting: equal cells, and two missing ones, give false both ways.
// Names that differ only in upper and lower case count as equal too.
bool boardLess(const BoardRow &a, const BoardRow &b, BoardColumn column)
{
    const BoardValue x = boardValue(a, column);
    const BoardValue y = boardValue(b, column);
    // Relies on the order in which the kinds are declared, with Missing ahead of the others.
    if (x.kind != y.kind)
        return x.kind < y.kind; // missing first
    switch (x.kind) {
    case BoardValue::Kind::Missing:
        return false;
    case BoardValue::Kind::Number:
        return x.number < y.number;
    case BoardValue::Kind::Text:
        if (column == BoardColumn::Date || column == BoardColumn::NextSignal)
            return x.number < y.number;
        return x.text.compare(y.text, Qt::CaseInsensitive) < 0;
    }
    return false;
}

// A row without a signal takes the colour of Sell.
Rgb boardSignalColour(const BoardRow &row)
{
    return signalColour(row.signal.value_or(Signal::Sell));
}

// No value means that the state asks for no colour of its own; stale and ahead of today share red.
std::optional<Rgb> latenessColour(Lateness lateness)
{
    switch (lateness) {
    case Lateness::Current:
        return std::nullopt;
    case Lateness::Late:
        return rgbOrange;
    case Lateness::Stale:
    case Lateness::Ahead:
        return rgbRed;
    case Lateness::NoData:
        return std::nullopt;
    }
    return std::nullopt;
}

// The limits 2 and 5 are written out in this text and again in latenessOf; change them in both
// places.
QString latenessDefinition()
{
    return QStringLiteral(
        "Days late: the trading days (Monday to Friday) from the instrument's newest row to "
        "today. 2 or more is late, 5 or more stale; on Saturday and Sunday nothing is flagged, as "
        "with the file's age notice. A newest row dated after today is ahead of today: the "
        "computer's date or the file is wrong.");
}

QString boardStopDefinition()
{
    return QStringLiteral(
        "Stop levels: the stop profit and the stop loss for the newest signal, each with the "
        "level at which to enter again once it has been reached, worked out from the newest row "
        "(Close, DailyProfit, AvgProfit, AvgLoss, HitRatio) as the instrument window works them "
        "out, and shown at the places of the instrument's prices.");
}

// The wording in parentheses has to match what boardCellText writes for a flipped signal.
QString comparedSignalDefinition()
{
    return QStringLiteral(
        "A signal that reads \"BUY (was SELL)\" or \"SELL (was BUY)\" differs from the newest "
        "signal of the same instrument in the older file it is compared with.");
}

// Takes the texts of boardValue, so the output does not depend on the user's locale. The headings
// and the cells run through the columns in the same order, and each record ends with the line
// break added here.
QString boardCsv(const std::vector<BoardRow> &rows)
{
    const auto line = [](const QStringList &cells) {
        std::vector<std::string> fields;
        for (const QString &cell : cells)
            fields.push_back(jet::csvField(cell.toStdString()));
        // csvField quotes an empty text; a missing value is an empty field.
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (cells.at(static_cast<qsizetype>(i)).isEmpty())
                fields[i].clear();
        return QString::fromStdString(jet::csvRecordText(fields)) + QLatin1Char('\n');
    };
    QString out = line(boardHeadings());
    for (const BoardRow &row : rows) {
        QStringList cells;
        for (int c = 0; c < boardColumnCount; ++c)
            cells.append(boardValue(row, static_cast<BoardColumn>(c)).text);
        out += line(cells);
    }
    return out;
}

} // namespace korvane::instrument
