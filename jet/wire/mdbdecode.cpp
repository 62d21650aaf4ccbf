/*
 * Turns stored column bytes into UTF-8 text, decimals, printed GUIDs and long-value headers. Jet 4
 * text is split into 16-bit units that pass through Utf16Sink, which pairs surrogates and hands
 * code points to appendUtf8; code page 1252 text maps byte by byte without the sink. No state
 * outlives a call. The decoders of numerics, GUIDs and long-value headers take no size, so the
 * caller must supply 17, 16 and 12 readable bytes.
 */
#include "jet/wire/mdbdecode.h"

#include <cstring>

namespace korvane::jet::mdbdecode {

namespace {

void appendUtf8(std::string &out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Appends UTF-16 code units, pairing surrogates; a lone surrogate becomes U+FFFD.
class Utf16Sink {
public:
    explicit Utf16Sink(std::string &out) : m_out(out) {}
    void put(std::uint16_t unit)
    {
        if (m_high != 0) {
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                appendUtf8(m_out, 0x10000 + ((m_high - 0xD800u) << 10) + (unit - 0xDC00u));
                m_high = 0;
                return;
            }
            // The high surrogate had no partner. The current unit is still unhandled, so control
            // falls through and it may itself start a new pair.
            appendUtf8(m_out, 0xFFFD);
            m_high = 0;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            m_high = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            appendUtf8(m_out, 0xFFFD);
        else
            appendUtf8(m_out, unit);
    }
    void finish()
    {
        // A high surrogate waits for its successor, so one at the end of the text would vanish
        // without this call.
        if (m_high != 0)
            appendUtf8(m_out, 0xFFFD);
        m_high = 0;
    }

private:
    std::string &m_out;
    std::uint16_t m_high = 0;
};

// 0x80..0x9F of code page 1252; the five unassigned bytes keep their C1 code points.
constexpr std::uint16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

std::string jet4Text(const std::uint8_t *data, std::size_t size)
{
    std::string out;
    out.reserve(size);
    Utf16Sink sink(out);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        bool compressed = true;
        std::size_t i = 2;
        while (i < size) {
            // The toggle is looked for only where a unit starts, so in a two-byte run the second
            // byte of 41 00 is data. After FF FE, the bytes 41 00 AC 20 00 42 give A, the euro
            // sign and B.
            if (data[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                sink.put(data[i]);
                ++i;
            } else if (i + 1 < size) {
                sink.put(u16(data + i));
                i += 2;
            } else {
                break; // odd trailing byte
            }
        }
    } else {
        for (std::size_t i = 0; i + 1 < size; i += 2)
            sink.put(u16(data + i));
    }
    sink.finish();
    return out;
}

std::string cp1252Text(const std::uint8_t *data, std::size_t size)
{
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t c = data[i];
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0xA0)
            appendUtf8(out, cp1252High[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

std::optional<Decimal> numeric(const std::uint8_t *data17, std::uint8_t scale)
{
    unsigned __int128 magnitude = 0;
    for (int word = 0; word < 4; ++word)
        magnitude = (magnitude << 32) | u32(data17 + 1 + 4 * word);
    // With bit 127 clear, the cast to a signed type keeps the value and the negation below cannot
    // overflow.
    if (magnitude >> 127)
        return std::nullopt;
    Decimal d;
    d.unscaled = static_cast<__int128>(magnitude);
    if (data17[0] & 0x80)
        d.unscaled = -d.unscaled;
    d.scale = scale;
    return d;
}

std::string guid(const std::uint8_t *g)
{
    static const char hex[] = "0123456789ABCDEF";
    // Byte order of the printed form: groups 1-3 little-endian, the rest as stored.
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string out = "{";
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        // Stored bytes 78 56 34 12 print as 12345678.
        out.push_back(hex[g[order[i]] >> 4]);
        out.push_back(hex[g[order[i]] & 0x0F]);
    }
    out.push_back('}');
    return out;
}

LongValueHeader longValueHeader(const std::uint8_t *data12)
{
    LongValueHeader h;
    const std::uint32_t word = u32(data12);
    h.pageRow = u32(data12 + 4);
    // Bit 31 is tested before bit 30, so a word with both set counts as Inline, and the mask
    // strips both flags: 0x80000010 is 16 inline bytes.
    if (word & 0x80000000u) {
        h.kind = LongValueHeader::Kind::Inline;
        h.length = word & 0x3FFFFFFFu;
    } else if (word & 0x40000000u) {
        h.kind = LongValueHeader::Kind::SinglePage;
        h.length = word & 0x3FFFFFFFu;
    } else if ((word & 0xFF000000u) == 0) {
        h.kind = LongValueHeader::Kind::Chain;
        h.length = word;
    }
    // With both flags clear but any of bits 24 to 29 set, kind stays Unknown and length 0, though
    // pageRow is filled in.
    return h;
}

} // namespace korvane::jet::mdbdecode
