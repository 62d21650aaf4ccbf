#pragma once

#include "instrument/chartlogic/chartcontrol.h"
#include "instrument/chartlogic/chartwindowstate.h"
#include "jet/recordset.h"

#include <QString>
#include <functional>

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

// DrawNetProfitChart: NetProfit of every row of data1 (the instrument's STAT rows in date order)
// with "DD-MMM" labels and the title "<Name> - Net Profit". Sets state.rowCountPending and moves
// data1 last then first, so that data1's reposition handler (which calls
// state.onData1Reposition) takes the count; data1 ends past its last row. Leaves member 7 alone.
// No rows: the chart is emptied (30 = 0) and the result is NoRows.
ChartResult drawNetProfitChart(ChartControl &chart, jet::Recordset &data1, ChartWindowState &state,
                               jet::Recordset &idnameSet, int currentInstrumentId);

// DrawColumnChart: charts state.chartField of the instrument, read by columnChartQuery on db,
// with state.statRowCount points, the style of columnChartStyle and the title
// "<Name> - <ChartField>", then sets member 7 = 2. busy(true) is called once the request is
// accepted (before the query) and busy(false) when it ends; refusals never call it.
ChartResult drawColumnChart(ChartControl &chart, const jet::Database &db,
                            const ChartWindowState &state, jet::Recordset &idnameSet,
                            int currentInstrumentId,
                            const std::function<void(bool busy)> &busy = {});

} // namespace korvane::instrument
