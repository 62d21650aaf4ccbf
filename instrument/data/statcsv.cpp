#include "instrument/data/statcsv.h"

#include "instrument/data/statcells.h"
#include "jet/csv.h"

#include <numeric>
#include <string>

namespace korvane::instrument {

std::array<jet::ColumnType, statGridColumnCount>
statColumnTypes(const jet::ResultSet &rows, const std::array<int, statGridColumnCount> &map)
{
    std::array<jet::ColumnType, statGridColumnCount> types{};
    for (std::size_t c = 0; c < map.size(); ++c)
        types[c] = map[c] < 0 || !rows.table()
                       ? jet::ColumnType::Text
                       : rows.table()
                             ->columns()
                             .at(static_cast<std::size_t>(rows.tableColumn(map[c])))
                             .type;
    return types;
}

QString statValuesCsvHeading()
{
    std::vector<std::string> fields{"id"};
    for (const StatGridColumn &column : statGridColumns)
        fields.emplace_back(column.field);
    return QString::fromStdString(jet::csvRecordText(fields)) + QLatin1Char('\n');
}

QString statValuesCsv(const jet::ResultSet &stat, int id)
{
    std::vector<std::size_t> rows(stat.table() ? stat.rowCount() : 0);
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    return statValuesCsv(stat, id, rows);
}

QString statValuesCsv(const jet::ResultSet &stat, int id, const std::vector<std::size_t> &rows)
{
    const auto map = statColumnMap(stat);
    const auto types = statColumnTypes(stat, map);
    const std::size_t count = stat.table() ? stat.rowCount() : 0;
    const std::string idText = std::to_string(id);
    std::string out;
    out.reserve(rows.size() * map.size() * 10);
    for (std::size_t r : rows) {
        if (r >= count)
            continue;
        out += idText;
        for (std::size_t c = 0; c < map.size(); ++c) {
            out += ',';
            if (map[c] >= 0)
                jet::appendCsvCell(out, stat.value(r, static_cast<std::size_t>(map[c])), types[c]);
        }
        out += '\n';
    }
    return QString::fromStdString(out);
}

} // namespace korvane::instrument
