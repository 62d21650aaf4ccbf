#pragma once

#include "jet/value.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

// Decoding of Jet column bytes into values, independent of libmdb so that it can be tested on
// hand-made bytes. The reader process feeds it the bytes libmdb locates in a data page.
namespace korvane::jet::mdbdecode {

// Jet 4 text: UCS-2 little-endian, or the compressed form that starts FF FE (one byte per
// character, a 00 byte toggling to two-byte characters and back). Returns UTF-8; an unpaired
// surrogate becomes U+FFFD.
std::string jet4Text(const std::uint8_t *data, std::size_t size);

// Jet 3 text in Windows code page 1252 (the code page of every Jet 3 file we know of).
std::string cp1252Text(const std::uint8_t *data, std::size_t size);

// A NUMERIC (decimal) value: a sign byte (bit 7 set = negative) and a 16-byte magnitude stored as
// four little-endian 32-bit words, most significant word first. nullopt when the magnitude does
// not fit in 127 bits (no valid Jet decimal comes near that: at most 28 digits).
std::optional<Decimal> numeric(const std::uint8_t *data17, std::uint8_t scale);

// A replication id (GUID) as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex; the first
// three groups are stored little-endian.
std::string guid(const std::uint8_t *data16);

// Little-endian loads.
inline std::uint16_t u16(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t u32(const std::uint8_t *p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint64_t u64(const std::uint8_t *p)
{
    return static_cast<std::uint64_t>(u32(p)) | static_cast<std::uint64_t>(u32(p + 4)) << 32;
}
inline double f64(const std::uint8_t *p)
{
    const std::uint64_t bits = u64(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
inline float f32(const std::uint8_t *p)
{
    const std::uint32_t bits = u32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Whether a stored date lies in the years Access allows, 100-01-01 00:00:00 to 9999-12-31
// 23:59:59: days since 1899-12-30, with the time of day subtracted before that day.
inline bool accessDate(double stored)
{
    return stored > -657435.0 && stored < 2958466.0; // false for NaN too
}

// The 12-byte header in front of every memo and OLE value: its length and where the data is.
struct LongValueHeader {
    enum class Kind { Inline, SinglePage, Chain, Unknown };
    Kind kind = Kind::Unknown;
    std::uint32_t length = 0;  // bytes of data
    std::uint32_t pageRow = 0; // (page << 8) | row of the first LVAL row
};
LongValueHeader longValueHeader(const std::uint8_t *data12);

} // namespace korvane::jet::mdbdecode
