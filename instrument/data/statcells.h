#pragma once

#include "core/formats.h"
#include "instrument/logic/windowtraits.h"
#include "jet/query.h"

#include <QLocale>
#include <QStringList>
#include <array>
#include <string>

namespace korvane::instrument {

// Widths set at every selection, in twips: every statistics column, then PosTrdRatio (column 11),
// and the advice grid's only column.
inline constexpr int statColumnWidth = 1000;
inline constexpr int statWideColumn = 11;
inline constexpr int statWideColumnWidth = 1200;
inline constexpr int adviceColumnWidth = 3900;

// Where each statistics-grid column lies among a result set's columns (-1 when the query lacks it).
std::array<int, statGridColumnCount> statColumnMap(const jet::ResultSet &rows);

// Writes cells as the grid shows them, as UTF-8 into a byte buffer: a report of every row writes
// millions. The locale's symbols are looked up once, each date's text worked out once.
class StatCellWriter {
public:
    explicit StatCellWriter(const QLocale &locale = QLocale());
    // Nothing for Null, text unchanged, a date in the short date form, a number in its column's
    // format.
    void append(std::string &out, const jet::Value &value, core::NumberFormat format) const;

private:
    core::NumberSymbols m_symbols;
    core::ShortDateWriter m_dates;
};

// A cell as the grid shows it (StatCellWriter's text).
QString statCellText(const jet::Value &value, core::NumberFormat format,
                     const QLocale &locale = QLocale());

// One row's sixteen texts in grid order, exactly as the statistics grid displays them.
QStringList statRowTexts(const jet::ResultSet &rows, std::size_t row,
                         const StatGridFormats &formats, const QLocale &locale = QLocale());
// The same with the columns already found by statColumnMap(rows), for loops over many rows.
QStringList statRowTexts(const jet::ResultSet &rows, std::size_t row,
                         const std::array<int, statGridColumnCount> &map,
                         const StatGridFormats &formats, const QLocale &locale = QLocale());

} // namespace korvane::instrument
