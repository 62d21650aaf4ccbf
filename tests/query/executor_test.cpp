/*
 * Runs query text through executeQuery, and row lists through sortRows, on small tables built in
 * memory, and compares the rows that come out with known ones. Each query test fills a Table,
 * moves it into a Database, runs the query and reads the ResultSet back as close prices, joined
 * tags or stored row numbers. Expected rows are either written out by hand or computed beside the
 * query by a plain scan and std::stable_sort. The random tables come from generators with fixed
 * seeds, so a failing round comes back on the next run.
 */
#include "jet/query.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace korvane::jet;

namespace {

// Gives one logical id in the storage form of the column kind, so the same literal in a query can
// be tried against each kind. The byte and integer kinds share the 64-bit integer of the default
// branch.
Value idValue(ColumnType type, std::int64_t id)
{
    switch (type) {
    case ColumnType::Float:
    case ColumnType::Double:
        return static_cast<double>(id);
    case ColumnType::Money:
        // Currency counts in ten-thousandths, so id 7 becomes raw 70000.
        return korvane::core::Currency::fromRaw(id * 10000);
    case ColumnType::Numeric:
        // The digits carry two decimals, so id 7 is stored as 700 with scale 2. The id is widened
        // before the multiplication, which keeps the product in 128 bits.
        return Decimal{static_cast<__int128>(id) * 100, 2};
    default:
        return id;
    }
}

// One row of STAT before its id is turned into the column kind under test. An empty id or date
// becomes a null in the table; close and sign are always present.
struct StatRow {
    std::optional<std::int64_t> id;
    std::optional<DateTime> date;
    double close;
    std::string sign;
};

// Interleaved ids, dates out of order, dates before 1900 and a time of day on the day before
// Jet's day 0, where raw Jet doubles would sort wrongly (-1.25 is later than -1.0).
const std::vector<StatRow> statRows = {
    {7, DateTime::fromCivil(2001, 3, 5), 10, "BUY"},
    {12, DateTime::fromCivil(2001, 3, 5), 20, "SELL"},
    {7, DateTime::fromCivil(1899, 12, 29, 6), 11, "B"},
    {7, DateTime::fromCivil(2001, 3, 1), 12, "S"},
    {12, DateTime::fromCivil(1850, 6, 1), 21, "B"},
    {7, DateTime::fromCivil(1899, 12, 30), 13, "S"},
    {7, DateTime::fromCivil(1899, 12, 29), 14, "B"},
    {{}, DateTime::fromCivil(2001, 1, 1), 99, "B"},
    {7, DateTime::fromCivil(2001, 3, 7), 15, "S"},
    {7, {}, 16, "B"},
    {7, DateTime::fromCivil(9999, 12, 31, 23, 59, 59), 17, "S"},
    {7, DateTime::fromCivil(1900, 1, 1), 18, "B"},
    {70, DateTime::fromCivil(2000, 1, 1), 19, "S"},
    {7, DateTime::fromCivil(2001, 3, 6), 20, "B"},
};

// Builds the same rows for each id kind, so expected results do not depend on the parameter. The
// closes of one id are all different, which lets a list of closes identify both the rows and their
// order.
Database statDatabase(ColumnType idType)
{
    Table stat("STAT", {{"id", idType},
                        {"Date", ColumnType::DateTime},
                        {"Close", ColumnType::Double},
                        {"Sign", ColumnType::Text},
                        {"NetProfit", ColumnType::Double}});
    // NetProfit is twice Close, so a value read from the wrong column shows up: close 21 must come
    // with 42.
    for (const StatRow &r : statRows)
        stat.appendRow({r.id ? idValue(idType, *r.id) : Value{}, r.date ? Value{*r.date} : Value{},
                        r.close, r.sign, r.close * 2});
    Database db;
    db.tables.push_back(std::move(stat));
    return db;
}

// Lists the closes in result order. The query has to select Close, since columnIndex gives -1 for
// a column that was left out, and that is no usable index.
std::vector<double> closes(const ResultSet &rs)
{
    const int c = rs.columnIndex("Close");
    std::vector<double> out;
    for (std::size_t r = 0; r < rs.rowCount(); ++r)
        out.push_back(std::get<double>(rs.value(r, static_cast<std::size_t>(c))));
    return out;
}

class StatQuery : public ::testing::TestWithParam<ColumnType> {};

// The literal 7 has to equal 7.0, raw money 70000 and the decimal 700 with scale 2 alike. Ten rows
// qualify; the row with id 70 and the one with a null id must stay out.
TEST_P(StatQuery, WhereOnAnyNumericIdKindAndChronologicalOrder)
{
    const Database db = statDatabase(GetParam());
    // Null date first, then by time: 1899-12-29 00:00 before 06:00, before day 0, ..., 9999.
    EXPECT_EQ(closes(executeQuery(db, "Select Date, Close from STAT where id = 7 order by date")),
              (std::vector<double>{16, 14, 11, 13, 18, 12, 10, 20, 15, 17}));
    // The 1850 row is stored after the 2001 row, so the order 21, 20 can only come from sorting by
    // date.
    EXPECT_EQ(closes(executeQuery(db, "Select Close from STAT where id = 12 order by date")),
              (std::vector<double>{21, 20}));
    // An id that no row holds gives an empty result, not an error.
    EXPECT_EQ(executeQuery(db, "Select Close from STAT where id = 8").rowCount(), 0u);
    EXPECT_EQ(executeQuery(db, "Select Close from STAT where id = 0").rowCount(), 0u)
        << "a null id is not 0";
}

// The ascending order ends in 18, 12, 10, 20, 15, 17, and TOP 6 with DESC must return those six
// turned round. The null date comes last when descending, so it is among the four rows cut off.
TEST_P(StatQuery, TopSixDescendingIsTheNewestSixNewestFirst)
{
    const Database db = statDatabase(GetParam());
    // The uneven spacing around the commas is deliberate input: the field list must parse with or
    // without blanks there.
    const ResultSet rs = executeQuery(
        db, "Select TOP 6 Date,Close ,NetProfit from STAT where id = 7 order by date DESC");
    EXPECT_EQ(closes(rs), (std::vector<double>{17, 15, 20, 10, 12, 18}));
    EXPECT_EQ(std::get<DateTime>(rs.value(0, 0)), DateTime::fromCivil(9999, 12, 31, 23, 59, 59));
    // Result columns are numbered by the select list, so NetProfit is 2 here although it is 4 in
    // the table. Row 1 has close 15, hence 30.
    EXPECT_EQ(std::get<double>(rs.value(1, 2)), 30.0);
}

// The kind's name becomes part of the test name, which GoogleTest requires to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(IdKinds, StatQuery,
                         ::testing::Values(ColumnType::Byte, ColumnType::Int16, ColumnType::Int32,
                                           ColumnType::Double, ColumnType::Float, ColumnType::Money,
                                           ColumnType::Numeric),
                         [](const auto &test) { return std::string(columnTypeName(test.param)); });

