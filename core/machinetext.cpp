/*
 * Appends values as text to the caller's buffer, using std::to_chars and fixed characters so that
 * no locale takes part. Dates and times are put together from zero-padded numbers, while JSON
 * strings are copied in runs that break only where a byte needs an escape or a replacement. The
 * QString form mends lone surrogates, converts to UTF-8 and hands over to the byte form, which
 * checks non-ASCII bytes with sequenceLength().
 */
#include "core/machinetext.h"

#include <charconv>

namespace korvane::core::machine {

namespace {

// The width is a minimum and nothing is cut: 7 at width 2 gives "07", 12345 at width 4 stays
// "12345".
void appendDigits(std::string &out, unsigned value, int width)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (auto length = end - digits; length < width; ++length)
        out += '0';
    out.append(digits, end);
}

// The length of the UTF-8 sequence starting at text[i] when it is well formed (no overlong form,
// no surrogate, nothing beyond U+10FFFF); 0 otherwise.
std::size_t sequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // These bounds apply to the second byte only; later bytes span 80 to BF. Narrowing them
    // rejects E0 9F (overlong, below U+0800), ED A0 (a surrogate), F0 8F (overlong) and F4 90
    // (beyond U+10FFFF).
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F; // U+D800..U+DFFF are no characters
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the continuation bytes are read: a sequence cut off by the end of the text
    // counts as malformed.
    if (i + length > text.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

} // namespace

void appendIsoDate(std::string &out, int year, int month, int day)
{
    if (year < 0)
        out += '-';
    // The sign is already written, so the padding counts digits only: year -44 gives "-0044".
    appendDigits(out, static_cast<unsigned>(year < 0 ? -year : year), 4);
    out += '-';
    appendDigits(out, static_cast<unsigned>(month), 2);
    out += '-';
    appendDigits(out, static_cast<unsigned>(day), 2);
}

void appendIsoDateTime(std::string &out, int year, int month, int day, int hour, int minute,
                       int second)
{
    appendIsoDate(out, year, month, day);
    out += ' ';
    appendDigits(out, static_cast<unsigned>(hour), 2);
    out += ':';
    appendDigits(out, static_cast<unsigned>(minute), 2);
    out += ':';
    appendDigits(out, static_cast<unsigned>(second), 2);
}

std::string isoDate(const QDate &date)
{
    std::string out;
    if (date.isValid())
        appendIsoDate(out, date.year(), date.month(), date.day());
    return out;
}

void appendCurrency(std::string &out, Currency amount)
{
    const std::int64_t raw = amount.raw();
    // Two's complement magnitude, valid for the smallest amount too.
    const std::uint64_t magnitude =
        raw < 0 ? ~static_cast<std::uint64_t>(raw) + 1 : static_cast<std::uint64_t>(raw);
    // The sign comes from raw because the whole part can be 0: raw -5000 has magnitude 5000, whole
    // part 0 and fraction 5000, and gives "-0.5000".
    if (raw < 0)
        out += '-';
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude / 10000).ptr;
    out.append(digits, end);
    const auto fraction = static_cast<unsigned>(magnitude % 10000);
    const char places[5] = {
        '.', static_cast<char>('0' + fraction / 1000), static_cast<char>('0' + fraction / 100 % 10),
        static_cast<char>('0' + fraction / 10 % 10), static_cast<char>('0' + fraction % 10)};
    out.append(places, 5);
}

void appendShortest(std::string &out, double value)
{
    // The longest shortest form of a double, such as -2.2250738585072014e-308, takes 24
    // characters, so the conversion cannot run out of room.
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void appendShortest(std::string &out, float value)
{
    // Converting as float matters: 0.1f gives "0.1", but widened to double it would give
    // "0.10000000149011612".
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void appendInteger(std::string &out, std::int64_t value)
{
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void appendJsonString(std::string &out, std::string_view utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    // Bytes before this index are already dealt with; those from here to i are still to be copied.
    // Each escape therefore flushes first and then moves plain past the bytes it replaced, or they
    // would be written as well.
    std::size_t plain = 0; // start of the run copied as it is
    const auto flush = [&](std::size_t upTo) { out.append(utf8.data() + plain, upTo - plain); };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const std::size_t length = sequenceLength(utf8, i);
            // U+2028 and U+2029: E2 80 A8 and E2 80 A9.
            const bool separator = length == 3 && c == 0xE2 &&
                                   static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
                                   (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xA8;
            if (length != 0 && !separator) {
                i += length;
                continue;
            }
            flush(i);
            if (separator)
                out += utf8[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            else
                out += "\xEF\xBF\xBD";
            // A malformed sequence gives up one byte only and scanning resumes at the next, so E2
            // followed by "A" becomes U+FFFD and a plain "A", and E2 82 at the end becomes two
            // U+FFFD.
            i += length != 0 ? length : 1;
            plain = i;
            continue;
        }
        flush(i);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default: {
            const char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(escape, 6);
        }
        }
        plain = ++i;
    }
    // The last run has no escape after it that would have flushed it.
    flush(utf8.size());
    out += '"';
}

void appendJsonString(std::string &out, const QString &text)
{
    // Qt turns a lone surrogate into '?': make it U+FFFD, as for bytes that are no UTF-8.
    QString whole;
    // Points at the caller's text until the first lone surrogate, so text without one is not
    // copied.
    const QString *source = &text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper pair is stepped over whole; otherwise its low half would look like a lone
        // surrogate on the next round.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            if (source == &text) {
                whole = text;
                source = &whole;
            }
            // One unit replaces one unit, so positions in text stay valid in whole.
            whole[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    const QByteArray utf8 = source->toUtf8();
    appendJsonString(out,
                     std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

} // namespace korvane::core::machine
