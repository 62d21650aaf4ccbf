// korvane-jetread [--no-rows] [--zip=LIMIT] FILE [TABLE...]: the short-lived reader process.
// Opens FILE read-only with libmdb, reads the named tables (every user table when none is named)
// and writes them to standard output in the stream format of jet/wire/wire.h; with --no-rows only
// the tables' definitions, each followed by the end of its rows. The client runs it under a memory
// and a time limit, so that what libmdb does on a damaged file (endless loops, runaway allocation)
// cannot reach the program.
//
// With --zip FILE is a downloaded ZIP archive: its network file is unpacked in memory (at most
// LIMIT bytes, see jet/archive/archiveentry.h) into the memory file the client passes as descriptor
// 3, by a child process that may do nothing but that, and read from there.
//
// libmdb reads the catalogue, the table definitions and finds each table's data pages; the rows
// on those pages are taken apart here (jet/wire/pagedecode.h) and every value is decoded from
// its stored bytes (jet/wire/mdbdecode.h): libmdb's text conversion is slow and loses
// information (null vs "", dates outside 1899..4637), and its row positions go unchecked.
// Whatever does not fit the format (a row outside its page, values out of order, a text longer
// than its column, a date Access cannot hold, a long value pointing nowhere) ends the read as
// damage, naming the table and the row. Once the file is open the process runs in a sandbox
// (jet/sandbox/sandbox.h).

#include "jet/archive/archiveentry.h"
#include "jet/columnsize.h"
#include "jet/sandbox/sandbox.h"
#include "jet/table.h"
#include "jet/wire/jetheader.h"
#include "jet/wire/mdbdecode.h"
#include "jet/wire/mdbrowformat.h"
#include "jet/wire/pagedecode.h"
#include "jet/wire/wire.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iconv.h>
#include <mdbtools.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <strings.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>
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

// A variable-length column whose place in the row's table of offsets lies past the table's
// variable-length columns: every row would read it as no value, silently. Null when there is none.
const MdbColumn *misplacedVariableColumn(const MdbTableDef *table)
{
    for (unsigned i = 0; i < table->columns->len; ++i) {
        const auto *col = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
        if (!col->is_fixed && col->var_col_num >= table->num_var_cols)
            return col;
    }
    return nullptr;
}

// The catalogue's readable rows against the count its definition states, as for every table read:
// a catalogue that lost rows (its pages cut off a truncated file, a damaged row skipped) would
// otherwise give a file without some of its tables and no sign of it.
void checkCatalogueRows(MdbHandle *mdb)
{
    MdbCatalogEntry entry{};
    entry.mdb = mdb;
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    std::strcpy(entry.object_name, "MSysObjects");
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef *)> table(mdb_read_table(&entry),
                                                                mdb_free_tabledef);
    if (!table || !mdb_read_columns(table.get()))
        throw Failure("the file is damaged: its catalogue of tables cannot be read");
    // libmdb takes each object's name, kind and flags from the text of these columns: of another
    // type, they turn a table into no table or a hidden one.
    for (unsigned i = 0; i < table->columns->len; ++i) {
        const auto *col = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
        const bool integer =
            col->col_type == MDB_BYTE || col->col_type == MDB_INT || col->col_type == MDB_LONGINT;
        const bool sound = std::strcmp(col->name, "Name") == 0 ? col->col_type == MDB_TEXT
                           : std::strcmp(col->name, "Id") == 0 ||
                                   std::strcmp(col->name, "Type") == 0 ||
                                   std::strcmp(col->name, "Flags") == 0
                               ? integer
                               : true;
        if (!sound)
            throw Failure(
                std::string("the file is damaged: its catalogue of tables has a column \"") +
                col->name + "\" of the wrong type");
    }
    if (const MdbColumn *col = misplacedVariableColumn(table.get()))
        throw Failure(std::string("the file is damaged: its catalogue of tables has a column \"") +
                      col->name + "\" outside its rows' variable-length values");
    mdb_rewind_table(table.get());
    std::uint64_t rows = 0;
    while (mdb_fetch_row(table.get()))
        ++rows;
    if (rows != table->num_rows)
        throw Failure("the file is damaged: its catalogue of tables holds " + std::to_string(rows) +
                      " readable rows but states " + std::to_string(table->num_rows));
}

