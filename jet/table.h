#pragma once

#include "jet/value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane::jet {

namespace detail {
// Memory of a megabyte or more aligned to 2 MB and offered to the kernel for huge pages, so that
// filling a large column costs one page fault per 2 MB instead of one per 4 KB; smaller blocks
// come from the ordinary allocator.
void *allocateColumn(std::size_t bytes);
void freeColumn(void *memory, std::size_t bytes) noexcept;

template <typename T> struct ColumnAllocator {
    using value_type = T;
    ColumnAllocator() = default;
    template <typename U> ColumnAllocator(const ColumnAllocator<U> &) noexcept {}
    T *allocate(std::size_t n) { return static_cast<T *>(allocateColumn(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { freeColumn(p, n * sizeof(T)); }
    // resize() leaves numbers unset, as every cell appended in bulk is written at once: zeroing
    // tens of megabytes first would cost as much again.
    template <typename U> void construct(U *p) noexcept(noexcept(::new (static_cast<void *>(p)) U))
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const ColumnAllocator &, const ColumnAllocator &) { return true; }
};
template <typename T> using ColumnVector = std::vector<T, ColumnAllocator<T>>;
} // namespace detail

struct ColumnDef {
    std::string name;
    ColumnType type = ColumnType::Text;
    std::uint16_t size = 0; // stored length in bytes (text: Jet 3 characters, Jet 4 2 x characters)
    std::uint8_t precision = 0;
    std::uint8_t scale = 0;
};

struct IndexDef {
    std::string name;
    std::vector<int> columns; // column positions in Table::columns()
    std::vector<bool> ascending;
    bool unique = false;
    bool primaryKey = false;
};

bool equalsIgnoreCase(std::string_view a, std::string_view b);

// A table held in memory, column by column. Cells are appended row by row.
class Table {
public:
    Table() = default;
    Table(std::string name, std::vector<ColumnDef> columns);

    const std::string &name() const { return m_name; }
    const std::vector<ColumnDef> &columns() const { return m_columns; }
    std::size_t columnCount() const { return m_columns.size(); }
    std::size_t rowCount() const { return m_rowCount; }

    // Position of a column matched without regard to letter case, or -1.
    int columnIndex(std::string_view name) const;

    const std::vector<IndexDef> &indexes() const { return m_indexes; }
    void addIndex(IndexDef index) { m_indexes.push_back(std::move(index)); }
    const IndexDef *index(std::string_view name) const; // case-insensitive

    // The row count the file's table definition states, or -1 when unknown.
    std::int64_t storedRowCount() const { return m_storedRowCount; }
    void setStoredRowCount(std::int64_t count) { m_storedRowCount = count; }

    void reserve(std::size_t rows);
    // Maps the reserved room of rows [from, to) ahead of their cells, so that filling a large
    // table does not take a page fault per page; room not reserved is left alone.
    void mapRows(std::size_t from, std::size_t to);
    // Appends one row; values must match the column kinds (Null is always allowed).
    void appendRow(const std::vector<Value> &row);

    // Bulk loading without a Value per cell: one call per column, in column order, then endRow().
    // A cell of the wrong kind for its column throws std::invalid_argument.
    void appendNullCell(std::size_t column);
    void appendBoolCell(std::size_t column, bool value)
    {
        appendFixed(column, Storage::Bool, value ? 1 : 0);
    }
    void appendIntCell(std::size_t column, std::int64_t value)
    {
        appendFixed(column, Storage::Int, value);
    }
    void appendMoneyCell(std::size_t column, std::int64_t tenThousandths)
    {
        appendFixed(column, Storage::Money, tenThousandths);
    }
    void appendDoubleCell(std::size_t column, double value)
    {
        ColumnData &d = m_data.at(column);
        if (d.storage != Storage::Double)
            wrongKind(m_name);
        d.present.push_back(1);
        d.doubles.push_back(value);
    }
    void appendDateCell(std::size_t column, DateTime value)
    {
        appendFixed(column, Storage::Date, value.msecs);
    }
    void appendDecimalCell(std::size_t column, const Decimal &value);
    void appendTextCell(std::size_t column, std::string_view value);
    void appendBytesCell(std::size_t column, std::string_view value);
    void endRow();

    // Bulk loading a batch of rows a column at a time: every column gets `rows` cells, through
    // appendFixedCells for the fixed-width kinds (yes/no, byte, integer, long, currency, date,
    // single, double) or the cell appends above for the others, then endRows(rows).
    // appendFixedCells appends `rows` cells and gives their room, unset, to fill in: `present`
    // (1 = has a value) and, as columnView() says, `ints` or `doubles` (the other null), 0 for a
    // cell without a value.
    // Text, memo, GUID, decimal, binary and OLE columns throw std::invalid_argument.
    struct FixedCells {
        std::uint8_t *present = nullptr;
        std::int64_t *ints = nullptr;
        double *doubles = nullptr;
    };
    FixedCells appendFixedCells(std::size_t column, std::size_t rows);
    // Ends a batch: throws std::invalid_argument unless every column got exactly `rows` cells.
    void endRows(std::size_t rows);

    Value value(std::size_t row, std::size_t column) const;
    bool isNull(std::size_t row, std::size_t column) const;
    // Fast paths for the numeric and date kinds; NaN / 0 for null or other kinds.
    double number(std::size_t row, std::size_t column) const;

    // Raw storage of one column, for scans and sorts that must not build a Value per cell. The
    // pointers stay valid until the next appendRow or reserve. Which data pointer serves follows
    // from type (all are null while the table has no rows): ints for yes/no (0 / 1), byte,
    // integer, long (the value), currency (ten-thousandths) and date (DateTime::msecs); doubles
    // for single and double; texts for text, memo and GUID; decimals for decimal; bytes for
    // binary and OLE. Cells without a value hold 0, "" or empty and have present[row] == 0.
    struct ColumnView {
        ColumnType type = ColumnType::Text;
        const std::uint8_t *present = nullptr;
        const std::int64_t *ints = nullptr;
        const double *doubles = nullptr;
        const std::string *texts = nullptr;
        const Decimal *decimals = nullptr;
        const Bytes *bytes = nullptr;
    };
    ColumnView columnView(std::size_t column) const;

    // The rows, ascending, whose cell in an integer-stored column (yes/no, byte, integer, long,
    // currency, date) holds exactly `stored` (as in ColumnView::ints); cells without a value never
    // match. The first call per column builds an equality index (row numbers grouped by value)
    // that later calls reuse, so a lookup costs the matching rows only; appending rows makes the
    // next call rebuild it. Safe to call from several threads. Other kinds throw
    // std::invalid_argument.
    std::vector<std::uint32_t> rowsHolding(std::size_t column, std::int64_t stored) const;

private:
    enum class Storage : std::uint8_t { Bool, Int, Double, Money, Decimal, Date, Text, Binary };
    struct ColumnData {
        Storage storage;
        detail::ColumnVector<std::uint8_t> present; // 1 = has a value
        detail::ColumnVector<std::int64_t> ints;    // Bool, Int, Money, Date
        detail::ColumnVector<double> doubles;
        detail::ColumnVector<std::string> texts;
        std::vector<Bytes> bytes;
        std::vector<Decimal> decimals;
    };
    static Storage storageFor(ColumnType type);
    void appendCell(ColumnData &data, const Value &value);
    // A fixed-width cell: inline, as a whole-table read appends millions of them.
    void appendFixed(std::size_t column, Storage storage, std::int64_t value)
    {
        ColumnData &d = m_data.at(column);
        if (d.storage != storage)
            wrongKind(m_name);
        d.present.push_back(1);
        d.ints.push_back(value);
    }
    [[noreturn]] static void wrongKind(const std::string &table);

    std::string m_name;
    std::vector<ColumnDef> m_columns;
    std::vector<ColumnData> m_data;
    std::vector<IndexDef> m_indexes;
    std::size_t m_rowCount = 0;
    std::int64_t m_storedRowCount = -1;

    // The equality indexes behind rowsHolding(). A copy of a table starts without any (they are
    // only a cache); a move takes them along.
    struct EqualityIndexes;
    class IndexCache {
    public:
        IndexCache();
        IndexCache(const IndexCache &);
        IndexCache(IndexCache &&) noexcept;
        IndexCache &operator=(const IndexCache &);
        IndexCache &operator=(IndexCache &&) noexcept;
        ~IndexCache();
        EqualityIndexes &get() const;

    private:
        mutable std::unique_ptr<EqualityIndexes> m_indexes;
    };
    IndexCache m_indexCache;
};

enum class JetVersion { Jet3, Jet4 };

// Every table read from one file.
class Database {
public:
    JetVersion version = JetVersion::Jet4;
    std::vector<Table> tables;

    const Table *table(std::string_view name) const; // case-insensitive, nullptr if absent
};

} // namespace korvane::jet
