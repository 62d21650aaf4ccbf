#pragma once

#include "jet/table.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane::jet {

// A value or a table layout the writer cannot store. row is the 0-based row of the table being
// written, or -1 when the fault is not in one row.
class WriteError : public std::runtime_error {
public:
    WriteError(const std::string &message, std::int64_t row = -1)
        : std::runtime_error(message), m_row(row)
    {
    }
    std::int64_t row() const { return m_row; }

private:
    std::int64_t m_row;
};

// The layout of one table to write. Supported column types: Bool, Byte, Int16, Int32, Money,
// Float, Double, DateTime, Text (up to 255 characters), Memo and Ole (up to 16,777,215 bytes as
// stored: Jet 3 memo text one byte a character, Jet 4 two at most) and Numeric (Jet 4 only). A memo
// or OLE value stays in its row while the row keeps within a quarter page, and otherwise goes to
// the column's long-value pages (one row, or a chain of rows for one larger than a page).
// ColumnDef::size of a Text column is its maximum length in the
// units the target format stores (Jet 3 characters, Jet 4 bytes = 2 x characters); 0 means 255
// characters. An index has one key column of type Int16 or Int32 and
// must fit one index page (401 rows in Jet 4, 200 in Jet 3); only ascending keys are written.
struct TableSchema {
    std::string name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
};

struct WriteOptions {
    // Stored in the header and in the catalogue; default: the system clock at the start.
    std::optional<DateTime> creationDate;
};

// Writes a Jet 3 or Jet 4 database file that mdbtools and mdb-reader read. Rows are streamed:
// each data page goes to disk as soon as it is full, so memory stays at a page per table plus
// the index keys. Tables may be added and rows appended in any order; readers return each table's
// rows in the order appended. The file is replaced whole (core::FileReplacement): it appears
// under its name only when finish() succeeds, and a path that exists as anything but a regular
// file is refused by the constructor.
class JetWriter {
public:
    JetWriter(const std::string &path, JetVersion version, std::vector<TableSchema> tables,
              const WriteOptions &options = {});
    ~JetWriter();
    JetWriter(const JetWriter &) = delete;
    JetWriter &operator=(const JetWriter &) = delete;

    // Adds a table after those given to the constructor; returns its number for appendRow.
    std::size_t addTable(TableSchema schema);

    // One value per column; the kinds follow jet::Value (Byte/Int16/Int32 as int64, Float and
    // Double as double, Text and Memo as UTF-8, Ole as Bytes). A Bool column cannot hold null (Jet
    // stores no null yes/no). Throws WriteError naming the table, row and column; the refused row
    // is not written and the writer can go on.
    void appendRow(std::size_t table, std::span<const Value> row);
    void finish();

    std::size_t pageSize() const;
    // Pages in the file so far (after finish(): the file size / page size).
    std::uint32_t pageCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Writes tables (with their indexes, Table::indexes()) in the order given.
void writeDatabase(const std::string &path, JetVersion version, const std::vector<Table> &tables,
                   const WriteOptions &options = {});

// The layout a Table would be written with.
TableSchema schemaOf(const Table &table);

} // namespace korvane::jet
