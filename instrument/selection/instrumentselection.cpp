/*
 * Works out everything a selected instrument shows, without a window. computeSelection runs the
 * statistics and advice queries, derives prices, dates, signal runs and the chart series from
 * their rows, then reads the newest row for the summary, whose letter the stop advice needs.
 * Failures of queries and summary are turned into text on the way, and at the end the most basic
 * one becomes the selection's problem. The small readers above it keep one entry per row, so their
 * results can be indexed by row number.
 */
#include "instrument/selection/instrumentselection.h"

#include "instrument/data/instrumentqueries.h"
#include "instrument/data/statcells.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/priceplaces.h"
#include "jet/qtvalue.h"

namespace korvane::instrument {

namespace {

// An id without an instrument still gets a readable label: 99 would become "instrument 99" if the
// table lacks it.
QString instrumentLabel(int id)
{
    const Instrument *instrument = instrumentById(id);
    return instrument ? instrument->toolTip.trimmed() : QStringLiteral("instrument %1").arg(id);
}

// Runs a query of the selection; a failure is kept as text in `failure`.
jet::ResultSet runQuery(const jet::Database &db, const std::string &text, QString &failure)
{
    // The empty result returned on failure looks the same as a query that found nothing, so
    // callers must look at failure to tell the two apart. On success failure is left untouched.
    try {
        return jet::executeQuery(db, text);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        return {};
    }
}

// The places of the newest closes: enough to tell an instrument quoted to the pip.
int closePlaces(const jet::ResultSet &stat)
{
    const int column = stat.columnIndex("Close");
    if (column < 0)
        return pricePlaces({});
    constexpr std::size_t newest = 250;
    std::vector<double> closes;
    const std::size_t n = stat.rowCount();
    // Starts at the newest 250 rows: 1000 rows are read from 750, 100 rows from 0. The comparison
    // comes first because n - newest is unsigned and would wrap for short results. Closes without
    // a number are skipped, not replaced by older ones.
    for (std::size_t r = n > newest ? n - newest : 0; r < n; ++r)
        if (const auto close = jet::toNumber(stat.value(r, static_cast<std::size_t>(column))))
            closes.push_back(*close);
    return pricePlaces(closes);
}

// Each row's date, read from the stored cells; none where the cell is empty or not a date.
std::vector<QDate> rowDates(const jet::ResultSet &stat)
{
    // Default dates are invalid, so the early returns below still give one entry per row.
    std::vector<QDate> dates(stat.rowCount());
    const int column = stat.columnIndex("Date");
    if (column < 0)
        return dates;
    const jet::Table::ColumnView stored = stat.columnView(static_cast<std::size_t>(column));
    if (!stored.present || !stored.ints || stored.type != jet::ColumnType::DateTime)
        return dates;
    // The column view is indexed by the table's own row numbers, not by the result's, hence the
    // step through tableRow.
    for (std::size_t r = 0; r < dates.size(); ++r)
        if (const std::uint32_t row = stat.tableRow(r); stored.present[row])
            dates[r] = jet::toQDate(jet::DateTime{stored.ints[row]});
    return dates;
}

// Each row's signal as the window reads its Sign (signalFromSign), from the stored texts: a text
// starts with "B" exactly when its UTF-8 bytes do. A Sign that is not text is SELL.
std::vector<Signal> rowSignals(const jet::ResultSet &stat)
{
    // Everything starts as SELL and only a present text beginning with a capital "B" changes it,
    // so a missing column or an empty cell also reads as SELL.
    std::vector<Signal> signs(stat.rowCount(), Signal::Sell);
    const int column = stat.columnIndex("Sign");
    if (column < 0)
        return signs;
    const jet::Table::ColumnView stored = stat.columnView(static_cast<std::size_t>(column));
    if (!stored.present || !stored.texts)
        return signs;
    for (std::size_t r = 0; r < signs.size(); ++r)
        if (const std::uint32_t row = stat.tableRow(r);
            stored.present[row] && stored.texts[row].starts_with('B'))
            signs[r] = Signal::Buy;
    return signs;
}

} // namespace

SignalRow readSignalRow(const jet::Recordset &rows)
{
    // A date or sign of another type leaves its field at the default instead of failing; only the
    // access to the row itself can throw.
    SignalRow row;
    const jet::Value date = rows.field("date");
    if (const auto *value = std::get_if<jet::DateTime>(&date))
        row.date = jet::toQDate(*value);
    row.close = jet::toNumber(rows.field("close"));
    const jet::Value sign = rows.field("sign");
    if (const auto *text = std::get_if<std::string>(&sign))
        row.sign = QString::fromStdString(*text);
    return row;
}

std::optional<QString> instrumentName(jet::Recordset &idnameSet, int id)
{
    // An exception from the seek or the field gives the same answer as a missing row, so callers
    // need no handling of their own.
    try {
        if (!idnameSet.seekEqual(jet::Value{std::int64_t{id}}))
            return std::nullopt;
        const jet::Value name = idnameSet.field("Name");
        if (const auto *text = std::get_if<std::string>(&name))
            return QString::fromStdString(*text);
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

QString noStatisticsText(int id)
{
    return QStringLiteral("No statistics for %1: the network file holds no STAT rows for id %2. "
                          "Choose another network or install a newer KOR.ntw.")
        .arg(instrumentLabel(id))
        .arg(id);
}

QString selectionFailedText(int id, const QString &why)
{
    // Both texts go in with one arg call, so a percent sequence inside the label is not taken for
    // a placeholder.
    return QStringLiteral("%1 cannot be shown: %2").arg(instrumentLabel(id), why);
}

InstrumentSelection computeSelection(netfile::NetworkFile &file, WindowKind kind, int id,
                                     const SelectionOptions &options)
{
    const QLocale &locale = options.locale;
    const jet::Database &db = file.database();
    InstrumentSelection s;
    s.id = id;
    s.window = kind;
    s.name = instrumentName(file.idnameSet(), id);
    s.displayName = displayName(id, s.name);
    s.training = netfile::trainingOf(file.idnameSet(), id);

    s.statQuery = statQueryText(id);
    s.adviceQuery = adviceQueryText(id);
    s.stat = runQuery(db, s.statQuery, s.statFailure);
    s.advice = runQuery(db, s.adviceQuery, s.adviceFailure);
    s.rows = s.stat.rowCount();
    s.formats = selectedFormats(kind);
    s.pricePlaces = closePlaces(s.stat);
    s.rowDates = rowDates(s.stat);
    s.signalRuns = signalRuns(rowSignals(s.stat));
    // Adds one line per advice row even if the result has no columns, where reading column 0 would
    // be out of range.
    for (std::size_t r = 0; r < s.advice.rowCount(); ++r)
        s.adviceLines.append(
            s.advice.columnCount() == 0
                ? QString()
                : statCellText(s.advice.value(r, 0), core::NumberFormat::None, locale));

    // The chart.
    if (options.chart)
        s.chart = netProfitSeries(s.stat, s.name, id);

    // The summary and, with its letter, the stop levels.
    try {
        // The rows come oldest first, so the last one is the newest. With no rows there is no
        // current row to read, and the exception ends up in summaryFailure.
        jet::Recordset data1(s.stat);
        data1.moveLast();
        s.newestRow = readSignalRow(data1);
        s.summary = makeSignalSummary(kind, id, *s.newestRow, locale);
    } catch (const std::exception &e) {
        // The row may have been read before makeSignalSummary threw; dropping it keeps newestRow
        // and summary either both set or both empty.
        s.newestRow.reset();
        s.summaryFailure = QString::fromUtf8(e.what());
    }
    if (s.summary) {
        s.stop =
            readStopAdvice(db, id, s.summary->signalLetter, windowTraits(kind).joiners, locale);
        s.stopLines = s.stop->lines();
        s.stopProblem = s.stop->problem;
    }

    // The order matters: a failed statistics query also leaves zero rows, and zero rows also make
    // the summary fail, so the cause is tested before its consequences. A stop problem is left
    // out, as the instrument can be shown without stop levels.
    if (!s.statFailure.isEmpty())
        s.problem = selectionFailedText(id, s.statFailure);
    else if (!s.adviceFailure.isEmpty())
        s.problem = selectionFailedText(id, s.adviceFailure);
    else if (s.rows == 0)
        s.problem = noStatisticsText(id);
    else if (!s.summaryFailure.isEmpty())
        s.problem = selectionFailedText(id, s.summaryFailure);
    return s;
}

} // namespace korvane::instrument