TEST(QueryExecutor, NamesMatchWithoutCaseAndKeepTheStoredSpelling)
{
    const Database db = statDatabase(ColumnType::Int32);
    // Table, fields and keywords are each spelled in another case than stored. Row 0 is the 1850
    // row with close 21, which gives the net profit of 42 checked below.
    const ResultSet rs =
        executeQuery(db, "select DATE, Netprofit from stat where ID = 12 ORDER BY date");
    ASSERT_EQ(rs.columnCount(), 2u);
    EXPECT_EQ(rs.columnName(0), "Date");
    EXPECT_EQ(rs.columnName(1), "NetProfit");
    EXPECT_EQ(rs.columnIndex("netPROFIT"), 1);
    EXPECT_EQ(rs.columnIndex("Close"), -1) << "only selected columns";
    EXPECT_EQ(rs.table(), db.table("STAT"));
    EXPECT_EQ(std::get<double>(rs.value(0, 1)), 42.0);

    // The star takes all five columns, and without WHERE the rows with a null id or date count
    // too.
    const ResultSet all = executeQuery(db, "select * from Stat");
    EXPECT_EQ(all.columnCount(), 5u);
    EXPECT_EQ(all.rowCount(), statRows.size());
    EXPECT_EQ(all.tableRow(3), 3u) << "no ORDER BY keeps the stored order";
}

