// korvane-jetread [--no-rows] FILE [TABLE...]: the short-lived reader process. Opens FILE
// read-only with libmdb, reads the named tables (every user table when none is named) and writes
// them to standard output in the stream format of jet/wire.h; with --no-rows only the tables'
// definitions, each followed by the end of its rows. The client runs it under a memory and a time
// limit, so that what libmdb does on a damaged file (endless loops, runaway allocation) cannot
// reach the program.
//
// Rows are fetched with nothing bound and every value is decoded from its stored bytes: libmdb's
// text conversion is slow and loses information (null vs "", dates outside 1899..4637).

#include "jet/columnsize.h"
#include "jet/mdbdecode.h"
#include "jet/table.h"
#include "jet/wire.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <mdbtools.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace korvane::jet;
namespace dec = korvane::jet::mdbdecode;

// A reason to stop: the message goes to the client as the failure record.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void damaged(const std::string &table, const std::string &what)
{
    throw Failure("the file is damaged: table \"" + table + "\": " + what);
}

bool startsWithMSys(const char *name)
{
    return ::strncasecmp(name, "MSys", 4) == 0;
}

// Single-byte text of a Jet 3 file in its code page.
class Jet3Text {
public:
    explicit Jet3Text(int codePage)
    {
        if (codePage != 0 && codePage != 1252) {
            const std::string name = "CP" + std::to_string(codePage);
            m_iconv = ::iconv_open("UTF-8", name.c_str());
        }
    }
    ~Jet3Text()
    {
        if (m_iconv != reinterpret_cast<iconv_t>(-1))
            ::iconv_close(m_iconv);
    }
    Jet3Text(const Jet3Text &) = delete;
    Jet3Text &operator=(const Jet3Text &) = delete;

    std::string decode(const std::uint8_t *p, std::size_t n)
    {
        if (m_iconv == reinterpret_cast<iconv_t>(-1))
            return dec::cp1252Text(p, n);
        std::string out(n * 4 + 4, '\0');
        char *in = reinterpret_cast<char *>(const_cast<std::uint8_t *>(p));
        std::size_t inLeft = n;
        char *o = out.data();
        std::size_t outLeft = out.size();
        ::iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            if (::iconv(m_iconv, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1))
                break;
            if (errno == E2BIG || outLeft < 3)
                break;
            // A byte the code page does not define: show U+FFFD and go on.
            ++in;
            --inLeft;
            std::memcpy(o, "\xEF\xBF\xBD", 3);
            o += 3;
            outLeft -= 3;
        }
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t m_iconv = reinterpret_cast<iconv_t>(-1);
};

struct ColumnPlan {
    MdbColumn *col = nullptr;
    ColumnType type = ColumnType::Text;
    int fixedSize = 0; // bytes a fixed column needs, 0 for variable ones
};

// libmdb follows a table's used-pages pointer without checking that the row it names exists: a
// pointer to a missing row, or to a page that is no data page, makes it take a map from arbitrary
// bytes and fault in mdb_map_find_next. Checked before libmdb follows it, through libmdb's own
// page read (which decodes an encoded file) into its second buffer, which nothing holds yet.
void checkUsageMap(MdbHandle *mdb, unsigned long tdefPage, const std::string &what)
{
    const auto pageSize = static_cast<std::size_t>(mdb->fmt->pg_size);
    const unsigned char *page = mdb->alt_pg_buf;
    auto bad = [&] { throw Failure("the file is damaged: " + what + ": its page map is missing"); };
    if (mdb_read_alt_pg(mdb, tdefPage) != static_cast<ssize_t>(pageSize) || page[0] != 0x02)
        bad();
    const std::uint32_t pointer = dec::u32(page + mdb->fmt->tab_usage_map_offset);
    const unsigned row = pointer & 0xFF;
    if (mdb_read_alt_pg(mdb, pointer >> 8) != static_cast<ssize_t>(pageSize) || page[0] != 0x01)
        bad();
    const std::size_t countAt = mdb->fmt->row_count_offset;
    const unsigned rows = dec::u16(page + countAt);
    if (row >= rows || countAt + 2 + 2 * std::size_t{rows} > pageSize)
        bad();
    const std::size_t start = dec::u16(page + countAt + 2 + 2 * row) & 0x1FFF;
    const std::size_t end = row == 0 ? pageSize : dec::u16(page + countAt + 2 * row) & 0x1FFF;
    // A map is a type byte and a page number at least.
    if (end > pageSize || start + 5 > end)
        bad();
}

