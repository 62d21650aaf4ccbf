/*
 * Keeps each table column by column: a byte per row says whether the cell holds a value, and a
 * parallel vector, picked by the column's storage kind, holds the value itself. Rows come in whole
 * through appendRow, cell by cell closed by endRow, or in batches through appendFixedCells closed
 * by endRows; the row count rises only when a row or batch is complete. Readers take single cells
 * as a Value or a double, or raw pointers to a whole column. Equality lookups on integer-stored
 * columns go through an index built on first use and kept until the row count changes.
 */
#include "jet/table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <sys/mman.h>

namespace korvane::jet {

namespace {
constexpr std::size_t hugePage = std::size_t{2} << 20;

// Folds ASCII letters only, whatever the locale; other bytes, such as those of accented letters in
// UTF-8, must match exactly.
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

// A whole-table read fills tens of megabytes of fresh columns, and a page fault for each 4 KB page
// cost more than the cells written into it (several times more in a virtual machine). Huge pages
// are only offered: with transparent huge pages off, the pages come 4 KB at a time as before. A
// page is taken only when first written, so room reserved for rows a file states but does not
// hold costs no memory.
void *detail::allocateColumn(std::size_t bytes)
{
    // Blocks under 1 MB come from operator new, larger ones from aligned_alloc. freeColumn repeats
    // this test to pick the matching release, so both must use the same threshold and be given the
    // same byte count.
    if (bytes < hugePage / 2)
        return ::operator new(bytes);
    // Rounds up to whole 2 MB units, since aligned_alloc is specified for sizes that are a
    // multiple of the alignment: a request for 3 MB takes 4 MB.
    const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void *memory = std::aligned_alloc(hugePage, rounded);
    if (memory == nullptr)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(memory, rounded, MADV_HUGEPAGE); // transparent huge pages in "madvise" mode
#endif
    return memory;
}

void detail::freeColumn(void *memory, std::size_t bytes) noexcept
{
    if (bytes < hugePage / 2)
        ::operator delete(memory);
    else
        std::free(memory);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    // Folding never changes the length, so unequal sizes settle the answer, and the loop can then
    // index both strings.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// Several column types share one storage kind, and every other switch in the class works on the
// kind. A new column type needs its case here; a new kind needs one in each of those switches.
Table::Storage Table::storageFor(ColumnType type)
{
    switch (type) {
    case ColumnType::Bool:
        return Storage::Bool;
    case ColumnType::Byte:
    case ColumnType::Int16:
    case ColumnType::Int32:
    case ColumnType::Complex:
        return Storage::Int;
    case ColumnType::Money:
        return Storage::Money;
    case ColumnType::Float:
    case ColumnType::Double:
        return Storage::Double;
    case ColumnType::DateTime:
        return Storage::Date;
    case ColumnType::Numeric:
        return Storage::Decimal;
    case ColumnType::Text:
    case ColumnType::Memo:
    case ColumnType::Guid:
        return Storage::Text;
    case ColumnType::Binary:
    case ColumnType::Ole:
        return Storage::Binary;
    }
    return Storage::Binary;
}

Table::Table(std::string name, std::vector<ColumnDef> columns)
    : m_name(std::move(name)), m_columns(std::move(columns))
{
    m_data.reserve(m_columns.size());
    // Every column gets a full set of vectors, but only the one for its storage kind is filled;
    // the others stay empty.
    for (const ColumnDef &c : m_columns)
        m_data.push_back(ColumnData{storageFor(c.type), {}, {}, {}, {}, {}, {}});
}

// Returns the first match in column order, or -1. Test for -1 before passing the result on as an
// unsigned column number.
int Table::columnIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (equalsIgnoreCase(m_columns[i].name, name))
            return static_cast<int>(i);
    return -1;
}

const IndexDef *Table::index(std::string_view name) const
{
    for (const IndexDef &i : m_indexes)
        if (equalsIgnoreCase(i.name, name))
            return &i;
    return nullptr;
}

// Sets room aside without adding rows, and only in the vector each column uses. The row count
// stays as it was.
void Table::reserve(std::size_t rows)
{
    for (ColumnData &d : m_data) {
        d.present.reserve(rows);
        switch (d.storage) {
        case Storage::Bool:
        case Storage::Int:
        case Storage::Money:
        case Storage::Date:
            d.ints.reserve(rows);
            break;
        case Storage::Double:
            d.doubles.reserve(rows);
            break;
        case Storage::Text:
            d.texts.reserve(rows);
            break;
        case Storage::Binary:
            d.bytes.reserve(rows);
            break;
        case Storage::Decimal:
            d.decimals.reserve(rows);
            break;
        }
    }
}

namespace {
// Maps the pages of elements [from, to) of v's room at once: one call costs a fraction of a page
// fault for each page written. Kernels without the request (before 5.14) refuse it, and the pages
// then come on first touch.
template <typename T>
void mapRoom(const detail::ColumnVector<T> &v, std::size_t from, std::size_t to)
{
#ifdef MADV_POPULATE_WRITE
    // Only reserved room may be touched, so the range is cut to the capacity. A vector the column
    // doesn't use has no room and returns at the next test.
    to = std::min(to, v.capacity());
    if (from >= to)
        return;
    constexpr std::uintptr_t page = 4096;
    // madvise wants a page-aligned start, so the address is rounded down, for example from 0x5010
    // to 0x5000. Cells already on that first page keep their contents, because populating a page
    // doesn't alter it.
    const auto start = reinterpret_cast<std::uintptr_t>(v.data() + from) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(v.data() + to);
    ::madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)v;
    (void)from;
    (void)to;
#endif
}
} // namespace

void Table::mapRows(std::size_t from, std::size_t to)
{
    // Purely a speed-up, to be called after reserve. Binary and decimal columns are left out, and
    // their pages come on first touch.
    for (const ColumnData &d : m_data) {
        mapRoom(d.present, from, to);
        mapRoom(d.ints, from, to);
        mapRoom(d.doubles, from, to);
        mapRoom(d.texts, from, to);
    }
}

void Table::appendCell(ColumnData &d, const Value &v)
{
    // A null cell still pushes a filler value below, so that row r is element r in both the
    // presence bytes and the data vector.
    const bool present = !jet::isNull(v);
    d.present.push_back(present ? 1 : 0);
    auto mismatch = [&]() {
        throw std::invalid_argument("value of the wrong kind for column in table " + m_name);
    };
    switch (d.storage) {
    case Storage::Bool:
        if (present && !std::holds_alternative<bool>(v))
            mismatch();
        // True is stored as 1, while number() reports it as -1.
        d.ints.push_back(present && std::get<bool>(v) ? 1 : 0);
        break;
    case Storage::Int:
        if (present && !std::holds_alternative<std::int64_t>(v))
            mismatch();
        d.ints.push_back(present ? std::get<std::int64_t>(v) : 0);
        break;
    case Storage::Money:
        if (present && !std::holds_alternative<core::Currency>(v))
            mismatch();
        // Money is held as its raw integer in ten-thousandths, so 1.25 is stored as 12500 and no
        // rounding takes place.
        d.ints.push_back(present ? std::get<core::Currency>(v).raw() : 0);
        break;
    case Storage::Date:
        if (present && !std::holds_alternative<DateTime>(v))
            mismatch();
        d.ints.push_back(present ? std::get<DateTime>(v).msecs : 0);
        break;
    case Storage::Double:
        if (present && !std::holds_alternative<double>(v))
            mismatch();
        d.doubles.push_back(present ? std::get<double>(v) : 0.0);
        break;
    case Storage::Text:
        if (present && !std::holds_alternative<std::string>(v))
            mismatch();
        d.texts.push_back(present ? std::get<std::string>(v) : std::string());
        break;
    case Storage::Binary:
        if (present && !std::holds_alternative<Bytes>(v))
            mismatch();
        d.bytes.push_back(present ? std::get<Bytes>(v) : Bytes());
        break;
    case Storage::Decimal:
        if (present && !std::holds_alternative<Decimal>(v))
            mismatch();
        d.decimals.push_back(present ? std::get<Decimal>(v) : Decimal());
        break;
    }
}

void Table::appendRow(const std::vector<Value> &row)
{
    // The count is checked before any cell is appended, so a row of the wrong length leaves the
    // table unchanged.
    if (row.size() != m_columns.size())
        throw std::invalid_argument("row with the wrong number of cells for table " + m_name);
    for (std::size_t c = 0; c < row.size(); ++c)
        appendCell(m_data[c], row[c]);
    ++m_rowCount;
}

void Table::wrongKind(const std::string &table)
{
    throw std::invalid_argument("value of the wrong kind for column in table " + table);
}

// Appends one cell of an unfinished row. The row counts only once every column has its cell and
// endRow is called.
void Table::appendNullCell(std::size_t column)
{
    ColumnData &d = m_data.at(column);
    d.present.push_back(0);
    switch (d.storage) {
    case Storage::Bool:
    case Storage::Int:
    case Storage::Money:
    case Storage::Date:
        d.ints.push_back(0);
        break;
    case Storage::Double:
        d.doubles.push_back(0.0);
        break;
    case Storage::Text:
        d.texts.emplace_back();
        break;
    case Storage::Binary:
        d.bytes.emplace_back();
        break;
    case Storage::Decimal:
        d.decimals.emplace_back();
        break;
    }
}

void Table::appendDecimalCell(std::size_t column, const Decimal &value)
{
    ColumnData &d = m_data.at(column);
    // The kind is checked before either vector grows, so a refused value leaves the column as it
    // was.
    if (d.storage != Storage::Decimal)
        wrongKind(m_name);
    d.present.push_back(1);
    d.decimals.push_back(value);
}

void Table::appendTextCell(std::size_t column, std::string_view value)
{
    ColumnData &d = m_data.at(column);
    if (d.storage != Storage::Text)
        wrongKind(m_name);
    d.present.push_back(1);
    d.texts.emplace_back(value);
}

void Table::appendBytesCell(std::size_t column, std::string_view value)
{
    ColumnData &d = m_data.at(column);
    if (d.storage != Storage::Binary)
        wrongKind(m_name);
    d.present.push_back(1);
    d.bytes.emplace_back(value.begin(), value.end());
}

void Table::endRow()
{
    // The presence bytes show how many cells each column has received. With 10 finished rows every
    // column must hold exactly 11, which catches both a skipped column and one filled twice.
    for (const ColumnData &d : m_data)
        if (d.present.size() != m_rowCount + 1)
            throw std::invalid_argument("a row with the wrong number of cells for table " + m_name);
    ++m_rowCount;
}

// Grows the column by the given number of rows and returns pointers to the first new cell, for the
// caller to fill directly. Fill both the values and the presence bytes before the column grows
// again, since growth can move the buffers.
Table::FixedCells Table::appendFixedCells(std::size_t column, std::size_t rows)
{
    ColumnData &d = m_data.at(column);
    const std::size_t at = d.present.size();
    FixedCells cells;
    switch (d.storage) {
    case Storage::Bool:
    case Storage::Int:
    case Storage::Money:
    case Storage::Date:
        d.ints.resize(at + rows);
        cells.ints = d.ints.data() + at;
        break;
    case Storage::Double:
        d.doubles.resize(at + rows);
        cells.doubles = d.doubles.data() + at;
        break;
    case Storage::Text:
    case Storage::Binary:
    case Storage::Decimal:
        // Throws before the presence bytes are extended, so a column that isn't of fixed-size
        // integers or doubles is left untouched.
        wrongKind(m_name);
    }
    d.present.resize(at + rows);
    cells.present = d.present.data() + at;
    return cells;
}

void Table::endRows(std::size_t rows)
{
    // With 100 finished rows and a batch of 50, every column must hold 150 cells. Only then do the
    // new rows become part of the table.
    for (const ColumnData &d : m_data)
        if (d.present.size() != m_rowCount + rows)
            throw std::invalid_argument(
                "a batch of rows with the wrong number of cells for table " + m_name);
    m_rowCount += rows;
}

bool Table::isNull(std::size_t row, std::size_t column) const
{
    return m_data.at(column).present.at(row) == 0;
}

Value Table::value(std::size_t row, std::size_t column) const
{
    const ColumnData &d = m_data.at(column);
    // The checked access to the presence byte also vouches for the row number, so the reads below
    // can index without a check of their own.
    if (d.present.at(row) == 0)
        return std::monostate{};
    switch (d.storage) {
    case Storage::Bool:
        return d.ints[row] != 0;
    case Storage::Int:
        return d.ints[row];
    case Storage::Money:
        return core::Currency::fromRaw(d.ints[row]);
    case Storage::Date:
        return DateTime{d.ints[row]};
    case Storage::Double:
        return d.doubles[row];
    case Storage::Text:
        return d.texts[row];
    case Storage::Binary:
        return d.bytes[row];
    case Storage::Decimal:
        return d.decimals[row];
    }
    return std::monostate{};
}

// Null, text and binary cells all give NaN, which compares unequal even to itself, so test with
// isnan and not with ==.
double Table::number(std::size_t row, std::size_t column) const
{
    const ColumnData &d = m_data.at(column);
    if (d.present.at(row) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    switch (d.storage) {
    case Storage::Bool:
        // Jet's True is -1, so sums and comparisons of yes/no columns come out as they do there.
        return d.ints[row] != 0 ? -1.0 : 0.0;
    case Storage::Int:
        return static_cast<double>(d.ints[row]);
    case Storage::Money:
        // Undoes the ten-thousandths scale: a stored 12500 becomes 1.25.
        return static_cast<double>(d.ints[row]) / 10000.0;
    case Storage::Date:
        // Dates come out as their stored millisecond count, not as days.
        return static_cast<double>(d.ints[row]);
    case Storage::Double:
        return d.doubles[row];
    case Storage::Decimal:
        return d.decimals[row].toDouble();
    case Storage::Text:
    case Storage::Binary:
        break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Hands out pointers into the table's own buffers without copying. They hold only while the table
// lives and no cells are appended. Test present[r] before using a value, because null cells carry
// fillers.
Table::ColumnView Table::columnView(std::size_t column) const
{
    const ColumnData &d = m_data.at(column);
    ColumnView v;
    v.type = m_columns[column].type;
    v.present = d.present.data();
    switch (d.storage) {
    case Storage::Bool:
    case Storage::Int:
    case Storage::Money:
    case Storage::Date:
        v.ints = d.ints.data();
        break;
    case Storage::Double:
        v.doubles = d.doubles.data();
        break;
    case Storage::Text:
        v.texts = d.texts.data();
        break;
    case Storage::Decimal:
        v.decimals = d.decimals.data();
        break;
    case Storage::Binary:
        v.bytes = d.bytes.data();
        break;
    }
    return v;
}

// The pointer refers to an element of the tables container, so adding or removing tables can leave
// it dangling. Null means there is no such table.
const Table *Database::table(std::string_view name) const
{
    for (const Table &t : tables)
        if (equalsIgnoreCase(t.name(), name))
            return &t;
    return nullptr;
}

// ---- equality indexes ------------------------------------------------------------------------

namespace {

// Rows of one integer-stored column grouped by value: the rows holding keys[k] are
// rows[offsets[k]] .. rows[offsets[k + 1] - 1], ascending.
struct EqualityIndex {
    // Row count at build time; rowsHolding rebuilds the index when the table's count differs.
    std::size_t builtForRows = 0;
    std::vector<std::int64_t> keys; // ascending, distinct
    // One entry longer than keys: the last one is the total number of rows listed, so offsets[k +
    // 1] exists for the last key too.
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> rows;
};

EqualityIndex buildEqualityIndex(const std::int64_t *ints, const std::uint8_t *present,
                                 std::size_t n)
{
    EqualityIndex index;
    index.builtForRows = n;
    std::size_t count = 0;
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t high = std::numeric_limits<std::int64_t>::min();
    for (std::size_t r = 0; r < n; ++r) {
        if (!present[r])
            continue;
        ++count;
        low = std::min(low, ints[r]);
        high = std::max(high, ints[r]);
    }
    index.rows.reserve(count);
    // With nothing but nulls there are no keys, and low and high still hold their starting
    // extremes, so the span below must not be computed.
    if (count == 0) {
        index.offsets.push_back(0);
        return index;
    }
    // Keys such as instrument ids span a small range: count them in place (linear, and stable,
    // so each key's rows stay ascending). A wide range falls back to a stable sort.
    const auto span = static_cast<unsigned __int128>(static_cast<__int128>(high) - low);
    // The difference of two 64-bit values can overflow 64 bits, hence the 128-bit span. The limit
    // keeps the counting array in proportion to the table: 1000 rows allow a span of up to 3023.
    if (span < 2 * static_cast<unsigned __int128>(n) + 1024) {
        const auto width = static_cast<std::size_t>(span) + 1;
        // Counts sit one place to the right, so that running sums turn them into start positions.
        // Values 5, 7, 5 give low 5, width 3 and counts 0, 2, 0, 1.
        std::vector<std::uint32_t> start(width + 1, 0);
        for (std::size_t r = 0; r < n; ++r)
            if (present[r])
                ++start[static_cast<std::size_t>(ints[r] - low) + 1];
        for (std::size_t k = 0; k < width; ++k) {
            // Here start[k + 1] is still a bare count and start[k] already a running sum, so this
            // test must come before the addition. The example yields keys 5 and 7 with offsets 0
            // and 2, then 3 as the closing entry.
            if (start[k + 1] != 0) {
                index.keys.push_back(low + static_cast<std::int64_t>(k));
                index.offsets.push_back(start[k]);
            }
            start[k + 1] += start[k];
        }
        index.offsets.push_back(static_cast<std::uint32_t>(count));
        index.rows.resize(count);
        // Each start now serves as the write position for its key and moves on with every row
        // placed; the offsets were copied out before. In the example the rows become 0, 2, 1.
        for (std::size_t r = 0; r < n; ++r)
            if (present[r])
                index.rows[start[static_cast<std::size_t>(ints[r] - low)]++] =
                    static_cast<std::uint32_t>(r);
    } else {
        for (std::size_t r = 0; r < n; ++r)
            if (present[r])
                index.rows.push_back(static_cast<std::uint32_t>(r));
        // Rows were gathered in ascending order, and a stable sort keeps that order among equal
        // values.
        std::stable_sort(index.rows.begin(), index.rows.end(),
                         [ints](std::uint32_t a, std::uint32_t b) { return ints[a] < ints[b]; });
        for (std::size_t i = 0; i < count; ++i) {
            // Equal values are now adjacent, so a new key begins wherever the value differs from
            // the last key recorded.
            if (i == 0 || ints[index.rows[i]] != index.keys.back()) {
                index.keys.push_back(ints[index.rows[i]]);
                index.offsets.push_back(static_cast<std::uint32_t>(i));
            }
        }
        index.offsets.push_back(static_cast<std::uint32_t>(count));
    }
    index.keys.shrink_to_fit();
    index.offsets.shrink_to_fit();
    return index;
}

} // namespace

// The mutex guards the whole list, because the const rowsHolding builds and replaces indexes in
// it. A column's entry stays null until its first lookup.
struct Table::EqualityIndexes {
    std::mutex mutex;
    std::vector<std::unique_ptr<EqualityIndex>> byColumn;
};

Table::IndexCache::IndexCache() : m_indexes(std::make_unique<EqualityIndexes>()) {}
// A copied table starts with an empty cache and rebuilds on demand. The indexes can be derived
// from the cells, and a mutex can't be copied.
Table::IndexCache::IndexCache(const IndexCache &) : IndexCache() {}
Table::IndexCache::IndexCache(IndexCache &&) noexcept = default;
Table::IndexCache &Table::IndexCache::operator=(const IndexCache &other)
{
    // Assignment replaces the cells this cache was built from, so the old indexes are dropped; on
    // self-assignment they still fit and stay.
    if (this != &other)
        m_indexes = std::make_unique<EqualityIndexes>();
    return *this;
}
Table::IndexCache &Table::IndexCache::operator=(IndexCache &&) noexcept = default;
Table::IndexCache::~IndexCache() = default;

Table::EqualityIndexes &Table::IndexCache::get() const
{
    if (!m_indexes) // only a moved-from table gets here
        m_indexes = std::make_unique<EqualityIndexes>();
    return *m_indexes;
}

// The value sought must be in stored form: 12500 for a money amount of 1.25, milliseconds for a
// date, 1 or 0 for a yes/no column. Rows come back ascending, and null cells are never among them,
// even when 0 is sought.
std::vector<std::uint32_t> Table::rowsHolding(std::size_t column, std::int64_t stored) const
{
    // Throws for a column number out of range, so the unchecked byColumn[column] further down is
    // within bounds.
    const ColumnView v = columnView(column);
    switch (storageFor(v.type)) {
    case Storage::Bool:
    case Storage::Int:
    case Storage::Money:
    case Storage::Date:
        break;
    default:
        throw std::invalid_argument("rowsHolding: column " + m_columns.at(column).name +
                                    " does not hold integers");
    }
    if (m_rowCount == 0)
        return {};

    EqualityIndexes &cache = m_indexCache.get();
    // Held until the result has been copied out, so that another thread can't replace the index
    // while it is being read.
    const std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.byColumn.size() < m_columns.size())
        cache.byColumn.resize(m_columns.size());
    std::unique_ptr<EqualityIndex> &index = cache.byColumn[column];
    // The row count is the only sign of staleness: appended rows cause a full rebuild at the next
    // lookup, so alternating appends and lookups is costly.
    if (!index || index->builtForRows != m_rowCount)
        index = std::make_unique<EqualityIndex>(buildEqualityIndex(v.ints, v.present, m_rowCount));

    // Finds the first key not below the value. With keys 5 and 7, a search for 6 stops at 7, and
    // the comparison turns that into an empty result.
    const auto found = std::lower_bound(index->keys.begin(), index->keys.end(), stored);
    if (found == index->keys.end() || *found != stored)
        return {};
    const auto k = static_cast<std::size_t>(found - index->keys.begin());
    // Copies the key's slice, so the result stays valid after the lock is released. With offsets
    // 0, 2, 3, key number 0 takes the first two entries of rows.
    return {index->rows.begin() + index->offsets[k], index->rows.begin() + index->offsets[k + 1]};
}

} // namespace korvane::jet
