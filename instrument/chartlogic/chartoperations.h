#pragma once

#include "instrument/chartlogic/chartcontrol.h"
#include "instrument/chartlogic/chartwindowstate.h"
#include "jet/recordset.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace korvane::instrument {

// The refusal for the columns that have no chart, shown in a message box with an OK button, no
// icon, and the program's title in its title bar.
inline constexpr char noGraphMessage[] = "No Graph For This Data Set";
inline constexpr char chartMessageTitle[] = "KORVANE";

// Shown when a chart is requested before any column of the statistics grid was reported.
inline constexpr char noColumnHint[] =
    "Click a column of the statistics grid first, then ask for its chart.";

enum class ChartOutcome {
    Drawn,       // the chart holds the data and the title
    DrawnNoName, // drawn, but IDname has no row for the instrument: the title lacks the name
    Refused,     // Date or Sign: show noGraphMessage; the chart is unchanged
    NoColumn,    // no column reported yet: show noColumnHint; the chart is unchanged
    QueryFailed, // the column's query could not run (e.g. no such field); the chart is unchanged
    NoRows,      // the instrument has no STAT rows
};

struct ChartResult {
    ChartOutcome outcome = ChartOutcome::Drawn;
    QString message; // what to tell the user; empty when Drawn
    QString title;   // title bar for message: chartMessageTitle

    bool drawn() const
    {
        return outcome == ChartOutcome::Drawn || outcome == ChartOutcome::DrawnNoName;
    }
};

// The query that reads one statistics column of an instrument, in date order.
QString columnChartQuery(const QString &chartField, int instrumentId);

// Member 19 for a column chart of this field: 3 money, 8 percentage, 6 the rest; 0 for Date and
// Sign, which have no chart. Names are compared as whole texts.
int columnChartStyle(const QString &chartField);
bool isMoneyField(const QString &chartField);

// The net-profit chart of an instrument's STAT rows (in date order): NetProfit of every row
// (NaN where it has none), its date as "DD-MMM" and as a date, and the title
// "<Name> - Net Profit".
struct NetProfitSeries {
    ChartOutcome outcome = ChartOutcome::NoRows; // Drawn, DrawnNoName, NoRows or QueryFailed
    std::int64_t rows = 0;                       // the instrument's rows: StatRowCount
    std::vector<double> values;
    std::vector<QString> labels;
    std::vector<QDate> dates; // invalid for a row without a date
    QString title;            // "Net Profit" alone when IDname has no name for the instrument
    QString message; // why it is not drawn, or that the title lacks the name; empty when Drawn
};

// name: the instrument's Name in IDname, none when IDname has no row for it.
NetProfitSeries netProfitSeries(const jet::ResultSet &stat, const std::optional<QString> &name,
                                int instrumentId);

// DrawNetProfitChart: puts the series into the chart member by member and takes the row count
// into state.statRowCount; gives the chart the rows' dates and NetProfit's format in the grid of
// state.window. Leaves member 7 alone. No rows: the chart is emptied (30 = 0) and the result is
// NoRows.
ChartResult drawNetProfitChart(ChartControl &chart, const NetProfitSeries &series,
                               ChartWindowState &state);

// DrawColumnChart: charts state.chartField of the instrument, read by columnChartQuery on db,
// with state.statRowCount points, the style of columnChartStyle and the title
// "<Name> - <ChartField>", with the rows' dates and the field's format in the grid of
// state.window, then sets member 7 = 2. busy(true) is called once the request is
// accepted (before the query) and busy(false) when it ends; refusals never call it.
ChartResult drawColumnChart(ChartControl &chart, const jet::Database &db,
                            const ChartWindowState &state, const std::optional<QString> &name,
                            int instrumentId, const std::function<void(bool busy)> &busy = {});

} // namespace korvane::instrument