// Ids 7.5 and 6.999999999 lie next to 7 on purpose: truncating would let the first match, rounding
// the second, and comparing with a tolerance could do so as well.
TEST(QueryExecutor, WhereMatchesExactValuesOnly)
{
    Table t("T", {{"id", ColumnType::Double}, {"n", ColumnType::Int32}, {"ok", ColumnType::Bool}});
    t.appendRow({7.0, std::int64_t{-3}, true});
    t.appendRow({7.5, std::int64_t{3}, false});
    t.appendRow({6.999999999, std::int64_t{-3}, Value{}});
    Database db;
    db.tables.push_back(std::move(t));
    EXPECT_EQ(executeQuery(db, "select n from T where id = 7").rowCount(), 1u);
    const ResultSet neg = executeQuery(db, "select n from T where n = -3");
    ASSERT_EQ(neg.rowCount(), 2u);
    // tableRow translates a result row into its stored row: the second match is stored row 2,
    // because row 1 holds 3 and is skipped.
    EXPECT_EQ(neg.tableRow(1), 2u);
    // Yes is -1, as Jet compares it; a null yes/no matches neither.
    EXPECT_EQ(executeQuery(db, "select n from T where ok = -1").tableRow(0), 0u);
    EXPECT_EQ(executeQuery(db, "select n from T where ok = 0").rowCount(), 1u);
    EXPECT_EQ(executeQuery(db, "select n from T where ok = 1").rowCount(), 0u);
}

// Rows tagged by a letter, keyed by a date, some dates shared.
Database tiedDates(const std::vector<std::pair<int, std::string>> &rows)
{
    Table t("T", {{"d", ColumnType::DateTime}, {"tag", ColumnType::Text}});
    for (const auto &[day, tag] : rows)
        t.appendRow({DateTime::fromCivil(2020, 1, day), tag});
    Database db;
    db.tables.push_back(std::move(t));
    return db;
}

// Joins the first result column into one string, so that a whole row order can be compared at
// once. The tag has to be the first selected field.
std::string tags(const ResultSet &rs)
{
    std::string out;
    for (std::size_t r = 0; r < rs.rowCount(); ++r)
        out += std::get<std::string>(rs.value(r, 0));
    return out;
}

