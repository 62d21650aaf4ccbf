/*
 * Splits CSV text into records of cells, turns a cell into a typed value for its column, and
 * writes values and column types back as text. Reading goes in two steps: parseCsv only cuts the
 * text and notes which cells were quoted, then parseCsvValue interprets one cell once its column's
 * type is known, a type that a header can give through parseColumnTypeSpec. Writing goes through
 * appendCsvCell or csvValue, whose finished fields csvRecordText joins. Malformed CSV raises
 * CsvError with a line number, while a bad cell or type raises std::invalid_argument without one,
 * so the caller has to add the place. The functions share no changing state and can be called in
 * any order.
 */
#include "jet/csv.h"

#include "core/machinetext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace korvane::jet {

// A single pass with the index i: the outer loop makes one record per turn, the inner loop one
// cell. Both cell branches must leave i on a comma, on a line end or at n, because the code after
// them looks at nothing else.
std::vector<CsvRecord> parseCsv(std::string_view data)
{
    // Left in place, the mark would become part of the first cell's text, and a quote right after
    // it would be refused as a quote inside an unquoted field.
    if (data.starts_with("\xEF\xBB\xBF"))
        data.remove_prefix(3);
    std::vector<CsvRecord> records;
    std::size_t i = 0, line = 1;
    const std::size_t n = data.size();
    while (i < n) {
        // An empty line falls through as one unquoted empty cell: the caller decides what it is.
        CsvRecord rec;
        // Taken before the cells are read, since a quoted field with line breaks moves line on
        // while the record is still open.
        rec.line = line;
        // There is deliberately no end-of-data test here: after a trailing comma the loop runs
        // once more with i == n, so "a," gives two cells, the second one null.
        for (;;) {
            CsvCell cell;
            if (i < n && data[i] == '"') {
                cell.quoted = true;
                // An unclosed quote swallows the rest of the data, so the error names the line
                // where the field opened, not the last line.
                const std::size_t startLine = line;
                ++i;
                for (;;) {
                    if (i >= n)
                        throw CsvError("quoted field is never closed", startLine);
                    const char c = data[i];
                    if (c == '"') {
                        // Two quotes in a row stand for one quote in the text: the field "a""b"
                        // reads as a"b. A single quote ends the field.
                        if (i + 1 < n && data[i + 1] == '"') {
                            cell.text += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // Line breaks inside quotes are kept in the text but still count, so that
                    // later records report their true line. Only LF counts, which makes a CRLF one
                    // line.
                    if (c == '\n')
                        ++line;
                    cell.text += c;
                    ++i;
                }
                // Only a comma, LF, CRLF or the end of the data may follow the closing quote; a
                // blank or a lone CR there is an error.
                if (i < n && data[i] != ',' && data[i] != '\n' &&
                    !(data[i] == '\r' && i + 1 < n && data[i + 1] == '\n'))
                    throw CsvError("text after the closing quote of a field", line);
            } else {
                const std::size_t start = i;
                // A CR ends the field only when LF follows it. A lone CR stays in the cell as
                // ordinary text.
                while (i < n && data[i] != ',' && data[i] != '\n' &&
                       !(data[i] == '\r' && i + 1 < n && data[i + 1] == '\n')) {
                    if (data[i] == '"')
                        throw CsvError("quote inside an unquoted field", line);
                    ++i;
                }
                cell.text.assign(data.substr(start, i - start));
            }
            rec.cells.push_back(std::move(cell));
            if (i < n && data[i] == ',') {
                ++i;
                continue;
            }
            break;
        }
        // Both branches stop at a CR only when LF comes next, so this skips the first half of a
        // CRLF and never a CR that belongs to a field.
        if (i < n && data[i] == '\r')
            ++i;
        if (i < n && data[i] == '\n') {
            ++i;
            ++line;
        }
        records.push_back(std::move(rec));
    }
    return records;
}

std::string csvField(std::string_view text)
{
    // Blanks do not call for quotes, as parseCsv keeps them. A lone CR does: at the end of a
    // record it would merge with the LF after it and be lost as part of the line end.
    if (!text.empty() && text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The fields must already be in CSV form, from csvField, csvValue or csvCell: nothing is quoted
// here. One empty field gives an empty line, which parseCsv reads back as a record with one null
// cell.
std::string csvRecordText(const std::vector<std::string> &fields)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += fields[i];
    }
    return out;
}

namespace {

std::string fixedPoint(std::int64_t raw, int scale)
{
    // Exact text of raw / 10^scale with trailing zeros of the fraction dropped.
    Decimal d{raw, static_cast<std::uint8_t>(scale)};
    std::string s = d.toString();
    // Zeros may go only behind a decimal point, or 100 would shrink to 1. With a point, 1.2500
    // becomes 1.25, and 3.0000 loses its zeros and then the point as well.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return s;
}

bool parseInt(std::string_view s, std::int64_t &out)
{
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    // from_chars stops at the first character it cannot use, so the end pointer must be compared
    // too: "12x" would otherwise pass as 12. A number beyond 64 bits fails through ec.
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Exact decimal text: optional sign, digits, optional '.' and digits.
bool parseDecimal(std::string_view s, Decimal &out)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return false;
    __int128 v = 0;
    int scale = 0;
    bool dot = false, digits = false;
    for (char c : s) {
        // A second point fails the digit test below. "5." and ".5" are both accepted; a point
        // alone is refused at the end because no digit was seen.
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        digits = true;
        // Tested before multiplying, so v stays below about 2^120 and the 128-bit arithmetic
        // cannot overflow.
        if (v > (static_cast<__int128>(1) << 120) / 10)
            return false;
        v = v * 10 + (c - '0');
        if (dot)
            ++scale;
    }
    if (!digits || scale > 28)
        return false;
    // Zeros at the end of the fraction are kept in the scale: "-0.50" becomes -50 with scale 2.
    out = Decimal{negative ? -v : v, static_cast<std::uint8_t>(scale)};
    return true;
}

} // namespace

// Each kind of value is tried in turn and the first match returns. Only text needs csvField, since
// the other forms hold no comma, quote or line break.
std::string csvValue(const Value &value)
{
    if (isNull(value))
        return {};
    if (const auto *b = std::get_if<bool>(&value))
        return *b ? "true" : "false";
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (const auto *d = std::get_if<double>(&value)) {
        // The shortest form of a double takes at most 24 characters, so the buffer always suffices
        // and ec needs no check.
        char buf[64];
        const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, *d);
        return std::string(buf, p);
    }
    if (const auto *c = std::get_if<core::Currency>(&value))
        return fixedPoint(c->raw(), 4);
    if (const auto *n = std::get_if<Decimal>(&value))
        return n->toString();
    if (const auto *dt = std::get_if<DateTime>(&value)) {
        std::string s = dt->toIsoString();
        const auto c = dt->toCivil();
        // Milliseconds are written only when there are some, with three digits, as in "2024-01-02
        // 03:04:05.060". Those 23 characters are the one length at which parseIsoDateTime accepts
        // a fraction.
        if (c.msec != 0) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", c.year, c.month,
                          c.day, c.hour, c.minute, c.second, c.msec);
            s = buf;
        }
        return s;
    }
    if (const auto *s = std::get_if<std::string>(&value))
        return csvField(*s);
    if (const auto *bytes = std::get_if<Bytes>(&value)) {
        static const char hex[] = "0123456789abcdef";
        std::string s = "0x";
        s.reserve(2 + 2 * bytes->size());
        for (std::uint8_t b : *bytes) {
            // High half first, so the byte 31 gives "1f"; parseCsvValue puts the pairs together in
            // the same order.
            s += hex[b >> 4];
            s += hex[b & 15];
        }
        return s;
    }
    return {};
}

