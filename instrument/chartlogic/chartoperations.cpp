/*
 * Turns an instrument's STAT rows into chart settings and points, either as the net-profit curve
 * or as one chosen statistics column. The net-profit path has two steps: netProfitSeries reads a
 * result set into parallel vectors without touching a chart, then drawNetProfitChart writes them
 * out and stores the row count in the window state. drawColumnChart runs its own query but sizes
 * the chart from that stored count, so the count must already belong to the same instrument. Both
 * drawing functions set the point count first, then make one pass for values and one for labels,
 * rewinding before each.
 */
#include "instrument/chartlogic/chartoperations.h"

#include "core/formats.h"
#include "instrument/chartlogic/valueaxis.h"
#include "jet/qtvalue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace korvane::instrument {

namespace {

const QString netProfitTitle = QStringLiteral(" - Net Profit");

// A value that holds no DateTime gives a null QDate, so the row still takes its place in the date
// list.
QDate dateOf(const jet::Value &value)
{
    const auto *date = std::get_if<jet::DateTime>(&value);
    return date ? jet::toQDate(*date) : QDate();
}

// A value without a number becomes NaN, not 0, so a gap can be told from a real zero and later
// points keep their index.
double pointValue(const jet::Value &value)
{
    const std::optional<double> number = jet::toNumber(value);
    return number ? *number : std::numeric_limits<double>::quiet_NaN();
}

// Also used for DrawnNoName, so a result built here can still answer true to drawn().
ChartResult failure(ChartOutcome outcome, const QString &message)
{
    return ChartResult{outcome, message, QString::fromLatin1(chartMessageTitle)};
}

QString noRowsMessage(int instrumentId)
{
    return QStringLiteral("The network file holds no statistics for instrument %1.")
        .arg(instrumentId);
}

// afterName must bring its own separator, because it is appended to the name as it stands.
QString titleOf(const std::optional<QString> &name, const QString &afterName,
                const QString &withoutName)
{
    return name ? *name + afterName : withoutName;
}

QString noNameMessage(int instrumentId)
{
    return QStringLiteral("The network file has no name for instrument %1.").arg(instrumentId);
}

ChartResult titledResult(const std::optional<QString> &name, int instrumentId)
{
    if (name)
        return {};
    return failure(ChartOutcome::DrawnNoName, noNameMessage(instrumentId));
}

// One pass over the rows from the first: member `member` gets each row's value of `column`,
// for as many rows as member 30 holds (fewer if the record set ends first).
template <typename Convert>
void pointPass(ChartControl &chart, jet::Recordset &rows, int column, int member, Convert convert)
{
    // The count is read back from the chart, so PointCount must be set before a pass. The record
    // set must stand on its first row, and column must not be negative, since it is cast to an
    // unsigned index.
    const std::int64_t n = chart.member(ChartControl::PointCount);
    for (std::int64_t i = 0; i < n && !rows.eof(); ++i) {
        convert(rows.rows().value(rows.position(), static_cast<std::size_t>(column)), member);
        rows.moveNext();
    }
}

void setSpacing(ChartControl &chart, std::int64_t statRowCount)
{
    // Dividing by 15.0 keeps the fraction: 30 rows give 2.0 and 10 rows give about 0.67, where
    // integer division would give 0.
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

// For field MaxLoss and instrument 7 this gives "Select Date,MaxLoss from STAT where id = 7 order
// by date".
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

// Date and Sign match in any case, the other names only as spelled: "date" gives 0, while
// "maxloss" misses the money list and gets LineStyle. drawColumnChart takes 0 as its signal to
// refuse.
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

NetProfitSeries netProfitSeries(const jet::ResultSet &stat, const std::optional<QString> &name,
                                int instrumentId)
{
    NetProfitSeries series;
    series.rows = static_cast<std::int64_t>(stat.rowCount());
    series.title = titleOf(name, netProfitTitle, QStringLiteral("Net Profit"));
    // The outcome is still NoRows here, the struct's default.
    if (series.rows == 0) {
        series.message = noRowsMessage(instrumentId);
        return series;
    }
    const int valueColumn = stat.columnIndex("Netprofit");
    const int dateColumn = stat.columnIndex("date");
    if (valueColumn < 0 || dateColumn < 0) {
        series.outcome = ChartOutcome::QueryFailed;
        series.message = QStringLiteral("The statistics lack the field NetProfit or Date.");
        return series;
    }
    series.values.reserve(stat.rowCount());
    series.labels.reserve(stat.rowCount());
    series.dates.reserve(stat.rowCount());
    // Each row adds one entry to all three vectors, so an index means the same row in each of
    // them.
    for (std::size_t row = 0; row < stat.rowCount(); ++row) {
        series.values.push_back(pointValue(stat.value(row, static_cast<std::size_t>(valueColumn))));
        series.dates.push_back(dateOf(stat.value(row, static_cast<std::size_t>(dateColumn))));
        series.labels.push_back(core::formatDayMonth(series.dates.back()));
    }
    series.outcome = name ? ChartOutcome::Drawn : ChartOutcome::DrawnNoName;
    if (!name)
        series.message = noNameMessage(instrumentId);
    return series;
}

ChartResult drawNetProfitChart(ChartControl &chart, const NetProfitSeries &series,
                               ChartWindowState &state)
{
    // Stored before the outcome is checked, so a series that ends in QueryFailed still updates the
    // count.
    state.statRowCount = series.rows;
    if (series.outcome == ChartOutcome::NoRows) {
        // Nothing of the previous instrument may be drawn again.
        state.statRowCount = 0;
        chart.setInt(ChartControl::PointCount, 0);
        chart.setText(ChartControl::Title, series.title);
        return failure(ChartOutcome::NoRows, series.message);
    }
    // DrawnNoName carries a message too but must go on to be drawn, so a message alone does not
    // stop the chart.
    if (!series.message.isEmpty() && series.outcome != ChartOutcome::DrawnNoName)
        return failure(series.outcome, series.message);

    chart.setInt(ChartControl::PointCount, state.statRowCount);
    chart.setInt(ChartControl::SeriesCount, 1);
    chart.setInt(ChartControl::Series, 1);
    chart.setInt(ChartControl::ColourScheme, 1);
    chart.setInt(ChartControl::RewindPoints, 1);
    chart.setInt(ChartControl::TitleFontSize, 11);

    // Each pass sets as many points as member 30 holds, from the first.
    const auto points =
        static_cast<std::size_t>(std::max<std::int64_t>(0, chart.member(ChartControl::PointCount)));
    // Bounded by the chart's count and by the vector: 100 points and 120 values set the first 100.
    for (std::size_t i = 0; i < points && i < series.values.size(); ++i)
        chart.setDouble(ChartControl::NextValue, series.values[i]);
    chart.setInt(ChartControl::RewindPoints, 1);
    for (std::size_t i = 0; i < points && i < series.labels.size(); ++i)
        chart.setText(ChartControl::NextLabel, series.labels[i]);

    setSpacing(chart, state.statRowCount);
    chart.setInt(ChartControl::StyleCode, ChartControl::LineStyle);
    chart.setText(ChartControl::Title, series.title);
    // Cut to the same number of points as the two loops above; the minimum keeps the end iterator
    // inside the vector.
    chart.setDates(std::vector<QDate>(
        series.dates.begin(),
        series.dates.begin() + static_cast<std::ptrdiff_t>(std::min(points, series.dates.size()))));
    chart.setValueFormat(chartValueFormat(QStringLiteral("NetProfit"), state.window).grid);
    // The chart is complete by now; this result only adds the notice about the missing name.
    if (series.outcome == ChartOutcome::DrawnNoName)
        return failure(ChartOutcome::DrawnNoName, series.message);
    return {};
}

ChartResult drawColumnChart(ChartControl &chart, const jet::Database &db,
                            const ChartWindowState &state, const std::optional<QString> &name,
                            int instrumentId, const std::function<void(bool busy)> &busy)
{
    const QString field = state.chartField;
    if (field.isEmpty())
        return failure(ChartOutcome::NoColumn, QString::fromLatin1(noColumnHint));
    const int style = columnChartStyle(field);
    if (style == 0)
        return failure(ChartOutcome::Refused, QString::fromLatin1(noGraphMessage));

    // The destructor calls busy(false) on each way out below, early returns included, so the two
    // calls stay paired. The test guards the default argument, an empty function, which would
    // throw if called.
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

    // Declared after busyScope and therefore destroyed before it, so the record set is gone when
    // busy(false) is called.
    jet::Recordset data3;
    try {
        data3 =
            jet::Recordset::openDynaset(db, columnChartQuery(field, instrumentId).toStdString());
    } catch (const std::exception &e) {
        return failure(ChartOutcome::QueryFailed,
                       QStringLiteral("The column %1 cannot be charted: %2")
                           .arg(field, QString::fromUtf8(e.what())));
    }
    // Unlike drawNetProfitChart, this leaves the chart's contents as they were.
    if (data3.recordCount() == 0)
        return failure(ChartOutcome::NoRows, noRowsMessage(instrumentId));
    const int dateColumn = data3.rows().columnIndex("Date");
    const int valueColumn = data3.rows().columnIndex(field.toStdString());
    // Checked before the first write to the chart, so a missing column leaves it unchanged.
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
    // The value pass left the record set at the row where it stopped, so it must go back before
    // the labels are read.
    data3.moveFirst();
    chart.setInt(ChartControl::RewindPoints, 1);
    std::vector<QDate> dates;
    dates.reserve(static_cast<std::size_t>(chart.pointCount()));
    pointPass(chart, data3, dateColumn, ChartControl::NextLabel, [&](const jet::Value &v, int m) {
        dates.push_back(dateOf(v));
        chart.setText(m, core::formatDayMonth(dates.back()));
    });
    // One date per point: with 120 points and 118 rows, the last two dates are null.
    dates.resize(static_cast<std::size_t>(chart.pointCount()));

    chart.setText(ChartControl::Title, titleOf(name, QStringLiteral(" - ") + field, field));
    chart.setDates(std::move(dates));
    chart.setValueFormat(chartValueFormat(field, state.window).grid);
    // Set after the data, title and format are in place.
    chart.setInt(ChartControl::DrawingState, ChartControl::Drawn);
    data3.close();
    return titledResult(name, instrumentId);
}

} // namespace korvane::instrument
