#pragma once

#include "jet/table.h" // ColumnDef, IndexDef, Table; the writer side uses only the plain structs

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/uio.h>
#include <vector>

// The byte stream that the reader process writes to its standard output and the client decodes.
//
//   "KJR2" (written as soon as the reader runs, before it opens the file) u8 jetVersion(3|4, or 0
//   when the reader fails before it knows the version: then only a failure record follows)
//   then records, each starting with a tag byte:
//   'T' table: str name, i64 storedRowCount, u16 columns x (str name, u8 type, u16 size,
//       u8 precision, u8 scale), u16 indexes x (str name, u8 flags(1 unique, 2 primary key),
//       u8 keys x (u16 column position, u8 ascending))
//   'B' a batch of the current table's rows, column by column: u32 rows (1 to 65536), u32 bytes
//       of what follows, then per column its presence bits (one per row, the first row in the
//       lowest bit, ceil(rows / 8) bytes, unused bits 0) and the values of the cells that have
//       one, in row order: yes/no u8; byte/integer/long i32; currency i64 raw; single/double f64;
//       date f64 as stored (days since 1899-12-30, time of day always positive); decimal u8
//       scale + 16-byte two's complement; text/memo/guid and everything else (binary and OLE as
//       raw bytes) first a u32 length per value, then the values' bytes one after the other
//   'Z' end of the current table: u64 rows sent
//   'X' failure: str message (the reader stops after it)
//   'E' end of stream
// Integers are little-endian; str is u32 length + bytes. Sent a column at a time, the cells of
// a batch decode as whole runs of one type instead of one tagged value after another.
namespace korvane::jet::wire {

inline constexpr char magic[4] = {'K', 'J', 'R', '2'};
// The most rows one batch may hold.
inline constexpr std::uint32_t maxBatchRows = 65536;

enum class CellKind : std::uint8_t { Bool, Int32, Money, Double, Date, Decimal, Text, Bytes };
CellKind cellKindFor(ColumnType type);

namespace detail {
// A growing array of bytes whose appends are a compare and a copy.
class ByteBuffer {
public:
    void put(const void *p, std::size_t n)
    {
        if (n == 0)
            return; // an empty text's bytes may be a null pointer, which memcpy may not take
        if (m_size + n > m_capacity)
            grow(m_size + n);
        std::memcpy(m_data.get() + m_size, p, n);
        m_size += n;
    }
    void putByte(std::uint8_t v)
    {
        if (m_size == m_capacity)
            grow(m_size + 1);
        m_data[m_size++] = static_cast<char>(v);
    }
    void reserve(std::size_t n)
    {
        if (n > m_capacity)
            grow(n);
    }
    const char *data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    void clear() { m_size = 0; }

private:
    void grow(std::size_t needed);
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
} // namespace detail

// Writes the stream to a file descriptor. The rows of a table are gathered a column at a time and
// sent in batches; the other records are buffered and written in large pieces. The cells of a
// row are given in column order, each by the call of its column's kind (cellKindFor) or null();
// a call of the wrong kind or one cell too many throws std::logic_error.
class Writer {
public:
    explicit Writer(int fd);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // The signature, sent at once: a reader that has started is told from one that never ran.
    void start();
    void begin(JetVersion version);
    void tableHeader(std::string_view name, std::int64_t storedRowCount,
                     const std::vector<ColumnDef> &columns, const std::vector<IndexDef> &indexes);
    void beginRow()
    {
        if (m_cell != m_rowEnd)
            misuse("a row with too few cells");
        if (m_batchRows == batchRows || m_batchBytes >= batchBytes)
            sendBatch();
        m_cell = m_columns.data();
        m_bitByte = m_batchRows >> 3;
        m_bit = static_cast<std::uint8_t>(1u << (m_batchRows & 7));
        ++m_batchRows;
    }
    void null() { next(); }
    void boolean(bool v)
    {
        Column &c = next(CellKind::Bool);
        c.values.putByte(v ? 1 : 0);
        m_batchBytes += 1;
    }
    void int32(std::int32_t v) { fixed(CellKind::Int32, &v, 4); }
    void money(std::int64_t raw64) { fixed(CellKind::Money, &raw64, 8); }
    void real(double v) { fixed(CellKind::Double, &v, 8); }
    void date(double stored) { fixed(CellKind::Date, &stored, 8); }
    void decimal(const Decimal &d);
    // Text, memo and GUID columns, and the raw bytes of binary and OLE ones.
    void text(std::string_view s);
    void endTable(std::uint64_t rows);
    // Sends the failure record; rows gathered but not sent yet are dropped, as the client drops
    // everything read before a failure.
    void failure(std::string_view message);
    void end();
    // False once a write failed (the client went away).
    bool ok() const { return m_ok; }
    void flush();

private:
    struct Column {
        CellKind kind = CellKind::Bytes;
        std::vector<std::uint8_t> present; // the batch's presence bits
        detail::ByteBuffer values;         // fixed-width values, or the texts' bytes
        detail::ByteBuffer lengths;        // u32 per text
    };