// The column type matters only for doubles, because a single is held as a double in Value and the
// value alone cannot tell them apart.
void appendCsvCell(std::string &out, const Value &value, ColumnType type)
{
    // The kinds a statistics table is made of go straight into out: a report of every row
    // writes millions of them.
    if (const auto *d = std::get_if<double>(&value)) {
        // A single in its own shortest form, not in that of the double it widens to.
        if (type == ColumnType::Float)
            core::machine::appendShortest(out, static_cast<float>(*d));
        else
            core::machine::appendShortest(out, *d);
        return;
    }
    if (const auto *i = std::get_if<std::int64_t>(&value)) {
        core::machine::appendInteger(out, *i);
        return;
    }
    if (const auto *money = std::get_if<core::Currency>(&value)) {
        core::machine::appendCurrency(out, *money); // always the four decimals Jet keeps
        return;
    }
    if (const auto *b = std::get_if<bool>(&value)) {
        out += *b ? "true" : "false";
        return;
    }
    // A null appends nothing, which leaves the empty unquoted cell that reads back as null. Text,
    // decimals, dates and bytes take the slower way through csvValue.
    if (!isNull(value))
        out += csvValue(value);
}

// Text returns before csvCell could quote it. Passing Double means that a value from a single
// column appears with the digits of the double it was widened to.
std::string machineText(const Value &value)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    return csvCell(value, ColumnType::Double);
}

