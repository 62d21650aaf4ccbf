#include "jet/wire/wire.h"

#include "jet/columnsize.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace korvane::jet::wire {

namespace detail {

// Thrown by the cursor when a record is not complete yet: the decoder waits for more bytes.
struct Incomplete {};

// Rows reserved up front at most, whatever count the table states (about 256 MB of cells).
constexpr std::size_t reserveBudgetBytes = std::size_t{256} << 20;

class Cursor {
public:
    explicit Cursor(std::string_view s) : m_p(s.data()), m_end(s.data() + s.size()) {}

    std::size_t left() const { return static_cast<std::size_t>(m_end - m_p); }
    void need(std::size_t n) const
    {
        if (left() < n)
            throw Incomplete{};
    }
    std::uint8_t u8()
    {
        need(1);
        return static_cast<std::uint8_t>(*m_p++);
    }
    template <typename T> T fixed()
    {
        need(sizeof(T));
        T v;
        std::memcpy(&v, m_p, sizeof(T));
        m_p += sizeof(T);
        return v;
    }
    // The next n bytes.
    const char *take(std::size_t n)
    {
        need(n);
        const char *p = m_p;
        m_p += n;
        return p;
    }
    std::string_view str()
    {
        const auto n = fixed<std::uint32_t>();
        return {take(n), n};
    }

private:
    const char *m_p;
    const char *m_end;
};

} // namespace detail