class TableReader {
public:
    TableReader(MdbHandle *mdb, wire::Writer &out, Jet3Text &jet3, std::uint64_t fileSize,
                bool withRows)
        : m_mdb(mdb), m_out(out), m_jet3(jet3), m_jet4(!IS_JET3(mdb)), m_withRows(withRows),
          m_fileSize(fileSize),
          m_pageCount(fileSize / static_cast<std::uint64_t>(mdb->fmt->pg_size))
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
        if (const MdbColumn *col = misplacedVariableColumn(table.get()))
            damaged(m_name, std::string("its column \"") + col->name +
                                "\" lies outside its rows' variable-length values");
        // Must follow mdb_read_columns at once: it continues from the page position that leaves.
        // Its result is NULL even on success; the list is in table->indices.
        mdb_read_indices(table.get());

        std::vector<ColumnDef> defs;
        m_plan.clear();
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
            ColumnDef d;
            d.name = col->name;
            if (!isColumnType(col->col_type))
                damaged(m_name, "column \"" + d.name + "\" has an unknown type " +
                                    std::to_string(col->col_type));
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
        pagedecode::RowCracker cracker(pagedecode::rowFormatOf(table.get(), m_jet4));
        const std::uint64_t rows = m_withRows ? readRows(table.get(), cracker) : 0;
        m_out.endTable(rows);
    }

