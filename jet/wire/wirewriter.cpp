/*
 * Writes tables to a file descriptor as a stream of tagged records: the magic and a version byte,
 * then for a table a 'T' header, 'B' batches and a closing 'Z', and 'E' or 'X' at the end. Headers
 * and strings gather in m_data, while cells gather in per-column buffers until sendBatch() writes
 * both together. Callers go from begin() through tableHeader(), the rows and endTable() to end(),
 * and failure() may cut in at any point. A failed write clears m_ok, after which buffers are still
 * emptied but nothing more reaches the descriptor.
 */
#include "jet/wire/wire.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <sys/uio.h>
#include <unistd.h>

namespace korvane::jet::wire {

CellKind cellKindFor(ColumnType type)
{
    switch (type) {
    case ColumnType::Bool:
        return CellKind::Bool;
    case ColumnType::Byte:
    case ColumnType::Int16:
    case ColumnType::Int32:
    case ColumnType::Complex:
        return CellKind::Int32;
    case ColumnType::Money:
        return CellKind::Money;
    case ColumnType::Float:
    case ColumnType::Double:
        return CellKind::Double;
    case ColumnType::DateTime:
        return CellKind::Date;
    case ColumnType::Numeric:
        return CellKind::Decimal;
    case ColumnType::Text:
    case ColumnType::Memo:
    case ColumnType::Guid:
        return CellKind::Text;
    case ColumnType::Binary:
    case ColumnType::Ole:
        return CellKind::Bytes;
    }
    // A value that no case names is carried as plain bytes.
    return CellKind::Bytes;
}

void detail::ByteBuffer::grow(std::size_t needed)
{
    // Doubling keeps repeated appends cheap: from 256, a need of 300 gives 512, but a need of 5000
    // gives 5000.
    const std::size_t capacity = std::max({needed, m_capacity * 2, std::size_t{256}});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    // A first growth has nothing to copy, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

Writer::Writer(int fd) : m_fd(fd)
{
    m_data.reserve(std::size_t{64} << 10);
}

Writer::~Writer()
{
    // This sends what is in m_data; cells of a batch not yet sent are dropped.
    flush();
}

void Writer::misuse(const char *what)
{
    throw std::logic_error(std::string("the reader's output: ") + what);
}

void Writer::str(std::string_view s)
{
    const auto n = static_cast<std::uint32_t>(s.size());
    raw(&n, 4);
    raw(s.data(), s.size());
}

// Consumes the parts array as it goes, so the caller cannot use it again. A short write resumes
// where it stopped.
void Writer::writeAll(iovec *parts, int count)
{
    while (m_ok && count > 0) {
        // writev refuses more than IOV_MAX parts, so a longer list takes several calls.
        const ssize_t n = ::writev(m_fd, parts, std::min(count, IOV_MAX));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_ok = false;
            break;
        }
        // Past the parts written whole, into the one written in part.
        auto done = static_cast<std::size_t>(n);
        // With parts of 10 and 20 bytes and 15 written, the first is passed and the second resumes
        // 5 bytes in with 15 left. The >= also passes empty parts, so they cannot keep the loop
        // going.
        while (count > 0 && done >= parts->iov_len) {
            done -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char *>(parts->iov_base) + done;
            parts->iov_len -= done;
        }
    }
}

void Writer::flush()
{
    iovec part{const_cast<char *>(m_data.data()), m_data.size()};
    if (part.iov_len > 0)
        writeAll(&part, 1);
    m_data.clear();
}

void Writer::start()
{
    raw(magic, 4);
    m_started = true;
    flush();
}

void Writer::begin(JetVersion version)
{
    // start() may already have sent the magic, and it must appear once.
    if (!m_started)
        raw(magic, 4);
    m_started = m_begun = true;
    u8(version == JetVersion::Jet3 ? 3 : 4);
}

void Writer::tableHeader(std::string_view name, std::int64_t stored,
                         const std::vector<ColumnDef> &columnDefs,
                         const std::vector<IndexDef> &indexDefs)
{
    u8('T');
    str(name);
    raw(&stored, 8);
    const auto columns = static_cast<std::uint16_t>(columnDefs.size());
    raw(&columns, 2);
    for (const ColumnDef &c : columnDefs) {
        str(c.name);
        u8(static_cast<std::uint8_t>(c.type));
        raw(&c.size, 2);
        u8(c.precision);
        u8(c.scale);
    }
    const auto indexes = static_cast<std::uint16_t>(indexDefs.size());
    raw(&indexes, 2);
    for (const IndexDef &i : indexDefs) {
        str(i.name);
        // Bit 0 marks a unique index and bit 1 the primary key, so a unique primary key is 3.
        u8(static_cast<std::uint8_t>((i.unique ? 1 : 0) | (i.primaryKey ? 2 : 0)));
        u8(static_cast<std::uint8_t>(i.columns.size()));
        for (std::size_t k = 0; k < i.columns.size(); ++k) {
            const auto column = static_cast<std::uint16_t>(i.columns[k]);
            raw(&column, 2);
            // A column without an entry in ascending counts as ascending.
            u8(k < i.ascending.size() && !i.ascending[k] ? 0 : 1);
        }
    }
    m_columns.clear();
    m_columns.resize(columnDefs.size());
    for (std::size_t c = 0; c < columnDefs.size(); ++c) {
        m_columns[c].kind = cellKindFor(columnDefs[c].type);
        // Presence bits start clear, and text() sets the one for its row.
        m_columns[c].present.assign(batchRows / 8, 0);
    }
    m_cell = m_rowEnd = m_columns.data() + m_columns.size(); // no row begun
    m_batchRows = 0;
    m_batchBytes = 0;
}

void Writer::decimal(const Decimal &d)
{
    Column &c = next(CellKind::Decimal);
    c.values.putByte(d.scale);
    c.values.put(&d.unscaled, 16);
    m_batchBytes += 17;
}

void Writer::text(std::string_view s)
{
    // The end is tested first because m_cell must not be dereferenced there.
    if (m_cell != m_rowEnd && m_cell->kind != CellKind::Text && m_cell->kind != CellKind::Bytes)
        misuse("a text in a column of another kind");
    Column &c = next();
    c.present[m_bitByte] = static_cast<std::uint8_t>(c.present[m_bitByte] | m_bit);
    const auto n = static_cast<std::uint32_t>(s.size());
    c.lengths.put(&n, 4);
    c.values.put(s.data(), s.size());
    m_batchBytes += 4 + s.size();
}

void Writer::clearBatch()
{
    for (Column &c : m_columns) {
        // The bits must be zeroed because text() only ORs them in; a stale bit would mark a later
        // row's cell as present.
        std::fill(c.present.begin(), c.present.end(), 0);
        c.values.clear();
        c.lengths.clear();
    }
    m_batchRows = 0;
    m_batchBytes = 0;
}

void Writer::sendBatch()
{
    if (m_batchRows == 0)
        return;
    // Rounds up to whole bytes: 10 rows need 2.
    const std::size_t bitBytes = (m_batchRows + 7) / 8;
    std::size_t body = 0;
    for (const Column &c : m_columns)
        body += bitBytes + c.lengths.size() + c.values.size();
    // The length field has 32 bits. Checking before the tag is buffered keeps half a header out of
    // the stream.
    if (body > UINT32_MAX)
        throw std::length_error("a batch of rows is larger than the stream can carry");
    // The header goes with whatever is buffered before it, the columns straight from their
    // buffers.
    u8('B');
    const auto rows = static_cast<std::uint32_t>(m_batchRows);
    const auto bytes = static_cast<std::uint32_t>(body);
    raw(&rows, 4);
    raw(&bytes, 4);
    std::vector<iovec> parts;
    parts.reserve(1 + 3 * m_columns.size());
    // Taken after the header is appended, since growing m_data would move its bytes.
    parts.push_back({const_cast<char *>(m_data.data()), m_data.size()});
    for (Column &c : m_columns) {
        parts.push_back({c.present.data(), bitBytes});
        if (c.lengths.size() > 0)
            parts.push_back({const_cast<char *>(c.lengths.data()), c.lengths.size()});
        if (c.values.size() > 0)
            parts.push_back({const_cast<char *>(c.values.data()), c.values.size()});
    }
    writeAll(parts.data(), static_cast<int>(parts.size()));
    m_data.clear();
    clearBatch();
}

void Writer::endTable(std::uint64_t rows)
{
    if (m_cell != m_rowEnd)
        misuse("a row with too few cells");
    // The last, partly filled batch has to precede the 'Z'.
    sendBatch();
    m_columns.clear();
    m_cell = m_rowEnd = nullptr;
    u8('Z');
    raw(&rows, 8);
}

void Writer::failure(std::string_view message)
{
    // Rows not yet sent are discarded, so the message follows the last complete record. The cell
    // pointers are reset along with the columns they point into.
    clearBatch();
    m_columns.clear();
    m_cell = m_rowEnd = nullptr;
    if (!m_started)
        raw(magic, 4);
    if (!m_begun)
        u8(0); // no version: the failure came first
    m_started = m_begun = true;
    u8('X');
    str(message);
    flush();
}

void Writer::end()
{
    u8('E');
    flush();
}

} // namespace korvane::jet::wire
