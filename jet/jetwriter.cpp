/*
 * Writes a Jet 3 or Jet 4 database file table by table, keeping in memory just the pages still
 * being filled, the lists of page numbers and the index keys. A row is checked and encoded into a
 * shared buffer, its large values go to LVAL pages, then the row itself goes to a data page and
 * its keys are remembered. One counter hands out page numbers, so pages of different tables may
 * interleave. Index leaves, usage maps, table definitions and the header wait for finish, because
 * they hold page numbers and counts known only then. Tables and rows must come before finish,
 * whose commit completes the file.
 */
#include "jet/jetwriter.h"

#include "core/filereplace.h"
#include "jet/columnsize.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace korvane::jet {

namespace {

constexpr std::uint32_t maxRowsPerPage = 255; // index entries address a row with one byte
constexpr std::size_t longValueHeader = 12;   // of a memo or OLE value in its row
// Its length has 24 bits: readers take the header's fourth byte for the flags.
constexpr std::size_t maxLongValue = 0xFFFFFF;
// An LVAL page has "LVAL" where a data page names its table.
constexpr std::uint32_t lvalOwner = 'L' | 'V' << 8 | 'A' << 16 | std::uint32_t{'L'} << 24;
constexpr std::uint16_t sortGeneral = 0x0409;
constexpr std::uint16_t codePage = 1252;

void put8(std::uint8_t *p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
}
// Low byte first whatever the host's byte order. Higher bits are dropped, so callers check ranges
// beforehand. A negative 16-bit value arrives as its 32-bit two's complement: -2 gives FE FF.
void put16(std::uint8_t *p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put64(std::uint8_t *p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Stores the bit pattern of the double and converts nothing: 1.0 becomes 00 00 00 00 00 00 F0 3F.
void putDouble(std::uint8_t *p, double d)
{
    put64(p, std::bit_cast<std::uint64_t>(d));
}

void append16(std::vector<std::uint8_t> &out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// RC4, used with a fixed key for the header block (its own inverse).
void rc4(std::uint8_t *data, std::size_t size, const std::uint8_t *key, std::size_t keySize)
{
    std::array<std::uint8_t, 256> s;
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<std::uint8_t>(i);
    // Key schedule: the modulo repeats a short key over all 256 steps, so keySize must not be
    // zero.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keySize]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    // The keystream is XORed onto the data in place, which is why a second run with the same key
    // restores the input.
    for (std::size_t n = 0, i = 0, j = 0; n < size; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

// UTF-8 to UTF-16 code units; false on malformed input.
bool utf8ToUtf16(std::string_view in, std::u16string &out)
{
    // On failure out keeps what was converted up to the bad byte, so a caller must not use it
    // after false.
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the input, before the loop below reads its
        // continuation bytes.
        if (i + static_cast<std::size_t>(extra) >= in.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // Each length has a smallest code point, so overlong forms fail: C0 80 decodes to 0 with
        // one extra byte, below 0x80. Surrogates are refused too, since written alone they would
        // be malformed UTF-16.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
        if (cp >= 0x10000) {
            // Surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D and lower ten
            // bits 0x200 give D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return true;
}

// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Gives the code page 1252 byte of a UTF-16 unit, or -1 when it has none. Half of a surrogate pair
// also gives -1, so characters beyond U+FFFF cannot be stored in Jet 3.
int toCp1252(char16_t c)
{
    // These two ranges have the same numbers in both encodings. The control codes 0x80 to 0x9F go
    // on to the table and find no match there.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // The position in the table gives the byte: 0x20AC is entry 0 and becomes 0x80, 0x0178 is
    // entry 31 and becomes 0x9F.
    for (int i = 0; i < 32; ++i)
        if (cp1252High[i] != 0 && cp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

// Appends a name with its length in front: Jet 4 counts bytes in two bytes, Jet 3 counts
// characters in one. "Id" becomes 04 00 49 00 64 00 in Jet 4 and 02 49 64 in Jet 3. addTable also
// calls this on a throwaway buffer, just for its checks.
void writeName(std::vector<std::uint8_t> &out, const std::string &name, bool jet4)
{
    std::u16string u;
    if (!utf8ToUtf16(name, u))
        throw WriteError("name \"" + name + "\" is not valid UTF-8");
    // The length counts UTF-16 units, so a character beyond U+FFFF takes two of the 64.
    if (u.empty() || u.size() > 64)
        throw WriteError("name \"" + name + "\" must have 1 to 64 characters");
    if (jet4) {
        append16(out, static_cast<std::uint32_t>(u.size() * 2));
        for (char16_t c : u)
            append16(out, c);
    } else {
        out.push_back(static_cast<std::uint8_t>(u.size()));
        for (char16_t c : u) {
            const int b = toCp1252(c);
            if (b < 0)
                throw WriteError("name \"" + name + "\" has a character outside code page 1252");
            out.push_back(static_cast<std::uint8_t>(b));
        }
    }
}

// Types not named here count as fixed, even those the writer does not support, so layoutTable must
// refuse unsupported types before it asks.
bool isFixedType(ColumnType t)
{
    switch (t) {
    case ColumnType::Text:
    case ColumnType::Memo:
    case ColumnType::Ole:
    case ColumnType::Binary:
        return false;
    default:
        return true;
    }
}

// Where a column's values sit in a row. layoutTable works this out once, and both encodeRow and
// writeTdef read it, so that rows and the column descriptors agree.
struct ColumnLayout {
    std::uint16_t number = 0;
    // Counts variable-length columns only and stays 0 for a fixed column.
    std::uint16_t varIndex = 0;
    // Measured from the end of the column count at the start of the row, not from the row's first
    // byte.
    std::uint16_t fixedOffset = 0;
    // In bytes. Memo and OLE columns keep 0.
    std::uint16_t length = 0; // as stored in the descriptor
    // In UTF-16 units, whichever file version is written.
    std::size_t maxChars = 0; // text
    bool fixed = true;
};

struct IndexEntry {
    std::vector<std::uint8_t> bytes; // key + row pointer; sorted as bytes
};

// The page rows are being put on: rows are placed from the end of the page downwards.
struct PageFill {
    std::vector<std::uint8_t> bytes;
    std::uint32_t number = 0; // 0 = none open
    std::uint32_t rows = 0;
    // Free space lies between the row offset table, which grows upwards after the page header, and
    // this point. The page is full when the two would meet.
    std::uint32_t top = 0; // start of the lowest row
};

// A memo or OLE column: the long-value (LVAL) pages holding its values that leave the row.
struct LongColumn {
    // Position in the schema's column list.
    std::size_t column = 0;
    PageFill fill;
    // In ascending order, because nextPage only rises. usedMap relies on that.
    std::vector<std::uint32_t> pages;
    // Pointers (page << 8 | row) to this column's usage map rows. They are 0 until finish has
    // written the maps.
    std::uint32_t usedMap = 0, freeMap = 0;
};

// A long value of the row being encoded, stored in the row or, once the row is accepted, on
// LVAL pages (its header at headerAt in the row then gets the pointer).
struct PendingLongValue {
    // Index into TableState::longColumns, not the column's position in the table.
    std::size_t longColumn = 0;
    std::size_t varIndex = 0;
    std::vector<std::uint8_t> data;
    bool inRow = true;
    // An offset and not a pointer, because rowBuf may be reallocated while the rest of the row is
    // appended.
    std::size_t headerAt = 0;
};

// What is kept of a table from its addition until finish. Full data pages are already in the file,
// so apart from the schema and layout this is one open page per row stream, the page numbers and
// the index keys.
struct TableState {
    TableSchema schema;
    bool system = false;
    // Reserved when the table is added, since each of its data pages carries this number, although
    // the definition itself is written last.
    std::uint32_t tdefPage = 0;
    std::vector<ColumnLayout> layout;
    std::vector<std::size_t> varOrder; // column positions by var index
    // Size of the fixed-length area. It has this size in each row of the table, with nulls left as
    // zero bytes.
    std::uint16_t fixedSize = 0;
    std::uint16_t varCount = 0;
    // Rows accepted so far, which makes it also the zero-based number of the row being added.
    // Errors report it in that sense.
    std::uint32_t rowCount = 0;

    PageFill data;
    std::vector<std::uint32_t> dataPages;
    std::vector<LongColumn> longColumns;
    // One list per index, in row order until writeIndexLeaf sorts it.
    std::vector<std::vector<IndexEntry>> indexEntries;
    std::vector<std::uint32_t> indexRoots;
    std::vector<std::uint32_t> indexMaps;
    std::uint32_t usedMap = 0, freeMap = 0;
};

} // namespace

struct JetWriter::Impl {
    std::unique_ptr<core::FileReplacement> file;
    bool jet4 = true;
    std::size_t pageSize = 4096;
    double creationDate = 0;
    std::vector<TableState> tables; // [0] = MSysObjects
    // The next free page. Pages 0 (header), 1 (first usage map page) and 2 (catalogue definition)
    // have fixed places, so counting starts at 3.
    std::uint32_t nextPage = 0;
    bool finished = false;

    // The encoded row, left by encodeRow for appendRow to complete and place. Like the three
    // buffers after it, it is reused for rows of all tables to save allocations.
    std::vector<std::uint8_t> rowBuf;
    std::vector<std::vector<std::uint8_t>> varPieces; // text bytes by var index
    std::vector<PendingLongValue> pending;
    std::u16string u16;

    // Bytes before the row offset table. LVAL and usage map pages are laid out like data pages and
    // share it.
    std::size_t dataHeader() const { return jet4 ? 14 : 10; }

    void writePage(std::uint32_t number, const std::uint8_t *data)
    {
        try {
            // Widened before multiplying, because offsets outgrow 32 bits: page 1,048,576 of 4,096
            // bytes starts at 4 GiB.
            file->writeAt(std::uint64_t{number} * pageSize, data, pageSize);
        } catch (const core::FileReplaceError &e) {
            throw WriteError(e.what());
        }
    }

    // Checks a schema and assigns each column its place in the row. It adds to the counters and
    // lists of t, so it must run once, on a fresh TableState. It throws before the caller has
    // listed the table.
    void layoutTable(TableState &t)
    {
        const auto &cols = t.schema.columns;
        if (cols.empty())
            throw WriteError("table " + t.schema.name + " has no columns");
        // Jet 3 rows store the column count in one byte, and encodeRow sizes its offset arrays for
        // at most 255 variable columns.
        if (cols.size() > 255)
            throw WriteError("table " + t.schema.name + " has more than 255 columns");
        std::uint16_t fixedOffset = 0;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const ColumnDef &c = cols[i];
            for (std::size_t j = 0; j < i; ++j)
                if (equalsIgnoreCase(cols[j].name, c.name))
                    throw WriteError("table " + t.schema.name + " has two columns named " + c.name);
            ColumnLayout l;
            l.number = static_cast<std::uint16_t>(i);
            // The types passed here are the ones encodeRow can encode. A type added here needs a
            // case there as well.
            switch (c.type) {
            case ColumnType::Bool:
            case ColumnType::Byte:
            case ColumnType::Int16:
            case ColumnType::Int32:
            case ColumnType::Money:
            case ColumnType::Float:
            case ColumnType::Double:
            case ColumnType::DateTime:
            case ColumnType::Text:
            case ColumnType::Memo:
            case ColumnType::Ole:
                break;
            case ColumnType::Numeric:
                if (!jet4)
                    throw WriteError("column " + c.name + ": decimal columns need Jet 4");
                if (c.precision < 1 || c.precision > 28 || c.scale > c.precision)
                    throw WriteError("column " + c.name +
                                     ": decimal precision must be 1..28 and scale <= precision");
                break;
            default:
                throw WriteError("column " + c.name + ": type " + columnTypeName(c.type) +
                                 " cannot be written");
            }
            l.fixed = isFixedType(c.type);
            if (l.fixed) {
                // Fixed columns are packed without gaps in schema order: after columns of 4 and 2
                // bytes the next one starts at 6.
                l.fixedOffset = fixedOffset;
                l.length = static_cast<std::uint16_t>(fixedColumnSize(c.type));
                fixedOffset = static_cast<std::uint16_t>(fixedOffset + l.length);
            } else {
                // For the columns Int32, Text, Int16, Memo, the text gets var index 0 and the memo
                // 1, and varOrder becomes {1, 3}.
                l.varIndex = t.varCount++;
                t.varOrder.push_back(i);
                if (c.type == ColumnType::Memo || c.type == ColumnType::Ole) {
                    LongColumn lc;
                    lc.column = i;
                    t.longColumns.push_back(std::move(lc));
                }
                if (c.type == ColumnType::Text) {
                    const std::size_t unit = jet4 ? 2 : 1;
                    // The schema gives the size in bytes, with 0 meaning the maximum. In Jet 4 a
                    // size of 100 allows 50 characters, and 0 allows 255 characters with a stored
                    // length of 510. A Jet 4 size of 1 leaves no room for a character and is
                    // refused below.
                    l.maxChars = c.size == 0 ? 255 : c.size / unit;
                    if (l.maxChars < 1 || l.maxChars > 255)
                        throw WriteError("column " + c.name + ": text length must be 1..255");
                    l.length = static_cast<std::uint16_t>(l.maxChars * unit);
                }
            }
            t.layout.push_back(l);
        }
        t.fixedSize = fixedOffset;
        // appendRow builds one ascending integer key per index, so other kinds of index are turned
        // down here and not when rows arrive.
        for (const IndexDef &ix : t.schema.indexes) {
            if (ix.columns.size() != 1 || ix.columns[0] < 0 ||
                static_cast<std::size_t>(ix.columns[0]) >= cols.size())
                throw WriteError("index " + ix.name + " of table " + t.schema.name +
                                 ": exactly one key column is supported");
            if (!ix.ascending.empty() && !ix.ascending[0])
                throw WriteError("index " + ix.name + ": only ascending keys are supported");
            const ColumnType kt = cols[static_cast<std::size_t>(ix.columns[0])].type;
            if (kt != ColumnType::Int32 && kt != ColumnType::Int16)
                throw WriteError("index " + ix.name + ": the key column must be integer or long");
        }
        t.indexEntries.resize(t.schema.indexes.size());
    }

    // Text value bytes as stored in a row.
    void encodeText(const TableState &t, std::size_t col, const std::string &s,
                    std::vector<std::uint8_t> &out)
    {
        // Encoding errors are thrown as std::invalid_argument. encodeRow catches them and adds the
        // table, row and column.
        if (!utf8ToUtf16(s, u16))
            throw std::invalid_argument("text is not valid UTF-8");
        // The limit applies before compression, so text that would compress well gains no extra
        // length.
        if (u16.size() > t.layout[col].maxChars)
            throw std::invalid_argument("text of " + std::to_string(u16.size()) +
                                        " characters is longer than the column's " +
                                        std::to_string(t.layout[col].maxChars));
        storeChars(u16, true, out);
    }

    // Memo text as stored: like a text value; Jet 4 compresses only up to 1,024 characters.
    void encodeMemo(const std::string &s, std::vector<std::uint8_t> &out)
    {
        if (!utf8ToUtf16(s, u16))
            throw std::invalid_argument("text is not valid UTF-8");
        // No length limit here: encodeRow compares the encoded bytes of each long value with
        // maxLongValue.
        storeChars(u16, u16.size() <= 1024, out);
    }

    // Characters in the file's encoding: Jet 3 code page 1252, Jet 4 UCS-2, compressed when
    // allowed and shorter.
    void storeChars(const std::u16string &chars, bool mayCompress, std::vector<std::uint8_t> &out)
    {
        if (!jet4) {
            for (char16_t ch : chars) {
                const int b = toCp1252(ch);
                if (b < 0)
                    throw std::invalid_argument("text has a character that code page 1252 "
                                                "(used by Jet 3 files) cannot store");
                out.push_back(static_cast<std::uint8_t>(b));
            }
            return;
        }
        if (chars.empty())
            return; // never FF FE alone: a reader would return U+FEFF
        // Compressed form: FF FE, then 1-byte characters; 00 toggles to UCS-2 and back. Used
        // only when shorter, and never when a 00 byte could be mistaken for a toggle.
        bool compressible = mayCompress;
        // Starts at 2 for the FF FE mark. This pass only counts, and it must take the same toggle
        // decisions as the writing pass below, or the size compared would not be the size written.
        std::size_t compressedSize = 2;
        {
            bool wide = false;
            for (std::size_t i = 0; i < chars.size() && compressible; ++i) {
                const char16_t ch = chars[i];
                // As a single byte this character would itself read as a toggle.
                if (ch == 0) {
                    compressible = false;
                } else if (ch <= 0xFF) {
                    if (!wide) {
                        compressedSize += 1;
                    } else {
                        // Length of the narrow stretch that starts here, to decide whether leaving
                        // the wide form pays.
                        std::size_t run = 0;
                        while (i + run < chars.size() && chars[i + run] != 0 &&
                               chars[i + run] <= 0xFF)
                            ++run;
                        // A lone narrow character between wide ones costs 2 bytes if it stays
                        // wide, but 3 with toggles out and back. From two on, or at the end of the
                        // text where no toggle back is needed, switching costs no more.
                        if (run >= 2 || i + run == chars.size()) {
                            wide = false;
                            // The toggle and the character itself.
                            compressedSize += 1 + 1;
                        } else {
                            compressedSize += 2;
                        }
                    }
                } else {
                    // Characters such as U+4E00 have a low byte of 00, which comes first in the
                    // file and would be taken for a toggle.
                    if ((ch & 0xFF) == 0)
                        compressible = false;
                    if (!wide) {
                        wide = true;
                        compressedSize += 1;
                    }
                    compressedSize += 2;
                }
            }
        }
        // "ab" would take 2 + 2 = 4 bytes, no fewer than plain UCS-2, and stays plain. "abc" takes
        // 5 instead of 6 and is compressed.
        if (!compressible || compressedSize >= chars.size() * 2) {
            for (char16_t ch : chars)
                append16(out, ch);
            return;
        }
        // For example, "abcd" followed by U+0416 takes 9 bytes instead of 10: FF FE 61 62 63 64 00
        // 16 04. Text that ends in the wide form gets no closing toggle.
        out.push_back(0xFF);
        out.push_back(0xFE);
        bool wide = false;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const char16_t ch = chars[i];
            if (ch <= 0xFF) {
                if (!wide) {
                    out.push_back(static_cast<std::uint8_t>(ch));
                    continue;
                }
                std::size_t run = 0;
                // Unlike the counting pass this needs no test for 0, since text containing that
                // character was stored uncompressed above.
                while (i + run < chars.size() && chars[i + run] <= 0xFF)
                    ++run;
                if (run >= 2 || i + run == chars.size()) {
                    out.push_back(0);
                    wide = false;
                    out.push_back(static_cast<std::uint8_t>(ch));
                } else {
                    append16(out, ch);
                }
            } else {
                if (!wide) {
                    out.push_back(0);
                    wide = true;
                }
                append16(out, ch);
            }
        }
    }

    // Accepts the std::int64_t alternative alone. A double is refused even when it has no
    // fraction, and so is a bool.
    static std::int64_t intValue(const Value &v)
    {
        if (const auto *i = std::get_if<std::int64_t>(&v))
            return *i;
        throw std::invalid_argument("expected a whole number");
    }

    static void checkRange(std::int64_t v, std::int64_t lo, std::int64_t hi)
    {
        if (v < lo || v > hi)
            throw std::invalid_argument(std::to_string(v) + " is out of range " +
                                        std::to_string(lo) + ".." + std::to_string(hi));
    }

    // Fills 17 bytes at p: a sign byte and a 128-bit magnitude, with the value brought to the
    // column's scale first. 1.5 in a column of scale 4 becomes 15000, so the last word reads 98 3A
    // 00 00 and the other three are zero.
    static void encodeNumeric(std::uint8_t *p, const Decimal &d, const ColumnDef &c)
    {
        __int128 v = d.unscaled;
        int scale = d.scale;
        while (scale < c.scale) {
            v *= 10;
            ++scale;
        }
        // Drops trailing zeros only and does not round: in a column with one decimal 1.50 is
        // stored as 15, while 1.55 is refused.
        while (scale > c.scale) {
            if (v % 10 != 0)
                throw std::invalid_argument("decimal " + d.toString() + " has more than " +
                                            std::to_string(c.scale) + " decimals");
            v /= 10;
            --scale;
        }
        const bool negative = v < 0;
        // Adding 1 before negating and again afterwards keeps the most negative 128-bit value from
        // overflowing.
        unsigned __int128 mag = negative ? static_cast<unsigned __int128>(-(v + 1)) + 1
                                         : static_cast<unsigned __int128>(v);
        unsigned __int128 limit = 1;
        for (int i = 0; i < c.precision; ++i)
            limit *= 10;
        // The digit count includes the decimals: with precision 5 and scale 2 the largest value is
        // 999.99.
        if (mag >= limit)
            throw std::invalid_argument("decimal " + d.toString() + " has more than " +
                                        std::to_string(c.precision) + " digits");
        p[0] = negative ? 0x80 : 0x00;
        // Four 32-bit little-endian words, the most significant first.
        for (int w = 0; w < 4; ++w) {
            const auto word = static_cast<std::uint32_t>(mag >> (32 * (3 - w)));
            put32(p + 1 + 4 * w, word);
        }
    }

    // Builds the row in rowBuf: column count, fixed area, variable data, offsets of the variable
    // data, their count and the presence mask. Long values that leave the row wait in pending,
    // their pointers still zero, and appendRow must store them before it places the row. The
    // table's state is not changed, so a throw leaves it as it was.
    void encodeRow(TableState &t, std::span<const Value> row)
    {
        const std::size_t n = t.schema.columns.size();
        if (row.size() != n)
            throw WriteError("table " + t.schema.name + ": row has " + std::to_string(row.size()) +
                                 " values for " + std::to_string(n) + " columns",
                             t.rowCount);
        const std::size_t maskSize = (n + 7) / 8;
        const std::size_t countSize = jet4 ? 2 : 1;
        // Zeroing the fixed area matters: null columns are skipped below and would otherwise keep
        // bytes of the previous row.
        rowBuf.assign(countSize + t.fixedSize, 0);
        if (jet4)
            put16(rowBuf.data(), static_cast<std::uint32_t>(n));
        else
            rowBuf[0] = static_cast<std::uint8_t>(n);
        std::vector<std::uint8_t> mask(maskSize, 0);
        std::array<std::size_t, 256> varStart{};

        // Declared outside the try block so that the handler can name the column that failed.
        std::size_t col = 0;
        try {
            for (col = 0; col < n; ++col) {
                const ColumnDef &c = t.schema.columns[col];
                const ColumnLayout &l = t.layout[col];
                const Value &v = row[col];
                const bool present = !isNull(v);
                // Stays valid through this loop because rowBuf does not grow until the variable
                // data is appended.
                std::uint8_t *p = rowBuf.data() + countSize + l.fixedOffset;
                // A yes/no value has no bytes of its own in the row. Its mask bit is the value,
                // which leaves no way to express null.
                if (c.type == ColumnType::Bool) {
                    const auto *b = std::get_if<bool>(&v);
                    if (!b)
                        throw std::invalid_argument(present ? "expected yes/no"
                                                            : "a yes/no field cannot be null");
                    if (*b)
                        mask[col / 8] |= static_cast<std::uint8_t>(1u << (col % 8));
                    continue;
                }
                if (present)
                    mask[col / 8] |= static_cast<std::uint8_t>(1u << (col % 8));
                if (!l.fixed)
                    continue; // var data is laid out below, in var-index order
                if (!present)
                    continue;
                switch (c.type) {
                case ColumnType::Byte: {
                    const auto i = intValue(v);
                    checkRange(i, 0, 255);
                    put8(p, static_cast<std::uint32_t>(i));
                    break;
                }
                case ColumnType::Int16: {
                    const auto i = intValue(v);
                    // The range is checked on the 64-bit value, since the cast below would
                    // silently drop the upper bits.
                    checkRange(i, -32768, 32767);
                    put16(p, static_cast<std::uint32_t>(i));
                    break;
                }
                case ColumnType::Int32: {
                    const auto i = intValue(v);
                    checkRange(i, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max());
                    put32(p, static_cast<std::uint32_t>(i));
                    break;
                }
                case ColumnType::Money: {
                    const auto *m = std::get_if<core::Currency>(&v);
                    if (!m)
                        throw std::invalid_argument("expected a currency value");
                    put64(p, static_cast<std::uint64_t>(m->raw()));
                    break;
                }
                case ColumnType::Float:
                case ColumnType::Double: {
                    const auto *d = std::get_if<double>(&v);
                    if (!d)
                        throw std::invalid_argument("expected a number");
                    if (c.type == ColumnType::Double) {
                        putDouble(p, *d);
                    } else {
                        const auto f = static_cast<float>(*d);
                        // Catches finite numbers such as 1e300 that turn infinite as a single. A
                        // value that was infinite or NaN to begin with is stored as it is.
                        if (std::isfinite(*d) && !std::isfinite(f))
                            throw std::invalid_argument("number out of range for single");
                        put32(p, std::bit_cast<std::uint32_t>(f));
                    }
                    break;
                }
                case ColumnType::DateTime: {
                    const auto *dt = std::get_if<DateTime>(&v);
                    if (!dt)
                        throw std::invalid_argument("expected a date");
                    putDouble(p, dt->toJetDouble());
                    break;
                }
                case ColumnType::Numeric: {
                    const auto *d = std::get_if<Decimal>(&v);
                    if (!d)
                        throw std::invalid_argument("expected a decimal");
                    encodeNumeric(p, *d, c);
                    break;
                }
                default:
                    break;
                }
            }
            // Variable-length values by var index: text bytes, or a memo / OLE value to place.
            pending.clear();
            // The pieces are shared by all tables and keep earlier contents, so the loop clears
            // each one before it tests for null. Otherwise a null text would take over bytes from
            // an earlier row.
            varPieces.resize(t.varCount);
            for (std::size_t vi = 0; vi < t.varOrder.size(); ++vi) {
                // Reuses the outer variable, so that an error in this loop is reported for the
                // right column too.
                col = t.varOrder[vi];
                const ColumnDef &c = t.schema.columns[col];
                const Value &v = row[col];
                std::vector<std::uint8_t> &piece = varPieces[vi];
                piece.clear();
                // A null has no bytes and, for a memo or OLE column, no header. An empty memo does
                // get a header, with length 0. The mask tells a null text from an empty one.
                if (isNull(v))
                    continue;
                if (c.type == ColumnType::Text) {
                    const auto *s = std::get_if<std::string>(&v);
                    if (!s)
                        throw std::invalid_argument("expected text");
                    encodeText(t, col, *s, piece);
                    continue;
                }
                PendingLongValue lv;
                lv.varIndex = vi;
                // The search ends because layoutTable has listed each memo and OLE column, the
                // only variable-length types besides text.
                while (t.longColumns[lv.longColumn].column != col)
                    ++lv.longColumn;
                if (c.type == ColumnType::Memo) {
                    const auto *s = std::get_if<std::string>(&v);
                    if (!s)
                        throw std::invalid_argument("expected text");
                    encodeMemo(*s, lv.data);
                } else {
                    const auto *bytes = std::get_if<Bytes>(&v);
                    if (!bytes)
                        throw std::invalid_argument("expected bytes");
                    lv.data = *bytes;
                }
                if (lv.data.size() > maxLongValue)
                    throw std::invalid_argument(
                        "a value of " + std::to_string(lv.data.size()) +
                        " bytes is longer than the 16,777,215 bytes a long value holds");
                pending.push_back(std::move(lv));
            }
        } catch (const std::invalid_argument &e) {
            // The message counts rows from 1 for the reader, while the row number passed along
            // with it counts from 0.
            throw WriteError("table " + t.schema.name + ", row " + std::to_string(t.rowCount + 1) +
                                 ", column " + t.schema.columns[col].name + ": " + e.what(),
                             t.rowCount);
        }

        const std::size_t varCols = t.varCount;
        // Without variable columns the row has no offsets and no count: the mask follows the fixed
        // area directly.
        if (varCols == 0) {
            rowBuf.insert(rowBuf.end(), mask.begin(), mask.end());
            checkRowFits(t);
            return;
        }
        // Where variable data starts, from the beginning of the row. The stored offsets are
        // measured from there as well, hence varBase + varStart below.
        const std::size_t varBase = rowBuf.size();

        // Long values stay in the row while it keeps within a quarter page, so that a page still
        // holds several rows; the largest leave first, for LVAL pages.
        std::size_t varBytes = 0;
        for (std::size_t vi = 0; vi < varCols; ++vi)
            varBytes += varPieces[vi].size();
        for (const PendingLongValue &lv : pending)
            varBytes += longValueHeader + lv.data.size();
        // The limit is 1,024 bytes in Jet 4 and 512 in Jet 3. With memos of 700 and 600 bytes and
        // little else in a Jet 4 row, the 700 leave and the 600 stay.
        while (rowLength(varBase + varBytes, varCols, maskSize) > pageSize / 4) {
            PendingLongValue *largest = nullptr;
            // Empty values are passed over because moving them would free nothing. Among equals
            // the first column's value leaves first.
            for (PendingLongValue &lv : pending)
                if (lv.inRow && !lv.data.empty() &&
                    (largest == nullptr || lv.data.size() > largest->data.size()))
                    largest = &lv;
            // Nothing is left to move. Text may still keep the row above a quarter page, and then
            // checkRowFits alone sets the limit.
            if (largest == nullptr)
                break;
            largest->inRow = false;
            // The 12-byte header stays in the row, so only the data is subtracted.
            varBytes -= largest->data.size();
        }

        std::size_t nextLong = 0; // pending is in var-index order
        for (std::size_t vi = 0; vi < varCols; ++vi) {
            varStart[vi] = rowBuf.size() - varBase;
            if (nextLong < pending.size() && pending[nextLong].varIndex == vi) {
                PendingLongValue &lv = pending[nextLong++];
                lv.headerAt = rowBuf.size();
                // Length and where the data is (flags 0x80 in the row, 0x40 one LVAL row, none
                // a chain of LVAL rows); the pointer to the LVAL row is filled in once stored.
                const auto size = static_cast<std::uint32_t>(lv.data.size());
                // In Jet 4 one LVAL row holds 4,080 bytes. 100 bytes in the row give 0x80000064,
                // 3,000 bytes outside it 0x40000BB8, and 5,000 bytes, which need a chain,
                // 0x00001388. maxLongValue keeps the size clear of the flag bits.
                const std::uint32_t word = lv.inRow                       ? 0x80000000u | size
                                           : size <= singleLongValueRow() ? 0x40000000u | size
                                                                          : size;
                // The four bytes after the length word are the pointer, and stay zero for a value
                // kept in the row. The last four are zero in either case.
                std::uint8_t header[longValueHeader] = {};
                put32(header, word);
                rowBuf.insert(rowBuf.end(), header, header + longValueHeader);
                if (lv.inRow)
                    rowBuf.insert(rowBuf.end(), lv.data.begin(), lv.data.end());
            } else {
                rowBuf.insert(rowBuf.end(), varPieces[vi].begin(), varPieces[vi].end());
            }
        }
        const std::size_t eod = rowBuf.size();
        // Full offsets of var columns 0..n-1, then eod.
        std::array<std::size_t, 257> offs{};
        for (std::size_t vi = 0; vi < varCols; ++vi)
            offs[vi] = varBase + varStart[vi];
        // The end of the data serves as one more offset, so that the last column's length can be
        // found like the others.
        offs[varCols] = eod;
        if (jet4) {
            // Offsets go out backwards from the end of the data. Two columns at 6 and 10 with data
            // ending at 15 give 0F 00 0A 00 06 00, followed by the count 02 00.
            append16(rowBuf, static_cast<std::uint32_t>(eod));
            for (std::size_t vi = varCols; vi-- > 0;)
                append16(rowBuf, static_cast<std::uint32_t>(offs[vi]));
            append16(rowBuf, static_cast<std::uint32_t>(varCols));
        } else {
            // One-byte offsets; a jump table restores the high bits when the row reaches 256.
            const std::size_t jumps = jet3Jumps(eod, varCols, maskSize);
            // Boundaries of 256 bytes that the data itself reaches. The offsets, count and mask
            // after it can push the row past one more, which adds the dummy byte below.
            const std::size_t realJumps = eod / 256;
            if (jumps > realJumps + 1)
                throw WriteError("table " + t.schema.name + ": Jet 3 row layout not expressible",
                                 t.rowCount);
            rowBuf.push_back(static_cast<std::uint8_t>(eod & 0xFF));
            for (std::size_t vi = varCols; vi-- > 0;)
                rowBuf.push_back(static_cast<std::uint8_t>(offs[vi] & 0xFF));
            if (jumps > realJumps)
                rowBuf.push_back(0xFF); // dummy, ignored by readers
            // For each boundary, highest first, stores the first var index whose offset lies at or
            // beyond it. Offsets 10 and 300 with data ending at 520 give 2 for 512 and 1 for 256.
            // The search stops at varCols at the latest, because the end of data has reached each
            // boundary tried.
            for (std::size_t k = realJumps; k >= 1; --k) {
                std::size_t idx = 0;
                while (idx <= varCols && offs[idx] < 256 * k)
                    ++idx;
                rowBuf.push_back(static_cast<std::uint8_t>(idx));
            }
            rowBuf.push_back(static_cast<std::uint8_t>(varCols));
        }
        rowBuf.insert(rowBuf.end(), mask.begin(), mask.end());
        checkRowFits(t);
    }

    // Jet 3 jump-table bytes of a row whose var data ends at eod: one per 256 bytes of the
    // whole row, which they lengthen themselves.
    static std::size_t jet3Jumps(std::size_t eod, std::size_t varCols, std::size_t maskSize)
    {
        const std::size_t tail = 1 + varCols + 1 + maskSize; // eod, offsets, n, mask
        // Starts from the data alone and repeats until the count agrees with the row length it
        // produces. With three variable columns and a one-byte mask, data ending at 250 makes a
        // 256-byte row without jumps. Ending at 251 needs one, and the second round confirms it at
        // 258 bytes.
        std::size_t jumps = eod / 256;
        for (;;) {
            const std::size_t need = (eod + tail + jumps - 1) / 256;
            if (need == jumps)
                return jumps;
            jumps = need;
        }
    }

    // The length of a row whose var data ends at eod.
    std::size_t rowLength(std::size_t eod, std::size_t varCols, std::size_t maskSize) const
    {
        // Must match byte for byte what encodeRow appends after the data, since the choice of
        // values to move out depends on it.
        if (jet4)
            return eod + 2 + 2 * varCols + 2 + maskSize;
        return eod + 1 + varCols + 1 + maskSize + jet3Jumps(eod, varCols, maskSize);
    }

    void checkRowFits(const TableState &t) const
    {
        const std::size_t len = rowBuf.size();
        // Counts the page header and the row's own two-byte offset, so the longest row is 4,080
        // bytes in Jet 4 and 2,036 in Jet 3.
        if (dataHeader() + 2 + len > pageSize)
            throw WriteError("table " + t.schema.name + ", row " + std::to_string(t.rowCount + 1) +
                                 ": row of " + std::to_string(len) + " bytes does not fit a page",
                             t.rowCount);
    }

    // The most a single LVAL row holds: a page of one row.
    std::size_t singleLongValueRow() const { return pageSize - dataHeader() - 2; }

    // Completes the page header, writes the page and marks it closed, so that flushing again does
    // nothing. The owner is the table's definition page, or lvalOwner for long values.
    void flushPage(PageFill &f, std::uint32_t owner)
    {
        if (f.number == 0)
            return;
        std::uint8_t *p = f.bytes.data();
        p[0] = 0x01;
        p[1] = 0x01;
        const std::size_t used = dataHeader() + 2 * f.rows;
        // The free space left: three 100-byte rows on a Jet 4 page put top at 3,796, and 14 + 6
        // bytes are used in front, which leaves 3,776.
        put16(p + 2, static_cast<std::uint32_t>(f.top - used));
        put32(p + 4, owner);
        put16(p + (jet4 ? 12 : 8), f.rows);
        writePage(f.number, p);
        f.number = 0;
    }

    // Puts one row on the page being filled, starting a new one (listed in pages) when it is
    // full. Returns the row's page << 8 | row number.
    std::uint32_t putRow(PageFill &f, const std::uint8_t *bytes, std::size_t len,
                         std::vector<std::uint32_t> &pages, std::uint32_t owner)
    {
        // The new row needs its own offset entry as well, hence rows + 1. A row that fills the
        // page exactly still goes on it. Callers keep len within what an empty page holds, as
        // nothing here would split a longer row.
        if (f.number != 0 &&
            (f.rows >= maxRowsPerPage || dataHeader() + 2 * (f.rows + 1) + len > f.top))
            flushPage(f, owner);
        if (f.number == 0) {
            // The number is taken when the page is opened, not when it is written, so that
            // pointers to its rows can be given out at once.
            f.number = nextPage++;
            f.bytes.assign(pageSize, 0);
            f.rows = 0;
            f.top = static_cast<std::uint32_t>(pageSize);
            pages.push_back(f.number);
        }
        f.top -= static_cast<std::uint32_t>(len);
        std::memcpy(f.bytes.data() + f.top, bytes, len);
        put16(f.bytes.data() + dataHeader() + 2 * f.rows, f.top);
        // Row 3 of page 5 gives 0x503. The low byte can hold the row number because maxRowsPerPage
        // keeps it below 255.
        return f.number << 8 | f.rows++;
    }

    // Stores a long value on its column's LVAL pages: one row when it fits, else a chain of rows
    // each starting with the pointer to the next. Returns the pointer to the (first) row.
    std::uint32_t storeLongValue(LongColumn &lc, const std::vector<std::uint8_t> &data)
    {
        if (data.size() <= singleLongValueRow())
            return putRow(lc.fill, data.data(), data.size(), lc.pages, lvalOwner);
        // The last part is stored first, so that each part can name the one after it.
        const std::size_t part = singleLongValueRow() - 4;
        // A next pointer of 0 marks the end of the chain, so the part stored first, which is the
        // last of the value, gets it.
        std::uint32_t next = 0;
        std::vector<std::uint8_t> link;
        for (std::size_t k = (data.size() + part - 1) / part; k-- > 0;) {
            const std::size_t start = k * part;
            const std::size_t len = std::min(part, data.size() - start);
            link.assign(4 + len, 0);
            put32(link.data(), next);
            std::memcpy(link.data() + 4, data.data() + start, len);
            next = putRow(lc.fill, link.data(), link.size(), lc.pages, lvalOwner);
        }
        return next;
    }

    // Encodes a row, stores its long values, places it and adds its index keys. The order is
    // needed: the row must hold the pointers to its long values before it is copied to the page,
    // and the keys need the row's own pointer.
    void appendRow(TableState &t, std::span<const Value> row)
    {
        // Every check comes before the row is placed, so a refused row leaves no trace.
        for (std::size_t ix = 0; ix < t.schema.indexes.size(); ++ix) {
            const auto col = static_cast<std::size_t>(t.schema.indexes[ix].columns[0]);
            // Each index has one leaf page, so the limit is tested while the row can still be
            // refused.
            if (t.indexEntries[ix].size() >= maxIndexEntries(t, col))
                throw WriteError("index " + t.schema.indexes[ix].name + " of table " +
                                     t.schema.name +
                                     " would need more than one index page (more than " +
                                     std::to_string(maxIndexEntries(t, col)) + " rows)",
                                 t.rowCount);
        }
        encodeRow(t, row);
        for (const PendingLongValue &lv : pending)
            if (!lv.inRow)
                put32(rowBuf.data() + lv.headerAt + 4,
                      storeLongValue(t.longColumns[lv.longColumn], lv.data));
        const std::uint32_t pointer =
            putRow(t.data, rowBuf.data(), rowBuf.size(), t.dataPages, t.tdefPage);
        const std::uint32_t page = pointer >> 8;
        const std::uint32_t slot = pointer & 0xFF;
        for (std::size_t ix = 0; ix < t.schema.indexes.size(); ++ix) {
            const auto col = static_cast<std::size_t>(t.schema.indexes[ix].columns[0]);
            auto &entries = t.indexEntries[ix];
            IndexEntry e;
            const Value &v = row[col];
            const bool wide = t.schema.columns[col].type == ColumnType::Int32;
            if (isNull(v)) {
                // A null key is this byte alone, without key bytes. Being lower than 0x7F, it
                // sorts before all values.
                e.bytes.push_back(0x00);
            } else {
                e.bytes.push_back(0x7F);
                // Cannot throw here: encodeRow has already refused a key that is not a whole
                // number or is outside the column's range.
                const std::int64_t k = std::get<std::int64_t>(v);
                if (wide) {
                    // Flipping the sign bit and writing the high byte first makes byte order equal
                    // numeric order: -1 becomes 7F FF FF FF and 0 becomes 80 00 00 00.
                    const std::uint32_t u = static_cast<std::uint32_t>(k) ^ 0x80000000u;
                    for (int s = 24; s >= 0; s -= 8)
                        e.bytes.push_back(static_cast<std::uint8_t>(u >> s));
                } else {
                    const std::uint16_t u = static_cast<std::uint16_t>(k) ^ 0x8000u;
                    e.bytes.push_back(static_cast<std::uint8_t>(u >> 8));
                    e.bytes.push_back(static_cast<std::uint8_t>(u));
                }
            }
            // The row pointer ends the entry, high byte first, so equal keys sort by page and row.
            // Key 7 of a long column in row 3 of page 5 is 7F 80 00 00 07 00 00 05 03.
            e.bytes.push_back(static_cast<std::uint8_t>(page >> 16));
            e.bytes.push_back(static_cast<std::uint8_t>(page >> 8));
            e.bytes.push_back(static_cast<std::uint8_t>(page));
            e.bytes.push_back(static_cast<std::uint8_t>(slot));
            entries.push_back(std::move(e));
        }
        // Raised last, because until here it stands for the current row in error messages.
        ++t.rowCount;
    }

    std::size_t leafFirstEntry() const { return jet4 ? 0x1E0 : 0xF8; }
    // The bitmap of entry ends must finish before the first entry. In Jet 4 the highest possible
    // bit, 3,616, falls in byte 27 + 452 = 479, and entries start at 480.
    std::size_t leafBitmap() const { return jet4 ? 0x1B : 0x16; }

    std::size_t maxIndexEntries(const TableState &t, std::size_t col) const
    {
        const std::size_t keySize = t.schema.columns[col].type == ColumnType::Int32 ? 4 : 2;
        // An entry is a flag byte, the key and a 4-byte row pointer. A Jet 4 page takes 3,616 / 9
        // = 401 long keys. Null entries are shorter, so this count is sure to fit, and
        // writeIndexLeaf copies without a check of its own.
        return (pageSize - leafFirstEntry()) / (1 + keySize + 4);
    }

    // Sorts the index's entries and writes them as its one leaf page, which is also its root. An
    // index without rows gets a page too, as the definition needs a root to name.
    void writeIndexLeaf(TableState &t, std::size_t ix)
    {
        auto &entries = t.indexEntries[ix];
        // Not "a.bytes < b.bytes": GCC 12 at -O3 warns falsely (-Wstringop-overread) on the
        // three-way comparison behind it.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const IndexEntry &a, const IndexEntry &b) {
                             return std::ranges::lexicographical_compare(a.bytes, b.bytes);
                         });
        std::vector<std::uint8_t> page(pageSize, 0);
        page[0] = 0x04;
        page[1] = 0x01;
        put32(page.data() + 4, t.tdefPage);
        std::size_t pos = leafFirstEntry();
        for (const IndexEntry &e : entries) {
            std::memcpy(page.data() + pos, e.bytes.data(), e.bytes.size());
            pos += e.bytes.size();
            // Marks where each entry ends, counted from the first entry: after a 9-byte entry it
            // sets bit 1 of byte 1.
            const std::size_t bit = pos - leafFirstEntry();
            page[leafBitmap() + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
        put16(page.data() + 2, static_cast<std::uint32_t>(pageSize - pos));
        const std::uint32_t number = nextPage++;
        writePage(number, page.data());
        t.indexRoots[ix] = number;
    }

    std::size_t inlineBitmapBytes() const { return jet4 ? 64 : 128; }
    // Chosen with the bitmap size above so that both kinds of map row have one length: 5 + 64 = 1
    // + 4 * 17 = 69 bytes in Jet 4, and 133 in Jet 3.
    std::size_t referencePointers() const { return jet4 ? 17 : 33; }

    // A map row that holds its own bitmap, counted from the lowest page. Pages 7, 9 and 15 give a
    // start of 7 and the bytes 05 01. The pages must span fewer than inlineBitmapBytes() * 8,
    // which usedMap checks first. With no pages the row is all zeros.
    std::vector<std::uint8_t> inlineMap(const std::vector<std::uint32_t> &pages)
    {
        std::vector<std::uint8_t> row(5 + inlineBitmapBytes(), 0);
        if (!pages.empty()) {
            const std::uint32_t first = *std::min_element(pages.begin(), pages.end());
            put32(row.data() + 1, first);
            for (std::uint32_t p : pages)
                row[5 + (p - first) / 8] |= static_cast<std::uint8_t>(1u << ((p - first) % 8));
        }
        return row;
    }

    std::vector<std::uint8_t> usedMap(const std::vector<std::uint32_t> &pages)
    {
        // An inline bitmap covers 512 pages in Jet 4 and 1,024 in Jet 3. What counts is the
        // distance from first to last page, so a small table whose rows were interleaved with
        // others may need the larger form.
        if (pages.empty() || pages.back() - pages.front() < inlineBitmapBytes() * 8) // pages ascend
            return inlineMap(pages);
        const std::size_t perPage = (pageSize - 4) * 8;
        std::map<std::size_t, std::vector<std::uint8_t>> bitmaps;
        for (std::uint32_t p : pages) {
            // Here bits follow absolute page numbers. In Jet 4 a bitmap page covers 32,736 pages,
            // so page 40,000 is in bitmap 1 at bit 7,264. The map creates only the bitmaps that
            // have a page to mark.
            auto &bm = bitmaps[p / perPage];
            if (bm.empty()) {
                bm.assign(pageSize, 0);
                bm[0] = 0x05;
                bm[1] = 0x01;
            }
            const std::size_t bit = p % perPage;
            bm[4 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
        std::vector<std::uint8_t> row(1 + 4 * referencePointers(), 0);
        row[0] = 0x01;
        for (auto &[k, bm] : bitmaps) {
            if (k >= referencePointers())
                throw WriteError("table too large for a usage map");
            const std::uint32_t number = nextPage++;
            writePage(number, bm.data());
            // Stored by bitmap number, so ranges without pages of this table keep a pointer of 0.
            put32(row.data() + 1 + 4 * k, number);
        }
        return row;
    }

    // Map rows live on page 1 and, when that is full, on further pages owned by no table.
    // Returns each row's page<<8 | row pointer.
    std::vector<std::uint32_t> writeMapRows(const std::vector<std::vector<std::uint8_t>> &rows)
    {
        // In the order of the rows passed in, which finish relies on to hand the pointers back to
        // their owners.
        std::vector<std::uint32_t> pointers;
        std::vector<std::uint8_t> page;
        std::uint32_t number = 0, count = 0, top = 0;
        auto flush = [&]() {
            if (number == 0)
                return;
            page[0] = 0x01;
            page[1] = 0x01;
            put16(page.data() + 2, static_cast<std::uint32_t>(top - dataHeader() - 2 * count));
            put16(page.data() + (jet4 ? 12 : 8), count);
            writePage(number, page.data());
        };
        bool first = true;
        for (const auto &r : rows) {
            if (number == 0 || count >= maxRowsPerPage ||
                dataHeader() + 2 * (count + 1) + r.size() > top) {
                flush();
                // The first map page has the reserved number 1 and later ones come from the
                // counter, which is why putRow is not used here.
                number = first ? 1 : nextPage++;
                first = false;
                page.assign(pageSize, 0);
                count = 0;
                top = static_cast<std::uint32_t>(pageSize);
            }
            top -= static_cast<std::uint32_t>(r.size());
            std::memcpy(page.data() + top, r.data(), r.size());
            put16(page.data() + dataHeader() + 2 * count, top);
            pointers.push_back(number << 8 | count);
            ++count;
        }
        flush();
        return pointers;
    }

    // Builds a table's definition page section by section, and readers depend on this order:
    // header, index row counts, column descriptors, column names, two sections of index records,
    // index names, long-value maps. The row count, index roots and map pointers must be final, so
    // finish calls it after all of them are set.
    void writeTdef(const TableState &t)
    {
        std::vector<std::uint8_t> b(jet4 ? 63 : 43, 0);
        const std::size_t nIdx = t.schema.indexes.size();
        const std::size_t nCols = t.schema.columns.size();
        b[0] = 0x02;
        b[1] = 0x01;
        if (!jet4) {
            b[2] = 'V';
            b[3] = 'C';
        }
        const std::size_t o = jet4 ? 4 : 0; // Jet 4 has four more bytes before the row count
        put32(b.data() + 12 + o, t.rowCount);
        b[(jet4 ? 40 : 20)] = t.system ? 0x53 : 0x4E;
        const std::size_t c = jet4 ? 41 : 21;
        put16(b.data() + c, static_cast<std::uint32_t>(nCols));
        put16(b.data() + c + 2, t.varCount);
        put16(b.data() + c + 4, static_cast<std::uint32_t>(nCols));
        // The same count twice, because each index writes one record in each of the two index
        // sections below.
        put32(b.data() + c + 6, static_cast<std::uint32_t>(nIdx));
        put32(b.data() + c + 10, static_cast<std::uint32_t>(nIdx));
        put32(b.data() + c + 14, t.usedMap);
        put32(b.data() + c + 18, t.freeMap);
        for (std::size_t i = 0; i < nIdx; ++i) {
            std::uint8_t r[12] = {};
            put32(r + 4, t.rowCount);
            b.insert(b.end(), r, r + (jet4 ? 12 : 8));
        }
        for (std::size_t i = 0; i < nCols; ++i) {
            const ColumnDef &cd = t.schema.columns[i];
            const ColumnLayout &l = t.layout[i];
            std::uint8_t d[25] = {};
            d[0] = static_cast<std::uint8_t>(cd.type);
            const std::size_t s = jet4 ? 5 : 1;
            put16(d + s, l.number);
            put16(d + s + 2, l.varIndex);
            put16(d + s + 4, l.number);
            if (cd.type == ColumnType::Text) {
                put16(d + s + 6, sortGeneral);
                if (!jet4)
                    put16(d + s + 8, codePage);
            }
            if (cd.type == ColumnType::Numeric) {
                // At one fixed place without regard to the version, since layoutTable admits
                // decimal columns in Jet 4 only.
                d[11] = cd.precision;
                d[12] = cd.scale;
            }
            std::uint8_t flags = 0x02;
            if (l.fixed)
                flags |= 0x01;
            if (jet4) {
                d[15] = flags;
                if (cd.type == ColumnType::Text || cd.type == ColumnType::Memo)
                    d[16] = 0x01;
                put16(d + 21, l.fixedOffset);
                put16(d + 23, l.length);
            } else {
                d[13] = flags;
                put16(d + 14, l.fixedOffset);
                put16(d + 16, l.length);
            }
            b.insert(b.end(), d, d + (jet4 ? 25 : 18));
        }
        // Names stand apart from the descriptors and are matched by position, so both loops must
        // run in schema order.
        for (const ColumnDef &cd : t.schema.columns)
            writeName(b, cd.name, jet4);
        for (std::size_t i = 0; i < nIdx; ++i) {
            const IndexDef &ix = t.schema.indexes[i];
            std::uint8_t r[52] = {};
            std::uint8_t *slots = r + (jet4 ? 4 : 0);
            // There is room for ten key columns. Slots without one hold 0xFFFF, and the first is
            // then overwritten with the single key column.
            for (int k = 0; k < 10; ++k) {
                put16(slots + 3 * k, 0xFFFF);
                slots[3 * k + 2] = 0;
            }
            put16(slots, t.layout[static_cast<std::size_t>(ix.columns[0])].number);
            slots[2] = 0x01;
            put32(r + (jet4 ? 34 : 30), t.indexMaps[i]);
            put32(r + (jet4 ? 38 : 34), t.indexRoots[i]);
            // A primary key is marked unique even when the schema does not say so.
            r[jet4 ? 46 : 38] = (ix.unique || ix.primaryKey) ? 0x01 : 0x00;
            b.insert(b.end(), r, r + (jet4 ? 52 : 39));
        }
        for (std::size_t i = 0; i < nIdx; ++i) {
            const IndexDef &ix = t.schema.indexes[i];
            std::uint8_t r[28] = {};
            std::uint8_t *q = r + (jet4 ? 4 : 0);
            // Both index numbers are the same because the two sections pair up one to one.
            put32(q, static_cast<std::uint32_t>(i));
            put32(q + 4, static_cast<std::uint32_t>(i));
            put32(q + 9, 0xFFFFFFFFu);
            q[19] = ix.primaryKey ? 1 : 0;
            b.insert(b.end(), r, r + (jet4 ? 28 : 20));
        }
        for (const IndexDef &ix : t.schema.indexes)
            writeName(b, ix.name, jet4);
        // Each memo and OLE column's usage maps of its LVAL pages.
        for (const LongColumn &lc : t.longColumns) {
            std::uint8_t r[10] = {};
            put16(r, t.layout[lc.column].number);
            put32(r + 2, lc.usedMap);
            put32(r + 6, lc.freeMap);
            b.insert(b.end(), r, r + 10);
        }
        append16(b, 0xFFFF);
        // Tested with the end marker included and before the resize below, which would otherwise
        // cut off a longer definition.
        if (b.size() > pageSize)
            throw WriteError("the definition of table " + t.schema.name +
                             " does not fit one page (too many columns or long names)");
        // The stored length leaves out the first 8 bytes of the page.
        put32(b.data() + 8, static_cast<std::uint32_t>(b.size() - 8));
        if (jet4)
            put16(b.data() + 2, static_cast<std::uint32_t>(pageSize - b.size()));
        b.resize(pageSize, 0);
        writePage(t.tdefPage, b.data());
    }

    void writeHeader()
    {
        std::vector<std::uint8_t> p(pageSize, 0);
        p[1] = 0x01;
        // 15 characters and the terminating zero.
        std::memcpy(p.data() + 4, "Standard Jet DB", 16);
        put32(p.data() + 0x14, jet4 ? 1 : 0);
        const std::size_t blockSize = jet4 ? 128 : 126;
        if (jet4) {
            put16(p.data() + 0x3C, codePage);
            // The whole days of the creation date. The full date is stored in the same block
            // further on, so a reader can derive this mask again. For dates before day zero, floor
            // and truncation differ: -1.25 gives -2.
            const auto mask =
                static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(creationDate)));
            for (int i = 0; i < 40; i += 4)
                put32(p.data() + 0x42 + i, mask); // no password: the mask itself
            put32(p.data() + 0x6E, sortGeneral);
            putDouble(p.data() + 0x72, creationDate);
        } else {
            put16(p.data() + 0x3A, sortGeneral);
            put16(p.data() + 0x3C, codePage);
        }
        static constexpr std::uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
        // Must come after all fields from 0x18 on are set: the block is scrambled as a whole, zero
        // bytes included.
        rc4(p.data() + 0x18, blockSize, key, 4);
        writePage(0, p.data());
    }

    // Writes what had to wait, in an order set by who needs whose page numbers: data pages,
    // catalogue, LVAL pages, index leaves, usage maps, definitions, header. The file is committed
    // only when all of it has been written.
    void finish()
    {
        for (std::size_t i = 1; i < tables.size(); ++i)
            flushPage(tables[i].data, tables[i].tdefPage);

        // The catalogue: one row for itself and one per user table.
        TableState &cat = tables[0];
        const Value created = DateTime::fromJetDouble(creationDate);
        // The values follow the order of the catalogue columns set up in the constructor, and a
        // table's id is the page of its definition.
        auto catalogueRow = [&](std::uint32_t id, const std::string &name, std::int64_t flags) {
            const std::vector<Value> row = {std::int64_t{id},
                                            std::int64_t{0x0F000000},
                                            name,
                                            std::int64_t{1},
                                            created,
                                            created,
                                            flags,
                                            std::monostate{}};
            appendRow(cat, row);
        };
        // The detour through int32 turns the flags into -2147483646. As the positive number
        // 2147483650 they would fail the range check of the Int32 column.
        catalogueRow(2, "MSysObjects", static_cast<std::int32_t>(0x80000002u));
        for (std::size_t i = 1; i < tables.size(); ++i)
            catalogueRow(tables[i].tdefPage, tables[i].schema.name, 0);
        flushPage(cat.data, cat.tdefPage);
        // After the catalogue rows, so that the loop can cover the catalogue's own OLE column as
        // well.
        for (TableState &t : tables)
            for (LongColumn &lc : t.longColumns)
                flushPage(lc.fill, lvalOwner);

        for (TableState &t : tables) {
            t.indexRoots.assign(t.schema.indexes.size(), 0);
            for (std::size_t ix = 0; ix < t.schema.indexes.size(); ++ix)
                writeIndexLeaf(t, ix);
        }

        // The map rows of each table are queued in a fixed order: used, free, one per index, then
        // used and free per long column. The loop that takes the pointers back must follow the
        // same order, as k is all that links them.
        std::vector<std::vector<std::uint8_t>> rows;
        for (TableState &t : tables) {
            rows.push_back(usedMap(t.dataPages));
            // Free maps are left empty, so they name no page with room for more rows.
            rows.push_back(inlineMap({}));
            for (std::uint32_t root : t.indexRoots)
                rows.push_back(inlineMap({root}));
            for (const LongColumn &lc : t.longColumns) {
                rows.push_back(usedMap(lc.pages));
                rows.push_back(inlineMap({}));
            }
        }
        // After all calls to usedMap, which may themselves take pages for large bitmaps.
        const std::vector<std::uint32_t> pointers = writeMapRows(rows);
        std::size_t k = 0;
        for (TableState &t : tables) {
            t.usedMap = pointers[k++];
            t.freeMap = pointers[k++];
            t.indexMaps.clear();
            for (std::size_t ix = 0; ix < t.indexRoots.size(); ++ix)
                t.indexMaps.push_back(pointers[k++]);
            for (LongColumn &lc : t.longColumns) {
                lc.usedMap = pointers[k++];
                lc.freeMap = pointers[k++];
            }
        }
        for (const TableState &t : tables)
            writeTdef(t);
        writeHeader();

        try {
            file->commit();
        } catch (const core::FileReplaceError &e) {
            throw WriteError(e.what());
        }
        // Set last, so it stays false when a step above throws.
        finished = true;
    }
};

JetWriter::JetWriter(const std::string &path, JetVersion version, std::vector<TableSchema> tables,
                     const WriteOptions &options)
    : m_impl(std::make_unique<Impl>())
{
    Impl &d = *m_impl;
    d.jet4 = version == JetVersion::Jet4;
    d.pageSize = d.jet4 ? 4096 : 2048;
    // Without a date in the options the current time is used. The system clock counts from 1970 in
    // UTC, so its milliseconds are added to those of that day.
    const DateTime created = options.creationDate.value_or(
        DateTime{DateTime::fromCivil(1970, 1, 1).msecs +
                 std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count()});
    d.creationDate = created.toJetDouble();

    TableState cat;
    cat.system = true;
    cat.schema.name = "MSysObjects";
    cat.schema.columns = {{"Id", ColumnType::Int32},
                          {"ParentId", ColumnType::Int32},
                          {"Name", ColumnType::Text, 0},
                          {"Type", ColumnType::Int16},
                          {"DateCreate", ColumnType::DateTime},
                          {"DateUpdate", ColumnType::DateTime},
                          {"Flags", ColumnType::Int32},
                          {"LvProp", ColumnType::Ole}};
    // The catalogue is set up directly and not through addTable, because its definition has the
    // fixed page 2. Its place at the front of the list makes addTable refuse a user table of the
    // same name.
    cat.tdefPage = 2;
    d.layoutTable(cat);
    d.tables.push_back(std::move(cat));
    // Must be set before addTable runs, as that takes the definition pages from it.
    d.nextPage = 3;
    for (TableSchema &s : tables)
        addTable(std::move(s));

    try {
        // Opened only once all schemas have passed their checks, so a bad schema fails before the
        // file is touched.
        d.file = std::make_unique<core::FileReplacement>(path);
    } catch (const core::FileReplaceError &e) {
        throw WriteError(e.what());
    }
}

// An unfinished file's temporary file goes with its FileReplacement.
JetWriter::~JetWriter() = default;

std::size_t JetWriter::addTable(TableSchema schema)
{
    Impl &d = *m_impl;
    if (d.finished)
        throw WriteError("addTable after finish");
    for (const TableState &other : d.tables)
        if (equalsIgnoreCase(other.schema.name, schema.name))
            throw WriteError("two tables named " + schema.name);
    std::vector<std::uint8_t> probe;
    writeName(probe, schema.name, d.jet4); // checks the name early
    TableState t;
    t.schema = std::move(schema);
    d.layoutTable(t);
    // Taken after layoutTable, so a refused schema uses up no page number.
    t.tdefPage = d.nextPage++;
    d.tables.push_back(std::move(t));
    // Table numbers leave out the catalogue: with the first user table the list has two entries
    // and the result is 0. appendRow adds the 1 back.
    return d.tables.size() - 2;
}

void JetWriter::appendRow(std::size_t table, std::span<const Value> row)
{
    if (m_impl->finished)
        throw WriteError("appendRow after finish");
    if (table + 1 >= m_impl->tables.size())
        throw WriteError("no table number " + std::to_string(table));
    m_impl->appendRow(m_impl->tables[table + 1], row);
}

void JetWriter::finish()
{
    if (m_impl->finished)
        throw WriteError("finish called twice");
    m_impl->finish();
}

std::size_t JetWriter::pageSize() const
{
    return m_impl->pageSize;
}
// Counts the pages numbered so far, including the three reserved ones. It grows with the rows and
// is final only after finish.
std::uint32_t JetWriter::pageCount() const
{
    return m_impl->nextPage;
}

TableSchema schemaOf(const Table &table)
{
    return TableSchema{table.name(), table.columns(), table.indexes()};
}

// The constructor adds the schemas in the order given, so a table's position in tables is also its
// number in the writer. If a row is refused the exception leaves before finish, and nothing is
// committed.
void writeDatabase(const std::string &path, JetVersion version, const std::vector<Table> &tables,
                   const WriteOptions &options)
{
    std::vector<TableSchema> schemas;
    for (const Table &t : tables)
        schemas.push_back(schemaOf(t));
    JetWriter writer(path, version, std::move(schemas), options);
    // One buffer for all rows. It is resized per table, and each cell is overwritten before the
    // row is passed on.
    std::vector<Value> row;
    for (std::size_t ti = 0; ti < tables.size(); ++ti) {
        const Table &t = tables[ti];
        row.resize(t.columnCount());
        for (std::size_t r = 0; r < t.rowCount(); ++r) {
            for (std::size_t c = 0; c < t.columnCount(); ++c)
                row[c] = t.value(r, c);
            writer.appendRow(ti, row);
        }
    }
    writer.finish();
}

} // namespace korvane::jet
