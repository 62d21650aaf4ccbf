/*
 * Turns the text of a small SELECT into row numbers of one table. The text is split into tokens,
 * the parser builds a Query from them, and execution turns its names into columns, filters the
 * rows, sorts them and lastly cuts them to TOP. That order matters, because the rows kept as ties
 * by TOP can be found only in sorted rows. A result holds a pointer to the table and numbers into
 * it, so the table must outlive the result and stay where it is.
 */
#include "jet/query.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

namespace korvane::jet {

namespace {

// ---- Tokens ---------------------------------------------------------------------------------

enum class TokenKind { Name, Number, Comma, Equals, Star, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;         // the name (brackets removed) or the digits as written
    bool bracketed = false;   // [Name]: never a keyword
    std::size_t position = 0; // 1-based character position in the query text
};

// The cast matters because passing a negative char to the ctype functions is undefined. In the C
// locale bytes above 127 are not letters, so a name containing them has to be written in brackets.
bool isNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

[[noreturn]] void fail(const std::string &what, std::size_t position)
{
    throw QueryError("query: " + what + " at position " + std::to_string(position));
}

std::string describe(const Token &t)
{
    switch (t.kind) {
    case TokenKind::Name:
        // Shows the brackets again, so that a message tells the name [Order] from the keyword
        // ORDER.
        return t.bracketed ? "'[" + t.text + "]'" : "'" + t.text + "'";
    case TokenKind::Number:
        return "'" + t.text + "'";
    case TokenKind::Comma:
        return "','";
    case TokenKind::Equals:
        return "'='";
    case TokenKind::Star:
        return "'*'";
    case TokenKind::End:
        return "the end of the text";
    }
    return "?";
}

// Splits the whole text before any parsing, so a bad character near the end is reported ahead of a
// grammar error near the start. The list ends with one End token, which the parser relies on to
// look at the current token without a bounds check.
std::vector<Token> tokenize(std::string_view text)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (true) {
        while (i < n && isBlank(text[i]))
            ++i;
        Token t;
        t.position = i + 1;
        // Trailing blanks are already skipped here, so the End token's position is one past the
        // whole text: 9 for a text of 8 characters.
        if (i >= n) {
            tokens.push_back(t);
            return tokens;
        }
        const char c = text[i];
        if (isNameStart(c)) {
            const std::size_t start = i;
            while (i < n && isNameChar(text[i]))
                ++i;
            t.kind = TokenKind::Name;
            t.text = std::string(text.substr(start, i - start));
        } else if (c == '[') {
            // The name runs to the first ']' and is taken as it stands, blanks included, so a
            // bracketed name cannot itself contain ']'.
            const std::size_t close = text.find(']', i + 1);
            if (close == std::string_view::npos)
                fail("'[' without a closing ']'", t.position);
            if (close == i + 1)
                fail("empty name '[]'", t.position);
            t.kind = TokenKind::Name;
            t.bracketed = true;
            t.text = std::string(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '-' && i + 1 < n &&
                    std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            // Take everything that could belong to a number, so that 6.5 or 7x is reported whole.
            const std::size_t start = i;
            // Steps over the first character unseen because it may be the minus sign, which the
            // loop below would stop at.
            ++i;
            while (i < n && (isNameChar(text[i]) || text[i] == '.'))
                ++i;
            t.kind = TokenKind::Number;
            t.text = std::string(text.substr(start, i - start));
            // A leading minus is skipped, and the branch condition ensures that a digit follows
            // it. A minus further on ends the token instead: 5-3 becomes the numbers 5 and -3, and
            // the parser rejects the second.
            for (std::size_t k = (t.text[0] == '-' ? 1 : 0); k < t.text.size(); ++k)
                if (!std::isdigit(static_cast<unsigned char>(t.text[k])))
                    fail("'" + t.text + "' is not a whole number", t.position);
        } else if (c == ',') {
            t.kind = TokenKind::Comma;
            ++i;
        } else if (c == '=') {
            t.kind = TokenKind::Equals;
            ++i;
        } else if (c == '*') {
            t.kind = TokenKind::Star;
            ++i;
        } else if (c == ';') {
            // A closing semicolon is allowed, as Jet allows it; nothing may follow it.
            std::size_t k = i + 1;
            while (k < n && isBlank(text[k]))
                ++k;
            if (k < n)
                fail("text after ';'", k + 1);
            // The semicolon gets no token of its own. Jumping to the end of the text makes the
            // next round add the End token and return.
            i = k;
            continue;
        } else if (c == '\'' || c == '"') {
            fail("string literals are not supported", t.position);
        } else {
            fail(std::string("unexpected character '") + c + "'", t.position);
        }
        tokens.push_back(std::move(t));
    }
}

// ---- Parser ---------------------------------------------------------------------------------

constexpr std::string_view keywords[] = {
    "SELECT", "TOP",      "FROM",  "WHERE",  "ORDER",   "BY", "ASC", "DESC", "AND", "OR",
    "NOT",    "DISTINCT", "GROUP", "HAVING", "PERCENT", "AS", "IN",  "LIKE", "IS",  "NULL"};

// The list also holds words the grammar has no rule for, such as DISTINCT and GROUP. SELECT
// DISTINCT a therefore fails at DISTINCT, where it would otherwise be taken for a field name.
// Brackets lift the ban, so [Group] is a usable name.
bool isKeyword(const Token &t)
{
    if (t.kind != TokenKind::Name || t.bracketed)
        return false;
    for (std::string_view k : keywords)
        if (equalsIgnoreCase(t.text, k))
            return true;
    return false;
}

// Reads the tokens from left to right, deciding each step by the current token alone. The helpers
// that accept a token also move past it, so the position rests on the first token not yet used.
// The first mistake throws, so no half-filled Query gets out.
class Parser {
public:
    explicit Parser(std::string_view text) : m_tokens(tokenize(text)) {}

