#pragma once

#include "jet/query.h"

#include <string>

// The statistics rows in a form that reads the same in every locale: numbers at full precision,
// currency with its four decimals, dates as ISO text. korvane-report's CSV and the statistics
// grid's Export CSV write it.
namespace korvane::instrument {

// The heading "id,Date,Close,..." and its line end.
std::string statValuesCsvHeading();

// One line per row of stat (the statistics query's result), the instrument's id first.
void appendStatValuesCsv(std::string &out, const jet::ResultSet &stat, int id);

} // namespace korvane::instrument