private:
    // libmdb walks the table's usage map and reads each data page (decrypting it where the file
    // is encoded); the rows on it are taken apart here, every position checked on the way.
    std::uint64_t readRows(MdbTableDef *table, pagedecode::RowCracker &cracker)
    {
        const auto pageSize = static_cast<std::size_t>(m_mdb->fmt->pg_size);
        std::vector<pagedecode::Field> fields(table->num_cols);
        std::vector<pagedecode::RowSpan> spans;
        m_rows = 0;
        mdb_rewind_table(table);
        while (mdb_read_next_dpg(table)) {
            m_page = table->cur_phys_pg;
            const unsigned char *page = m_mdb->pg_buf;
            if (const char *bad = pagedecode::pageRows(page, pageSize, m_jet4, spans)) {
                // Named after the rows before it on the page, which pageRows leaves in spans.
                for (const pagedecode::RowSpan &before : spans)
                    m_rows += before.deleted ? 0 : 1;
                rowDamaged(bad);
            }
            for (const pagedecode::RowSpan &span : spans) {
                if (span.deleted)
                    continue;
                if (const char *bad = cracker.crack(page, span.start, span.end, fields.data()))
                    rowDamaged(bad);
                m_out.beginRow();
                for (std::size_t c = 0; c < m_plan.size(); ++c)
                    writeCell(m_plan[c], fields[c]);
                ++m_rows;
                if (!m_out.ok())
                    throw Failure("the client stopped reading");
            }
        }
        return m_rows;
    }

    // Damage in the row being read: the table, the row's number in stored order and its page.
    [[noreturn]] void rowDamaged(const std::string &what) const
    {
        throw Failure("the file is damaged: table \"" + m_name + "\", row " +
                      std::to_string(m_rows + 1) + " (data page " + std::to_string(m_page) +
                      "): " + what);
    }

    std::string columnName(const ColumnPlan &p) const
    {
        return std::string("column \"") + p.col->name + "\"";
    }

    void writeCell(const ColumnPlan &p, const pagedecode::Field &f)
    {
        if (p.type == ColumnType::Bool) {
            // Yes/No has no bytes: its null-mask bit is the value.
            m_out.boolean(!f.null);
            return;
        }
        if (f.null) {
            m_out.null();
            return;
        }
        const std::uint8_t *v = m_mdb->pg_buf + f.start;
        const std::size_t n = f.size;
        if (p.fixedSize > 0 && n < static_cast<std::size_t>(p.fixedSize))
            rowDamaged("the value of " + columnName(p) + " is too short");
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
        case ColumnType::DateTime: {
            const double stored = dec::f64(v);
            if (!dec::accessDate(stored))
                rowDamaged("the date of " + columnName(p) + " lies outside the years 100 to 9999");
            m_out.date(stored);
            return;
        }
        case ColumnType::Guid:
            m_out.text(dec::guid(v));
            return;
        case ColumnType::Numeric: {
            const auto d = dec::numeric(v, static_cast<std::uint8_t>(p.col->col_prec));
            if (!d)
                rowDamaged("the decimal of " + columnName(p) + " is out of range");
            m_out.decimal(*d);
            return;
        }
        case ColumnType::Text:
            // The declared size counts bytes: one per character in Jet 3, two in Jet 4, whose
            // compressed form is never longer.
            if (n > static_cast<std::size_t>(p.col->col_size))
                rowDamaged("the text of " + columnName(p) + " is longer than the column's " +
                           std::to_string(p.col->col_size / (m_jet4 ? 2 : 1)) + " characters");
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

    // One row of a long-value (LVAL) page, read into libmdb's second buffer so that the current
    // data page stays in place. The pointer must name a page of the file that holds long values
    // and a row that exists on it.
    std::string_view longValueRow(std::uint32_t pageRow, const ColumnPlan &p)
    {
        const std::uint32_t pageNumber = pageRow >> 8;
        const auto pageSize = static_cast<std::size_t>(m_mdb->fmt->pg_size);
        if (pageNumber == 0 || pageNumber >= m_pageCount)
            rowDamaged("a long value of " + columnName(p) + " points outside the file");
        const unsigned char *page = m_mdb->alt_pg_buf;
        if (mdb_read_alt_pg(m_mdb, pageNumber) != static_cast<ssize_t>(pageSize) ||
            page[0] != 0x01 || std::memcmp(page + 4, "LVAL", 4) != 0)
            rowDamaged("a long value of " + columnName(p) +
                       " points at a page that holds no long values");
        pagedecode::RowSpan span;
        if (const char *bad = pagedecode::rowSpan(page, pageSize, m_jet4, pageRow & 0xFF, span))
            rowDamaged("a long value of " + columnName(p) + " is damaged: " + bad);
        return {reinterpret_cast<const char *>(page) + span.start, span.end - span.start};
    }

    // The data of a memo or OLE value, kept inline or in LVAL rows elsewhere.
    std::string longValue(const std::uint8_t *v, std::size_t n, const ColumnPlan &p)
    {
        if (n == 0)
            return {};
        if (n < MDB_MEMO_OVERHEAD)
            rowDamaged("a long value of " + columnName(p) + " has no header");
        const dec::LongValueHeader h = dec::longValueHeader(v);
        // Every byte of a value is stored somewhere in the file.
        if (h.length > m_fileSize)
            rowDamaged("a long value of " + columnName(p) + " is longer than the file");
        using Kind = dec::LongValueHeader::Kind;
        std::string out;
        switch (h.kind) {
        case Kind::Inline:
            out.assign(reinterpret_cast<const char *>(v) + MDB_MEMO_OVERHEAD,
                       n - MDB_MEMO_OVERHEAD);
            break;
        case Kind::SinglePage:
            out = longValueRow(h.pageRow, p);
            break;
        case Kind::Chain: {
            // Each link starts with the pointer to the next; a link seen before would loop.
            std::unordered_set<std::uint32_t> seen;
            for (std::uint32_t pageRow = h.pageRow; pageRow != 0;) {
                if (!seen.insert(pageRow).second || out.size() > h.length)
                    rowDamaged("a long value of " + columnName(p) +
                               ": its chain of pages does not end");
                const std::string_view row = longValueRow(pageRow, p);
                if (row.size() < 4)
                    rowDamaged("a long value of " + columnName(p) + " has a broken link");
                out.append(row.substr(4));
                pageRow = dec::u32(reinterpret_cast<const std::uint8_t *>(row.data()));
            }
            break;
        }
        case Kind::Unknown:
            rowDamaged("a long value of " + columnName(p) + " has unknown flags");
        }
        if (out.size() > h.length)
            out.resize(h.length);
        else if (out.size() < h.length)
            rowDamaged("a long value of " + columnName(p) + " is shorter than its stated length");
        return out;
    }

    MdbHandle *m_mdb;
    wire::Writer &m_out;
    Jet3Text &m_jet3;
    bool m_jet4;
    bool m_withRows;
    std::uint64_t m_fileSize;
    std::uint64_t m_pageCount;
    std::string m_name;
    std::vector<ColumnPlan> m_plan;
    std::uint64_t m_rows = 0; // rows of the current table read so far
    std::uint32_t m_page = 0; // the data page being read
};

// The file's bytes in anonymous memory, in huge pages where the system gives them: a few page
// faults for the whole file instead of one per 4 KiB.
class FileCopy {
public:
    FileCopy() = default;
    FileCopy(const FileCopy &) = delete;
    FileCopy &operator=(const FileCopy &) = delete;
    ~FileCopy()
    {
        if (m_data != MAP_FAILED)
            ::munmap(m_data, m_mapped);
    }

