#pragma once

#include "instrument/chartlogic/chartcontrol.h"
#include "instrument/chartlogic/chartoperations.h"
#include "instrument/selection/instrumentselection.h"
#include "netfile/networkfile.h"

#include <QString>

namespace korvane::instrument {

// Graph1's place in the instrument window, in twips: a picture of the chart has its size.
inline constexpr int graph1Width = 6855;
inline constexpr int graph1Height = 4455;

// Fills chart as the selection leaves Graph1 (DrawNetProfitChart of its series, then the drawn
// state), and with chartField the column chart that the statistics grid's request would draw
// next, read from file. A refused or failed column chart leaves the net-profit chart and says
// why in the result. The selection must have been worked out with its chart.
ChartResult drawSelectionChart(ChartControl &chart, const InstrumentSelection &selection,
                               netfile::NetworkFile &file, const QString &chartField = {});

} // namespace korvane::instrument
