#include "tools/report/reportoutput.h"

#include "instrument/data/statcells.h"
#include "instrument/data/statcsv.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"
#include "jet/csv.h"
#include "jet/qtvalue.h"
#include "tools/report/jsontext.h"

#include <array>
#include <cmath>
#include <string>

namespace korvane::report {

namespace {

using instrument::InstrumentSelection;

// A cell for machines, appended to out as JSON: numbers at full precision (currency with its four
// decimals), dates as ISO text, text as a JSON string; null for no value and for a number JSON
// cannot hold (infinite, not a number).
void appendJsonCell(QString &out, const jet::Value &value, jet::ColumnType type,
                    std::string &scratch)
{
    if (jet::isNull(value)) {
        out += QLatin1String("null");
    } else if (const auto *text = std::get_if<std::string>(&value)) {
        appendJsonString(out, QString::fromStdString(*text));
    } else if (const auto *d = std::get_if<double>(&value); d && !std::isfinite(*d)) {
        out += QLatin1String("null");
    } else {
        const bool quoted = std::holds_alternative<jet::DateTime>(value) ||
                            std::holds_alternative<jet::Bytes>(value);
        // Digits, signs, '.', '-', ':' and blanks: nothing a JSON string would escape.
        scratch.clear();
        jet::appendCsvCell(scratch, value, type);
        if (quoted)
            out += QLatin1Char('"');
        out += QLatin1String(scratch.data(), static_cast<qsizetype>(scratch.size()));
        if (quoted)
            out += QLatin1Char('"');
    }
}

QString jsonValue(const jet::Value &value, jet::ColumnType type)
{
    QString out;
    std::string scratch;
    appendJsonCell(out, value, type, scratch);
    return out;
}

jet::ColumnType columnType(const jet::ResultSet &rows, int column)
{
    return rows.table()->columns().at(static_cast<std::size_t>(rows.tableColumn(column))).type;
}

// The column types of the statistics grid's columns in rows (Text for a column the query lacks).
std::array<jet::ColumnType, instrument::statGridColumnCount>
statColumnTypes(const jet::ResultSet &rows,
                const std::array<int, instrument::statGridColumnCount> &map)
{
    std::array<jet::ColumnType, instrument::statGridColumnCount> types{};
    for (std::size_t c = 0; c < map.size(); ++c)
        types[c] = map[c] < 0 || !rows.table() ? jet::ColumnType::Text : columnType(rows, map[c]);
    return types;
}

QString csvLine(const QStringList &cells)
{
    std::vector<std::string> fields;
    fields.reserve(static_cast<std::size_t>(cells.size()));
    for (const QString &cell : cells)
        fields.push_back(cell.isEmpty() ? std::string() : jet::csvField(cell.toStdString()));
    return QString::fromStdString(jet::csvRecordText(fields)) + QLatin1Char('\n');
}

} // namespace

QString statCsv(const InstrumentSelection &s)
{
    QStringList heading;
    for (const instrument::StatGridColumn &column : instrument::statGridColumns)
        heading.append(QString::fromLatin1(column.field));
    QString out = csvLine(heading);
    for (const QStringList &row : s.statRows)
        out += csvLine(row);
    return out;
}

QString selectionValuesJson(const InstrumentSelection &s, bool withStats)
{
    JsonObject o;
    const auto map = instrument::statColumnMap(s.stat);
    const auto types = statColumnTypes(s.stat, map);
    const std::size_t rows = s.stat.table() ? s.stat.rowCount() : 0;
    const auto cell = [&](std::size_t row, std::size_t column) {
        return map[column] < 0 ? jet::Value{}
                               : s.stat.value(row, static_cast<std::size_t>(map[column]));
    };
    // The newest row, the one the captions and the stop lines come from; its close as the file
    // holds it (a currency column keeps its four decimals).
    o.addRaw(QStringLiteral("date"), jsonDate(s.newestRow ? s.newestRow->date : QDate()));
    o.addRaw(QStringLiteral("close"),
             rows > 0 ? jsonValue(cell(rows - 1, 1), types[1]) : QStringLiteral("null"));
    if (s.summary && !s.summary->signalLetter.isEmpty())
        o.add(QStringLiteral("signal"), s.summary->signalLetter);
    else
        o.addNull(QStringLiteral("signal"));
    o.addRaw(QStringLiteral("nextSignalDate"),
             jsonDate(s.summary ? s.summary->nextSignalDate : QDate()));
    const std::optional<instrument::StopHalf> none;
    const std::pair<const char *, const std::optional<instrument::StopHalf> &> halves[] = {
        {"stopProfit", s.stop ? s.stop->advice.profit : none},
        {"stopLoss", s.stop ? s.stop->advice.loss : none}};
    for (const auto &[name, half] : halves) {
        const QString n = QString::fromLatin1(name);
        const QString null = QStringLiteral("null");
        o.addRaw(n, half ? jsonCurrency(half->stop) : null);
        o.addRaw(n + QLatin1String("Again"), half ? jsonCurrency(half->again) : null);
        o.addRaw(n + QLatin1String("AgainOr"), half ? jsonNumber(half->alternative) : null);
    }
    if (withStats) {
        QStringList names;
        for (const instrument::StatGridColumn &column : instrument::statGridColumns)
            names.append(QString::fromLatin1(column.field));
        o.addRaw(QStringLiteral("columns"), jsonArray(names));
        o.reserve(static_cast<qsizetype>(rows * map.size() * 10) + 1024);
        QString &cells = o.member(QStringLiteral("stats"));
        std::string scratch;
        cells += QLatin1Char('[');
        for (std::size_t r = 0; r < rows; ++r) {
            cells += r > 0 ? QLatin1String(",[") : QLatin1String("[");
            for (std::size_t c = 0; c < map.size(); ++c) {
                if (c > 0)
                    cells += QLatin1Char(',');
                appendJsonCell(cells, cell(r, c), types[c], scratch);
            }
            cells += QLatin1Char(']');
        }
        cells += QLatin1Char(']');
    }
    return o.take();
}

QString statValuesCsvHeading()
{
    return QString::fromStdString(instrument::statValuesCsvHeading());
}

QString statValuesCsv(const InstrumentSelection &s)
{
    std::string out;
    instrument::appendStatValuesCsv(out, s.stat, s.id);
    return QString::fromStdString(out);
}

QString selectionText(const InstrumentSelection &s, bool withStats)
{
    QString out = QStringLiteral("%1 %2 (%3, %4 STAT rows)\n")
                      .arg(s.id)
                      .arg(s.displayName, instrument::windowName(s.window))
                      .arg(s.rows);
    if (s.summary) {
        out += QStringLiteral("Signal:      ") + s.summary->frame1Caption + QLatin1Char('\n');
        out += QStringLiteral("Advice grid: ") + s.summary->adviceGridCaption + QLatin1Char('\n');
        out += QStringLiteral("Stop frame:  ") + s.summary->stopFrameCaption + QLatin1Char('\n');
    }
    for (const QString &line : s.stopLines)
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
    if (!s.stopProblem.isEmpty())
        out += QStringLiteral("  (") + s.stopProblem + QStringLiteral(")\n");
    out += QStringLiteral("Advice:\n");
    for (const QString &line : s.adviceLines)
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
    if (withStats) {
        out += QStringLiteral("Statistics:\n");
        out += statCsv(s);
    }
    return out + QLatin1Char('\n');
}

void addInstrumentMembers(JsonObject &o, const InstrumentSelection &s)
{
    o.add(QStringLiteral("id"), s.id);
    if (s.name)
        o.add(QStringLiteral("name"), *s.name);
    else
        o.addNull(QStringLiteral("name"));
    o.add(QStringLiteral("window"), instrument::windowName(s.window));
}

QString selectionJson(const InstrumentSelection &s, bool withStats)
{
    JsonObject o;
    addInstrumentMembers(o, s);
    o.add(QStringLiteral("signal"), instrument::signalWord(s.signal()));
    o.add(QStringLiteral("signalCaption"), s.summary ? s.summary->frame1Caption : QString());
    o.add(QStringLiteral("adviceCaption"), s.summary ? s.summary->adviceGridCaption : QString());
    o.add(QStringLiteral("stopCaption"), s.summary ? s.summary->stopFrameCaption : QString());
    o.addRaw(QStringLiteral("stopLines"),
             jsonArray(QStringList(s.stopLines.begin(), s.stopLines.end())));
    if (!s.stopProblem.isEmpty())
        o.add(QStringLiteral("stopProblem"), s.stopProblem);
    o.addRaw(QStringLiteral("advice"), jsonArray(s.adviceLines));
    o.add(QStringLiteral("rows"), static_cast<long long>(s.rows));
    if (withStats) {
        // The grid's texts and then its values go straight into the line, reserved up front
        // (about 24 and 10 characters a cell).
        o.reserve(static_cast<qsizetype>(s.statRows.size()) * 16 * 36 + 4096);
        QString &rows = o.member(QStringLiteral("stats"));
        rows += QLatin1Char('[');
        for (std::size_t r = 0; r < s.statRows.size(); ++r) {
            if (r > 0)
                rows += QLatin1Char(',');
            appendJsonArray(rows, s.statRows[r]);
        }
        rows += QLatin1Char(']');
    }
    o.member(QStringLiteral("values")) += selectionValuesJson(s, withStats);
    return o.take();
}

QString noDataText(const InstrumentSelection &s)
{
    return QStringLiteral("korvane-report: %1 %2 (%3): %4")
        .arg(s.id)
        .arg(s.displayName, instrument::windowName(s.window), s.problem);
}

} // namespace korvane::report