namespace {

using detail::Cursor;
using detail::Incomplete;
using detail::reserveBudgetBytes;

// The receive buffer starts small, for the short streams of a listing, and the first time it
// fills takes one huge page, which a read of the reader's pipe (up to a megabyte) fits in twice.
constexpr std::size_t firstBufferBytes = std::size_t{128} << 10;
constexpr std::size_t receiveBufferBytes = std::size_t{2} << 20;

// Rows whose room is mapped at a time.
constexpr std::size_t mapAhead = 32768;

Table readTableHeader(Cursor &in)
{
    std::string name(in.str());
    const auto stored = in.fixed<std::int64_t>();
    const auto columnCount = in.fixed<std::uint16_t>();
    std::vector<ColumnDef> columns;
    for (unsigned c = 0; c < columnCount; ++c) {
        ColumnDef def;
        def.name = std::string(in.str());
        const std::uint8_t type = in.u8();
        if (!isColumnType(type))
            throw FormatError("a column has an unknown type");
        def.type = static_cast<ColumnType>(type);
        def.size = in.fixed<std::uint16_t>();
        def.precision = in.u8();
        def.scale = in.u8();
        columns.push_back(std::move(def));
    }
    Table table(std::move(name), std::move(columns));
    table.setStoredRowCount(stored);
    const auto indexCount = in.fixed<std::uint16_t>();
    for (unsigned i = 0; i < indexCount; ++i) {
        IndexDef index;
        index.name = std::string(in.str());
        const std::uint8_t flags = in.u8();
        index.unique = (flags & 1) != 0;
        index.primaryKey = (flags & 2) != 0;
        const std::uint8_t keys = in.u8();
        for (unsigned k = 0; k < keys; ++k) {
            const auto column = in.fixed<std::uint16_t>();
            if (column >= columnCount)
                throw FormatError("an index names a column that does not exist");
            index.columns.push_back(column);
            index.ascending.push_back(in.u8() != 0);
        }
        table.addIndex(std::move(index));
    }
    return table;
}

// Thrown for a batch whose cells do not fill exactly the bytes it states.
[[noreturn]] void batchTooShort()
{
    throw FormatError("a batch of rows is shorter than its cells");
}

// Whether row r's presence bit is set.
inline bool hasValue(const std::uint8_t *bits, std::size_t r)
{
    return (bits[r >> 3] >> (r & 7) & 1) != 0;
}

// Bytes a fixed-width kind's value takes in a batch; 0 for texts and bytes.
std::size_t valueWidth(CellKind kind)
{
    switch (kind) {
    case CellKind::Bool:
        return 1;
    case CellKind::Int32:
        return 4;
    case CellKind::Money:
    case CellKind::Double:
    case CellKind::Date:
        return 8;
    case CellKind::Decimal:
        return 17;
    case CellKind::Text:
    case CellKind::Bytes:
        return 0;
    }
    return 0;
}

// Reads a value of type T from possibly unaligned bytes.
template <typename T> T load(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Fills the cells of a fixed-width column: `values` holds one value per row with its presence
// bit set, in row order; a row without one gets presence 0 and value 0 (valueRoom: the column's
// room for the batch's values, cleared first). The common case, every row with a value, is a
// straight run.
template <typename Store>
void fillFixed(const std::uint8_t *bits, std::size_t rows, const char *values, std::size_t width,
               bool full, std::uint8_t *present, void *valueRoom, Store &&store)
{
    if (full) {
        std::memset(present, 1, rows);
        for (std::size_t r = 0; r < rows; ++r)
            store(r, values + r * width);
        return;
    }
    std::memset(valueRoom, 0, rows * 8);
    for (std::size_t r = 0; r < rows; ++r) {
        present[r] = hasValue(bits, r) ? 1 : 0;
        if (present[r] == 0)
            continue;
        store(r, values);
        values += width;
    }
}

// Bits set in each byte value.
constexpr auto bitCounts = [] {
    std::array<std::uint8_t, 256> counts{};
    for (unsigned v = 0; v < 256; ++v)
        for (unsigned b = v; b != 0; b &= b - 1)
            ++counts[v];
    return counts;
}();

// Appends one column of a batch to the table.
void appendColumn(Cursor &body, CellKind kind, Table &table, std::size_t column, std::size_t rows)
{
    const std::size_t bitBytes = (rows + 7) / 8;
    if (body.left() < bitBytes)
        batchTooShort();
    const auto *bits = reinterpret_cast<const std::uint8_t *>(body.take(bitBytes));
    std::size_t count = 0;
    for (std::size_t i = 0; i < bitBytes; ++i)
        count += bitCounts[bits[i]];
    if (rows % 8 != 0 && (bits[bitBytes - 1] >> (rows % 8)) != 0)
        throw FormatError("a batch of rows marks a value past its last row");
    const bool full = count == rows;

    const std::size_t width = valueWidth(kind);
    if (width > 0) {
        if (body.left() / width < count)
            batchTooShort();
        const char *values = body.take(count * width);
        if (kind == CellKind::Decimal) {
            for (std::size_t r = 0; r < rows; ++r) {
                if (!hasValue(bits, r)) {
                    table.appendNullCell(column);
                    continue;
                }
                Decimal d;
                d.scale = static_cast<std::uint8_t>(*values);
                d.unscaled = load<__int128>(values + 1);
                table.appendDecimalCell(column, d);
                values += 17;
            }
            return;
        }
        const Table::FixedCells cells = table.appendFixedCells(column, rows);
        std::int64_t *ints = cells.ints;
        switch (kind) {
        case CellKind::Bool:
            fillFixed(bits, rows, values, 1, full, cells.present, ints,
                      [ints](std::size_t r, const char *v) { ints[r] = *v != 0 ? 1 : 0; });
            break;
        case CellKind::Int32:
            fillFixed(bits, rows, values, 4, full, cells.present, ints,
                      [ints](std::size_t r, const char *v) { ints[r] = load<std::int32_t>(v); });
            break;
        case CellKind::Money:
            fillFixed(bits, rows, values, 8, full, cells.present, ints,
                      [ints](std::size_t r, const char *v) { ints[r] = load<std::int64_t>(v); });
            break;
        case CellKind::Date:
            fillFixed(bits, rows, values, 8, full, cells.present, ints,
                      [ints](std::size_t r, const char *v) {
                          ints[r] = DateTime::fromJetDouble(load<double>(v)).msecs;
                      });
            break;
        case CellKind::Double:
            if (full) {
                std::memset(cells.present, 1, rows);
                std::memcpy(cells.doubles, values, rows * sizeof(double));
            } else {
                fillFixed(
                    bits, rows, values, 8, false, cells.present, cells.doubles,
                    [d = cells.doubles](std::size_t r, const char *v) { d[r] = load<double>(v); });
            }
            break;
        default:
            break;
        }
        return;
    }

    // Texts and bytes: the lengths, then the values' bytes.
    if (body.left() / 4 < count)
        batchTooShort();
    const char *lengths = body.take(count * 4);
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += load<std::uint32_t>(lengths + i * 4);
    if (body.left() < total)
        batchTooShort();
    const char *bytes = body.take(static_cast<std::size_t>(total));
    for (std::size_t r = 0; r < rows; ++r) {
        if (!hasValue(bits, r)) {
            table.appendNullCell(column);
            continue;
        }
        const std::string_view value(bytes, load<std::uint32_t>(lengths));
        lengths += 4;
        bytes += value.size();
        if (kind == CellKind::Text)
            table.appendTextCell(column, value);
        else
            table.appendBytesCell(column, value);
    }
}

} // namespace

Decoder::Decoder() = default;

Decoder::~Decoder()
{
    if (m_data != nullptr)
        korvane::jet::detail::freeColumn(m_data, m_capacity);
}

void Decoder::feed(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::span<char> space = room();
        const std::size_t n = std::min(space.size(), bytes.size());
        std::memcpy(space.data(), bytes.data(), n);
        received(n);
        bytes.remove_prefix(n);
    }
}

std::span<char> Decoder::room()
{
    constexpr std::size_t minRoom = std::size_t{64} << 10;
    if (m_capacity - m_end < minRoom) {
        // The undecoded bytes (the start of one record, normally a fraction of the buffer) go to
        // the front; the buffer grows only with bytes actually received.
        const std::size_t pending = m_end - m_begin;
        std::size_t capacity = m_capacity == 0                   ? firstBufferBytes
                               : m_capacity < receiveBufferBytes ? receiveBufferBytes
                                                                 : m_capacity;
        if (pending + minRoom > capacity)
            capacity = std::max(pending + minRoom, capacity * 2);
        if (capacity != m_capacity) {
            char *data = static_cast<char *>(korvane::jet::detail::allocateColumn(capacity));
            if (pending > 0)
                std::memcpy(data, m_data + m_begin, pending);
            if (m_data != nullptr)
                korvane::jet::detail::freeColumn(m_data, m_capacity);
            m_data = data;
            m_capacity = capacity;
        } else if (pending > 0) {
            std::memmove(m_data, m_data + m_begin, pending);
        }
        m_begin = 0;
        m_end = pending;
    }
    return {m_data + m_end, m_capacity - m_end};
}

