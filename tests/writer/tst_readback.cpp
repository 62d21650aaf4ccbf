// Files from the writer, read back by mdbtools' tools and by mdb-reader, cell by cell.
#include "jet/jetwriter.h"
#include "jet/reader.h"
#include "readback.h"
#include "tests/support/externalreaders.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tools/ntw/demo/demonetwork.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sstream>

using namespace korvane;
using namespace korvane::testsupport;
using jet::ColumnType;
using jet::JetVersion;
using jet::Value;

namespace {

// The result becomes the suffix of each test's name, where GoogleTest accepts only letters, digits
// and underscores, and it must differ between the two formats.
std::string formatName(JetVersion v)
{
    return v == JetVersion::Jet4 ? "Jet4" : "Jet3";
}

// The compare helpers return their findings as lines, so expecting "" here demands an empty list
// and makes a failure print every finding at once. The newline after each entry means that even
// one blank line gives a non-empty result.
std::string join(const std::vector<std::string> &lines)
{
    std::string s;
    for (const auto &l : lines)
        s += l + "\n";
    return s;
}

// Appends whole units until the target is reached, then cuts: 16 copies of a 16-character unit
// make 256, trimmed to 255. The count is in bytes, so units should be ASCII; a multi-byte
// character could be cut in half. An empty unit would loop forever unless chars is 0.
std::string repeat(const std::string &unit, std::size_t chars)
{
    std::string s;
    while (s.size() < chars)
        s += unit;
    s.resize(chars);
    return s;
}

// The four network tables with edge values, and a table of every column type the writer stores.
NetworkFixture edgeFixture(JetVersion version)
{
    const bool jet4 = version == JetVersion::Jet4;
    NetworkFixture f;
    f.format = version;
    const std::string accents = "Café crème: é ü € ñ";
    const std::string long255 = repeat("0123456789abcdef", 255);
    // Built by a loop because repeat() counts bytes: 85 rounds of three characters give 255
    // characters, but 595 bytes in UTF-8. The column limit applies to characters.
    std::string longAccents; // 255 characters, none ASCII
    for (int i = 0; i < 85; ++i)
        longAccents += "é€ü";
    // Dates straddle 1899-12-30, day zero of the Jet date serial. Before it the fraction still
    // counts forward from midnight, so 1899-12-29 06:00 is -1.25 and not -0.75. 0.1 + 0.2 is
    // 0.30000000000000004, which shows whether a reader keeps all 17 digits. Null, empty and
    // ordinary text all occur in the sign column.
    f.stat = {
        {.id = 1,
         .date = day(2024, 1, 2),
         .close = 1.2345,
         .sign = "BUY",
         .dailyProfit = -0.0042,
         .netProfit = -1e300,
         .totalLoss = -0.5,
         .hitRatio = 1.0 / 3.0},
        {.id = 1,
         .date = day(1850, 6, 15),
         .close = Cell{},
         .sign = Cell{},
         .dailyProfit = Cell{},
         .netProfit = -0.0,
         .maxProfit = 1e300,
         .avgLoss = -1e-300},
        {.id = 2,
         .date = day(1899, 12, 29, 6),
         .close = 0.1 + 0.2,
         .sign = "",
         .dailyProfit = 123456789.123456789},
        {.id = -7, .date = day(9999, 12, 31, 23, 59, 59), .close = 5, .sign = "SELL"},
        {.id = 24, .date = Cell{}, .close = -1.5, .sign = "S"},
        {.id = Cell{}, .date = day(1899, 12, 30), .close = 0.0, .sign = "BUY"},
    };
    // Empty and null advice sit in neighbouring rows, so taking one for the other shows up. The
    // smallest sortnr is spelled as a subtraction because 2147483648 does not fit an int literal.
    // The two 255-character texts differ in encoding cost: one is pure ASCII, the other has no
    // ASCII at all.
    f.advice = {
        {.id = 1, .advice = accents, .sortnr = 1},
        {.id = 1, .advice = "", .sortnr = 2},
        {.id = 1, .advice = Cell{}, .sortnr = Cell{}},
        {.id = 2, .advice = long255, .sortnr = -2147483647 - 1},
        {.id = 2, .advice = longAccents, .sortnr = 2147483647},
        {.id = 3, .advice = "quote \" comma , semicolon ; tab\tnew\nline", .sortnr = 3},
        {.id = 3, .advice = repeat("x", 245), .sortnr = 4}, // Jet 3: a row needing a dummy jump
    };
    // These characters lie outside the Western code page used for Jet 3 text here, so the row
    // exists for Jet 4 only. The four escaped bytes are one character beyond the basic plane,
    // which takes a surrogate pair in UTF-16, and the tail switches back and forth between
    // characters that fit one byte and characters that need two.
    if (jet4)
        f.advice->push_back(
            {.id = 4, .advice = "Ā ĀĀ 日本語 \xF0\x9F\x98\x80 a€a€€aa€", .sortnr = 5});
    // This table carries the IDIDX index on ID. The IDs run 3, -5, null, 1, 2, so key order
    // differs from row order and both a negative and a null key occur.
    f.idname = {
        {.id = 3, .name = "GBP-US$", .newTraining = true, .newTrainDate = day(2020, 5, 17, 8, 30)},
        {.id = -5, .name = "Müller", .newTraining = false, .newTrainDate = day(1850, 6, 15)},
        {.id = Cell{}, .name = Cell{}, .newTraining = true, .newTrainDate = Cell{}},
        {.id = 1, .name = "", .newTraining = false, .newTrainDate = day(9999, 12, 31, 23, 59, 59)},
        {.id = 2, .name = "US$-JPY", .newTraining = true, .newTrainDate = day(1899, 12, 29, 6)},
    };
    f.versions = std::vector<Cell>{"1.100", Cell{}, ""};

    // The order here fixes the order of the values in r1 to r4 below. Txt gives 0 as its size, and
    // the mdb-schema check expects it back as varchar (255).
    std::vector<jet::ColumnDef> cols = {
        {"YesNo", ColumnType::Bool},    {"Small", ColumnType::Byte},
        {"Int", ColumnType::Int16},     {"Long", ColumnType::Int32},
        {"Money", ColumnType::Money},   {"Single", ColumnType::Float},
        {"Double", ColumnType::Double}, {"When", ColumnType::DateTime},
        {"Txt", ColumnType::Text, 0},   {"Note", ColumnType::Memo},
        {"Blob", ColumnType::Ole}};
    // Numeric columns came with Jet 4, so the Jet 3 table stops at eleven columns.
    if (jet4)
        cols.push_back({"Dec", ColumnType::Numeric, 0, 18, 4});
    jet::Table types("Types", cols);
    using core::Currency;
    // Ties the raw integer to the Dec column's scale of 4: 999999999999999 stands for
    // 99999999999.9999.
    auto dec = [](__int128 u) { return jet::Decimal{u, 4}; };
    // Lower ends of the ranges. Money is a 64-bit count of ten-thousandths, so its raw minimum is
    // -922337203685477.5808, and year 100 is the earliest a Jet date goes. The single stays just
    // inside the float limit of about -3.4028e38.
    std::vector<Value> r1 = {false,
                             std::int64_t{0},
                             std::int64_t{-32768},
                             std::int64_t{std::numeric_limits<std::int32_t>::min()},
                             Currency::fromRaw(std::numeric_limits<std::int64_t>::min()),
                             -3.4e38,
                             -std::numeric_limits<double>::max(),
                             day(100, 1, 1),
                             std::string(),
                             Value{},
                             Value{}};
    // Upper ends of the ranges, except that the double is the smallest positive denormal, which a
    // reader that rounds or flushes would turn into zero.
    std::vector<Value> r2 = {true,
                             std::int64_t{255},
                             std::int64_t{32767},
                             std::int64_t{std::numeric_limits<std::int32_t>::max()},
                             Currency::fromRaw(std::numeric_limits<std::int64_t>::max()),
                             1.5,
                             std::numeric_limits<double>::denorm_min(),
                             day(9999, 12, 31, 23, 59, 59),
                             repeat("Wx", 255),
                             Value{},
                             Value{}};
    // Every column is null but YesNo: Jet keeps a boolean in the row's null bitmap, so it has no
    // null state of its own and needs a real value.
    std::vector<Value> r3 = {false,   Value{}, Value{}, Value{}, Value{}, Value{},
                             Value{}, Value{}, Value{}, Value{}, Value{}};
    // Values that are easily bent on the way: 0.1 has no exact float, -0.0 can lose its sign, raw
    // -12345 is -1.2345, and the date is one second before day zero.
    std::vector<Value> r4 = {true,
                             std::int64_t{7},
                             std::int64_t{-1},
                             std::int64_t{-1},
                             Currency::fromRaw(-12345),
                             0.1,
                             -0.0,
                             day(1899, 12, 29, 23, 59, 59),
                             accents,
                             Value{},
                             Value{}};
    // Adds the twelfth value only when Dec exists, so each row stays as wide as the table. The
    // last one has scale 1, unlike its column: -0.5 has to be held as -5000 ten-thousandths.
    if (jet4) {
        r1.push_back(dec(-999999999999999));
        r2.push_back(dec(999999999999999));
        r3.push_back(Value{});
        r4.push_back(jet::Decimal{-5, 1});
    }
    for (auto *r : {&r1, &r2, &r3, &r4})
        types.appendRow(*r);
    f.extraTables.push_back(types);

    // Rows of every length up to a kilobyte, to exercise Jet 3's jump tables.
    jet::Table wide("Wide", {{"A", ColumnType::Text},
                             {"n", ColumnType::Int32},
                             {"B", ColumnType::Text},
                             {"C", ColumnType::Text},
                             {"D", ColumnType::Text}});
    // Column k steps its length by 37 + 11k per row, modulo 256, so the four texts drift against
    // each other and row sizes vary widely.
    for (int i = 0; i < 120; ++i) {
        auto text = [&](int k) -> Value {
            // For i = 1, A gets length 37, and 37 % 17 is 3, so it is null; B gets 48 + 5 = 53,
            // and 53 % 17 is 2, so it holds 53 characters starting with 'b'. For i = 0, A has
            // length 0 and is an empty string, not a null.
            const int len = (i * (37 + 11 * k) + 5 * k) % 256;
            if (len % 17 == 3)
                return Value{};
            return repeat(std::string(1, static_cast<char>('a' + k)) + "0123456789",
                          static_cast<std::size_t>(len));
        };
        // The integer goes second to match the declared order, with variable-length columns on
        // both sides of it. It also numbers the row, so a mismatch can be traced back to i.
        wide.appendRow({text(0), std::int64_t{i}, text(1), text(2), text(3)});
    }
    f.extraTables.push_back(wide);

    // A row with no variable-length column has no offset table at all.
    jet::Table fixedOnly("FixedOnly", {{"n", ColumnType::Int32}, {"x", ColumnType::Double}});
    fixedOnly.appendRow({std::int64_t{1}, 2.5});
    fixedOnly.appendRow({Value{}, -7.0});
    f.extraTables.push_back(fixedOnly);
    // A table with a column but no rows must still be listed and come back empty.
    f.extraTables.emplace_back("Empty", std::vector<jet::ColumnDef>{{"t", ColumnType::Text}});
    return f;
}

// GoogleTest builds a new fixture object for each test and format, so each run has its own TempDir
// and the fixed file names below do not have to differ between tests.
class ReadBack : public ::testing::TestWithParam<JetVersion> {
protected:
    TempDir dir;
};

TEST_P(ReadBack, mdbtoolsToolsListTablesIndexAndEveryCell)
{
    const NetworkFixture f = edgeFixture(GetParam());
    const std::string path = writeNetworkFile(dir.file("edge.mdb"), f);
    const auto tables = networkTables(f);

    // With -1 mdb-tables prints one name per line. Comparing the whole output checks the order of
    // the tables as well as their names.
    const auto list = runCommand({"mdb-tables", "-1", path});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::string names;
    for (const auto &t : tables)
        names += t.name() + "\n";
    EXPECT_EQ(list.out, names);

    // The mysql dialect decides the backquotes and type names searched for below, so another
    // dialect would need other strings.
    const auto schema = runCommand({"mdb-schema", path, "mysql"});
    ASSERT_EQ(schema.exitCode, 0) << schema.err;
    EXPECT_NE(schema.out.find("ALTER TABLE `IDname` ADD INDEX `IDIDX` (`ID`);"), std::string::npos)
        << schema.out;
    EXPECT_NE(schema.out.find("`Txt`\t\t\tvarchar (255)"), std::string::npos) << schema.out;

    const auto ver = runCommand({"mdb-ver", path});
    EXPECT_EQ(ver.out, GetParam() == JetVersion::Jet4 ? "JET4\n" : "JET3\n");

    // The table name is added to the message because the findings of all tables go through this
    // one line.
    for (const auto &t : tables)
        EXPECT_EQ(join(writertest::compareWithMdbExport(path, t)), "") << t.name();
}

TEST_P(ReadBack, mdbReaderReturnsEveryCellExactly)
{
    if (const auto why = mdbReaderMissing(); !why.empty())
        GTEST_SKIP() << why;
    const NetworkFixture f = edgeFixture(GetParam());
    const std::string path = writeNetworkFile(dir.file("edge.mdb"), f);
    const auto expected = networkTables(f);
    const jet::Database got = readWithMdbReader(path);
    // Must be an ASSERT: the loop indexes got.tables by the expected count and would run past the
    // end if tables were missing.
    ASSERT_EQ(got.tables.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(join(writertest::compareWithMdbReader(expected[i], got.tables[i], GetParam())),
                  "");
}

// 200,000 rows span thousands of pages: the usage map becomes a reference map.
TEST_P(ReadBack, largeStatTableSpanningManyPages)
{
    NetworkFixture f;
    f.format = GetParam();
    // The table has to be created before -> can be used on it.
    f.stat.emplace();
    f.stat->reserve(200000);
    const jet::DateTime start = day(1995, 1, 2);
    for (int i = 0; i < 200000; ++i) {
        // Each ID gets 8,334 consecutive days, then the next starts again at the first date: i =
        // 8333 is ID 1, day 8333, and i = 8334 is ID 2, day 0. The last row, 199999, falls in ID
        // 24, which ends 16 rows short.
        const int id = 1 + i / 8334;
        const int d = i % 8334;
        // The values follow from d and id alone, so a misplaced row differs from its neighbours.
        // "BUY" and "SELL" alternate in runs of four and three, which also varies the row length.
        f.stat->push_back({.id = id,
                           .date = jet::DateTime{start.msecs + d * jet::DateTime::msecsPerDay},
                           .close = 100.0 + d * 0.01 + id,
                           .sign = d % 7 < 4 ? "BUY" : "SELL",
                           .dailyProfit = (d % 13 - 6) * 0.37,
                           .netProfit = d * 1.0 / 3.0,
                           .totalDeal = static_cast<double>(d / 9),
                           .hitRatio = (d % 100) / 100.0,
                           .avgLoss = -(d % 50) / 7.0});
    }
    const std::string path = dir.file("big.mdb");
    const auto tables = networkTables(f);
    // Times only the writing, as the tables are already built. The figure goes into the test
    // report and no limit is checked against it.
    const auto started = std::chrono::steady_clock::now();
    jet::writeDatabase(path, GetParam(), tables);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("write_seconds", std::to_string(seconds));
    // Relies on networkTables() putting STAT first; the mdb-reader call below asks for the same
    // table by name.
    const jet::Table &stat = tables[0];

    EXPECT_EQ(join(writertest::compareWithMdbExport(path, stat)), "");
    // Skips only the mdb-reader half. The mdb-export comparison has already run, and a failure
    // there still fails the test.
    if (const auto why = mdbReaderMissing(); !why.empty())
        GTEST_SKIP() << why;
    const jet::Database got = readWithMdbReader(path, {"STAT"});
    ASSERT_EQ(got.tables.size(), 1u);
    EXPECT_EQ(join(writertest::compareWithMdbReader(stat, got.tables[0], GetParam())), "");
}

TEST_P(ReadBack, demoNetworkReadsAlikeInBothReaders)
{
    // The expected tables and the file come from two separate calls with the same options, so the
    // comparison holds only while equal options give equal data. Set every option before the first
    // call.
    demo::DemoOptions options;
    options.end = day(2024, 3, 15);
    options.years = 1;
    options.seed = 7;
    const auto tables = demo::makeDemoTables(options);
    const std::string path = dir.file("demo.mdb");
    demo::writeDemoNetwork(path, GetParam(), options);

    const auto schema = runCommand({"mdb-schema", path, "mysql"});
    EXPECT_NE(schema.out.find("ADD INDEX `IDIDX` (`ID`)"), std::string::npos);
    for (const auto &t : tables)
        EXPECT_EQ(join(writertest::compareWithMdbExport(path, t)), "") << t.name();
    if (const auto why = mdbReaderMissing(); !why.empty())
        GTEST_SKIP() << why;
    const jet::Database got = readWithMdbReader(path);
    ASSERT_EQ(got.tables.size(), tables.size());
    for (std::size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ(join(writertest::compareWithMdbReader(tables[i], got.tables[i], GetParam())), "");
}

// Two usage-map rows per table: with many tables they no longer fit page 1.
TEST_P(ReadBack, manyTablesSpillMapRowsToFurtherPages)
{
    std::vector<jet::Table> tables;
    std::string names;
    for (int i = 0; i < 40; ++i) {
        // Each table gets one row that depends on i, from an empty string in T0 to 39 characters
        // in T39, so a table read through another table's map row would show the wrong data.
        tables.emplace_back(
            "T" + std::to_string(i),
            std::vector<jet::ColumnDef>{{"n", ColumnType::Int32}, {"s", ColumnType::Text}});
        tables.back().appendRow({std::int64_t{i}, std::string(static_cast<std::size_t>(i), 'x')});
        names += tables.back().name() + "\n";
    }
    const std::string path = dir.file("many.mdb");
    jet::writeDatabase(path, GetParam(), tables);
    EXPECT_EQ(runCommand({"mdb-tables", "-1", path}).out, names);
    for (const auto &t : tables)
        EXPECT_EQ(join(writertest::compareWithMdbExport(path, t)), "");
    if (const auto why = mdbReaderMissing(); !why.empty())
        GTEST_SKIP() << why;
    const jet::Database got = readWithMdbReader(path);
    ASSERT_EQ(got.tables.size(), tables.size());
    for (std::size_t i = 0; i < tables.size(); ++i)
        EXPECT_EQ(join(writertest::compareWithMdbReader(tables[i], got.tables[i], GetParam())), "");
}

// Rows appended to two tables in turn, and a table added midway: pages of different tables
// alternate in the file, and each table still reads back in its own order.
TEST_P(ReadBack, interleavedTablesKeepTheirRowOrder)
{
    // These three serve twice: their schemas go to the writer, and their rows are the expected
    // result, filled in step with what is written.
    jet::Table a("A", {{"n", ColumnType::Int32}, {"s", ColumnType::Text}});
    jet::Table b("B", {{"x", ColumnType::Double}});
    jet::Table c("C", {{"when", ColumnType::DateTime}});
    const std::string path = dir.file("mixed.mdb");
    // The position in this list is the number appendRow() takes: 0 for A and 1 for B. C gets its
    // number from addTable().
    jet::JetWriter w(path, GetParam(), {jet::schemaOf(a), jet::schemaOf(b)});
    std::size_t cNumber = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::vector<Value> ra = {std::int64_t{i},
                                       std::string(static_cast<std::size_t>(i % 90), 'a')};
        const std::vector<Value> rb = {i * 0.5};
        w.appendRow(0, ra);
        w.appendRow(1, rb);
        a.appendRow(ra);
        b.appendRow(rb);
        // Has to come before the block below, which already writes to C in this same pass. Until
        // then cNumber is 0, the number of table A.
        if (i == 1000)
            cNumber = w.addTable(jet::schemaOf(c));
        if (i >= 1000) {
            // One row per minute: i = 1000 gives 2000-01-01 16:40. C ends up with 2,000 rows, from
            // i = 1000 to 2999.
            const std::vector<Value> rc = {jet::DateTime{day(2000, 1, 1).msecs + i * 60000ll}};
            w.appendRow(cNumber, rc);
            c.appendRow(rc);
        }
    }
    // The readers open the file while w is still in scope, so its destructor cannot be what
    // completes the file; finish() has to run first.
    w.finish();
    EXPECT_EQ(runCommand({"mdb-tables", "-1", path}).out, "A\nB\nC\n");
    for (const jet::Table *t : {&a, &b, &c})
        EXPECT_EQ(join(writertest::compareWithMdbExport(path, *t)), "");
    if (const auto why = mdbReaderMissing(); !why.empty())
        GTEST_SKIP() << why;
    const jet::Database got = readWithMdbReader(path);
    ASSERT_EQ(got.tables.size(), 3u);
    EXPECT_EQ(join(writertest::compareWithMdbReader(a, got.tables[0], GetParam())), "");
    EXPECT_EQ(join(writertest::compareWithMdbReader(b, got.tables[1], GetParam())), "");
    EXPECT_EQ(join(writertest::compareWithMdbReader(c, got.tables[2], GetParam())), "");
}

// Bytes no other value shares at any offset, to find where a value was stored.
jet::Bytes noise(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    jet::Bytes b(size);
    for (auto &x : b)
        x = static_cast<std::uint8_t>(random());
    return b;
}

// Where a probe was found: the zero-based page number, and whether that page holds long values or
// something else, such as table rows.
struct PageKind {
    bool longValues = false; // an LVAL page
    std::size_t page = 0;
};

// The pages of file holding probe whole.
std::vector<PageKind> pagesHolding(const std::string &file, std::size_t pageSize,
                                   const jet::Bytes &probe)
{
    const std::string needle(probe.begin(), probe.end());
    std::vector<PageKind> found;
    for (std::size_t at = 0; at + pageSize <= file.size(); at += pageSize) {
        const std::string page = file.substr(at, pageSize);
        if (page.find(needle) != std::string::npos)
            found.push_back({page[0] == 0x01 && page.compare(4, 4, "LVAL") == 0, at / pageSize});
    }
    return found;
}

// Unlike repeat(), this counts whole units and never cuts one, so it suits units with multi-byte
// characters.
std::string copies(const std::string &unit, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += unit;
    return s;
}

// Copies the bytes from from up to, but not including, from + size; that end must not lie beyond
// b.
jet::Bytes slice(const jet::Bytes &b, std::size_t from, std::size_t size)
{
    return jet::Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                      b.begin() + static_cast<std::ptrdiff_t>(from + size));
}

// Memo and OLE values kept in their row, on one LVAL row, and chained over several LVAL pages,
// next to each other and to nulls and empty values, read back by our reader, mdb-export and
// mdb-reader.
TEST_P(ReadBack, memoAndOleValuesInTheRowOnOneLvalRowAndChained)
{
    const bool jet4 = GetParam() == JetVersion::Jet4;
    const std::size_t pageSize = jet4 ? 4096 : 2048;
    // Ten characters; Jet 4 stores them in two bytes each beyond 1,024 characters.
    const std::string unit = jet4 ? "Ωé€ memo日本" : "é€ memo üß";
    // The sizes follow the page size to force each kind of storage. In Jet 4 onePage is 2,048
    // bytes and chained 14,336, three and a half pages; in Jet 3 they are 1,024 and 7,168.
    const jet::Bytes small = noise(100, 1), onePage = noise(pageSize / 2, 2),
                     chained = noise(pageSize * 3 + pageSize / 2, 3);
    jet::Table t("Long", {{"n", ColumnType::Int32},
                          {"Note", ColumnType::Memo},
                          {"Name", ColumnType::Text, 0},
                          {"Blob", ColumnType::Ole}});
    // The memos scale likewise. 110 units are 1,100 characters, or 2,200 bytes in Jet 4 and 1,100
    // in Jet 3, which fits one page; 400 units are 8,000 or 4,000 bytes, which does not. Row 4 is
    // all empty and row 5 all null, to keep the two apart.
    const std::vector<std::vector<Value>> rows = {
        {std::int64_t{1}, std::string("short, with \"quotes\"\nand a line"), std::string("a"),
         small},
        {std::int64_t{2}, copies(unit, 110), Value{}, onePage},
        {std::int64_t{3}, copies(unit, 400), std::string("c"), chained},
        {std::int64_t{4}, std::string(), std::string(), jet::Bytes{}},
        {std::int64_t{5}, Value{}, Value{}, Value{}},
        {std::int64_t{6}, repeat("x", 300), repeat("y", 255), noise(pageSize - 100, 6)},
    };
    for (const auto &r : rows)
        t.appendRow(r);
    const std::string path = dir.file("long.mdb");
    jet::writeDatabase(path, GetParam(), {t});

    // Looks at the raw bytes, because a reader returns the same value wherever it was stored.
    // Binary mode keeps the offsets true to the file.
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    const auto small0 = pagesHolding(file, pageSize, small);
    ASSERT_EQ(small0.size(), 1u);
    EXPECT_FALSE(small0[0].longValues) << "kept in its row";
    const auto single = pagesHolding(file, pageSize, onePage);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(single[0].longValues);
    // The whole value cannot be found within one page, so its first and last 64 bytes are searched
    // for instead. Finding them on two different LVAL pages shows that it was chained.
    const auto head = pagesHolding(file, pageSize, slice(chained, 0, 64));
    const auto tail = pagesHolding(file, pageSize, slice(chained, chained.size() - 64, 64));
    ASSERT_EQ(head.size(), 1u);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_TRUE(head[0].longValues && tail[0].longValues);
    EXPECT_NE(head[0].page, tail[0].page);

    const jet::Database ours = jet::readDatabase(path);
    ASSERT_EQ(ours.tables.size(), 1u);
    // Guards the loops below, which index rows and columns by the expected counts.
    ASSERT_EQ(ours.tables[0].rowCount(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < t.columnCount(); ++c)
            EXPECT_EQ(ours.tables[0].value(r, c), rows[r][c]) << "row " << r + 1 << " column " << c;

    EXPECT_EQ(join(writertest::compareWithMdbExport(path, t)), "");
    if (const auto why = mdbReaderMissing(); !why.empty())
        GTEST_SKIP() << why;
    const jet::Database got = readWithMdbReader(path);
    ASSERT_EQ(got.tables.size(), 1u);
    EXPECT_EQ(join(writertest::compareWithMdbReader(t, got.tables[0], GetParam())), "");
}

// Runs every TEST_P above once per format. The lambda names the runs Jet4 and Jet3 in place of
// GoogleTest's default numbering, so they can be picked out with a test filter.
INSTANTIATE_TEST_SUITE_P(Formats, ReadBack, ::testing::Values(JetVersion::Jet4, JetVersion::Jet3),
                         [](const auto &test) { return formatName(test.param); });

} // namespace
