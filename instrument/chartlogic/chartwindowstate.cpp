#include "instrument/chartlogic/chartwindowstate.h"

namespace korvane::instrument {

void ChartWindowState::reportColumn(const QString &dataField)
{
    // Blanks only, as the grid pads its field names with spaces.
    qsizetype first = 0;
    qsizetype last = dataField.size();
    while (first < last && dataField.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && dataField.at(last - 1) == QLatin1Char(' '))
        --last;
    chartField = dataField.mid(first, last - first);
}

} // namespace korvane::instrument