class TableReader {
public:
    TableReader(MdbHandle *mdb, wire::Writer &out, Jet3Text &jet3, bool withRows)
        : m_mdb(mdb), m_out(out), m_jet3(jet3), m_jet4(!IS_JET3(mdb)), m_withRows(withRows)
    {
    }

    void read(MdbCatalogEntry *entry)
    {
        m_name = entry->object_name;
        checkUsageMap(m_mdb, entry->table_pg, "table \"" + m_name + "\"");
        std::unique_ptr<MdbTableDef, void (*)(MdbTableDef *)> table(mdb_read_table(entry),
                                                                    mdb_free_tabledef);
        if (!table)
            damaged(m_name, "its definition cannot be read");
        if (!mdb_read_columns(table.get()) || table->columns->len != table->num_cols)
            damaged(m_name, "its columns cannot be read");
        // Must follow mdb_read_columns at once: it continues from the page position that leaves.
        // Its result is NULL even on success; the list is in table->indices.
        mdb_read_indices(table.get());

        std::vector<ColumnDef> defs;
        m_plan.clear();
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
            ColumnDef d;
            d.name = col->name;
            d.type = static_cast<ColumnType>(col->col_type);
            d.size = static_cast<std::uint16_t>(col->col_size);
            if (d.type == ColumnType::Numeric) {
                // libmdb's names for these two bytes are swapped: col_scale holds the precision.
                d.precision = static_cast<std::uint8_t>(col->col_scale);
                d.scale = static_cast<std::uint8_t>(col->col_prec);
                if (d.scale > 38)
                    damaged(m_name, "a decimal column has an impossible scale");
            }
            ColumnPlan p{col, d.type, col->is_fixed ? fixedColumnSize(d.type) : 0};
            m_plan.push_back(p);
            defs.push_back(std::move(d));
        }
        std::vector<IndexDef> indexes;
        if (table->indices) {
            for (unsigned i = 0; i < table->indices->len; ++i) {
                auto *idx = static_cast<MdbIndex *>(g_ptr_array_index(table->indices, i));
                if (idx->num_keys == 0)
                    continue; // a relationship's placeholder, not an index over columns
                IndexDef def;
                def.name = idx->name;
                def.unique = (idx->flags & MDB_IDX_UNIQUE) != 0;
                def.primaryKey = idx->index_type == 1;
                for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                    const int column = idx->key_col_num[k] - 1; // libmdb counts from 1
                    if (column < 0 || column >= static_cast<int>(table->num_cols))
                        damaged(m_name, "an index names a column that does not exist");
                    def.columns.push_back(column);
                    def.ascending.push_back(idx->key_col_order[k] == MDB_ASC);
                }
                indexes.push_back(std::move(def));
            }
        }
        m_out.tableHeader(m_name, table->num_rows, defs, indexes);
        const std::uint64_t rows = m_withRows ? readRows(table.get()) : 0;
        m_out.endTable(rows);
    }