std::string csvCell(const Value &value, ColumnType type)
{
    std::string out;
    appendCsvCell(out, value, type);
    return out;
}

std::optional<ColumnType> columnTypeFromName(std::string_view name)
{
    // Only types in this list can be named in a header. Others, such as Guid or Complex, give
    // nullopt even if columnTypeName has a word for them.
    static const ColumnType types[] = {
        ColumnType::Bool,  ColumnType::Byte,  ColumnType::Int16,  ColumnType::Int32,
        ColumnType::Money, ColumnType::Float, ColumnType::Double, ColumnType::DateTime,
        ColumnType::Text,  ColumnType::Memo,  ColumnType::Ole,    ColumnType::Numeric};
    for (ColumnType t : types)
        if (equalsIgnoreCase(name, columnTypeName(t)))
            return t;
    return std::nullopt;
}

std::string columnTypeSpec(const ColumnDef &column, JetVersion version)
{
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on the temporaries of
    // a concatenation with "+".
    std::string spec = columnTypeName(column.type);
    if (column.type == ColumnType::Text && column.size > 0) {
        spec += '(';
        // Jet 4 sizes count two bytes per character, so a size of 20 is written as text(10); in
        // Jet 3 the size is already the number of characters.
        spec += std::to_string(version == JetVersion::Jet4 ? column.size / 2 : column.size);
        spec += ')';
    } else if (column.type == ColumnType::Numeric && column.precision > 0) {
        spec += '(';
        spec += std::to_string(column.precision);
        spec += ',';
        spec += std::to_string(column.scale);
        spec += ')';
    }
    return spec;
}

