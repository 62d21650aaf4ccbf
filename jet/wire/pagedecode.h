#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The rows of a Jet data page taken apart without libmdb: where each row lies in its page and
// where each column's value lies in its row. Every position is checked against the page and the
// row while it is read, so that damage ends the read here instead of being decoded as values.
// The positions equal libmdb's (mdb_find_row, mdb_crack_row) on every sound row.
namespace korvane::jet::pagedecode {

// Where a data page keeps its row count; the row offset table follows it.
constexpr std::size_t rowCountOffset(bool jet4)
{
    return jet4 ? 12 : 8;
}

// One entry of a page's row offset table: the row's bytes are [start, end).
struct RowSpan {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool deleted = false;
};

// The rows of a data page. The count must fit the page; every row must lie between the offset
// table and the end of the page; and rows may not overlap: row i ends where row i-1 starts, so
// each row must start at or below the start of the one before it (deleted rows included, since
// their starts bound their neighbours). Returns nullptr, or what is wrong with the page; rows then
// holds the rows before the first one found wrong.
const char *pageRows(const std::uint8_t *page, std::size_t pageSize, bool jet4,
                     std::vector<RowSpan> &rows);

// One row of a page (see pageRows), start..end as stored: the byte at which the row starts and
// the one after it. Returns nullptr, or what is wrong with the row.
const char *rowSpan(const std::uint8_t *page, std::size_t pageSize, bool jet4, unsigned row,
                    RowSpan &span);

// How a table's columns sit in its rows, from its definition.
struct ColumnLayout {
    std::uint16_t number = 0; // the column's bit in a row's null mask
    bool fixed = false;
    std::uint16_t fixedOffset = 0; // fixed columns: place in the fixed area
    std::uint16_t size = 0;        // fixed columns: bytes of the value
    std::uint16_t varIndex = 0;    // variable columns: slot in the row's offset table
};

struct RowFormat {
    bool jet4 = true;
    bool hasVarColumns = false; // rows of a table without variable columns have no offset table
    std::vector<ColumnLayout> columns;
};

// A value's place in the page. A column the row does not hold is null with no bytes.
struct Field {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    bool null = true;
};

// Takes rows of one table apart.
class RowCracker {
public:
    explicit RowCracker(RowFormat format) : m_format(std::move(format)) {}

    const RowFormat &format() const { return m_format; }

    // Takes the row [start, end) of page apart into one Field per column. The row must hold its
    // column count, null mask and (with variable columns) its offset table; the variable-length
    // values must follow the fixed area in order and end before the offset table; every fixed
    // value must lie in the fixed area. Returns nullptr, or what is wrong with the row.
    const char *crack(const std::uint8_t *page, std::size_t start, std::size_t end, Field *fields);

private:
    RowFormat m_format;
    std::vector<std::uint32_t> m_offsets; // the row's variable-column offsets, eod last
};

} // namespace korvane::jet::pagedecode