private:
    std::uint64_t readRows(MdbTableDef *table)
    {
        const int rowCountOffset = m_mdb->fmt->row_count_offset;
        const int pageSize = static_cast<int>(m_mdb->fmt->pg_size);
        std::vector<MdbField> fields(table->num_cols);
        std::uint64_t rows = 0;
        mdb_rewind_table(table);
        while (mdb_read_next_dpg(table)) {
            const unsigned char *page = m_mdb->pg_buf;
            const int count = mdb_get_int16(m_mdb->pg_buf, rowCountOffset);
            if (rowCountOffset + 2 + count * 2 > pageSize)
                damaged(m_name, "a data page states more rows than it can hold");
            for (int r = 0; r < count; ++r) {
                const int rawStart = dec::u16(page + rowCountOffset + 2 + r * 2);
                if (rawStart & 0x4000)
                    continue; // deleted
                int start = 0;
                std::size_t size = 0;
                if (mdb_find_row(m_mdb, r, &start, &size) != 0 || size == 0)
                    damaged(m_name, "a row's position on page " +
                                        std::to_string(table->cur_phys_pg) + " is invalid");
                start &= 0x1FFF;
                if (mdb_crack_row(table, start, size, fields.data()) < 0)
                    damaged(m_name, "a row on page " + std::to_string(table->cur_phys_pg) +
                                        " cannot be taken apart");
                m_out.beginRow();
                for (std::size_t c = 0; c < m_plan.size(); ++c)
                    writeCell(m_plan[c], fields[c], start, size);
                ++rows;
                if (!m_out.ok())
                    throw Failure("the client stopped reading");
            }
        }
        return rows;
    }

    void writeCell(const ColumnPlan &p, const MdbField &f, int rowStart, std::size_t rowSize)
    {
        if (p.type == ColumnType::Bool) {
            // Yes/No has no bytes: its null-mask bit is the value.
            m_out.boolean(!f.is_null);
            return;
        }
        if (f.is_null) {
            m_out.null();
            return;
        }
        if (f.siz < 0 || f.start < rowStart ||
            static_cast<std::size_t>(f.start) + static_cast<std::size_t>(f.siz) >
                static_cast<std::size_t>(rowStart) + rowSize)
            damaged(m_name, "a value lies outside its row");
        const std::uint8_t *v = m_mdb->pg_buf + f.start;
        const auto n = static_cast<std::size_t>(f.siz);
        if (p.fixedSize > 0 && n < static_cast<std::size_t>(p.fixedSize))
            damaged(m_name, std::string("a value of column \"") + p.col->name + "\" is too short");
        switch (p.type) {
        case ColumnType::Byte:
            m_out.int32(v[0]);
            return;
        case ColumnType::Int16:
            m_out.int32(static_cast<std::int16_t>(dec::u16(v)));
            return;
        case ColumnType::Int32:
        case ColumnType::Complex:
            m_out.int32(static_cast<std::int32_t>(dec::u32(v)));
            return;
        case ColumnType::Money:
            m_out.money(static_cast<std::int64_t>(dec::u64(v)));
            return;
        case ColumnType::Float:
            m_out.real(static_cast<double>(dec::f32(v)));
            return;
        case ColumnType::Double:
            m_out.real(dec::f64(v));
            return;
        case ColumnType::DateTime:
            m_out.date(dec::f64(v));
            return;
        case ColumnType::Guid:
            m_out.text(dec::guid(v));
            return;
        case ColumnType::Numeric: {
            const auto d = dec::numeric(v, static_cast<std::uint8_t>(p.col->col_prec));
            if (!d)
                damaged(m_name,
                        std::string("a decimal of column \"") + p.col->name + "\" is out of range");
            m_out.decimal(*d);
            return;
        }
        case ColumnType::Text:
            m_out.text(text(v, n));
            return;
        case ColumnType::Memo: {
            const std::string bytes = longValue(v, n, p);
            m_out.text(text(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
            return;
        }
        case ColumnType::Ole:
            m_out.text(longValue(v, n, p));
            return;
        default:
            m_out.text(std::string_view(reinterpret_cast<const char *>(v), n));
            return;
        }
    }

    std::string text(const std::uint8_t *p, std::size_t n)
    {
        return m_jet4 ? dec::jet4Text(p, n) : m_jet3.decode(p, n);
    }

    // The data of a memo or OLE value, kept inline or in LVAL rows elsewhere. mdb_find_pg_row
    // reads those pages into libmdb's second buffer, so the current data page stays in place.
    std::string longValue(const std::uint8_t *v, std::size_t n, const ColumnPlan &p)
    {
        if (n == 0)
            return {};
        if (n < MDB_MEMO_OVERHEAD)
            damaged(m_name,
                    std::string("a long value of column \"") + p.col->name + "\" has no header");
        const dec::LongValueHeader h = dec::longValueHeader(v);
        using Kind = dec::LongValueHeader::Kind;
        std::string out;
        switch (h.kind) {
        case Kind::Inline:
            out.assign(reinterpret_cast<const char *>(v) + MDB_MEMO_OVERHEAD,
                       n - MDB_MEMO_OVERHEAD);
            break;
        case Kind::SinglePage: {
            void *buf = nullptr;
            int start = 0;
            std::size_t len = 0;
            if (mdb_find_pg_row(m_mdb, static_cast<int>(h.pageRow), &buf, &start, &len) != 0)
                damaged(m_name, "a long value points at a missing row");
            out.assign(static_cast<const char *>(buf) + start, len);
            break;
        }
        case Kind::Chain: {
            std::uint32_t pageRow = h.pageRow;
            // Each link carries at least one byte, so a chain longer than the length loops.
            for (std::uint64_t links = 0; pageRow != 0; ++links) {
                if (links > h.length || out.size() > h.length)
                    damaged(m_name, "a long value's chain of pages does not end");
                void *buf = nullptr;
                int start = 0;
                std::size_t len = 0;
                if (mdb_find_pg_row(m_mdb, static_cast<int>(pageRow), &buf, &start, &len) != 0 ||
                    len < 4)
                    damaged(m_name, "a long value points at a missing row");
                const auto *row = static_cast<const std::uint8_t *>(buf) + start;
                out.append(reinterpret_cast<const char *>(row) + 4, len - 4);
                pageRow = dec::u32(row);
            }
            break;
        }
        case Kind::Unknown:
            damaged(m_name, std::string("a long value of column \"") + p.col->name +
                                "\" has unknown flags");
        }
        if (out.size() > h.length)
            out.resize(h.length);
        else if (out.size() < h.length)
            damaged(m_name, std::string("a long value of column \"") + p.col->name +
                                "\" is shorter than its stated length");
        return out;
    }

    MdbHandle *m_mdb;
    wire::Writer &m_out;
    Jet3Text &m_jet3;
    bool m_jet4;
    bool m_withRows;
    std::string m_name;
    std::vector<ColumnPlan> m_plan;
};

int run(int argc, char **argv, bool withRows, wire::Writer &out)
{
    const char *path = argv[1];
    std::unique_ptr<MdbHandle, void (*)(MdbHandle *)> mdb(mdb_open(path, MDB_NOFLAGS), mdb_close);
    if (!mdb)
        throw Failure("the file is not a Jet database or cannot be opened");
    const bool jet3 = IS_JET3(mdb.get());
    if (!jet3 && mdb->f->jet_version != MDB_VER_JET4)
        throw Failure(
            "unsupported format: only Jet 3 and Jet 4 files (Access 97 to 2003) are read");
    out.begin(jet3 ? JetVersion::Jet3 : JetVersion::Jet4);

    checkUsageMap(mdb.get(), 2, "its catalogue of tables");
    GPtrArray *catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (catalog == nullptr || catalog->len == 0)
        throw Failure("the file is damaged: its catalogue of tables cannot be read");

    std::vector<MdbCatalogEntry *> wanted;
    if (argc <= 2) {
        for (unsigned i = 0; i < catalog->len; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, i));
            if (mdb_is_user_table(e) && !startsWithMSys(e->object_name))
                wanted.push_back(e);
        }
    } else {
        // Tables absent from the file are left out; the client names them.
        for (int a = 2; a < argc; ++a) {
            for (unsigned i = 0; i < catalog->len; ++i) {
                auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, i));
                if (e->object_type == MDB_TABLE && ::strcasecmp(e->object_name, argv[a]) == 0) {
                    wanted.push_back(e);
                    break;
                }
            }
        }
    }

    Jet3Text jet3Text(jet3 ? mdb->f->code_page : 0);
    TableReader reader(mdb.get(), out, jet3Text, withRows);
    for (MdbCatalogEntry *e : wanted)
        reader.read(e);
    out.end();
    return out.ok() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    const bool withRows = !(argc > 1 && std::strcmp(argv[1], "--no-rows") == 0);
    if (!withRows) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fputs("usage: korvane-jetread [--no-rows] FILE [TABLE...]\n", stderr);
        return 2;
    }
    // libmdb prints some warnings on standard output: the stream gets a descriptor of its own and
    // standard output goes where standard error goes, so that nothing follows the stream's end.
    const int stream = ::dup(1);
    if (stream < 0 || ::dup2(2, 1) < 0) {
        std::fputs("korvane-jetread: cannot set up its output\n", stderr);
        return 3;
    }
    korvane::jet::wire::Writer out(stream);
    try {
        return run(argc, argv, withRows, out);
    } catch (const Failure &f) {
        out.failure(f.what());
        return 3;
    } catch (const std::bad_alloc &) {
        out.failure("the file is damaged: reading it exceeded the reader's memory limit");
        return 3;
    } catch (const std::exception &e) {
        out.failure(std::string("the reader failed: ") + e.what());
        return 3;
    }
}