void parseColumnTypeSpec(std::string_view spec, JetVersion version, ColumnDef &column)
{
    const auto bad = [&](const std::string &why) {
        return std::invalid_argument("type \"" + std::string(spec) + "\": " + why);
    };
    std::string_view name = spec;
    std::vector<int> numbers;
    if (const std::size_t open = spec.find('('); open != std::string_view::npos) {
        if (spec.back() != ')')
            throw bad("no closing ')'");
        name = spec.substr(0, open);
        // The text between the brackets: "decimal(18,4)" has 13 characters with the bracket at 7,
        // so 4 characters from position 8 give "18,4".
        std::string_view list = spec.substr(open + 1, spec.size() - open - 2);
        while (true) {
            const std::size_t comma = list.find(',');
            const std::string_view part = list.substr(0, comma);
            int v = 0;
            const auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
            // Each part must be digits throughout: "text()", "decimal(18,)" and "decimal(18, 4)"
            // with a blank are all refused. A minus sign gets past this test and is caught by the
            // ranges below.
            if (part.empty() || ec != std::errc() || p != part.data() + part.size())
                throw bad("\"" + std::string(part) + "\" is not a whole number");
            numbers.push_back(v);
            if (comma == std::string_view::npos)
                break;
            list.remove_prefix(comma + 1);
        }
    }
    const auto type = columnTypeFromName(name);
    if (!type)
        throw bad("unknown (yesno byte integer long currency single double datetime text(n) "
                  "memo ole decimal(p,s))");
    // Old sizes are cleared so that a reused column keeps nothing from an earlier type. The errors
    // thrown after this point leave column already changed; those before it leave it untouched.
    column.type = *type;
    column.size = 0;
    column.precision = 0;
    column.scale = 0;
    if (numbers.empty())
        return;
    if (*type == ColumnType::Text && numbers.size() == 1) {
        if (numbers[0] < 1 || numbers[0] > 255)
            throw bad("a text holds 1 to 255 characters");
        // At most 2 * 255 = 510, which fits the 16-bit size.
        column.size =
            static_cast<std::uint16_t>(version == JetVersion::Jet4 ? 2 * numbers[0] : numbers[0]);
        return;
    }
    if (*type == ColumnType::Numeric && numbers.size() == 2) {
        if (numbers[0] < 1 || numbers[0] > 28 || numbers[1] < 0 || numbers[1] > numbers[0])
            throw bad("precision must be 1 to 28 and the scale 0 to the precision");
        column.precision = static_cast<std::uint8_t>(numbers[0]);
        column.scale = static_cast<std::uint8_t>(numbers[1]);
        return;
    }
    // Reached by a type that takes no numbers, as in "long(4)", and by a wrong count, as in
    // "text(1,2)" or "decimal(18)".
    throw bad("only text(n) and decimal(p,s) take numbers");
}

