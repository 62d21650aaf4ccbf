#pragma once

#include "instrument/chartlogic/chartcontrol.h"
#include "instrument/chartlogic/chartoperations.h"
#include "netfile/networkfile.h"

#include <QString>

namespace korvane::instrument {

// Graph1's place in the instrument window, in twips: a picture of the chart has its size.
inline constexpr int graph1Width = 6855;
inline constexpr int graph1Height = 4455;

// Fills chart as a selection of id leaves Graph1 (DrawNetProfitChart, then the drawn state), and
// with chartField the column chart that the statistics grid's request would draw next. A refused
// or failed column chart leaves the net-profit chart and says why in the result.
ChartResult drawSelectionChart(ChartControl &chart, netfile::NetworkFile &file, int id,
                               const QString &chartField = {});

} // namespace korvane::instrument
