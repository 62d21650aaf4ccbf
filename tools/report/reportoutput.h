#pragma once

#include "instrument/data/statcells.h"
#include "instrument/selection/instrumentselection.h"

#include <QString>
#include <string>

// korvane-report's outputs of one instrument, as UTF-8 bytes: a report of every row is tens of
// megabytes, written into one buffer per instrument. Display texts (captions, the grid's cells)
// follow the locale of the StatCellWriter or the selection; the values are the same in every
// locale.
namespace korvane::report {

class JsonObject;

// The members every instrument's JSON object begins with: id, name (null when IDname has no row
// for it) and window.
void addInstrumentMembers(JsonObject &o, const instrument::InstrumentSelection &s);

// One instrument's report as plain text: a heading, the three captions, the four stop lines,
// the stop problem if any, the advice lines and (withStats) the statistics grid as CSV. Ends in a
// blank line.
std::string selectionText(const instrument::InstrumentSelection &s, bool withStats,
                          const instrument::StatCellWriter &cells);

// The same as one JSON object on one line (no line end), appended to out: id, name, window,
// signal, signalCaption, adviceCaption, stopCaption, stopLines, advice, rows, stopProblem and stats
// (the grid's texts) when there are, and values (selectionValuesJson).
void appendSelectionJson(std::string &out, const instrument::InstrumentSelection &s, bool withStats,
                         const instrument::StatCellWriter &cells);
std::string selectionJson(const instrument::InstrumentSelection &s, bool withStats,
                          const instrument::StatCellWriter &cells);

// The statistics grid as CSV: the 16 data fields as heading, then one line per row, each cell as
// the grid shows it.
std::string statCsv(const instrument::InstrumentSelection &s,
                    const instrument::StatCellWriter &cells);

// The selection's values in a form that is the same in every locale, as one JSON object: date
// and nextSignalDate (ISO), close, signal (the letter), stopProfit, stopProfitAgain,
// stopProfitAgainOr, stopLoss, stopLossAgain, stopLossAgainOr (numbers; null where not worked
// out) and withStats columns (the 16 field names) and stats (rows of cells: numbers at full
// precision, currency with four decimals, dates as ISO text).
void appendSelectionValuesJson(std::string &out, const instrument::InstrumentSelection &s,
                               bool withStats);
std::string selectionValuesJson(const instrument::InstrumentSelection &s, bool withStats);

// The statistics rows in that form as CSV: the heading "id,Date,Close,..." once, and each row
// with the instrument's id first.
std::string statValuesCsvHeading();
void appendStatValuesCsv(std::string &out, const instrument::InstrumentSelection &s);
std::string statValuesCsv(const instrument::InstrumentSelection &s);

struct ReportOptions;

// What korvane-report prints for one instrument with these options: its trust sheet (text or
// JSON), its statistics as CSV, its JSON line or its text, with the line end.
std::string instrumentOutput(const instrument::InstrumentSelection &s, const ReportOptions &options,
                             const instrument::StatCellWriter &cells, const QLocale &locale);

// Standard error's line for an instrument that cannot be reported.
QString noDataText(const instrument::InstrumentSelection &s);

} // namespace korvane::report