// Positions are fixed, so only lengths of 10, 19 and 23 characters can succeed. Every part needs
// its full number of digits: "2024-1-2" is refused.
std::optional<DateTime> parseIsoDateTime(std::string_view s)
{
    auto num = [&](std::size_t pos, std::size_t len, int &out) {
        if (pos + len > s.size())
            return false;
        out = 0;
        for (std::size_t k = pos; k < pos + len; ++k) {
            if (s[k] < '0' || s[k] > '9')
                return false;
            out = out * 10 + (s[k] - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (s.size() < 10 || !num(0, 4, y) || s[4] != '-' || !num(5, 2, mo) || s[7] != '-' ||
        !num(8, 2, d))
        return std::nullopt;
    if (s.size() > 10) {
        if ((s[10] != ' ' && s[10] != 'T') || s.size() < 19 || !num(11, 2, h) || s[13] != ':' ||
            !num(14, 2, mi) || s[16] != ':' || !num(17, 2, sec))
            return std::nullopt;
        if (s.size() > 19) {
            if (s.size() != 23 || s[19] != '.' || !num(20, 3, ms))
                return std::nullopt;
        }
    }
    // February is allowed 29 days here; the leap year test below then takes the 29th back for
    // ordinary years. 2000-02-29 passes, 1900-02-29 does not.
    static constexpr int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 100 || mo < 1 || mo > 12 || d < 1 || d > monthDays[mo - 1] || h > 23 || mi > 59 ||
        sec > 59)
        return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo == 2 && d == 29 && !leap)
        return std::nullopt;
    return DateTime::fromCivil(y, mo, d, h, mi, sec, ms);
}

Value parseCsvValue(const CsvCell &cell, ColumnType type)
{
    // Must come before the switch: past this point an empty text can only come from a quoted cell,
    // which is a valid text or memo but an error for the other types.
    if (cell.isNull())
        return std::monostate{};
    const std::string &s = cell.text;
    auto bad = [&](const char *what) -> std::invalid_argument {
        return std::invalid_argument("\"" + s + "\" is not " + what);
    };
    switch (type) {
    case ColumnType::Bool:
        if (equalsIgnoreCase(s, "true"))
            return true;
        if (equalsIgnoreCase(s, "false"))
            return false;
        throw bad("true or false");
    case ColumnType::Byte:
    case ColumnType::Int16:
    case ColumnType::Int32: {
        std::int64_t v;
        if (!parseInt(s, v))
            throw bad("a whole number");
        // All three integer types are held as 64-bit values, so these bounds are what keeps a
        // value within its column. Text too large even for 64 bits has already failed above as not
        // a whole number.
        const std::int64_t lo = type == ColumnType::Byte ? 0
                                : type == ColumnType::Int16
                                    ? -32768
                                    : std::numeric_limits<std::int32_t>::min();
        const std::int64_t hi = type == ColumnType::Byte ? 255
                                : type == ColumnType::Int16
                                    ? 32767
                                    : std::numeric_limits<std::int32_t>::max();
        if (v < lo || v > hi)
            throw std::invalid_argument(s + " is out of range for " + columnTypeName(type) + " (" +
                                        std::to_string(lo) + " to " + std::to_string(hi) + ")");
        return v;
    }
    case ColumnType::Float:
    case ColumnType::Double: {
        double v;
        const char *b = s.data(), *e = s.data() + s.size();
        if (b != e && *b == '+')
            ++b;
        const auto [p, ec] = std::from_chars(b, e, v);
        // from_chars also reads "inf" and "nan", which isfinite turns away. v is looked at last,
        // when the conversion is known to have set it.
        if (ec != std::errc() || p != e || b == e || !std::isfinite(v))
            throw bad("a number");
        return v;
    }
    case ColumnType::Money: {
        Decimal d;
        // The scale counts written digits, so "1.50000" is refused although its fifth decimal is
        // zero.
        if (!parseDecimal(s, d) || d.scale > 4)
            throw bad("a currency amount (at most 4 decimals)");
        __int128 raw = d.unscaled;
        for (int k = d.scale; k < 4; ++k)
            raw *= 10;
        if (raw > std::numeric_limits<std::int64_t>::max() ||
            raw < std::numeric_limits<std::int64_t>::min())
            throw bad("a currency amount in range");
        return core::Currency::fromRaw(static_cast<std::int64_t>(raw));
    }
    case ColumnType::Numeric: {
        Decimal d;
        if (!parseDecimal(s, d))
            throw bad("a decimal number");
        return d;
    }
    case ColumnType::DateTime:
        if (auto dt = parseIsoDateTime(s))
            return *dt;
        throw bad("a date YYYY-MM-DD[ HH:MM:SS]");
    case ColumnType::Text:
    case ColumnType::Memo:
        // Only the type is known here, so a text is not measured against its column's declared
        // length.
        return s;
    case ColumnType::Ole: {
        const auto digit = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        // The even length guarantees that s[i + 1] exists in the loop below. "0x" alone passes and
        // gives no bytes.
        if (s.size() < 2 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X') || s.size() % 2 != 0)
            throw bad("bytes as 0x and pairs of hex digits");
        Bytes bytes;
        bytes.reserve(s.size() / 2 - 1);
        for (std::size_t i = 2; i < s.size(); i += 2) {
            const int high = digit(s[i]), low = digit(s[i + 1]);
            if (high < 0 || low < 0)
                throw bad("bytes as 0x and pairs of hex digits");
            // Two digits make one byte: "1f" gives 1 << 4 | 15 = 31.
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
        }
        return bytes;
    }
    default:
        throw std::invalid_argument(std::string("cannot read ") + columnTypeName(type));
    }
}

} // namespace korvane::jet
