#include "jet/wire/wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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
    return CellKind::Bytes;
}

Writer::Writer(int fd) : m_fd(fd)
{
    grow(flushAt + 4096);
}

void Writer::grow(std::size_t needed)
{
    const std::size_t capacity = std::max(needed, m_capacity * 2);
    auto data = std::make_unique<char[]>(capacity);
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

Writer::~Writer()
{
    flush();
}

void Writer::str(std::string_view s)
{
    const auto n = static_cast<std::uint32_t>(s.size());
    raw(&n, 4);
    raw(s.data(), s.size());
}

void Writer::flush()
{
    const char *p = m_data.get();
    std::size_t left = m_size;
    while (m_ok && left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    m_size = 0;
    m_rowStart = npos;
}

void Writer::start()
{
    raw(magic, 4);
    m_started = true;
    flush();
}

void Writer::begin(JetVersion version)
{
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
        u8(static_cast<std::uint8_t>((i.unique ? 1 : 0) | (i.primaryKey ? 2 : 0)));
        u8(static_cast<std::uint8_t>(i.columns.size()));
        for (std::size_t k = 0; k < i.columns.size(); ++k) {
            const auto column = static_cast<std::uint16_t>(i.columns[k]);
            raw(&column, 2);
            u8(k < i.ascending.size() && !i.ascending[k] ? 0 : 1);
        }
    }
}

void Writer::decimal(const Decimal &d)
{
    u8(1);
    u8(d.scale);
    raw(&d.unscaled, 16);
}

void Writer::text(std::string_view s)
{
    u8(1);
    str(s);
}

void Writer::endTable(std::uint64_t rows)
{
    m_rowStart = npos;
    u8('Z');
    raw(&rows, 8);
}

void Writer::failure(std::string_view message)
{
    if (m_rowStart != npos)
        m_size = m_rowStart; // drop the unfinished row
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