// Ascending keeps rows with equal keys in stored order; descending is exactly its reverse, so the
// newest row of "order by date" (the last) is the newest row of "order by date desc" (the first).
TEST(QueryExecutor, DescendingIsTheExactReverseOfAscendingAndTopKeepsTies)
{
    struct Case {
        std::vector<std::pair<int, std::string>> rows;
        std::string query, expected;
    };
    // In the top 2 descending case the full order is d, c, b, a; the second row, c, has date 2 and
    // so does b, so three rows come back. A tie exists only with respect to the ORDER BY key: on
    // three equal dates, top 2 without ORDER BY stops at "ab", while ordering by d returns all
    // three.
    const std::vector<Case> cases = {
        {{{1, "a"}, {2, "b"}, {2, "c"}, {3, "d"}}, "select tag from T order by d", "abcd"},
        {{{1, "a"}, {2, "b"}, {2, "c"}, {3, "d"}}, "select tag from T order by d desc", "dcba"},
        {{{1, "a"}, {2, "b"}, {3, "c"}}, "select tag from T order by d desc", "cba"},
        {{{2, "a"}, {1, "b"}, {2, "c"}, {1, "d"}}, "select tag from T order by d", "bdac"},
        {{{2, "a"}, {1, "b"}, {2, "c"}, {1, "d"}}, "select tag from T order by d desc", "cadb"},
        // Two rows on the newest date: the last of the one order is the first of the other.
        {{{1, "a"}, {2, "b"}, {2, "c"}}, "select top 1 tag from T order by d desc", "cb"},
        // Jet's TOP does not choose between rows that tie with the last one.
        {{{1, "a"}, {2, "b"}, {2, "c"}, {3, "d"}},
         "select top 2 tag from T order by d desc",
         "dcb"},
        {{{1, "a"}, {2, "b"}, {2, "c"}, {3, "d"}}, "select top 1 tag from T order by d desc", "d"},
        {{{1, "a"}, {2, "b"}, {2, "c"}, {3, "d"}}, "select top 9 tag from T order by d", "abcd"},
        {{{3, "a"}, {3, "b"}, {3, "c"}}, "select top 2 tag from T", "ab"},
        {{{3, "a"}, {3, "b"}, {3, "c"}}, "select top 2 tag from T order by d", "abc"},
        {{{3, "a"}, {3, "b"}, {3, "c"}}, "select tag from T order by d desc", "cba"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        // The temporary database lives until the end of the full expression, so it still exists
        // while tags reads the result.
        EXPECT_EQ(tags(executeQuery(tiedDates(c.rows), c.query)), c.expected);
    }
}

// Turning every key's direction round gives exactly the reverse order, with several keys, nulls
// and many ties, whether the rows come stored in order or not.
TEST(SortRows, FlippingEveryDirectionReversesTheOrder)
{
    std::mt19937 random(77);
    // The table is filled in two ways, by round modulo 3, and the rows are handed over in two
    // ways, by round modulo 2. Twelve rounds meet each combination at least twice.
    for (int round = 0; round < 12; ++round) {
        Table t("T",
                {{"a", ColumnType::Int16}, {"s", ColumnType::Text}, {"x", ColumnType::Double}});
        for (int r = 0; r < 300; ++r) {
            // In every third round a climbs from 0 to 5 in blocks of 50 rows, so the table is
            // already ordered by it; otherwise it is a random value from 0 to 4. Either way 300
            // rows share at most six values, which forces many ties.
            const std::int64_t a = round % 3 == 0 ? r / 50 : std::int64_t(random() % 5);
            t.appendRow(
                {a, random() % 11 == 0 ? Value{} : Value{std::string(1, char('a' + random() % 3))},
                 random() % 7 == 0 ? Value{} : Value{double(random() % 3)}});
        }
        std::vector<std::uint32_t> rows(t.rowCount());
        for (std::uint32_t r = 0; r < rows.size(); ++r)
            rows[r] = r;
        if (round % 2 == 1)
            std::shuffle(rows.begin(), rows.end(), random);
        // Each key names a column and whether it descends. The lists cover one key, two keys of
        // mixed direction, and three keys whose order differs from that of the columns.
        for (const std::vector<SortKey> &keys :
             {std::vector<SortKey>{{0, false}}, std::vector<SortKey>{{0, false}, {1, true}},
              std::vector<SortKey>{{1, true}, {2, false}, {0, true}}}) {
            std::vector<SortKey> flipped = keys;
            for (SortKey &k : flipped)
                k.descending = !k.descending;
            // Both sorts start from the same row order. Two plain stable sorts would fail here,
            // because both would leave full ties in the given order and the reversal would then
            // turn them round; sortRows has to treat ties differently when the directions flip.
            std::vector<std::uint32_t> forward = rows, backward = rows;
            sortRows(t, keys, forward);
            sortRows(t, flipped, backward);
            std::reverse(backward.begin(), backward.end());
            ASSERT_EQ(forward, backward) << "round " << round << ", " << keys.size() << " keys";
        }
    }
}

// A table stored in a few ordered runs (instrument after instrument, each by date) and the same
// rows shuffled (many runs) both come out as a stable sort by the key, ties in stored order and
// nulls first.
TEST(SortRows, FewOrderedRunsAndManySortAlike)
{
    std::mt19937 random(11);
    for (int runs : {2, 3, 24, 255, 256, 257, 1000}) {
        Table t("T", {{"d", ColumnType::Int32}});
        // The extra row makes up for the integer division, so the table always has more than 2000
        // rows: 3 runs of 667 give 2001, and 1000 runs of 3 give 3000.
        const int perRun = 2000 / runs + 1;
        // Halving k makes neighbours within a run equal, and run % 3 makes values recur across
        // runs, so stability is tested both ways. Nulls stand at k = 5, 102 and so on; with 1000
        // runs a run has only three rows and therefore none.
        for (int run = 0; run < runs; ++run)
            for (int k = 0; k < perRun; ++k)
                t.appendRow({k % 97 == 5 ? Value{} : Value{std::int64_t(k / 2 + run % 3)}});
        for (bool shuffled : {false, true}) {
            std::vector<std::uint32_t> rows(t.rowCount());
            for (std::uint32_t r = 0; r < rows.size(); ++r)
                rows[r] = r;
            if (shuffled)
                std::shuffle(rows.begin(), rows.end(), random);
            // Copied after the shuffle, so ties are expected in the order in which the rows were
            // handed over, which for shuffled rows is not the order of their numbers.
            std::vector<std::uint32_t> expected = rows;
            std::stable_sort(expected.begin(), expected.end(),
                             [&](std::uint32_t a, std::uint32_t b) {
                                 // A null sorts before a number and two nulls count as equal.
                                 // Returning true for two nulls would break the strict ordering
                                 // std::stable_sort relies on. The numbers are read only when both
                                 // are present.
                                 const bool na = t.isNull(a, 0), nb = t.isNull(b, 0);
                                 if (na || nb)
                                     return na && !nb;
                                 return t.number(a, 0) < t.number(b, 0);
                             });
            sortRows(t, {{0, false}}, rows);
            ASSERT_EQ(rows, expected) << runs << " runs" << (shuffled ? ", shuffled" : "");
        }
    }
}

TEST(QueryExecutor, TextOrdersIgnoringCaseWithNullsFirst)
{
    Table t("T", {{"s", ColumnType::Text}});
    // A text with no characters is stored as null here, which makes stored row 2 the null.
    for (const char *s : {"b", "A", "", "a", "B", "ab"})
        t.appendRow({*s ? Value{std::string(s)} : Value{}});
    Database db;
    db.tables.push_back(std::move(t));
    const ResultSet rs = executeQuery(db, "select s from T order by s");
    std::vector<std::uint32_t> rows;
    for (std::size_t r = 0; r < rs.rowCount(); ++r)
        rows.push_back(rs.tableRow(r));
    // The null comes first; A (1) and a (3) are equal without case and keep stored order; ab
    // follows as the longer text; then come b (0) and B (4), again tied.
    EXPECT_EQ(rows, (std::vector<std::uint32_t>{2, 1, 3, 5, 0, 4}));
}

// Against a plain reference (filter by value, stable ascending sort by compareValues, reversed for
// descending) on random data with many ties, nulls and both directions, so every path of the sort
// is checked.
TEST(QueryExecutor, AgreesWithAReferenceOnRandomTables)
{
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        Table t("T", {{"id", ColumnType::Int16},
                      {"d", ColumnType::DateTime},
                      {"x", ColumnType::Double},
                      {"m", ColumnType::Money}});
        const bool storedSorted = round % 3 == 0;
        for (int r = 0; r < 600; ++r) {
            // In sorted rounds three rows in turn share a day, from 0 to 199. Otherwise days run
            // from -25 to 24, on both sides of day 0; the cast to int comes before the subtraction
            // because the generator's numbers are unsigned and would wrap below zero.
            const std::int64_t day = storedSorted ? r / 3 : static_cast<int>(random() % 50) - 25;
            t.appendRow({std::int64_t(random() % 4),
                         random() % 17 == 0
                             ? Value{}
                             : Value{DateTime{day * DateTime::msecsPerDay + 3600000}},
                         random() % 13 == 0 ? Value{} : Value{double(random() % 20) / 4},
                         korvane::core::Currency::fromRaw(std::int64_t(random() % 9) - 4)});
        }
        Database db;
        db.tables.push_back(std::move(t));
        // Taken only after the table has moved into the database, so the reference reads the very
        // rows that are queried.
        const Table &table = db.tables.front();
        for (const char *field : {"d", "x", "m"}) {
            for (bool desc : {false, true}) {
                // Zero stands for a query without a TOP clause.
                for (int top : {0, 1, 5}) {
                    const std::string q =
                        std::string("select ") + (top ? "top " + std::to_string(top) + " " : "") +
                        "* from t where id = 2 order by " + field + (desc ? " desc" : "");
                    SCOPED_TRACE(q);
                    const int col = table.columnIndex(field);
                    std::vector<std::uint32_t> expected;
                    for (std::uint32_t r = 0; r < table.rowCount(); ++r)
                        if (table.value(r, 0) == Value{std::int64_t{2}})
                            expected.push_back(r);
                    auto cmp = [&](std::uint32_t a, std::uint32_t b) {
                        return compareValues(table.value(a, col), table.value(b, col)) < 0;
                    };
                    std::stable_sort(expected.begin(), expected.end(), cmp);
                    // Reversing the finished ascending order, instead of sorting with a reversed
                    // comparison, also turns ties round, as descending queries are expected to do.
                    if (desc)
                        std::reverse(expected.begin(), expected.end());
                    // Extends the cut while the next row ties with the last one kept, which is
                    // when neither compares less than the other. With top 5 and keys 4, 4, 3, 3,
                    // 2, 2, 1 the fifth and sixth rows tie, so six are kept. A list no longer than
                    // top is left whole.
                    if (top && expected.size() > std::size_t(top)) {
                        std::size_t keep = top;
                        while (keep < expected.size() && !cmp(expected[keep - 1], expected[keep]) &&
                               !cmp(expected[keep], expected[keep - 1]))
                            ++keep;
                        expected.resize(keep);
                    }
                    const ResultSet rs = executeQuery(db, q);
                    std::vector<std::uint32_t> got;
                    for (std::size_t r = 0; r < rs.rowCount(); ++r)
                        got.push_back(rs.tableRow(r));
                    ASSERT_EQ(got, expected);
                }
            }
        }
    }
}

