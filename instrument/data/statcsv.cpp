/*
 * Writes statistics rows as CSV with a fixed set of fields: the heading and the rows both follow
 * statGridColumns, so a value stays under its name whatever order the query gave its columns in.
 */
#include "instrument/data/statcsv.h"

#include "instrument/data/statcells.h"
#include "jet/csv.h"

#include <array>

namespace korvane::instrument {

std::string statValuesCsvHeading()
{
    std::vector<std::string> fields{"id"};
    for (const StatGridColumn &column : statGridColumns)
        fields.emplace_back(column.field);
    return jet::csvRecordText(fields) + '\n';
}

void appendStatValuesCsv(std::string &out, const jet::ResultSet &stat, int id)
{
    if (!stat.table())
        return;
    // Where each grid column lies in the result (-1 when the query lacks it), and its type.
    const std::array<int, statGridColumnCount> map = statColumnMap(stat);
    // Text merely fills the place of a column the query lacks; the row loop skips those before
    // reading the type.
    std::array<jet::ColumnType, statGridColumnCount> types{};
    for (std::size_t c = 0; c < map.size(); ++c)
        types[c] = map[c] < 0 ? jet::ColumnType::Text
                              : stat.table()
                                    ->columns()
                                    .at(static_cast<std::size_t>(stat.tableColumn(map[c])))
                                    .type;
    const std::string idText = std::to_string(id);
    // An estimate of ten bytes a cell: 100 rows of 16 columns reserve 16,000 more.
    out.reserve(out.size() + stat.rowCount() * map.size() * 10);
    for (std::size_t r = 0; r < stat.rowCount(); ++r) {
        out += idText;
        for (std::size_t c = 0; c < map.size(); ++c) {
            // The comma comes before the check, so a lacking column leaves an empty field.
            out += ',';
            if (map[c] >= 0)
                jet::appendCsvCell(out, stat.value(r, static_cast<std::size_t>(map[c])), types[c]);
        }
        out += '\n';
    }
}

} // namespace korvane::instrument
