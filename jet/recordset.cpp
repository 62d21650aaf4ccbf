/*
 * Gives a cursor over the rows of one table or of a SELECT, in the style of DAO record sets: move,
 * read fields by name, seek by index. Opening builds a result set, which is a list of column
 * numbers and row numbers of a table, and sorting reorders those row numbers, not the table. The
 * position is shared by the moves, field and seekEqual: m_pos equal to the row count means past
 * the end, and m_bof means before the first row. seekEqual needs setIndex first, and setIndex
 * needs a record set from openTable. Methods that need an open set or a current row throw
 * RecordsetError otherwise.
 */
#include "jet/recordset.h"

#include <cctype>

namespace korvane::jet {

namespace {

constexpr const char *noCurrentRecord = "No current record.";

// The casts to unsigned char matter: std::isspace is undefined for a negative char, which a
// non-ASCII byte can be. The result views the caller's text, so that text must outlive it.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string_view unbracket(std::string_view name)
{
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        return name.substr(1, name.size() - 2);
    return name;
}

// Tells a query from a table name by its first word. "SELECT * FROM T" and "select[id]" count as
// queries, while a table called Selection or select_1 does not, because a letter, digit or
// underscore follows the six characters.
bool startsWithSelect(std::string_view text)
{
    text = trim(text);
    constexpr std::string_view select = "select";
    if (text.size() < select.size() || !equalsIgnoreCase(text.substr(0, select.size()), select))
        return false;
    if (text.size() == select.size())
        return true;
    const unsigned char next = static_cast<unsigned char>(text[select.size()]);
    return !std::isalnum(next) && next != '_';
}

// "Date", "id, Date DESC", "[Net Profit] ASC": the keys of a dynaset's Sort.
std::vector<SortKey> parseSort(const ResultSet &rows, std::string_view sort)
{
    std::vector<SortKey> keys;
    while (true) {
        const std::size_t comma = sort.find(',');
        std::string_view part = trim(sort.substr(0, comma));
        bool descending = false;
        // A direction word follows the name after a blank (a bracketed name may hold blanks).
        const std::size_t blank = part.find_last_of(" \t");
        // With "[Net Profit] ASC" the last blank precedes ASC, which is cut off; "[Net Profit]"
        // ends in a bracket, so its blank is left alone. An empty part has no blank, so back() is
        // not called on it.
        if (blank != std::string_view::npos && part.back() != ']') {
            const std::string_view word = part.substr(blank + 1);
            if (equalsIgnoreCase(word, "DESC"))
                descending = true;
            else if (!equalsIgnoreCase(word, "ASC"))
                throw QueryError("sort order: unexpected '" + std::string(word) + "' in '" +
                                 std::string(sort) + "'");
            part = trim(part.substr(0, blank));
        }
        const std::string_view name = unbracket(part);
        // Reached by an empty part too, so a trailing comma as in "Date," is an error.
        if (name.empty())
            throw QueryError("sort order: missing field name in '" + std::string(sort) + "'");
        const int column = rows.columnIndex(name);
        if (column < 0)
            throw QueryError("sort order: unknown field '" + std::string(name) + "'");
        // Keys carry the table's column number, not the result set's, because sortRows works on
        // the table itself.
        keys.push_back(SortKey{rows.tableColumn(static_cast<std::size_t>(column)), descending});
        if (comma == std::string_view::npos)
            break;
        sort.remove_prefix(comma + 1);
    }
    return keys;
}

const Table &findTable(const Database &db, std::string_view name)
{
    const std::string_view bare = unbracket(trim(name));
    const Table *table = db.table(bare);
    if (table == nullptr)
        throw QueryError("unknown table '" + std::string(bare) + "'");
    return *table;
}

// Lists columns and rows as 0, 1, 2 and so on, so result positions and table positions agree until
// a sort. The result set is handed the table's address, so the Database must stay alive while it
// is used.
ResultSet wholeTable(const Table &table)
{
    std::vector<int> columns(table.columnCount());
    for (std::size_t c = 0; c < columns.size(); ++c)
        columns[c] = static_cast<int>(c);
    std::vector<std::uint32_t> rows(table.rowCount());
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = static_cast<std::uint32_t>(r);
    return ResultSet(&table, std::move(columns), std::move(rows));
}

// Null matches nothing, not even another null. Two strings compare without regard to case; other
// pairs go to compareValues.
bool keyEquals(const Value &cell, const Value &key)
{
    if (isNull(cell) || isNull(key))
        return false;
    const auto *a = std::get_if<std::string>(&cell);
    const auto *b = std::get_if<std::string>(&key);
    if (a && b)
        return equalsIgnoreCase(*a, *b);
    return compareValues(cell, key) == 0;
}

} // namespace

Recordset::Recordset(ResultSet rows) : m_rows(std::move(rows)), m_open(true) {}

Recordset Recordset::openDynaset(const Database &db, std::string_view tableOrQuery,
                                 std::string_view sortField)
{
    ResultSet rows = startsWithSelect(tableOrQuery) ? executeQuery(db, tableOrQuery)
                                                    : wholeTable(findTable(db, tableOrQuery));
    if (!trim(sortField).empty()) {
        std::vector<std::uint32_t> order(rows.rowCount());
        // Starts from the table rows the query selected, so sorting keeps its filter.
        for (std::size_t r = 0; r < order.size(); ++r)
            order[r] = rows.tableRow(r);
        sortRows(*rows.table(), parseSort(rows, sortField), order);
        std::vector<int> columns(rows.columnCount());
        for (std::size_t c = 0; c < columns.size(); ++c)
            columns[c] = rows.tableColumn(c);
        rows = ResultSet(rows.table(), std::move(columns), std::move(order));
    }
    return Recordset(std::move(rows));
}

Recordset Recordset::openTable(const Database &db, std::string_view table)
{
    Recordset rs(wholeTable(findTable(db, table)));
    rs.m_tableType = true;
    return rs;
}

// Drops the index along with the rows, and does not run the reposition callback.
void Recordset::close()
{
    m_open = false;
    m_rows = ResultSet();
    m_pos = 0;
    m_bof = false;
    m_indexColumn = -1;
}

void Recordset::checkOpen() const
{
    if (!m_open)
        throw RecordsetError("The record set is closed.");
}

std::size_t Recordset::recordCount() const
{
    checkOpen();
    return m_rows.rowCount();
}

bool Recordset::eof() const
{
    checkOpen();
    // An empty set is at both ends at once, so both moveNext and movePrevious throw on it.
    return m_rows.rowCount() == 0 || (!m_bof && m_pos >= m_rows.rowCount());
}

bool Recordset::bof() const
{
    checkOpen();
    return m_rows.rowCount() == 0 || m_bof;
}

bool Recordset::hasCurrentRow() const
{
    return m_open && !m_bof && m_pos < m_rows.rowCount();
}

// Runs the callback only when the cursor is on a row, so stepping off either end is silent.
void Recordset::reposition()
{
    if (m_onReposition && hasCurrentRow())
        m_onReposition();
}

void Recordset::notifyReposition()
{
    reposition();
}

void Recordset::moveFirst()
{
    checkOpen();
    if (m_rows.rowCount() == 0)
        throw RecordsetError(noCurrentRecord);
    m_pos = 0;
    m_bof = false;
    reposition();
}

void Recordset::moveLast()
{
    checkOpen();
    if (m_rows.rowCount() == 0)
        throw RecordsetError(noCurrentRecord);
    m_pos = m_rows.rowCount() - 1;
    m_bof = false;
    reposition();
}

void Recordset::moveNext()
{
    if (eof())
        throw RecordsetError(noCurrentRecord);
    // Leaving the position before the first row only clears the flag: m_pos is still 0, so the
    // cursor lands on row 0 instead of skipping it.
    if (m_bof)
        m_bof = false;
    else
        ++m_pos;
    reposition();
}

void Recordset::movePrevious()
{
    if (bof())
        throw RecordsetError(noCurrentRecord);
    // From past the end, step back to the last row: with 3 rows, m_pos goes from 3 to 2. From row
    // 0, only m_bof changes.
    if (m_pos >= m_rows.rowCount())
        m_pos = m_rows.rowCount() - 1;
    else if (m_pos == 0)
        m_bof = true;
    else
        --m_pos;
    reposition();
}

Value Recordset::field(std::string_view name) const
{
    checkOpen();
    const int column = m_rows.columnIndex(name);
    // Checked before the current row, so an unknown name is reported as such even on an empty set.
    if (column < 0)
        throw RecordsetError("Item not found in this collection: no field '" + std::string(name) +
                             "'");
    if (!hasCurrentRow())
        throw RecordsetError(noCurrentRecord);
    return m_rows.value(m_pos, static_cast<std::size_t>(column));
}

// Sorts the whole table by the index's key columns and moves to the first row. Every check comes
// before m_rows changes, so a refused index leaves the former order and position in place.
void Recordset::setIndex(std::string_view indexName)
{
    checkOpen();
    const Table *table = m_rows.table();
    if (!m_tableType)
        throw RecordsetError("Only a table-type record set has an index ('" +
                             std::string(indexName) + "' asked).");
    const IndexDef *index = table->index(indexName);
    if (index == nullptr)
        throw RecordsetError("'" + std::string(indexName) + "' is not an index of table '" +
                             table->name() + "'.");
    if (index->columns.empty())
        throw RecordsetError("Index '" + index->name + "' has no key column.");
    std::vector<SortKey> keys;
    for (std::size_t k = 0; k < index->columns.size(); ++k) {
        const int column = index->columns[k];
        if (column < 0 || static_cast<std::size_t>(column) >= table->columnCount())
            throw RecordsetError("Index '" + index->name + "' names a column that does not exist.");
        // A key column with no stated direction sorts ascending.
        const bool ascending = k < index->ascending.size() ? index->ascending[k] : true;
        keys.push_back(SortKey{column, !ascending});
    }
    ResultSet all = wholeTable(*table);
    std::vector<std::uint32_t> order(all.rowCount());
    for (std::size_t r = 0; r < order.size(); ++r)
        order[r] = all.tableRow(r);
    sortRows(*table, keys, order);
    std::vector<int> columns(table->columnCount());
    for (std::size_t c = 0; c < columns.size(); ++c)
        columns[c] = static_cast<int>(c);
    m_rows = ResultSet(table, std::move(columns), std::move(order));
    // Only the leading key column is kept, since seekEqual compares a single value.
    m_indexColumn = index->columns.front();
    m_pos = 0;
    m_bof = false;
    reposition();
}

// Scans from the top whatever the current position, so among duplicates it finds the first in
// index order, and repeating the call finds the same row.
bool Recordset::seekEqual(const Value &key)
{
    checkOpen();
    if (m_indexColumn < 0)
        throw RecordsetError("Seek needs a current index: call setIndex first.");
    const Table &table = *m_rows.table();
    for (std::size_t r = 0; r < m_rows.rowCount(); ++r) {
        if (keyEquals(table.value(m_rows.tableRow(r), static_cast<std::size_t>(m_indexColumn)),
                      key)) {
            m_pos = r;
            m_bof = false;
            reposition();
            return true;
        }
    }
    // A failed seek leaves the cursor past the end: eof() is true, field throws, and the callback
    // is not run.
    m_pos = m_rows.rowCount();
    m_bof = false;
    return false;
}

} // namespace korvane::jet