// WHERE on the integer kinds looks rows up in an equality index built on first use: it must give
// what a plain scan gives (ascending rows, nulls never matching) whether the values span a narrow
// range (counted in place) or a wide one (sorted), and rebuild when rows are appended later.
TEST(QueryExecutor, IntegerWhereAgreesWithAScanAndFollowsAppends)
{
    std::mt19937 random(777);
    for (const std::int64_t spread : {std::int64_t{5}, std::int64_t{1} << 40}) {
        SCOPED_TRACE(spread);
        Database db;
        db.tables.emplace_back("T", std::vector<ColumnDef>{{"n", ColumnType::Int32},
                                                           {"m", ColumnType::Money},
                                                           {"ok", ColumnType::Bool}});
        // Rows appended through this reference reach the database directly. It stays valid because
        // no further table is added to db.
        Table &t = db.tables.front();
        // Yields one of seven evenly spaced values around zero: for spread 5 these are -2 to 4,
        // while for the wide spread the steps are about 2 to the power 37.7 apart.
        const auto pick = [&] {
            return static_cast<std::int64_t>(random() % 7) * (spread / 5) - spread / 2;
        };
        const auto appendRows = [&](int count) {
            for (int r = 0; r < count; ++r)
                t.appendRow({random() % 11 == 0 ? Value{} : Value{pick()},
                             random() % 11 == 0 ? Value{}
                                                : Value{korvane::core::Currency::fromRaw(
                                                      (random() % 5 - 2) * 10000)},
                             random() % 11 == 0 ? Value{} : Value{random() % 2 == 0}});
        };
        const auto check = [&](const Database &checked) {
            const Table &table = checked.tables.front();
            std::vector<std::pair<std::string, std::int64_t>> probes = {
                {"m", -2}, {"m", 0}, {"m", 2}, {"m", 3}, {"ok", -1}, {"ok", 0}, {"ok", 1}};
            // The seven probes repeat the formula of pick, so each value it can produce is looked
            // up.
            for (int k = 0; k < 7; ++k)
                probes.push_back({"n", static_cast<std::int64_t>(k) * (spread / 5) - spread / 2});
            // Lies above anything pick can return (15 against a highest value of 4 for spread 5),
            // so the lookup has to cope with a value outside the stored range.
            probes.push_back({"n", spread * 3});
            for (const auto &[field, value] : probes) {
                SCOPED_TRACE(field + " = " + std::to_string(value));
                const int col = table.columnIndex(field);
                // Puts the probe into the form the column stores: money scaled by 10000, a yes/no
                // as true only for -1, and an integer as it is.
                const Value target = field == "m"
                                         ? Value{korvane::core::Currency::fromRaw(value * 10000)}
                                     : field == "ok" ? Value{value == -1}
                                                     : Value{value};
                std::vector<std::uint32_t> expected;
                // The target for ok = 1 is false, so scanning for it would collect the No rows.
                // The scan is skipped instead and the expected list stays empty.
                if (field != "ok" || value == -1 || value == 0)
                    for (std::uint32_t r = 0; r < table.rowCount(); ++r)
                        if (!table.isNull(r, col) && table.value(r, col) == target)
                            expected.push_back(r);
                // Twice: the second answer comes from the index the first one built.
                for (int pass = 0; pass < 2; ++pass) {
                    const ResultSet rs = executeQuery(db, "select * from T where " + field + " = " +
                                                              std::to_string(value));
                    std::vector<std::uint32_t> got;
                    for (std::size_t r = 0; r < rs.rowCount(); ++r)
                        got.push_back(rs.tableRow(r));
                    ASSERT_EQ(got, expected);
                }
            }
        };
        // The check between the two appends matters: it leaves indexes on 500 rows, without which
        // the later append would have nothing to make stale.
        appendRows(500);
        check(db);
        appendRows(300); // the indexes built above must not serve the grown table
        check(db);
        Database copied; // a copy starts without indexes and builds its own
        copied.tables.push_back(t);
        check(copied);
        // The equality index exists for the integer kinds only, so asking for it on a Double
        // column must throw, even on an empty table.
        EXPECT_THROW(Table("U", {{"x", ColumnType::Double}}).rowsHolding(0, 1),
                     std::invalid_argument);
    }
}

TEST(QueryExecutor, UnknownNamesAndKindMismatchesAreErrorsNamingThem)
{
    const Database db = statDatabase(ColumnType::Int32);
    // Each query is paired with a fragment its error message must contain. Only the fragment is
    // compared, so the text around it may vary.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"select Date from STATS", "unknown table 'STATS'"},
        {"select Date, Closing from STAT", "unknown field 'Closing' in table 'STAT'"},
        {"select Date from STAT where ident = 7", "unknown field 'ident'"},
        {"select Date from STAT order by Datum", "unknown field 'Datum'"},
        {"select Date from STAT where Sign = 7", "field 'Sign' of table 'STAT' is of kind text"},
        {"select Date from STAT where Date = 7", "is of kind datetime"},
        {"select Date from STAT where", "expected a field name after WHERE"},
    };
    for (const auto &[text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            // A query that runs through is recorded as a failure without ending the loop, so the
            // remaining cases are still tried. An exception of another type is not caught here and
            // fails the whole test.
            executeQuery(db, text);
            ADD_FAILURE() << "accepted";
        } catch (const QueryError &e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

} // namespace
