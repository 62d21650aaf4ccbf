/*
 * Turns one instrument's selection into the bytes korvane-report prints, in two kinds. Display
 * outputs (statCsv, selectionText and the first part of appendSelectionJson) write each cell with
 * the caller's StatCellWriter and the selection's formats, while the values object goes through
 * appendJsonCell and does not depend on the locale. Both kinds find their cells through
 * StatColumns, which looks up the column positions once before the rows are walked. The append
 * functions extend a buffer the caller owns, the string-returning ones of the same name wrap them,
 * and instrumentOutput picks the form from the options.
 */
#include "tools/report/reportoutput.h"

#include "core/machinetext.h"
#include "instrument/data/statcsv.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"
#include "jet/csv.h"
#include "tools/report/jsontext.h"
#include "tools/report/reportoptions.h"
#include "tools/report/reporttrust.h"

#include <array>
#include <cmath>

namespace korvane::report {

namespace {

using instrument::InstrumentSelection;
using instrument::statGridColumnCount;

// A cell for machines, appended to out as JSON: numbers at full precision (currency with its four
// decimals), dates as ISO text, text as a JSON string; null for no value and for a number JSON
// cannot hold (infinite, not a number).
void appendJsonCell(std::string &out, const jet::Value &value, jet::ColumnType type)
{
    // The order of the tests matters: null, text and non-finite numbers must be dealt with before
    // the last branch, which writes what appendCsvCell gives without escaping it. An infinite
    // double, for instance, ends as null there, because JSON has no literal for it.
    if (jet::isNull(value)) {
        out += "null";
    } else if (const auto *text = std::get_if<std::string>(&value)) {
        core::machine::appendJsonString(out, *text);
    } else if (const auto *d = std::get_if<double>(&value); d && !std::isfinite(*d)) {
        out += "null";
    } else {
        // Digits, signs, '.', '-', ':' and blanks: nothing a JSON string would escape.
        const bool quoted = std::holds_alternative<jet::DateTime>(value) ||
                            std::holds_alternative<jet::Bytes>(value);
        if (quoted)
            out += '"';
        jet::appendCsvCell(out, value, type);
        if (quoted)
            out += '"';
    }
}

// The column number counts within the result, so tableColumn first translates it to the table's
// own numbering. The result must have a table, since the pointer is not tested here; a translated
// number outside the table's columns makes at() throw.
jet::ColumnType columnType(const jet::ResultSet &rows, int column)
{
    return rows.table()->columns().at(static_cast<std::size_t>(rows.tableColumn(column))).type;
}

// The statistics grid's columns in a result: where each lies (-1 when the query lacks it) and its
// type (Text then), found once per instrument.
struct StatColumns {
    std::array<int, statGridColumnCount> map{};
    std::array<jet::ColumnType, statGridColumnCount> types{};
    std::size_t rows = 0;

