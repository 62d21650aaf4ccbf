#include "jet/wire.h"

#include <algorithm>
#include <cstring>

namespace korvane::jet::wire {

namespace {

class Cursor {
public:
    explicit Cursor(std::string_view s) : m_p(s.data()), m_end(s.data() + s.size()) {}

    std::size_t left() const { return static_cast<std::size_t>(m_end - m_p); }
    void need(std::size_t n) const
    {
        if (left() < n)
            throw FormatError("the reader's output ends in the middle of a record");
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

Table readTableHeader(Cursor &in)
{
    std::string name(in.str());
    const auto stored = in.fixed<std::int64_t>();
    const auto columnCount = in.fixed<std::uint16_t>();
    in.need(columnCount); // every column takes at least one byte: bounds the reservation
    std::vector<ColumnDef> columns;
    columns.reserve(columnCount);
    for (unsigned c = 0; c < columnCount; ++c) {
        ColumnDef def;
        def.name = std::string(in.str());
        def.type = static_cast<ColumnType>(in.u8());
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

Value readCell(Cursor &in, CellKind kind)
{
    const std::uint8_t present = in.u8();
    if (present == 0)
        return std::monostate{};
    if (present != 1)
        throw FormatError("a cell has an invalid marker");
    switch (kind) {
    case CellKind::Bool:
        return in.u8() != 0;
    case CellKind::Int32:
        return static_cast<std::int64_t>(in.fixed<std::int32_t>());
    case CellKind::Money:
        return core::Currency::fromRaw(in.fixed<std::int64_t>());
    case CellKind::Double:
        return in.fixed<double>();
    case CellKind::Date:
        return DateTime::fromJetDouble(in.fixed<double>());
    case CellKind::Decimal: {
        Decimal d;
        d.scale = in.u8();
        d.unscaled = in.fixed<__int128>();
        return d;
    }
    case CellKind::Text:
        return std::string(in.str());
    case CellKind::Bytes: {
        const std::string_view s = in.str();
        return Bytes(s.begin(), s.end());
    }
    }
    throw FormatError("a cell of an unknown kind");
}

} // namespace

Database decode(std::string_view stream)
{
    Cursor in(stream);
    in.need(5);
    if (std::memcmp(stream.data(), magic, 4) != 0)
        throw FormatError("the reader's output does not start with its signature");
    in.fixed<std::uint32_t>();
    Database db;
    const std::uint8_t version = in.u8();
    if (version != 3 && version != 4)
        throw FormatError("the reader's output names an unknown Jet version");
    db.version = version == 3 ? JetVersion::Jet3 : JetVersion::Jet4;

    Table *current = nullptr;
    std::vector<CellKind> kinds;
    std::vector<Value> row;
    for (;;) {
        const std::uint8_t tag = in.u8();
        switch (tag) {
        case 'T': {
            if (current != nullptr)
                throw FormatError("a table starts before the previous one ended");
            db.tables.push_back(readTableHeader(in));
            current = &db.tables.back();
            kinds.clear();
            for (const ColumnDef &c : current->columns())
                kinds.push_back(cellKindFor(c.type));
            row.assign(kinds.size(), Value{});
            // Reserve from the stated count, but never beyond what the bytes received can hold.
            if (current->storedRowCount() > 0 && !kinds.empty()) {
                const std::size_t possible = in.left() / (1 + kinds.size());
                current->reserve(std::min<std::size_t>(
                    static_cast<std::size_t>(current->storedRowCount()), possible));
            }
            break;
        }
        case 'R':
            if (current == nullptr)
                throw FormatError("a row outside any table");
            for (std::size_t c = 0; c < kinds.size(); ++c)
                row[c] = readCell(in, kinds[c]);
            current->appendRow(row);
            break;
        case 'Z': {
            if (current == nullptr)
                throw FormatError("a table end outside any table");
            if (in.fixed<std::uint64_t>() != current->rowCount())
                throw FormatError("a table's row count does not match its rows");
            current = nullptr;
            break;
        }
        case 'X':
            throw ReaderFailure(std::string(in.str()));
        case 'E':
            if (current != nullptr)
                throw FormatError("the stream ends inside a table");
            if (in.left() != 0)
                throw FormatError("bytes follow the end of the stream");
            return db;
        default:
            throw FormatError("an unknown record in the reader's output");
        }
    }
}

} // namespace korvane::jet::wire
