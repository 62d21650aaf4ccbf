/*
 * Draws a finished selection onto a chart control: first the net-profit series, then a column
 * chart if a field is named. Both draws share one state object.
 */
#include "instrument/selection/selectionchart.h"

#include "instrument/chartlogic/chartwindowstate.h"

namespace korvane::instrument {

ChartResult drawSelectionChart(ChartControl &chart, const InstrumentSelection &selection,
                               netfile::NetworkFile &file, const QString &chartField)
{
    // Tested first, so a failed query leaves the chart untouched.
    if (!selection.statFailure.isEmpty())
        return ChartResult{ChartOutcome::QueryFailed, selection.statFailure,
                           QString::fromLatin1(chartMessageTitle)};
    ChartWindowState state;
    state.window = selection.window;
    ChartResult result = drawNetProfitChart(chart, selection.chart, state);
    if (!result.drawn())
        return result;
    // Set before the column chart is tried, so it holds whatever that attempt returns.
    chart.setInt(ChartControl::DrawingState, ChartControl::Drawn);
    if (chartField.isEmpty())
        return result;
    state.reportColumn(chartField);
    return drawColumnChart(chart, file.database(), state, selection.name, selection.id);
}

} // namespace korvane::instrument
