#pragma once

#include "instrument/logic/windowkind.h"

#include <QString>
#include <cstdint>

namespace korvane::instrument {

// The chart values each instrument window keeps from load to unload.
struct ChartWindowState {
    std::int64_t statRowCount = 0; // StatRowCount: rows of the selected instrument (no 16-bit cap)
    QString chartField;            // ChartField: data field of the column the grid reported last
    WindowKind window = WindowKind::Cur; // whose grid formats the charts' values follow

    // The grid's column report: remembers the column's data field without surrounding blanks.
    void reportColumn(const QString &dataField);
};

} // namespace korvane::instrument
