#pragma once

#include "instrument/logic/windowtraits.h"
#include "jet/query.h"

#include <QString>
#include <array>
#include <vector>

// The statistics rows in a form that reads the same in every locale: numbers at full precision,
// currency with its four decimals, dates as ISO text. korvane-report's CSV and the statistics
// grid's Export CSV write it.
namespace korvane::instrument {

// The column types of the statistics grid's columns in rows, found by statColumnMap(rows) (Text
// for a column the query lacks).
std::array<jet::ColumnType, statGridColumnCount>
statColumnTypes(const jet::ResultSet &rows, const std::array<int, statGridColumnCount> &map);

// The heading "id,Date,Close,..." and its line end.
QString statValuesCsvHeading();

// One line per row of stat, the instrument's id first: every row, or the rows listed, in the
// order listed.
QString statValuesCsv(const jet::ResultSet &stat, int id);
QString statValuesCsv(const jet::ResultSet &stat, int id, const std::vector<std::size_t> &rows);

} // namespace korvane::instrument
