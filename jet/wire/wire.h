#pragma once

#include "jet/table.h" // ColumnDef, IndexDef, Table; the writer side uses only the plain structs

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The byte stream that the reader process writes to its standard output and the client decodes.
//
//   "KJR1" (written as soon as the reader runs, before it opens the file) u8 jetVersion(3|4, or 0
//   when the reader fails before it knows the version: then only a failure record follows)
//   then records, each starting with a tag byte:
//   'T' table: str name, i64 storedRowCount, u16 columns x (str name, u8 type, u16 size,
//       u8 precision, u8 scale), u16 indexes x (str name, u8 flags(1 unique, 2 primary key),
//       u8 keys x (u16 column position, u8 ascending))
//   'R' one row of the current table: per column u8 0 = null or 1 followed by the value:
//       yes/no u8; byte/integer/long i32; currency i64 raw; single/double f64;
//       date f64 as stored (days since 1899-12-30, time of day always positive); decimal u8 scale +
//       16-byte two's complement; text/memo/guid and everything else str (binary and OLE as raw
//       bytes)
//   'Z' end of the current table: u64 rows sent
//   'X' failure: str message (the reader stops after it)
//   'E' end of stream
// Integers are little-endian; str is u32 length + bytes.
namespace korvane::jet::wire {

inline constexpr char magic[4] = {'K', 'J', 'R', '1'};

enum class CellKind : std::uint8_t { Bool, Int32, Money, Double, Date, Decimal, Text, Bytes };
CellKind cellKindFor(ColumnType type);

// Buffers the stream and writes it to a file descriptor in large pieces.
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
    // Rows are flushed whole, so that a failure in the middle of a row can take the row back.
    void beginRow()
    {
        if (m_size >= flushAt)
            flush();
        m_rowStart = m_size;
        u8('R');
    }
    void null() { u8(0); }
    void boolean(bool v)
    {
        u8(1);
        u8(v ? 1 : 0);
    }
    void int32(std::int32_t v)
    {
        u8(1);
        raw(&v, 4);
    }
    void money(std::int64_t raw64)
    {
        u8(1);
        raw(&raw64, 8);
    }
    void real(double v)
    {
        u8(1);
        raw(&v, 8);
    }
    void date(double stored)
    {
        u8(1);
        raw(&stored, 8);
    }
    void decimal(const Decimal &d);
    void text(std::string_view s);
    void endTable(std::uint64_t rows);
    void failure(std::string_view message);
    void end();
    // False once a write failed (the client went away).
    bool ok() const { return m_ok; }
    void flush();

private:
    // The hot paths write into a plain array: this stream is most of the reader's work.
    void u8(std::uint8_t v)
    {
        reserve(1);
        m_data[m_size++] = static_cast<char>(v);
    }
    void raw(const void *p, std::size_t n)
    {
        reserve(n);
        std::memcpy(m_data.get() + m_size, p, n);
        m_size += n;
    }
    void reserve(std::size_t n)
    {
        if (m_size + n > m_capacity)
            grow(m_size + n);
    }
    void grow(std::size_t needed);
    void str(std::string_view s);

    static constexpr std::size_t flushAt = std::size_t{1} << 20;
    int m_fd;
    bool m_ok = true;
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_rowStart = npos;
    bool m_started = false; // the signature is written
    bool m_begun = false;   // the version is written
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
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

// Decodes the stream as it arrives, so that decoding overlaps the reader's work. Every length is
// checked against the bytes actually received and no count from the stream sizes an allocation
// beyond a fixed budget, so a corrupt stream cannot cause a large allocation.
class Decoder {
public:
    Decoder();
    ~Decoder();
    // Decodes every complete record. Throws FormatError or ReaderFailure.
    void feed(std::string_view bytes);
    // At the end of the input: the tables, or FormatError when the stream did not end properly.
    Database finish();

private:
    bool step(detail::Cursor &in);
    void decodeFrom(std::string_view data, std::size_t &pos);

    std::string m_buffer;
    std::size_t m_pos = 0;
    bool m_started = false;
    bool m_versionKnown = false; // false after a version of 0: only a failure may follow
    bool m_ended = false;
    Database m_db;
    Table *m_current = nullptr;
    std::vector<CellKind> m_kinds;
};

// Decodes a whole stream at once.
Database decode(std::string_view stream);

} // namespace korvane::jet::wire
