#include "tools/report/reportoutput.h"

#include "instrument/data/statcells.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"
#include "jet/csv.h"
#include "jet/qtvalue.h"
#include "tools/report/jsontext.h"

#include <cmath>

namespace korvane::report {

namespace {

using instrument::InstrumentSelection;

QString signalWord(const InstrumentSelection &s)
{
    if (!s.summary)
        return {};
    return s.summary->signal == instrument::Signal::Buy ? QStringLiteral("BUY")
                                                        : QStringLiteral("SELL");
}

// The IDname Name, or the menu caption when IDname has none.
QString displayName(const InstrumentSelection &s)
{
    if (s.name)
        return *s.name;
    const instrument::Instrument *in = instrument::instrumentById(s.id);
    return in ? in->menuCaption : QString();
}

// A statistics cell for machines: numbers at full precision (currency with its four decimals),
// dates as ISO text, text as a JSON string; null for no value and for a number JSON cannot hold
// (infinite, not a number).
QString jsonCell(const jet::Value &value, jet::ColumnType type)
{
    if (jet::isNull(value))
        return QStringLiteral("null");
    if (const auto *text = std::get_if<std::string>(&value))
        return jsonString(QString::fromStdString(*text));
    if (const auto *d = std::get_if<double>(&value); d && !std::isfinite(*d))
        return QStringLiteral("null");
    if (std::holds_alternative<jet::DateTime>(value) || std::holds_alternative<jet::Bytes>(value))
        return jsonString(QString::fromStdString(jet::csvValue(value)));
    return QString::fromStdString(jet::csvCell(value, type));
}

jet::ColumnType columnType(const jet::ResultSet &rows, int column)
{
    return rows.table()->columns().at(static_cast<std::size_t>(rows.tableColumn(column))).type;
}

// The statistics cell of grid column gridColumn in row, in the machines' form (null when the
// query lacks the column).
QString jsonStatCell(const jet::ResultSet &rows, std::size_t row, int column)
{
    if (column < 0)
        return QStringLiteral("null");
    return jsonCell(rows.value(row, static_cast<std::size_t>(column)), columnType(rows, column));
}

QString jsonDate(const QDate &date)
{
    return date.isValid() ? jsonString(date.toString(Qt::ISODate)) : QStringLiteral("null");
}

QString jsonCurrency(core::Currency amount)
{
    return QString::fromStdString(jet::Decimal{amount.raw(), 4}.toString());
}

QString jsonNumber(double value)
{
    return jsonCell(jet::Value{value}, jet::ColumnType::Double);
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
    const std::size_t rows = s.stat.table() ? s.stat.rowCount() : 0;
    // The newest row is the one the captions and the stop lines come from.
    QDate date;
    QString close = QStringLiteral("null");
    if (rows > 0) {
        if (map[0] >= 0) {
            const jet::Value d = s.stat.value(rows - 1, static_cast<std::size_t>(map[0]));
            if (const auto *dt = std::get_if<jet::DateTime>(&d))
                date = jet::toQDate(*dt);
        }
        close = jsonStatCell(s.stat, rows - 1, map[1]);
    }
    o.addRaw(QStringLiteral("date"), jsonDate(date));
    o.addRaw(QStringLiteral("close"), close);
    if (s.summary && !s.summary->signalLetter.isEmpty())
        o.add(QStringLiteral("signal"), s.summary->signalLetter);
    else
        o.addNull(QStringLiteral("signal"));
    o.addRaw(QStringLiteral("nextSignalDate"),
             jsonDate(s.summary ? s.summary->nextSignalDate : QDate()));
    const std::pair<const char *, const std::optional<instrument::StopHalf> &> halves[] = {
        {"stopProfit", s.stopProfit}, {"stopLoss", s.stopLoss}};
    for (const auto &[name, half] : halves) {
        const QString n = QString::fromLatin1(name);
        const QString none = QStringLiteral("null");
        o.addRaw(n, half ? jsonCurrency(half->stop) : none);
        o.addRaw(n + QLatin1String("Again"), half ? jsonCurrency(half->again) : none);
        o.addRaw(n + QLatin1String("AgainOr"), half ? jsonNumber(half->alternative) : none);
    }
    if (withStats) {
        QStringList names;
        for (const instrument::StatGridColumn &column : instrument::statGridColumns)
            names.append(QString::fromLatin1(column.field));
        o.addRaw(QStringLiteral("columns"), jsonArray(names));
        QString cells;
        cells.reserve(static_cast<qsizetype>(rows) * 16 * 10 + 2);
        cells += QLatin1Char('[');
        for (std::size_t r = 0; r < rows; ++r) {
            cells += r > 0 ? QStringLiteral(",[") : QStringLiteral("[");
            for (std::size_t c = 0; c < map.size(); ++c) {
                if (c > 0)
                    cells += QLatin1Char(',');
                cells += jsonStatCell(s.stat, r, map[c]);
            }
            cells += QLatin1Char(']');
        }
        cells += QLatin1Char(']');
        o.addRaw(QStringLiteral("stats"), cells);
    }
    return o.text();
}

QString statValuesCsvHeading()
{
    std::vector<std::string> fields{"id"};
    for (const instrument::StatGridColumn &column : instrument::statGridColumns)
        fields.emplace_back(column.field);
    return QString::fromStdString(jet::csvRecordText(fields)) + QLatin1Char('\n');
}

QString statValuesCsv(const InstrumentSelection &s)
{
    const auto map = instrument::statColumnMap(s.stat);
    const std::size_t rows = s.stat.table() ? s.stat.rowCount() : 0;
    std::string out;
    std::vector<std::string> fields(map.size() + 1);
    fields[0] = std::to_string(s.id);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < map.size(); ++c) {
            const int column = map[c];
            fields[c + 1] = column < 0
                                ? std::string()
                                : jet::csvCell(s.stat.value(r, static_cast<std::size_t>(column)),
                                               columnType(s.stat, column));
        }
        out += jet::csvRecordText(fields);
        out += '\n';
    }
    return QString::fromStdString(out);
}

QString selectionText(const InstrumentSelection &s, bool withStats)
{
    QString out = QStringLiteral("%1 %2 (%3, %4 STAT rows)\n")
                      .arg(s.id)
                      .arg(displayName(s), instrument::windowName(s.window))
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

QString selectionJson(const InstrumentSelection &s, bool withStats)
{
    JsonObject o;
    o.add(QStringLiteral("id"), s.id);
    if (s.name)
        o.add(QStringLiteral("name"), *s.name);
    else
        o.addNull(QStringLiteral("name"));
    o.add(QStringLiteral("window"), instrument::windowName(s.window));
    o.add(QStringLiteral("signal"), signalWord(s));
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
        // One buffer for the whole grid: rows of sixteen short texts, reserved up front.
        QString rows;
        rows.reserve(static_cast<qsizetype>(s.statRows.size()) * 16 * 12 + 2);
        rows += QLatin1Char('[');
        for (std::size_t r = 0; r < s.statRows.size(); ++r) {
            if (r > 0)
                rows += QLatin1Char(',');
            appendJsonArray(rows, s.statRows[r]);
        }
        rows += QLatin1Char(']');
        o.addRaw(QStringLiteral("stats"), rows);
    }
    o.addRaw(QStringLiteral("values"), selectionValuesJson(s, withStats));
    return o.text();
}

QString noDataText(const InstrumentSelection &s)
{
    return QStringLiteral("korvane-report: %1 %2 (%3): %4")
        .arg(s.id)
        .arg(displayName(s), instrument::windowName(s.window), s.problem);
}

} // namespace korvane::report
