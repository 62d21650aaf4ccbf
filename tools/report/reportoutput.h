#pragma once

#include "instrument/selection/instrumentselection.h"

#include <QString>

namespace korvane::report {

// One instrument's report as plain text: a heading, the three captions, the four stop lines,
// the stop problem if any, the advice lines and (withStats) the statistics grid as CSV. Ends in a
// blank line.
QString selectionText(const instrument::InstrumentSelection &s, bool withStats);

// The same as one JSON object on one line (no line end): id, name, window, signal, signalCaption,
// adviceCaption, stopCaption, stopLines, advice, rows, and stopProblem and stats when there are.
QString selectionJson(const instrument::InstrumentSelection &s, bool withStats);

// The statistics grid as CSV: the 16 data fields as heading, then one line per row.
QString statCsv(const instrument::InstrumentSelection &s);

// Standard error's line for an instrument that cannot be reported.
QString noDataText(const instrument::InstrumentSelection &s);

} // namespace korvane::report