    // Reads size bytes of fd, or fewer if the file has become shorter. Returns the bytes read.
    std::size_t read(int fd, std::size_t size)
    {
        constexpr std::size_t hugePage = std::size_t{2} << 20;
        m_mapped = (size + hugePage - 1) / hugePage * hugePage;
        m_data =
            ::mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_data == MAP_FAILED)
            throw std::bad_alloc();
        ::madvise(m_data, m_mapped, MADV_HUGEPAGE);
        auto *bytes = static_cast<char *>(m_data);
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::pread(fd, bytes + got, size - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw Failure(std::string("the file cannot be read: ") + std::strerror(errno));
            if (n == 0)
                break; // shorter than it was: what is there is read, and judged
            got += static_cast<std::size_t>(n);
        }
        return got;
    }
    char *data() const { return static_cast<char *>(m_data); }

private:
    void *m_data = MAP_FAILED;
    std::size_t m_mapped = 0;
};

// Reads the whole file into memory and gives libmdb a stream over that copy in place of its file
// stream: its page reads (a stat, two seeks and a read each) then cost no system calls, and the
// reader works on one consistent copy even if the file changes on disk. A file too large to copy
// within the memory limit is read through the file, page by page, as libmdb does by itself.
void readFromMemory(MdbHandle *mdb, FileCopy &copy, std::size_t size)
{
    if (size > (std::size_t{256} << 20))
        return;
    const std::size_t got = copy.read(::fileno(mdb->f->stream), size);
    FILE *memory = got > 0 ? ::fmemopen(copy.data(), got, "r") : nullptr;
    if (memory == nullptr)
        throw Failure("the file cannot be read");
    std::fclose(mdb->f->stream);
    mdb->f->stream = memory; // closed by mdb_close
}

// The descriptor of the memory file an archive's network file is unpacked into.
constexpr int entryFd = 3;

