#pragma once

#include "jet/table.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::jet {

// A query outside the supported subset, or naming a table or field that does not exist.
class QueryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// SELECT [TOP n] field[, field...] | * FROM table [WHERE field = integer]
//        [ORDER BY field [ASC|DESC]]
// Keywords and names are matched without regard to case; blanks around commas and '=' are free.
struct Query {
    std::optional<std::int64_t> top;
    std::vector<std::string> fields; // empty means *
    std::string table;
    std::optional<std::string> whereField;
    std::int64_t whereValue = 0;
    std::optional<std::string> orderField;
    bool descending = false;
};

Query parseQuery(std::string_view text); // throws QueryError

// Rows of one table picked and ordered by a query, as row numbers into that table (no copies).
class ResultSet {
public:
    ResultSet() = default;
    ResultSet(const Table *table, std::vector<int> columns, std::vector<std::uint32_t> rows);

    const Table *table() const { return m_table; }
    std::size_t rowCount() const { return m_rows.size(); }
    std::size_t columnCount() const { return m_columns.size(); }
    const std::string &columnName(std::size_t column) const;
    int tableColumn(std::size_t column) const { return m_columns.at(column); }
    int columnIndex(std::string_view name) const; // among the selected columns, case-insensitive
    std::uint32_t tableRow(std::size_t row) const { return m_rows.at(row); }
    Value value(std::size_t row, std::size_t column) const;
    // The stored cells of a selected column, indexed by tableRow(); an empty view (no `present`)
    // for a set without a table.
    Table::ColumnView columnView(std::size_t column) const;

private:
    const Table *m_table = nullptr;
    std::vector<int> m_columns;
    std::vector<std::uint32_t> m_rows;
};

// One key of a row order: a column of the table and its direction.
struct SortKey {
    int column = 0;
    bool descending = false;
};

// Orders row numbers of table by keys. Rows whose keys all tie keep their order in rows when the
// first key ascends, and come in the reverse of it when the first key descends, so sorting with
// every direction turned round gives exactly the reverse order (ORDER BY f DESC is ORDER BY f
// reversed, ties included). Nulls come first ascending (last descending); dates order by time;
// text ignores the case of ASCII letters; yes/no orders as -1 / 0. Rows already in order, or in
// exactly the reverse order, cost one pass.
void sortRows(const Table &table, const std::vector<SortKey> &keys,
              std::vector<std::uint32_t> &rows);

// Runs a query on the tables of db; throws QueryError. WHERE compares any numeric column with the
// integer by value (yes/no as -1 / 0; Null never matches; other kinds are an error). ORDER BY sorts
// as sortRows: rows with equal keys come in stored order ascending, in reverse stored order
// descending. TOP n
// (n >= 1) applies after ordering and, as in Jet, keeps further rows that tie with the n-th on the
// ORDER BY field.
ResultSet executeQuery(const Database &db, std::string_view text);
ResultSet executeQuery(const Database &db, const Query &query);

} // namespace korvane::jet