    Query parse()
    {
        Query q;
        expectKeyword("SELECT");
        if (atKeyword("TOP")) {
            next();
            // The reference stays good across next(), since the token list does not change after
            // construction.
            const Token &t = peek();
            if (t.kind != TokenKind::Number)
                fail("TOP needs a whole number, found " + describe(t), t.position);
            const std::int64_t n = toInteger(t);
            // Rejects 0 and negative counts here; the search for ties in executeQuery reads the
            // row before the cut and so needs a count of at least 1.
            if (n < 1)
                fail("TOP needs a number of at least 1, found " + describe(t), t.position);
            q.top = n;
            next();
        }
        // A star leaves the field list empty, which executeQuery reads as every column in table
        // order.
        if (peek().kind == TokenKind::Star) {
            next();
        } else {
            q.fields.push_back(expectName("a field name or '*'"));
            while (peek().kind == TokenKind::Comma) {
                next();
                q.fields.push_back(expectName("a field name after ','"));
            }
        }
        expectKeyword("FROM");
        q.table = expectName("a table name after FROM");
        if (atKeyword("WHERE")) {
            next();
            q.whereField = expectName("a field name after WHERE");
            if (peek().kind != TokenKind::Equals)
                fail("expected '=' after the WHERE field, found " + describe(peek()),
                     peek().position);
            next();
            const Token &t = peek();
            if (t.kind != TokenKind::Number)
                fail("expected a whole number after '=', found " + describe(t), t.position);
            q.whereValue = toInteger(t);
            next();
        }
        // The clauses are tried once each in this fixed order, so a WHERE written after ORDER BY
        // is left over and reported by the check for the end.
        if (atKeyword("ORDER")) {
            next();
            expectKeyword("BY");
            q.orderField = expectName("a field name after ORDER BY");
            if (atKeyword("ASC")) {
                next();
            } else if (atKeyword("DESC")) {
                q.descending = true;
                next();
            }
        }
        // Catches whatever the clauses above did not use, such as an AND after the WHERE value or
        // a comma after the ORDER BY field, and so spells out the whole supported form.
        if (peek().kind != TokenKind::End)
            throw QueryError("query: unexpected " + describe(peek()) + " at position " +
                             std::to_string(peek().position) +
                             "; only SELECT [TOP n] fields FROM table [WHERE field = integer] "
                             "[ORDER BY field [ASC|DESC]] is supported");
        return q;
    }

private:
    const Token &peek() const { return m_tokens[m_pos]; }
    void next()
    {
        // Stays on the End token once it is reached, which keeps peek() within the list.
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
    }
    bool atKeyword(std::string_view keyword) const
    {
        const Token &t = peek();
        return t.kind == TokenKind::Name && !t.bracketed && equalsIgnoreCase(t.text, keyword);
    }
    void expectKeyword(std::string_view keyword)
    {
        if (!atKeyword(keyword))
            fail("expected " + std::string(keyword) + ", found " + describe(peek()),
                 peek().position);
        next();
    }
    std::string expectName(const std::string &what)
    {
        const Token &t = peek();
        // Refusing bare keywords makes SELECT FROM t fail at FROM as a missing field name, where
        // it would otherwise take FROM as the field and complain about t.
        if (t.kind != TokenKind::Name || isKeyword(t))
            fail("expected " + what + ", found " + describe(t), t.position);
        std::string name = t.text;
        next();
        return name;
    }
    // Relies on the tokenizer having let through only an optional minus and at least one digit;
    // the characters are not checked again.
    static std::int64_t toInteger(const Token &t)
    {
        std::int64_t value = 0;
        const bool negative = t.text[0] == '-';
        for (std::size_t k = negative ? 1 : 0; k < t.text.size(); ++k) {
            // The limit below is divided toward zero, so the step after it cannot overflow. With
            // -922337203685477580 so far, a digit 8 passes and gives exactly the smallest int64,
            // while a 9 is refused.
            const int digit = t.text[k] - '0';
            // Accumulate negatively so that the smallest int64 fits too.
            if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
                fail("number " + describe(t) + " is too large", t.position);
            value = value * 10 - digit;
        }
        // The loop lets 9223372036854775808 through as the smallest int64, which has no positive
        // counterpart, so it is refused here before the sign is turned. 9223372036854775807
        // passes.
        if (!negative) {
            if (value == std::numeric_limits<std::int64_t>::min())
                fail("number " + describe(t) + " is too large", t.position);
            value = -value;
        }
        return value;
    }

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
};

// ---- WHERE ----------------------------------------------------------------------------------

// Row numbers of the rows whose value in column equals the integer; NULL never matches.
std::vector<std::uint32_t> matchingRows(const Table &table, int column, std::int64_t value)
{
    const std::size_t n = table.rowCount();
    std::vector<std::uint32_t> rows;
    // Returns before the column's kind is looked at, so with no rows the error for kinds that
    // cannot be compared is not raised.
    if (n == 0)
        return rows;
    const Table::ColumnView v = table.columnView(static_cast<std::size_t>(column));
    const std::uint8_t *present = v.present;
    switch (v.type) {
    // The integer kinds go through the table's equality index: the cost follows the matching
    // rows, not the table's size.
    case ColumnType::Byte:
    case ColumnType::Int16:
    case ColumnType::Int32:
    case ColumnType::Complex:
        return table.rowsHolding(static_cast<std::size_t>(column), value);
    case ColumnType::Bool:
        // Yes is -1 and No is 0, as Jet compares them.
        if (value != -1 && value != 0)
            break;
        // The query writes Yes as -1, but the index is asked for 1. Numbers other than -1 and 0
        // have left the switch above with no rows.
        return table.rowsHolding(static_cast<std::size_t>(column), value == -1 ? 1 : 0);
    case ColumnType::Money: {
        // Amounts are looked up in ten-thousandths: WHERE f = 5 asks for 50000. A value whose
        // product would overflow int64 cannot equal a stored amount, so it matches nothing instead
        // of wrapping round to a wrong one.
        constexpr std::int64_t scale = 10000;
        if (value > std::numeric_limits<std::int64_t>::max() / scale ||
            value < std::numeric_limits<std::int64_t>::min() / scale)
            break;
        return table.rowsHolding(static_cast<std::size_t>(column), value * scale);
    }
    case ColumnType::Float:
    case ColumnType::Double: {
        // On x86-64 long double holds every int64 exactly. Compared as double, 9007199254740993
        // would round to 9007199254740992 and match a row holding that number.
        const long double target = static_cast<long double>(value);
        for (std::size_t r = 0; r < n; ++r)
            if (static_cast<long double>(v.doubles[r]) == target && present[r])
                rows.push_back(static_cast<std::uint32_t>(r));
        break;
    }
    case ColumnType::Numeric:
        for (std::size_t r = 0; r < n; ++r) {
            if (!present[r])
                continue;
            // Brings the integer to the cell's own scale and compares whole numbers, so nothing is
            // rounded. For 5 against 5.00, held as 500 with scale 2, it goes 5, 50, 500 and
            // matches; 5.25 is held as 525 and does not.
            const Decimal &d = v.decimals[r];
            __int128 scaled = value;
            bool fits = true;
            for (int k = 0; k < d.scale && fits; ++k) {
                // 10^28 x int64 stays far inside int128; stop early only as a safeguard.
                if (scaled > static_cast<__int128>(1) << 120 ||
                    scaled < -(static_cast<__int128>(1) << 120))
                    fits = false;
                scaled *= 10;
            }
            if (fits && d.unscaled == scaled)
                rows.push_back(static_cast<std::uint32_t>(r));
        }
        break;
    case ColumnType::DateTime:
    case ColumnType::Text:
    case ColumnType::Memo:
    case ColumnType::Guid:
    case ColumnType::Binary:
    case ColumnType::Ole:
        throw QueryError("query: field '" + table.columns()[column].name + "' of table '" +
                         table.name() + "' is of kind " +
                         columnTypeName(table.columns()[column].type) +
                         " and cannot be compared with a whole number");
    }
    // Reached by the scans, which add rows in ascending order, and with an empty list by the
    // yes/no and money values that no cell can hold.
    return rows;
}

// ---- ORDER BY -------------------------------------------------------------------------------

// The key values of one column for the rows being sorted, gathered by position so that comparing
// builds no Value.
class KeyData {
public:
    // Entry i of each filled vector belongs to rows[i], so compare() takes positions in rows and
    // not row numbers. The numbers are read once, here; reordering rows afterwards does not change
    // the keys.
    KeyData(const Table &table, SortKey key, const std::vector<std::uint32_t> &rows)
        : m_descending(key.descending)
    {
        const std::size_t n = rows.size();
        m_present.resize(n);
        if (n == 0)
            return;
        const Table::ColumnView v = table.columnView(static_cast<std::size_t>(key.column));
        for (std::size_t i = 0; i < n; ++i)
            m_present[i] = v.present[rows[i]];
        switch (v.type) {
        case ColumnType::Bool:
            m_kind = Kind::Int;
            m_ints.resize(n);
            // Yes becomes -1, so it sorts before No when ascending.
            for (std::size_t i = 0; i < n; ++i)
                m_ints[i] = v.ints[rows[i]] != 0 ? -1 : 0;
            break;
        case ColumnType::Byte:
        case ColumnType::Int16:
        case ColumnType::Int32:
        case ColumnType::Complex:
        case ColumnType::Money:
        case ColumnType::DateTime:
            m_kind = Kind::Int;
            m_ints.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                m_ints[i] = v.ints[rows[i]];
            break;
        case ColumnType::Float:
        case ColumnType::Double:
            m_kind = Kind::Real;
            m_reals.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                m_reals[i] = v.doubles[rows[i]];
            break;
        case ColumnType::Numeric:
            m_kind = Kind::Real;
            m_reals.resize(n);
            // The 0.0 for a null is a filler that is not compared, since nulls are settled by
            // m_present first. Decimals that round to the same double count as equal here.
            for (std::size_t i = 0; i < n; ++i)
                m_reals[i] = m_present[i] ? v.decimals[rows[i]].toDouble() : 0.0;
            break;
        case ColumnType::Text:
        case ColumnType::Memo:
        case ColumnType::Guid:
            m_kind = Kind::Text;
            m_texts.resize(n);
            // Keeps pointers to the table's own strings and copies none, so the table must stay
            // unchanged while the keys are in use.
            for (std::size_t i = 0; i < n; ++i)
                m_texts[i] = &v.texts[rows[i]];
            break;
        case ColumnType::Binary:
        case ColumnType::Ole:
            m_kind = Kind::Other;
            m_values.resize(n);
            // Builds each Value once per row up front, so that the many comparisons of a sort
            // build none.
            for (std::size_t i = 0; i < n; ++i)
                m_values[i] = table.value(rows[i], static_cast<std::size_t>(key.column));
            break;
        }
    }