void Decoder::received(std::size_t n)
{
    if (n > m_capacity - m_end)
        throw std::out_of_range("more bytes received than there was room for");
    m_end += n;
    std::size_t pos = m_begin;
    decodeFrom(std::string_view(m_data, m_end), pos);
    m_begin = pos;
    if (m_begin == m_end)
        m_begin = m_end = 0;
}

// Decodes every complete record of data from pos on, moving pos past them.
void Decoder::decodeFrom(std::string_view data, std::size_t &pos)
{
    for (;;) {
        Cursor in(data.substr(pos));
        const std::size_t before = in.left();
        try {
            if (!step(in))
                break;
        } catch (const Incomplete &) {
            break;
        }
        pos += before - in.left();
    }
}

bool Decoder::step(Cursor &in)
{
    if (m_ended) {
        if (in.left() != 0)
            throw FormatError("bytes follow the end of the stream");
        return false;
    }
    if (!m_started) {
        const std::uint32_t signature = in.fixed<std::uint32_t>();
        if (std::memcmp(&signature, magic, 4) != 0)
            throw FormatError("the reader's output does not start with its signature");
        const std::uint8_t version = in.u8();
        if (version != 0 && version != 3 && version != 4)
            throw FormatError("the reader's output names an unknown Jet version");
        m_db.version = version == 3 ? JetVersion::Jet3 : JetVersion::Jet4;
        m_versionKnown = version != 0;
        m_started = true;
        return true;
    }
    const std::uint8_t tag = in.u8();
    if (!m_versionKnown && tag != 'X')
        throw FormatError("the reader's output holds data without a Jet version");
    switch (tag) {
    case 'T': {
        if (m_current != nullptr)
            throw FormatError("a table starts before the previous one ended");
        Table table = readTableHeader(in);
        m_db.tables.push_back(std::move(table));
        m_current = &m_db.tables.back();
        m_mapped = 0;
        m_kinds.clear();
        for (const ColumnDef &c : m_current->columns())
            m_kinds.push_back(cellKindFor(c.type));
        return true;
    }
    case 'B': {
        if (m_current == nullptr)
            throw FormatError("rows outside any table");
        const auto rows = in.fixed<std::uint32_t>();
        const auto bytes = in.fixed<std::uint32_t>();
        Cursor body(std::string_view(in.take(bytes), bytes));
        if (rows == 0 || rows > maxBatchRows)
            throw FormatError("a batch with no rows or more than a batch holds");
        if (body.left() / ((rows + 7) / 8) < m_kinds.size())
            batchTooShort(); // not even the presence bits are there
        // Room for the rows is reserved from the stated count when the first rows come (a
        // listing of the tables sends none), within a fixed budget: the count comes from the
        // file.
        if (m_current->rowCount() == 0 && m_current->storedRowCount() > 0 && !m_kinds.empty()) {
            const std::size_t budgetRows = reserveBudgetBytes / (16 * m_kinds.size());
            m_current->reserve(std::min<std::size_t>(
                static_cast<std::size_t>(m_current->storedRowCount()), budgetRows));
        }
        // The room of the rows to come is mapped ahead of them, so that a stated count larger
        // than the rows sent costs no memory.
        const std::size_t before = m_current->rowCount();
        if (before + rows > m_mapped && !m_kinds.empty()) {
            const std::size_t to = std::max(before + rows, m_mapped + mapAhead);
            m_current->mapRows(m_mapped, to);
            m_mapped = to;
        }
        try {
            for (std::size_t c = 0; c < m_kinds.size(); ++c)
                appendColumn(body, m_kinds[c], *m_current, c, rows);
            m_current->endRows(rows);
        } catch (const std::invalid_argument &e) {
            throw FormatError(e.what());
        }
        if (body.left() != 0)
            throw FormatError("a batch of rows is longer than its cells");
        return true;
    }
    case 'Z':
        if (m_current == nullptr)
            throw FormatError("a table end outside any table");
        if (in.fixed<std::uint64_t>() != m_current->rowCount())
            throw FormatError("a table's row count does not match its rows");
        m_current = nullptr;
        return true;
    case 'X':
        throw ReaderFailure(std::string(in.str()));
    case 'E':
        if (m_current != nullptr)
            throw FormatError("the stream ends inside a table");
        m_ended = true;
        return true;
    default:
        throw FormatError("an unknown record in the reader's output");
    }
}

Database Decoder::finish()
{
    if (!m_ended)
        throw FormatError(m_started || m_end > m_begin
                              ? "the reader's output ends in the middle of the data"
                              : "the reader produced no output");
    return std::move(m_db);
}

Database decode(std::string_view stream)
{
    Decoder d;
    d.feed(stream);
    return d.finish();
}

} // namespace korvane::jet::wire
