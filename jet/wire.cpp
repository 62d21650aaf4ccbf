#include "jet/wire/wire.h"

#include "jet/columnsize.h"

#include <algorithm>
#include <cstring>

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
    std::string_view str()
    {
        const auto n = fixed<std::uint32_t>();
        need(n);
        std::string_view s(m_p, n);
        m_p += n;
        return s;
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

// Appends one cell straight into the table's column storage; throws Incomplete when the cell is
// not all there yet.
void appendCell(Cursor &in, CellKind kind, Table &table, std::size_t column)
{
    const std::uint8_t present = in.u8();
    if (present == 0) {
        table.appendNullCell(column);
        return;
    }
    if (present != 1)
        throw FormatError("a cell has an invalid marker");
    switch (kind) {
    case CellKind::Bool:
        table.appendBoolCell(column, in.u8() != 0);
        return;
    case CellKind::Int32:
        table.appendIntCell(column, in.fixed<std::int32_t>());
        return;
    case CellKind::Money:
        table.appendMoneyCell(column, in.fixed<std::int64_t>());
        return;
    case CellKind::Double:
        table.appendDoubleCell(column, in.fixed<double>());
        return;
    case CellKind::Date:
        table.appendDateCell(column, DateTime::fromJetDouble(in.fixed<double>()));
        return;
    case CellKind::Decimal: {
        Decimal d;
        d.scale = in.u8();
        d.unscaled = in.fixed<__int128>();
        table.appendDecimalCell(column, d);
        return;
    }
    case CellKind::Text:
        table.appendTextCell(column, in.str());
        return;
    case CellKind::Bytes:
        table.appendBytesCell(column, in.str());
        return;
    }
}

} // namespace

Decoder::Decoder() = default;
Decoder::~Decoder() = default;

void Decoder::feed(std::string_view bytes)
{
    if (m_ended && !bytes.empty())
        throw FormatError("bytes follow the end of the stream");
    // Records are decoded straight from the bytes received; only a record cut at the end of a
    // piece is kept, and completed from the next piece a few kilobytes at a time, after which
    // decoding goes back to the bytes themselves.
    std::size_t next = 0; // the first byte of `bytes` not yet decoded
    if (m_pos < m_buffer.size()) {
        const std::size_t keptEnd = m_buffer.size();
        while (next < bytes.size()) {
            const std::size_t take = std::min<std::size_t>(bytes.size() - next, 4096);
            m_buffer.append(bytes.substr(next, take));
            next += take;
            decodeFrom(m_buffer, m_pos);
            if (m_pos >= keptEnd) {
                // The cut record is whole: what of the new bytes is left undecoded lies at the
                // end of the buffer.
                next -= m_buffer.size() - m_pos;
                m_buffer.clear();
                m_pos = 0;
                break;
            }
        }
        if (m_pos < m_buffer.size())
            return; // still cut: every new byte is in the buffer
    }
    decodeFrom(bytes, next);
    m_buffer.assign(bytes.substr(next));
    m_pos = 0;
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
        m_kinds.clear();
        for (const ColumnDef &c : m_current->columns())
            m_kinds.push_back(cellKindFor(c.type));
        return true;
    }
    case 'R': {
        if (m_current == nullptr)
            throw FormatError("a row outside any table");
        // Room for the rows is reserved from the stated count when the first row comes (a listing
        // of the tables sends none), within a fixed budget: the count comes from the file.
        if (m_current->rowCount() == 0 && m_current->storedRowCount() > 0 && !m_kinds.empty()) {
            const std::size_t budgetRows = reserveBudgetBytes / (16 * m_kinds.size());
            m_current->reserve(std::min<std::size_t>(
                static_cast<std::size_t>(m_current->storedRowCount()), budgetRows));
            m_current->mapRows(0, mapAhead);
        }
        // Cells go into the table as they are read; a row cut at the end of the bytes received
        // so far is taken out again, and read whole once the rest has come.
        try {
            for (std::size_t c = 0; c < m_kinds.size(); ++c)
                appendCell(in, m_kinds[c], *m_current, c);
        } catch (const Incomplete &) {
            m_current->dropUnfinishedRow();
            throw;
        }
        m_current->endRow();
        // The room of the rows to come is mapped as rows arrive, so that a stated count larger
        // than the rows sent costs no memory.
        if (m_current->rowCount() % mapAhead == 0)
            m_current->mapRows(m_current->rowCount(), m_current->rowCount() + mapAhead);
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
        throw FormatError(m_started || !m_buffer.empty()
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