// Unpacks the network file of the archive at path into the memory file at entryFd. libzip parses
// the archive in a child process confined to writing that file and its message (it needs no
// more: the archive is read into memory first); a fault there ends the child, not the reader.
// The file is then sealed, so that the bytes read are the bytes the client takes, and checked as
// the client checks a file before it starts the reader.
void unpackArchive(const char *path, std::uint64_t limit)
{
    struct stat entry {};
    if (::fstat(entryFd, &entry) != 0)
        throw Failure("the reader was started without the memory file to unpack into");
    const int zipFd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (zipFd < 0)
        throw Failure(std::string("the archive cannot be opened: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(zipFd, &st) != 0) {
        ::close(zipFd);
        throw Failure(std::string("the archive cannot be read: ") + std::strerror(errno));
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > limit) {
        ::close(zipFd);
        throw Failure("the archive is larger than the reader's memory limit of " +
                      std::to_string(limit) + " bytes");
    }
    FileCopy copy;
    const std::size_t got = copy.read(zipFd, static_cast<std::size_t>(size));
    ::close(zipFd);

    int message[2];
    if (::pipe2(message, O_CLOEXEC) != 0)
        throw Failure(std::string("cannot unpack the archive: ") + std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid < 0)
        throw Failure(std::string("cannot unpack the archive: ") + std::strerror(errno));
    if (pid == 0) {
        // Ends with the reader, whatever ends the reader.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(message[0]);
        // libzip turns entries' times into calendar time, and the C library looks at the system's
        // time zone file each time unless TZ names one: named and read now, as the sandbox would
        // forbid it later.
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        std::string problem;
        try {
            enterReaderSandbox(-1, {entryFd, message[1], STDERR_FILENO});
            problem = archive::unpackNetworkFile(copy.data(), got, limit, entryFd);
        } catch (const std::exception &e) {
            problem = std::string("the archive cannot be unpacked: ") + e.what();
        }
        if (!problem.empty()) {
            [[maybe_unused]] const auto ignored =
                ::write(message[1], problem.data(), std::min<std::size_t>(problem.size(), 4096));
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(message[1]);
    std::string problem;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(message[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (problem.size() < 4096)
            problem.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(message[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGSYS)
            throw Failure("the archive is damaged: unpacking it made the unpacking process "
                          "attempt what its sandbox forbids");
        if (sig == SIGXCPU || sig == SIGKILL)
            throw Failure("the archive is damaged: unpacking it exceeded the time limit");
        throw Failure("the archive is damaged: the unpacking process crashed (signal " +
                      std::to_string(sig) + ")");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !problem.empty())
        throw Failure(problem.empty() ? std::string("the archive cannot be unpacked") : problem);

    if (::fcntl(entryFd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) !=
        0)
        throw Failure(std::string("cannot seal the unpacked file: ") + std::strerror(errno));
    unsigned char head[jetHeadSize] = {};
    const ssize_t headGot = ::pread(entryFd, head, sizeof head, 0);
    if (::fstat(entryFd, &entry) != 0 || headGot < 0)
        throw Failure(std::string("the unpacked file cannot be read: ") + std::strerror(errno));
    const std::string name = archive::networkEntryName;
    if (headGot >= 4 && std::memcmp(head, "PK\x03\x04", 4) == 0)
        throw Failure(name + " in the archive is itself a ZIP archive, not a network file");
    const std::string problemOfFile = jetFileProblem(head, static_cast<std::size_t>(headGot),
                                                     static_cast<std::uint64_t>(entry.st_size));
    if (!problemOfFile.empty())
        throw Failure(name + " in the archive: " + problemOfFile);
}

int run(const char *path, bool unpacked, int argc, char **argv, bool withRows, int stream,
        wire::Writer &out)
{
    FileCopy copy; // the file's bytes, once read: outlives libmdb's stream over them
    std::unique_ptr<MdbHandle, void (*)(MdbHandle *)> mdb(mdb_open(path, MDB_NOFLAGS), mdb_close);
    if (!mdb)
        throw Failure("the file is not a Jet database or cannot be opened");
    // libmdb's stream is the way to the unpacked file from here on.
    if (unpacked)
        ::close(entryFd);
    const bool jet3 = IS_JET3(mdb.get());
    if (!jet3 && mdb->f->jet_version != MDB_VER_JET4)
        throw Failure(
            "unsupported format: only Jet 3 and Jet 4 files (Access 97 to 2003) are read");

    // What loads code or opens files happens before the sandbox: mdb_open has set up libmdb's
    // text conversions, the code page's conversion is set up here.
    Jet3Text jet3Text(jet3 ? mdb->f->code_page : 0);
    const int fd = ::fileno(mdb->f->stream);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw Failure(std::string("the file cannot be read: ") + std::strerror(errno));
    try {
        enterReaderSandbox(fd, {stream, STDOUT_FILENO, STDERR_FILENO});
    } catch (const SandboxError &e) {
        throw Failure(std::string("the reader cannot confine itself: ") + e.what());
    }
    // A listing of the tables reads a few pages of the catalogue and the table definitions: those
    // come through the file, and only a read of the rows copies the whole file first.
    if (withRows)
        readFromMemory(mdb.get(), copy, static_cast<std::size_t>(st.st_size));

    out.begin(jet3 ? JetVersion::Jet3 : JetVersion::Jet4);

    checkUsageMap(mdb.get(), 2, "its catalogue of tables");
    checkCatalogueRows(mdb.get());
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

    TableReader reader(mdb.get(), out, jet3Text, static_cast<std::uint64_t>(st.st_size), withRows);
    for (MdbCatalogEntry *e : wanted)
        reader.read(e);
    out.end();
    return out.ok() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    bool withRows = true;
    std::uint64_t zipLimit = 0; // 0: FILE is a database, not an archive
    while (argc > 1) {
        const std::string_view option = argv[1];
        if (option == "--no-rows") {
            withRows = false;
        } else if (option.starts_with("--zip=")) {
            const std::string_view value = option.substr(6);
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), zipLimit);
            if (ec != std::errc() || end != value.data() + value.size() || zipLimit == 0)
                argc = 0; // the usage below
        } else {
            break;
        }
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fputs("usage: korvane-jetread [--no-rows] [--zip=LIMIT] FILE [TABLE...]\n", stderr);
        return 2;
    }
    // libmdb prints some warnings on standard output: the stream gets a descriptor of its own and
    // standard output goes where standard error goes, so that nothing follows the stream's end.
    const int stream = ::dup(1);
    if (stream < 0 || ::dup2(2, 1) < 0) {
        std::fputs("korvane-jetread: cannot set up its output\n", stderr);
        return 3;
    }
    // Unbuffered, so that stdio never needs to look at the descriptor (fstat) inside the sandbox.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    korvane::jet::wire::Writer out(stream);
    out.start();
    try {
        if (zipLimit > 0) {
            unpackArchive(argv[1], zipLimit);
            // libmdb opens files by name: the memory file's name in /proc, opened read-only.
            return run("/proc/self/fd/3", true, argc, argv, withRows, stream, out);
        }
        return run(argv[1], false, argc, argv, withRows, stream, out);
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