    // <0, 0, >0 as position a sorts before, with or after position b.
    int compare(std::size_t a, std::size_t b) const
    {
        const int c = compareAscending(a, b);
        // Turning the sign also moves the nulls, from first when ascending to last when
        // descending.
        return m_descending ? -c : c;
    }

private:
    enum class Kind { Int, Real, Text, Other };

    int compareAscending(std::size_t a, std::size_t b) const
    {
        // A null sorts before any value and ties with another null. This must come first, because
        // the vectors hold no meaningful key for a null.
        const bool pa = m_present[a] != 0, pb = m_present[b] != 0;
        if (!pa || !pb)
            return pa == pb ? 0 : (pa ? 1 : -1);
        switch (m_kind) {
        case Kind::Int:
            return m_ints[a] < m_ints[b] ? -1 : (m_ints[a] > m_ints[b] ? 1 : 0);
        case Kind::Real: {
            const double x = m_reals[a], y = m_reals[b];
            // Only NaN differs from itself. NaNs tie with each other and sort before all numbers,
            // after the nulls. Left to the plain comparison they would tie with every number, and
            // 1, NaN, 2 would break the consistent order that std::sort and std::inplace_merge
            // need.
            const bool nx = x != x, ny = y != y;
            if (nx || ny)
                return nx == ny ? 0 : (nx ? -1 : 1);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case Kind::Text:
            return compareText(*m_texts[a], *m_texts[b]);
        case Kind::Other:
            return compareValues(m_values[a], m_values[b]);
        }
        return 0;
    }

    // Compares byte by byte after lowering the case, with bytes taken as unsigned. "ABC" ties with
    // "abc", and a text that is the start of another comes before it, so "ab" precedes "abc".
    static int compareText(const std::string &a, const std::string &b)
    {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const int x = std::tolower(static_cast<unsigned char>(a[i]));
            const int y = std::tolower(static_cast<unsigned char>(b[i]));
            if (x != y)
                return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }

    bool m_descending = false;
    // Tells which one of the four key vectors below is filled; the others stay empty.
    Kind m_kind = Kind::Int;
    std::vector<std::uint8_t> m_present;
    std::vector<std::int64_t> m_ints;
    std::vector<double> m_reals;
    std::vector<const std::string *> m_texts;
    std::vector<Value> m_values;
};

// The first key that tells the two positions apart decides, and later keys are not looked at. Zero
// means that all keys tie.
int compareKeys(const std::vector<KeyData> &keys, std::size_t a, std::size_t b)
{
    for (const KeyData &k : keys)
        if (const int c = k.compare(a, b); c != 0)
            return c;
    return 0;
}

// Stops an unknown name here, so that callers can cast the returned number to an unsigned index.
int resolveColumn(const Table &table, const std::string &field)
{
    const int c = table.columnIndex(field);
    if (c < 0)
        throw QueryError("query: unknown field '" + field + "' in table '" + table.name() + "'");
    return c;
}

} // namespace

// Sorts positions in rows instead of the row numbers themselves, because the gathered keys are
// indexed by position and ties are settled by it. The positions are turned back into row numbers
// at the very end.
void sortRows(const Table &table, const std::vector<SortKey> &keys,
              std::vector<std::uint32_t> &rows)
{
    if (rows.size() < 2 || keys.empty())
        return;
    std::vector<KeyData> data;
    data.reserve(keys.size());
    for (const SortKey &k : keys)
        data.emplace_back(table, k, rows);

    // Rows whose keys all tie keep their order in rows when the first key ascends and take the
    // reverse of it when it descends: turning every direction round then reverses the whole
    // order, so the last row of "order by date" is the first of "order by date desc".
    const bool tiesReversed = keys.front().descending;
    // For two different positions exactly one order holds, since a tie falls back on the
    // positions. The pass below relies on this: a neighbour that does not ascend must descend.
    const auto before = [&](std::size_t a, std::size_t b) {
        const int c = compareKeys(data, a, b);
        return c != 0 ? c < 0 : (tiesReversed ? a > b : a < b);
    };

    // Rows are mostly stored in date order already: detect that, and the exact reverse, in a pass.
    // A table stored instrument by instrument holds a few long ordered runs: their starts are
    // noted on the way.
    bool ordered = true, reversed = true;
    // Holds the position where each ascending run begins: keys 1 2 5 3 4 give 0 and 3. It stops
    // growing at mostRuns + 1 entries, which marks the rows as too scattered for merging, and the
    // pass ends early once the other two hopes are gone as well.
    std::vector<std::size_t> runStarts{0};
    constexpr std::size_t mostRuns = 256;
    for (std::size_t i = 1;
         i < rows.size() && (ordered || reversed || runStarts.size() <= mostRuns); ++i) {
        const bool ascends = before(i - 1, i);
        ordered = ordered && ascends;
        reversed = reversed && before(i, i - 1);
        if (!ascends && runStarts.size() <= mostRuns)
            runStarts.push_back(i);
    }
    if (ordered)
        return;
    // Every neighbouring pair is the wrong way round, ties included, so turning the list round
    // gives the full order. With an ascending key, 3 2 2 does not qualify: its tied pair already
    // stands in the right order.
    if (reversed) {
        std::reverse(rows.begin(), rows.end());
        return;
    }

    std::vector<std::uint32_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    // Ties are settled by position, so the order is total and any sort gives the one answer.
    if (runStarts.size() <= mostRuns) {
        // Few ordered runs: merged pairwise, as many merges as doublings of their number.
        runStarts.push_back(rows.size());
        // Each entry is the start of a run and the last one is the end of the rows, so two entries
        // mean a single run. Runs starting at 0, 3 and 5 in 9 rows go from 0 3 5 9 to 0 5 9 and
        // then to 0 9.
        while (runStarts.size() > 2) {
            std::vector<std::size_t> merged{0};
            for (std::size_t r = 0; r + 2 < runStarts.size(); r += 2) {
                std::inplace_merge(order.begin() + static_cast<std::ptrdiff_t>(runStarts[r]),
                                   order.begin() + static_cast<std::ptrdiff_t>(runStarts[r + 1]),
                                   order.begin() + static_cast<std::ptrdiff_t>(runStarts[r + 2]),
                                   before);
                merged.push_back(runStarts[r + 2]);
            }
            if (runStarts.size() % 2 == 0) // an odd number of runs: the last waits a round
                merged.push_back(runStarts.back());
            runStarts = std::move(merged);
        }
    } else {
        std::sort(order.begin(), order.end(), before);
    }
    std::vector<std::uint32_t> sorted(rows.size());
    // order[i] is the old position of the row that belongs at i. The result needs a list of its
    // own, since writing into rows directly would overwrite entries still to be read.
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = rows[order[i]];
    rows = std::move(sorted);
}

Query parseQuery(std::string_view text)
{
    return Parser(text).parse();
}

// Stores the pointer without taking ownership, so the table has to live at least as long as the
// set.
ResultSet::ResultSet(const Table *table, std::vector<int> columns, std::vector<std::uint32_t> rows)
    : m_table(table), m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

const std::string &ResultSet::columnName(std::size_t column) const
{
    return m_table->columns().at(static_cast<std::size_t>(m_columns.at(column))).name;
}

// When a column was selected twice, the first one is returned.
int ResultSet::columnIndex(std::string_view name) const
{
    if (m_table == nullptr)
        return -1;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (equalsIgnoreCase(columnName(i), name))
            return static_cast<int>(i);
    return -1;
}

Table::ColumnView ResultSet::columnView(std::size_t column) const
{
    if (m_table == nullptr)
        return {};
    return m_table->columnView(static_cast<std::size_t>(m_columns.at(column)));
}

Value ResultSet::value(std::size_t row, std::size_t column) const
{
    // A set without a table has no cell to give, so it throws here, just as a row or column number
    // out of range does through at().
    if (m_table == nullptr)
        throw std::out_of_range("empty result set");
    return m_table->value(m_rows.at(row), static_cast<std::size_t>(m_columns.at(column)));
}

ResultSet executeQuery(const Database &db, std::string_view text)
{
    return executeQuery(db, parseQuery(text));
}

ResultSet executeQuery(const Database &db, const Query &query)
{
    const Table *table = db.table(query.table);
    if (table == nullptr)
        throw QueryError("query: unknown table '" + query.table + "'");

    std::vector<int> columns;
    // Columns follow the order of the query, and a field named twice appears twice.
    if (query.fields.empty()) {
        for (std::size_t c = 0; c < table->columnCount(); ++c)
            columns.push_back(static_cast<int>(c));
    } else {
        for (const std::string &f : query.fields)
            columns.push_back(resolveColumn(*table, f));
    }
    // Looked up before any row is filtered, so a misspelt ORDER BY field is reported even when
    // WHERE would match nothing.
    const int orderColumn = query.orderField ? resolveColumn(*table, *query.orderField) : -1;

    std::vector<std::uint32_t> rows;
    if (query.whereField) {
        rows = matchingRows(*table, resolveColumn(*table, *query.whereField), query.whereValue);
    } else {
        // Without WHERE the list starts as all row numbers in stored order, which is also what
        // settles ties in the sort.
        rows.resize(table->rowCount());
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows[r] = static_cast<std::uint32_t>(r);
    }

    if (orderColumn >= 0)
        sortRows(*table, {SortKey{orderColumn, query.descending}}, rows);

    // Nothing is cut when there are no more rows than TOP asks for. A Query built by hand must
    // keep to a count of at least 1, as the parser does.
    if (query.top && rows.size() > static_cast<std::uint64_t>(*query.top)) {
        // Jet's TOP keeps the rows that tie with the last one in the ORDER BY order.
        std::size_t keep = static_cast<std::size_t>(*query.top);
        if (orderColumn >= 0) {
            const SortKey sortKey{orderColumn, query.descending};
            // Puts the last kept row and the candidate at positions 0 and 1 of a small key set, so
            // a tie means the same here as in the sort, nulls included.
            const auto tiesWithLast = [&](std::uint32_t row) {
                return KeyData(*table, sortKey, {rows[keep - 1], row}).compare(0, 1) == 0;
            };
            // Sorted values 9 8 8 8 7 with TOP 2 keep 4 rows: the third and fourth tie with the
            // second, and 7 ends the loop. Equal keys stand together after sorting, so stopping at
            // the first difference misses none.
            while (keep < rows.size() && tiesWithLast(rows[keep]))
                ++keep;
        }
        // Without ORDER BY no ties are looked for, and exactly the asked number of rows remains.
        rows.resize(keep);
    }
    return ResultSet(table, std::move(columns), std::move(rows));
}

} // namespace korvane::jet
