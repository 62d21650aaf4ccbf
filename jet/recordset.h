#pragma once

#include "jet/query.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace korvane::jet {

// A failed record-set operation: a move on an empty set, a read past the end, an unknown field,
// a closed set.
class RecordsetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A cursor over a result set, with the operations the program uses of a Jet record set.
// Positions run from 0 to recordCount() - 1; eof() is true past the last row (and on an empty set).
class Recordset {
public:
    Recordset() = default;
    explicit Recordset(ResultSet rows);

    // A dynaset over a table ("stat") or over a query text (anything starting with SELECT);
    // sortField, when given, orders it stably like setting a dynaset's Sort: "Date", "ID",
    // "Date DESC", or several keys separated by commas. Throws QueryError for a bad query, an
    // unknown table or an unknown sort field.
    static Recordset openDynaset(const Database &db, std::string_view tableOrQuery,
                                 std::string_view sortField = {});
    // A table-type record set over a table, in stored order until an index is chosen. Throws
    // QueryError for an unknown table.
    static Recordset openTable(const Database &db, std::string_view table);

    bool isOpen() const { return m_open; }
    // Further use of a closed set throws RecordsetError; closing it again does nothing.
    void close();

    std::size_t recordCount() const;
    bool eof() const;
    bool bof() const;
    std::size_t position() const { return m_pos; }

    // Each move (and setIndex and a successful seek) calls the reposition handler when the new
    // position is on a row. Moves on an empty set throw RecordsetError, as Jet's "No current
    // record"; so do moveNext at eof and movePrevious at bof. movePrevious from the first row
    // reaches bof; from eof it reaches the last row. Opening a set calls no handler (none is set
    // yet): an owner that must announce the first row after a refresh calls notifyReposition().
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void setRepositionHandler(std::function<void()> handler)
    {
        m_onReposition = std::move(handler);
    }
    // Calls the reposition handler if the set is on a row (not eof, bof or closed).
    void notifyReposition();
    // True when the set is open and on a row, so that field() succeeds.
    bool hasCurrentRow() const;

    // Field of the current row by name (case-insensitive). Throws RecordsetError when there is no
    // current row or no such field.
    Value field(std::string_view name) const;
    const ResultSet &rows() const { return m_rows; }

    // Table-type record sets: order by a named index of the table (throws RecordsetError if the
    // table has no such index, or on a dynaset) and move to its first row, then find the first
    // row whose first key column equals key (numbers compare by value, text ignoring case, Null
    // matches nothing). Returns false and leaves the position past the end when nothing matches
    // (Jet's NoMatch). Seeking before setIndex throws RecordsetError.
    void setIndex(std::string_view indexName);
    bool seekEqual(const Value &key);

private:
    void checkOpen() const;
    void reposition();

    ResultSet m_rows;
    std::size_t m_pos = 0;
    bool m_open = false;
    bool m_bof = false;
    bool m_tableType = false;
    int m_indexColumn = -1;
    std::function<void()> m_onReposition;
};

} // namespace korvane::jet