    Column &next()
    {
        if (m_cell == m_rowEnd)
            misuse("a row with too many cells");
        return *m_cell++;
    }
    // The next cell, which has a value of the given kind.
    Column &next(CellKind kind)
    {
        if (m_cell != m_rowEnd && m_cell->kind != kind)
            misuse("a cell of the wrong kind for its column");
        Column &c = next();
        c.present[m_bitByte] = static_cast<std::uint8_t>(c.present[m_bitByte] | m_bit);
        return c;
    }
    void fixed(CellKind kind, const void *v, std::size_t n)
    {
        next(kind).values.put(v, n);
        m_batchBytes += n;
    }
    [[noreturn]] static void misuse(const char *what);
    void u8(std::uint8_t v) { m_data.putByte(v); }
    void raw(const void *p, std::size_t n) { m_data.put(p, n); }
    void str(std::string_view s);
    // Sends the rows gathered so far, if any, and starts the next batch.
    void sendBatch();
    void clearBatch();
    void writeAll(::iovec *parts, int count);

    // A batch holds up to batchRows rows, and is sent early once its values reach batchBytes.
    static constexpr std::size_t batchRows = 1024;
    static_assert(batchRows <= maxBatchRows && batchRows % 8 == 0);
    static constexpr std::size_t batchBytes = std::size_t{128} << 10;
    int m_fd;
    bool m_ok = true;
    detail::ByteBuffer m_data;
    std::vector<Column> m_columns; // of the current table
    Column *m_cell = nullptr;      // the column of the row's next cell
    Column *m_rowEnd = nullptr;    // past the last column
    std::size_t m_bitByte = 0;     // the row's presence bit in the batch
    std::uint8_t m_bit = 0;
    std::size_t m_batchRows = 0;
    std::size_t m_batchBytes = 0;
    bool m_started = false; // the signature is written
    bool m_begun = false;   // the version is written
};

// Thrown for a stream that does not follow the format.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when the stream carries the reader's own failure record.
class ReaderFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
class Cursor;
}

// Decodes the stream as it arrives, so that decoding overlaps the reader's work. The bytes are
// read straight into the decoder's buffer and decoded where they lie: only a record cut at the
// end of what has arrived is moved, to the buffer's front, once the buffer is nearly full. Every
// length is checked against the bytes actually received and no count from the stream sizes an
// allocation beyond a fixed budget, so a corrupt stream cannot cause a large allocation.
class Decoder {
public:
    Decoder();
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;
    // Room for the next bytes (at least 64 KiB), valid until the next call.
    std::span<char> room();
    // The first n bytes of room() hold the next bytes of the stream: decodes every complete
    // record. Throws FormatError or ReaderFailure.
    void received(std::size_t n);
    // The same for bytes that lie elsewhere: copied in and decoded.
    void feed(std::string_view bytes);
    // At the end of the input: the tables, or FormatError when the stream did not end properly.
    Database finish();

private:
    bool step(detail::Cursor &in);
    void decodeFrom(std::string_view data, std::size_t &pos);

    char *m_data = nullptr; // received bytes: [m_begin, m_end) are not decoded yet
    std::size_t m_capacity = 0;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_started = false;
    bool m_versionKnown = false; // false after a version of 0: only a failure may follow
    bool m_ended = false;
    Database m_db;
    Table *m_current = nullptr;
    std::vector<CellKind> m_kinds;
    std::size_t m_mapped = 0; // rows of the current table whose room is mapped
};

// Decodes a whole stream at once.
Database decode(std::string_view stream);

} // namespace korvane::jet::wire
