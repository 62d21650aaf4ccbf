#include "instrument/selection/selectionchart.h"

#include "instrument/chartlogic/chartwindowstate.h"
#include "instrument/data/instrumentqueries.h"
#include "jet/query.h"

namespace korvane::instrument {

ChartResult drawSelectionChart(ChartControl &chart, netfile::NetworkFile &file, int id,
                               const QString &chartField)
{
    ChartWindowState state;
    jet::Recordset data1;
    try {
        data1 = jet::Recordset(jet::executeQuery(file.database(), statQueryText(id)));
    } catch (const std::exception &e) {
        return ChartResult{ChartOutcome::QueryFailed, QString::fromUtf8(e.what()),
                           QString::fromLatin1(chartMessageTitle)};
    }
    ChartResult result = drawNetProfitChart(chart, data1, state, file.idnameSet(), id);
    if (!result.drawn())
        return result;
    chart.setInt(ChartControl::DrawingState, ChartControl::Drawn);
    if (chartField.isEmpty())
        return result;
    state.reportColumn(chartField);
    return drawColumnChart(chart, file.database(), state, file.idnameSet(), id);
}

} // namespace korvane::instrument
