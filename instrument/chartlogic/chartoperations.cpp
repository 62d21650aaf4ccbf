#include "instrument/chartlogic/chartoperations.h"

#include "core/formats.h"
#include "jet/qtvalue.h"

#include <cmath>
#include <limits>
#include <optional>

namespace korvane::instrument {

namespace {

const QString netProfitTitle = QStringLiteral(" - Net Profit");

// "DD-MMM" with English month names; the label of a row without a date is empty.
QString dayMonthLabel(const jet::Value &value)
{
    const auto *date = std::get_if<jet::DateTime>(&value);
    return date ? core::formatDayMonth(jet::toQDate(*date)) : QString();
}

double pointValue(const jet::Value &value)
{
    const std::optional<double> number = jet::toNumber(value);
    return number ? *number : std::numeric_limits<double>::quiet_NaN();
}

ChartResult failure(ChartOutcome outcome, const QString &message)
{
    return ChartResult{outcome, message, QString::fromLatin1(chartMessageTitle)};
}

QString noRowsMessage(int instrumentId)
{
    return QStringLiteral("The network file holds no statistics for instrument %1.")
        .arg(instrumentId);
}

// The instrument's Name from IDname, found by an equality seek on its current index (IDIDX).
std::optional<QString> instrumentName(jet::Recordset &idnameSet, int instrumentId)
{
    try {
        if (!idnameSet.seekEqual(jet::Value{std::int64_t{instrumentId}}))
            return std::nullopt;
        const jet::Value name = idnameSet.field("Name");
        if (const auto *text = std::get_if<std::string>(&name))
            return QString::fromStdString(*text);
        return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Sets the title from the name, or to what follows the name when IDname has no row for it.
ChartOutcome setTitle(ChartControl &chart, jet::Recordset &idnameSet, int instrumentId,
                      const QString &afterName, const QString &withoutName)
{
    const std::optional<QString> name = instrumentName(idnameSet, instrumentId);
    chart.setText(ChartControl::Title, name ? *name + afterName : withoutName);
    return name ? ChartOutcome::Drawn : ChartOutcome::DrawnNoName;
}

ChartResult titledResult(ChartOutcome outcome, int instrumentId)
{
    if (outcome == ChartOutcome::Drawn)
        return {};
    return failure(
        outcome,
        QStringLiteral("The network file has no name for instrument %1.").arg(instrumentId));
}

// One pass over the rows from the first: member `member` gets each row's value of `column`,
// for as many rows as member 30 holds (fewer if the record set ends first).
template <typename Convert>
void pointPass(ChartControl &chart, jet::Recordset &rows, int column, int member, Convert convert)
{
    const std::int64_t n = chart.member(ChartControl::PointCount);
    for (std::int64_t i = 0; i < n && !rows.eof(); ++i) {
        convert(rows.rows().value(rows.position(), static_cast<std::size_t>(column)), member);
        rows.moveNext();
    }
}

void setSpacing(ChartControl &chart, std::int64_t statRowCount)
{
    const double spacing = static_cast<double>(statRowCount) / 15.0;
    chart.setInt(ChartControl::Crosshair, 1);
    chart.setDouble(ChartControl::LabelSpacing, spacing);
    chart.setDouble(ChartControl::GridSpacing, spacing);
    chart.setInt(ChartControl::AxisMinimum, 0);
    chart.setInt(ChartControl::AxisMaximum, 0);
    chart.setInt(ChartControl::HideLegend, 1);
    chart.setInt(ChartControl::Antialiasing, 1);
}

} // namespace

QString columnChartQuery(const QString &chartField, int instrumentId)
{
    return QStringLiteral("Select Date,") + chartField + QStringLiteral(" from STAT where id = ") +
           QString::number(instrumentId) + QStringLiteral(" order by date");
}

bool isMoneyField(const QString &chartField)
{
    static const QStringList money = {"DailyProfit", "AvgLoss", "AvgProfit",
                                      "NetProfit",   "MaxLoss", "MaxProfit"};
    return money.contains(chartField, Qt::CaseSensitive);
}

int columnChartStyle(const QString &chartField)
{
    if (chartField.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0 ||
        chartField.compare(QLatin1String("Sign"), Qt::CaseInsensitive) == 0)
        return 0;
    if (isMoneyField(chartField))
        return ChartControl::MoneyStyle;
    if (chartField == QLatin1String("ProfitPct"))
        return ChartControl::PercentStyle;
    return ChartControl::LineStyle;
}

ChartResult drawNetProfitChart(ChartControl &chart, jet::Recordset &data1, ChartWindowState &state,
                               jet::Recordset &idnameSet, int currentInstrumentId)
{
    state.rowCountPending = true;
    try {
        data1.moveLast();
        data1.moveFirst();
    } catch (const jet::RecordsetError &) {
        // No rows: nothing of the previous instrument may be drawn again.
        state.rowCountPending = false;
        state.statRowCount = 0;
        chart.setInt(ChartControl::PointCount, 0);
        setTitle(chart, idnameSet, currentInstrumentId, netProfitTitle,
                 QStringLiteral("Net Profit"));
        return failure(ChartOutcome::NoRows, noRowsMessage(currentInstrumentId));
    }
    if (state.rowCountPending) {
        // Data1 has no reposition handler that takes the count: take it here.
        state.onData1Reposition(static_cast<std::int64_t>(data1.recordCount()));
    }

    const int valueColumn = data1.rows().columnIndex("Netprofit");
    const int dateColumn = data1.rows().columnIndex("date");
    if (valueColumn < 0 || dateColumn < 0) {
        return failure(ChartOutcome::QueryFailed,
                       QStringLiteral("The statistics lack the field NetProfit or Date."));
    }

    chart.setInt(ChartControl::PointCount, state.statRowCount);
    chart.setInt(ChartControl::SeriesCount, 1);
    chart.setInt(ChartControl::Series, 1);
    chart.setInt(ChartControl::ColourScheme, 1);
    chart.setInt(ChartControl::RewindPoints, 1);
    chart.setInt(ChartControl::TitleFontSize, 11);

    pointPass(chart, data1, valueColumn, ChartControl::NextValue,
              [&](const jet::Value &v, int m) { chart.setDouble(m, pointValue(v)); });

    data1.moveFirst();
    chart.setInt(ChartControl::RewindPoints, 1);
    pointPass(chart, data1, dateColumn, ChartControl::NextLabel,
              [&](const jet::Value &v, int m) { chart.setText(m, dayMonthLabel(v)); });

    setSpacing(chart, state.statRowCount);
    chart.setInt(ChartControl::StyleCode, ChartControl::LineStyle);

    const ChartOutcome outcome = setTitle(chart, idnameSet, currentInstrumentId, netProfitTitle,
                                          QStringLiteral("Net Profit"));
    return titledResult(outcome, currentInstrumentId);
}

ChartResult drawColumnChart(ChartControl &chart, const jet::Database &db,
                            const ChartWindowState &state, jet::Recordset &idnameSet,
                            int currentInstrumentId, const std::function<void(bool busy)> &busy)
{
    const QString field = state.chartField;
    if (field.isEmpty())
        return failure(ChartOutcome::NoColumn, QString::fromLatin1(noColumnHint));
    const int style = columnChartStyle(field);
    if (style == 0)
        return failure(ChartOutcome::Refused, QString::fromLatin1(noGraphMessage));

    struct BusyScope {
        const std::function<void(bool)> &busy;
        explicit BusyScope(const std::function<void(bool)> &b) : busy(b)
        {
            if (busy)
                busy(true);
        }
        ~BusyScope()
        {
            if (busy)
                busy(false);
        }
    } busyScope(busy);

    jet::Recordset data3;
    try {
        data3 = jet::Recordset::openDynaset(
            db, columnChartQuery(field, currentInstrumentId).toStdString());
    } catch (const std::exception &e) {
        return failure(ChartOutcome::QueryFailed,
                       QStringLiteral("The column %1 cannot be charted: %2")
                           .arg(field, QString::fromUtf8(e.what())));
    }
    if (data3.recordCount() == 0)
        return failure(ChartOutcome::NoRows, noRowsMessage(currentInstrumentId));
    const int dateColumn = data3.rows().columnIndex("Date");
    const int valueColumn = data3.rows().columnIndex(field.toStdString());
    if (dateColumn < 0 || valueColumn < 0) {
        return failure(ChartOutcome::QueryFailed,
                       QStringLiteral("The column %1 cannot be charted.").arg(field));
    }

    chart.setInt(ChartControl::PointCount, state.statRowCount);
    chart.setInt(ChartControl::SeriesCount, 1);
    chart.setInt(ChartControl::Series, 1);
    chart.setInt(ChartControl::ColourScheme, 1);
    chart.setInt(ChartControl::RewindPoints, 1);
    setSpacing(chart, state.statRowCount);
    chart.setInt(ChartControl::TitleFontSize, 11);

    if (style == ChartControl::MoneyStyle)
        chart.setInt(ChartControl::ZeroBaseline, 2);
    chart.setInt(ChartControl::StyleCode, style);

    data3.moveFirst();
    pointPass(chart, data3, valueColumn, ChartControl::NextValue,
              [&](const jet::Value &v, int m) { chart.setDouble(m, pointValue(v)); });
    data3.moveFirst();
    chart.setInt(ChartControl::RewindPoints, 1);
    pointPass(chart, data3, dateColumn, ChartControl::NextLabel,
              [&](const jet::Value &v, int m) { chart.setText(m, dayMonthLabel(v)); });

    const ChartOutcome outcome =
        setTitle(chart, idnameSet, currentInstrumentId, QStringLiteral(" - ") + field, field);
    chart.setInt(ChartControl::DrawingState, ChartControl::Drawn);
    data3.close();
    return titledResult(outcome, currentInstrumentId);
}

} // namespace korvane::instrument
