#include "instrument/selection/instrumentselection.h"

#include "instrument/data/instrumentqueries.h"
#include "instrument/data/statcells.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"
#include "instrument/selection/stopadvicereading.h"
#include "jet/qtvalue.h"

namespace korvane::instrument {

namespace {

QString instrumentLabel(int id)
{
    const Instrument *instrument = instrumentById(id);
    return instrument ? instrument->toolTip.trimmed() : QStringLiteral("instrument %1").arg(id);
}

} // namespace

SignalRow readSignalRow(const jet::Recordset &rows)
{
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
    return QStringLiteral("%1 cannot be shown: %2").arg(instrumentLabel(id), why);
}

InstrumentSelection selectInstrumentTexts(netfile::NetworkFile &file, WindowKind kind, int id,
                                          const QLocale &locale, bool withStatRows)
{
    InstrumentSelection s;
    s.id = id;
    s.window = kind;
    s.name = instrumentName(file.idnameSet(), id);
    const jet::Database &db = file.database();
    try {
        const jet::ResultSet stat = jet::executeQuery(db, statQueryText(id));
        const jet::ResultSet advice = jet::executeQuery(db, adviceQueryText(id));
        s.rows = stat.rowCount();
        for (std::size_t r = 0; r < advice.rowCount(); ++r)
            s.adviceLines.append(
                advice.columnCount() == 0
                    ? QString()
                    : statCellText(advice.value(r, 0), core::NumberFormat::None, locale));
        if (s.rows == 0) {
            s.problem = noStatisticsText(id);
            return s;
        }
        jet::Recordset data1(stat);
        data1.moveLast();
        s.summary = makeSignalSummary(kind, id, readSignalRow(data1), locale);
        const StopAdviceReading stop =
            readStopAdvice(db, id, s.summary->signalLetter, windowTraits(kind).joiners, locale);
        s.stopLines = stop.lines();
        s.stopProblem = stop.problem;
        s.stopProfit = stop.advice.profit;
        s.stopLoss = stop.advice.loss;
        s.stat = stat;
        if (withStatRows) {
            const StatGridFormats formats = selectedFormats(kind);
            const auto map = statColumnMap(stat); // once, not for every row
            s.statRows.reserve(stat.rowCount());
            for (std::size_t r = 0; r < stat.rowCount(); ++r)
                s.statRows.push_back(statRowTexts(stat, r, map, formats, locale));
        }
    } catch (const std::exception &e) {
        s.problem = selectionFailedText(id, QString::fromUtf8(e.what()));
        s.summary.reset();
        s.stopLines = {};
        s.stopProblem.clear();
        s.stat = {};
        s.stopProfit.reset();
        s.stopLoss.reset();
    }
    return s;
}

} // namespace korvane::instrument