    // The map is filled before the body runs, because the types are looked up through it. A
    // missing column or a result without a table is caught before columnType is called, which can
    // cope with neither.
    explicit StatColumns(const jet::ResultSet &stat) : map(instrument::statColumnMap(stat))
    {
        for (std::size_t c = 0; c < map.size(); ++c)
            types[c] =
                map[c] < 0 || !stat.table() ? jet::ColumnType::Text : columnType(stat, map[c]);
        // Without a table the count is 0, so the row loops of the callers do nothing and cell is
        // not reached.
        rows = stat.table() ? stat.rowCount() : 0;
    }
    // A column the query lacks gives an empty value instead of an index of -1, so a row keeps all
    // its cells and they stay under their headings. The row is not checked: callers stay below
    // rows.
    jet::Value cell(const jet::ResultSet &stat, std::size_t row, std::size_t column) const
    {
        return map[column] < 0 ? jet::Value{}
                               : stat.value(row, static_cast<std::size_t>(map[column]));
    }
};

void appendCsvField(std::string &out, std::string_view text)
{
    // An empty cell stays empty: the grid shows nothing there.
    if (!text.empty())
        out += jet::csvField(text);
}

void appendLine(std::string &out, const QString &text)
{
    out += text.toStdString();
    out += '\n';
}

} // namespace

// A result without rows still gives the heading line. Heading and cells share appendCsvField, so
// they are quoted by the same rule.
std::string statCsv(const InstrumentSelection &s, const instrument::StatCellWriter &cells)
{
    std::string out;
    for (int c = 0; c < statGridColumnCount; ++c) {
        if (c > 0)
            out += ',';
        appendCsvField(out, instrument::statGridColumns[static_cast<std::size_t>(c)].field);
    }
    out += '\n';
    const StatColumns columns(s.stat);
    std::string text;
    for (std::size_t r = 0; r < columns.rows; ++r) {
        for (std::size_t c = 0; c < columns.map.size(); ++c) {
            if (c > 0)
                out += ',';
            // The writer adds to the text, so it is emptied for each cell; one string reused for
            // all of them saves an allocation per cell.
            text.clear();
            cells.append(text, columns.cell(s.stat, r, c), s.formats[c]);
            appendCsvField(out, text);
        }
        out += '\n';
    }
    return out;
}

// Writes one complete object behind whatever out already holds, which is how appendSelectionJson
// nests it as its last member.
void appendSelectionValuesJson(std::string &out, const InstrumentSelection &s, bool withStats)
{
    const StatColumns columns(s.stat);
    const std::size_t rows = columns.rows;
    out += '{';
    // The last character written decides on the comma: right after the opening brace there is
    // none, later there is one, as in {"date":...,"close":... . This works because no value
    // written below ends in an opening brace.
    const auto name = [&out](std::string_view member) {
        if (out.back() != '{')
            out += ',';
        core::machine::appendJsonString(out, member);
        out += ':';
    };
    // The newest row, the one the captions and the stop lines come from; its close as the file
    // holds it (a currency column keeps its four decimals).
    name("date");
    out += jsonDate(s.newestRow ? s.newestRow->date : QDate());
    name("close");
    // The count is unsigned, so rows - 1 would wrap to a huge index for an empty result. Column 1
    // of the grid is Close.
    if (rows > 0)
        appendJsonCell(out, columns.cell(s.stat, rows - 1, 1), columns.types[1]);
    else
        out += "null";
    name("signal");
    if (s.summary && !s.summary->signalLetter.isEmpty())
        core::machine::appendJsonString(out, s.summary->signalLetter);
    else
        out += "null";
    name("nextSignalDate");
    out += jsonDate(s.summary ? s.summary->nextSignalDate : QDate());
    // The pairs below hold references, so the empty half needs a named object that lives until the
    // loop has ended.
    const std::optional<instrument::StopHalf> none;
    const std::pair<std::string, const std::optional<instrument::StopHalf> &> halves[] = {
        {"stopProfit", s.stop ? s.stop->advice.profit : none},
        {"stopLoss", s.stop ? s.stop->advice.loss : none}};
    // Each half gives three members, for example stopProfit, stopProfitAgain and
    // stopProfitAgainOr. They are written as null when the half is absent, so a reader finds the
    // same six names for every instrument.
    for (const auto &[half, levels] : halves) {
        name(half);
        out += levels ? jsonCurrency(levels->stop) : "null";
        name(half + "Again");
        out += levels ? jsonCurrency(levels->again) : "null";
        name(half + "AgainOr");
        out += levels ? jsonNumber(levels->alternative) : "null";
    }
    if (withStats) {
        name("columns");
        out += '[';
        for (int c = 0; c < statGridColumnCount; ++c) {
            if (c > 0)
                out += ',';
            core::machine::appendJsonString(
                out,
                std::string_view(instrument::statGridColumns[static_cast<std::size_t>(c)].field));
        }
        out += ']';
        name("stats");
        // An estimate of 10 bytes a cell, to avoid repeated copying as the text grows: 1000 rows
        // of 16 cells reserve 160,016 bytes more. Longer cells only make the string grow again.
        out.reserve(out.size() + rows * columns.map.size() * 10 + 16);
        out += '[';
        for (std::size_t r = 0; r < rows; ++r) {
            out += r > 0 ? ",[" : "[";
            for (std::size_t c = 0; c < columns.map.size(); ++c) {
                if (c > 0)
                    out += ',';
                appendJsonCell(out, columns.cell(s.stat, r, c), columns.types[c]);
            }
            out += ']';
        }
        out += ']';
    }
    out += '}';
}

std::string selectionValuesJson(const InstrumentSelection &s, bool withStats)
{
    std::string out;
    appendSelectionValuesJson(out, s, withStats);
    return out;
}

std::string statValuesCsvHeading()
{
    return instrument::statValuesCsvHeading();
}

// Does not call statValuesCsvHeading, so a caller joining several instruments writes the heading
// once, before the first of them.
void appendStatValuesCsv(std::string &out, const InstrumentSelection &s)
{
    instrument::appendStatValuesCsv(out, s.stat, s.id);
}

std::string statValuesCsv(const InstrumentSelection &s)
{
    std::string out;
    appendStatValuesCsv(out, s);
    return out;
}

std::string selectionText(const InstrumentSelection &s, bool withStats,
                          const instrument::StatCellWriter &cells)
{
    std::string out;
    appendLine(out, QStringLiteral("%1 %2 (%3, %4 STAT rows)")
                        .arg(s.id)
                        .arg(s.displayName, instrument::windowName(s.window))
                        .arg(s.rows));
    // Without a summary the three caption lines drop out, but the heading above and the advice
    // title below are still printed.
    if (s.summary) {
        appendLine(out, QStringLiteral("Signal:      ") + s.summary->frame1Caption);
        appendLine(out, QStringLiteral("Advice grid: ") + s.summary->adviceGridCaption);
        appendLine(out, QStringLiteral("Stop frame:  ") + s.summary->stopFrameCaption);
    }
    for (const QString &line : s.stopLines)
        appendLine(out, QStringLiteral("  ") + line);
    if (!s.stopProblem.isEmpty())
        appendLine(out, QStringLiteral("  (") + s.stopProblem + QLatin1Char(')'));
    out += "Advice:\n";
    for (const QString &line : s.adviceLines)
        appendLine(out, QStringLiteral("  ") + line);
    if (withStats) {
        out += "Statistics:\n";
        out += statCsv(s, cells);
    }
    out += '\n';
    return out;
}

// The name is null when the selection has none, whereas the text report prints displayName in its
// place.
void addInstrumentMembers(JsonObject &o, const InstrumentSelection &s)
{
    o.add("id", s.id);
    if (s.name)
        o.add("name", *s.name);
    else
        o.addNull("name");
    o.add("window", instrument::windowName(s.window));
}

void appendSelectionJson(std::string &out, const InstrumentSelection &s, bool withStats,
                         const instrument::StatCellWriter &cells)
{
    JsonObject o;
    addInstrumentMembers(o, s);
    o.add("signal", instrument::signalWord(s.signal()));
    o.add("signalCaption", s.summary ? s.summary->frame1Caption : QString());
    o.add("adviceCaption", s.summary ? s.summary->adviceGridCaption : QString());
    o.add("stopCaption", s.summary ? s.summary->stopFrameCaption : QString());
    o.addRaw("stopLines", jsonArray(QStringList(s.stopLines.begin(), s.stopLines.end())));
    // This member is present only when there is a problem, so its absence means none was recorded.
    if (!s.stopProblem.isEmpty())
        o.add("stopProblem", s.stopProblem);
    o.addRaw("advice", jsonArray(s.adviceLines));
    o.add("rows", static_cast<long long>(s.rows));
    // The small members are built in o, and its closing brace is then removed so that the large
    // arrays can be written straight into out without a second copy. The object already has
    // members such as id, so the commas that start the next parts are right, and the brace is put
    // back at the end.
    out += o.take();
    out.pop_back(); // the object goes on: its stats and values follow in out itself
    if (withStats) {
        // The grid's texts, each cell written once into a scratch text and escaped from there.
        const StatColumns columns(s.stat);
        out.reserve(out.size() + columns.rows * columns.map.size() * 24);
        out += ",\"stats\":[";
        std::string text;
        for (std::size_t r = 0; r < columns.rows; ++r) {
            out += r > 0 ? ",[" : "[";
            for (std::size_t c = 0; c < columns.map.size(); ++c) {
                if (c > 0)
                    out += ',';
                text.clear();
                cells.append(text, columns.cell(s.stat, r, c), s.formats[c]);
                core::machine::appendJsonString(out, text);
            }
            out += ']';
        }
        out += ']';
    }
    out += ",\"values\":";
    // With withStats the rows appear twice in the line: as the grid's texts in stats above, and as
    // plain values in the stats inside this object.
    appendSelectionValuesJson(out, s, withStats);
    out += '}';
}

std::string selectionJson(const InstrumentSelection &s, bool withStats,
                          const instrument::StatCellWriter &cells)
{
    std::string out;
    appendSelectionJson(out, s, withStats, cells);
    return out;
}

std::string instrumentOutput(const InstrumentSelection &s, const ReportOptions &options,
                             const instrument::StatCellWriter &cells, const QLocale &locale)
{
    std::string out;
    // The trust sheet wins over CSV, and CSV over JSON; json also chooses the form of the trust
    // sheet, while stats matters only to the last two branches. The JSON functions leave out the
    // line end, so it is added here, whereas the texts bring their own.
    if (options.trust) {
        const instrument::trust::TrustSheet sheet = instrument::trust::trustSheet(s);
        if (options.json)
            out = trustJson(s, sheet) + '\n';
        else
            out = trustText(s, sheet, locale).toStdString();
    } else if (options.csv) {
        appendStatValuesCsv(out, s);
    } else if (options.json) {
        appendSelectionJson(out, s, options.stats, cells);
        out += '\n';
    } else {
        out = selectionText(s, options.stats, cells);
    }
    return out;
}

// The text has no line end; whoever prints it adds one.
QString noDataText(const InstrumentSelection &s)
{
    return QStringLiteral("korvane-report: %1 %2 (%3): %4")
        .arg(s.id)
        .arg(s.displayName, instrument::windowName(s.window), s.problem);
}

} // namespace korvane::report
