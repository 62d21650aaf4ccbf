// The writer's own decisions, checked on the bytes it writes: date encoding, text compression,
// the index leaf, and the faults it refuses.
#include "jet/jetwriter.h"
#include "readback.h"
#include "tests/support/filebytes.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"

#include <bit>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace korvane;
using namespace korvane::testsupport;
using jet::ColumnType;
using jet::JetVersion;
using jet::Value;

namespace {

// Takes ints so that values such as 0xFF need no cast at each call. Appending one char at a time
// keeps zero bytes, at which a C string would end.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

std::string doubleBytes(double d)
{
    const auto u = std::bit_cast<std::uint64_t>(d);
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += static_cast<char>((u >> (8 * i)) & 0xFF);
    return s;
}

struct DateCase {
    jet::DateTime date;
    double stored;
};

TEST(JetWriterDates, storedAsDaysWithTheTimeSubtractedBeforeTheEpoch)
{
    // The whole days count from 1899-12-30 and the time of day moves the number away from zero.
    // 1900-01-01 18:00 is 2 + 0.75 = 2.75, but 1899-12-29 06:00 is -1 - 0.25 = -1.25. The
    // comparison is exact in both directions, without a tolerance.
    const DateCase cases[] = {
        {day(1899, 12, 30), 0.0},    {day(1899, 12, 29, 6), -1.25},
        {day(1899, 12, 29), -1.0},   {day(1850, 6, 15), -18095.0},
        {day(1900, 1, 1, 18), 2.75}, {day(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399.0 / 86400.0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.date.toJetDouble(), c.stored) << c.date.toIsoString();
        EXPECT_EQ(jet::DateTime::fromJetDouble(c.stored), c.date) << c.stored;
    }

    // And the file holds exactly those bytes.
    TempDir dir;
    jet::Table t("D", {{"When", ColumnType::DateTime}});
    t.appendRow({day(1899, 12, 29, 6)});
    const std::string path = dir.file("d.mdb");
    jet::writeDatabase(path, JetVersion::Jet4, {t});
    EXPECT_NE(readBytes(path).find(doubleBytes(-1.25)), std::string::npos);
}

TEST(JetWriterText, jet4CompressesOnlyWhenShorterAndSafe)
{
    TempDir dir;
    jet::Table t("T", {{"S", ColumnType::Text}});
    t.appendRow({std::string("Café crème: é ü € ñ")}); // compressed: 24 bytes instead of 38
    t.appendRow({std::string("ĀĀ")});                  // U+0100 has a 00 low byte: plain UCS-2
    const std::string path = dir.file("t.mdb");
    jet::writeDatabase(path, JetVersion::Jet4, {t});
    const std::string file = readBytes(path);
    // FF FE marks compressed text with one byte a character. The euro sign is U+20AC and does not
    // fit, so a 00 switches to two-byte characters, AC 20 follows, and another 00 switches back: 2
    // + 16 + 1 + 2 + 1 + 2 = 24 bytes.
    EXPECT_NE(
        file.find(bytes({0xFF, 0xFE, 'C',  'a', 'f',  0xE9, ' ',  'c',  'r',  0xE8, 'm', 'e',
                         ':',  ' ',  0xE9, ' ', 0xFC, ' ',  0x00, 0xAC, 0x20, 0x00, ' ', 0xF1})),
        std::string::npos);
    // In compressed text a 00 is the switch, so a character whose low byte is 00 cannot be written
    // there. The first check wants the two characters as plain low-high pairs, the second rules
    // out the compressed form.
    EXPECT_NE(file.find(bytes({0x00, 0x01, 0x00, 0x01})), std::string::npos);
    EXPECT_EQ(file.find(bytes({0xFF, 0xFE, 0x00, 0x00, 0x01})), std::string::npos);
}

TEST(JetWriterIndex, leafEntriesSortedWithNullsFirstAndRowPointers)
{
    TempDir dir;
    NetworkFixture f;
    // Leaves the file with one user table, which fixes the page numbers used below.
    f.omitStat = f.omitAdvice = f.omitVersion = true;
    f.idname = {{.id = 1}, {.id = Cell{}}, {.id = -5}};
    const std::string path = writeNetworkFile(dir.file("i.mdb"), f);
    const std::string file = readBytes(path);
    // Pages: 0 header, 1 maps, 2 catalogue, 3 IDname's definition, 4 its rows, 5 catalogue rows,
    // 6 the leaf.
    ASSERT_EQ(file.size(), 7u * 4096);
    const std::string leaf = file.substr(6 * 4096, 4096);
    EXPECT_EQ(leaf[0], 0x04);
    EXPECT_EQ(leaf.substr(4, 4), bytes({3, 0, 0, 0})); // owner: IDname's definition
    // An entry is a flag byte, the key and a pointer of three page bytes and one row byte. Nulls
    // have flag 00 and no key, so they take 5 bytes and sort first; others have 7F and take 9. The
    // key is stored high byte first with the sign bit flipped, so plain byte order is number
    // order: -5 is FFFFFFFB and becomes 7FFFFFFB, 1 becomes 80000001.
    EXPECT_EQ(leaf.substr(0x1E0, 23),
              bytes({0x00, 0,    0,    4,    1,                       // null -> row 1
                     0x7F, 0x7F, 0xFF, 0xFF, 0xFB, 0, 0, 4, 2,        // -5 -> row 2
                     0x7F, 0x80, 0x00, 0x00, 0x01, 0, 0, 4, 0}));     // 1 -> row 0
    // A bitmap with one bit for each offset at which an entry ends, lowest bit first. Offset 5 is
    // bit 5 of byte 0 (20), 14 is bit 6 of byte 1 (40), and 23 is bit 7 of byte 2 (80).
    EXPECT_EQ(leaf.substr(0x1B, 4), bytes({0x20, 0x40, 0x80, 0x00})); // entry ends 5, 14, 23
    EXPECT_EQ(file.substr(4 * 4096, 1), bytes({0x01}));
}

// One input the writer must refuse. The message is only a part of the expected error text, and
// rows may be empty when the columns alone are the fault.
struct RefusedCase {
    const char *name;
    JetVersion version;
    std::vector<jet::ColumnDef> columns;
    std::vector<std::vector<Value>> rows;
    const char *message;
};

class JetWriterRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(JetWriterRefuses, withAClearErrorAndNoFile)
{
    const RefusedCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.file("x.mdb");
    jet::Table t("T", c.columns);
    // A case asks for an index by having a single column named ID; that name in the table below is
    // therefore not a free choice.
    if (c.columns.size() == 1 && c.columns[0].name == "ID")
        t.addIndex(jet::IndexDef{"IDIDX", {0}, {true}});
    // The error may come from the constructor, from appendRow or from finish, so all three are
    // inside the try. The writer is local to it and is destroyed before the directory is checked,
    // by which time no partial file may be left.
    try {
        jet::JetWriter w(path, c.version, {jet::schemaOf(t)});
        for (const auto &r : c.rows)
            w.appendRow(0, r);
        w.finish();
        FAIL() << "no error";
    } catch (const jet::WriteError &e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

std::vector<std::vector<Value>> manyIds(int n)
{
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({std::int64_t{i}});
    return rows;
}

// Sizes are in bytes, so the Jet 4 text column of size 20 holds 10 characters and the 11 of
// "eleven char" are one too many. The Jet 4 index limit follows from the page: entries start at
// 0x1E0 and take 9 bytes, and (4096 - 480) / 9 leaves room for 401, so 402 ids must fail.
const RefusedCase refusedCases[] = {
    {"TextTooLong",
     JetVersion::Jet4,
     {{"S", ColumnType::Text, 20}},
     {{std::string("eleven char")}},
     "row 1, column S: text of 11 characters is longer than the column's 10"},
    {"NotCodePage1252",
     JetVersion::Jet3,
     {{"S", ColumnType::Text}},
     {{std::string("Привет")}},
     "code page 1252"},
    {"NullYesNo",
     JetVersion::Jet4,
     {{"B", ColumnType::Bool}},
     {{true}, {Value{}}},
     "row 2, column B: a yes/no field cannot be null"},
    {"LongOutOfRange",
     JetVersion::Jet4,
     {{"L", ColumnType::Int32}},
     {{std::int64_t{1} << 31}},
     "out of range"},
    {"ByteOutOfRange",
     JetVersion::Jet3,
     {{"B", ColumnType::Byte}},
     {{std::int64_t{-1}}},
     "out of range"},
    {"WrongKind",
     JetVersion::Jet4,
     {{"D", ColumnType::Double}},
     {{std::string("1.5")}},
     "expected a number"},
    {"WrongCellCount",
     JetVersion::Jet4,
     {{"D", ColumnType::Double}},
     {{1.0, 2.0}},
     "2 values for 1 columns"},
    {"MemoNotCodePage1252",
     JetVersion::Jet3,
     {{"M", ColumnType::Memo}},
     {{std::string("x")}, {std::string("Привет")}},
     "row 2, column M: text has a character that code page 1252"},
    {"OleFromText",
     JetVersion::Jet4,
     {{"O", ColumnType::Ole}},
     {{std::string("x")}},
     "row 1, column O: expected bytes"},
    // The length field of a long value has 24 bits.
    {"OleBeyond16MiB",
     JetVersion::Jet3,
     {{"O", ColumnType::Ole}},
     {{jet::Bytes(16777216, 0x5A)}},
     "row 1, column O: a value of 16777216 bytes is longer than the 16,777,215 bytes a long "
     "value holds"},
    {"DecimalInJet3",
     JetVersion::Jet3,
     {{"N", ColumnType::Numeric, 0, 10, 2}},
     {},
     "decimal columns need Jet 4"},
    {"DecimalTooPrecise",
     JetVersion::Jet4,
     {{"N", ColumnType::Numeric, 0, 10, 2}},
     {{jet::Decimal{1234, 3}}},
     "more than 2 decimals"},
    {"IndexBeyondOneLeafJet4",
     JetVersion::Jet4,
     {{"ID", ColumnType::Int32}},
     manyIds(402),
     "more than one index page (more than 401 rows)"},
    {"IndexBeyondOneLeafJet3",
     JetVersion::Jet3,
     {{"ID", ColumnType::Int32}},
     manyIds(201),
     "more than one index page (more than 200 rows)"},
    {"IndexOnText",
     JetVersion::Jet4,
     {{"ID", ColumnType::Text}},
     {},
     "the key column must be integer or long"},
    {"TwoColumnsOneName",
     JetVersion::Jet4,
     {{"a", ColumnType::Double}, {"A", ColumnType::Double}},
     {},
     "two columns named A"},
};

// The case name becomes part of the test name, and GoogleTest accepts only unique names of
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, JetWriterRefuses, ::testing::ValuesIn(refusedCases),
                         [](const auto &test) { return std::string(test.param.name); });

TEST(JetWriterIndex, fullLeafStillWrites)
{
    // The largest counts that fit, one below the refused cases above, so the two tests together
    // fix the limit from both sides.
    for (auto [version, n] : {std::pair{JetVersion::Jet4, 401}, std::pair{JetVersion::Jet3, 200}}) {
        TempDir dir;
        jet::Table t("IDname", {{"ID", ColumnType::Int32}});
        // Ids are added from high to low, so the leaf's order cannot simply be the order of the
        // rows.
        for (int i = n; i > 0; --i)
            t.appendRow({std::int64_t{i}});
        t.addIndex(jet::IndexDef{"IDIDX", {0}, {true}});
        EXPECT_NO_THROW(jet::writeDatabase(dir.file("f.mdb"), version, {t})) << n;
    }
}

TEST(JetWriter, fileSizeIsWholePagesAndHeaderIsEncoded)
{
    TempDir dir;
    for (auto version : {JetVersion::Jet4, JetVersion::Jet3}) {
        NetworkFixture fixture;
        fixture.format = version;
        const std::string path = writeNetworkFile(dir.file("n.mdb"), fixture);
        const std::string file = readBytes(path);
        const std::size_t page = version == JetVersion::Jet4 ? 4096 : 2048;
        EXPECT_EQ(file.size() % page, 0u);
        // The length 16 takes in the terminating zero of the 15-character name, which makes 20
        // bytes with the four before it.
        EXPECT_EQ(file.substr(0, 20), bytes({0, 1, 0, 0}) + std::string("Standard Jet DB", 16));
        EXPECT_EQ(file[0x14], version == JetVersion::Jet4 ? 1 : 0);
        // The database key at 0x3E is zero only after decoding: stored bytes are not zero.
        EXPECT_NE(file.substr(0x3E, 4), bytes({0, 0, 0, 0}));
        EXPECT_EQ(file[2 * page], 0x02); // the catalogue's definition
    }
}

} // namespace

namespace {

// A refused row whose OLE value would have gone to long-value pages leaves none behind.
TEST(JetWriter, aRefusedRowStoresNoLongValue)
{
    TempDir dir;
    const std::string path = dir.file("r.mdb");
    jet::Table t("T", {{"Blob", ColumnType::Ole}, {"Name", ColumnType::Text, 10}});
    jet::JetWriter w(path, JetVersion::Jet4, {jet::schemaOf(t)});
    const std::vector<Value> good = {jet::Bytes(10, 1), std::string("one")};
    // The blob is larger than a 4096-byte page and its column comes first, while the fault is in
    // the second column: Name has 10 bytes, so 5 characters. The good row's 10 bytes are few
    // enough to stay in the row, so no LVAL page is expected at all.
    const std::vector<Value> bad = {jet::Bytes(10000, 2), std::string("far too long")};
    w.appendRow(0, good);
    EXPECT_THROW(w.appendRow(0, bad), jet::WriteError);
    w.finish();
    const std::string file = readBytes(path);
    // A long-value page carries the letters LVAL at offset 4, where other pages have their owner's
    // page number, so each page is checked there.
    for (std::size_t page = 0; page < file.size(); page += 4096)
        EXPECT_NE(file.substr(page + 4, 4), "LVAL") << "page " << page / 4096;
}

TEST(JetWriter, aRefusedRowLeavesNoTraceAndWritingGoesOn)
{
    TempDir dir;
    const std::string path = dir.file("r.mdb");
    jet::Table t("IDname", {{"ID", ColumnType::Int32}, {"Name", ColumnType::Text, 10}});
    t.addIndex(jet::IndexDef{"IDIDX", {0}, {true}});
    jet::JetWriter w(path, JetVersion::Jet4, {jet::schemaOf(t)});
    const std::vector<Value> good1 = {std::int64_t{1}, std::string("one")};
    const std::vector<Value> bad = {std::int64_t{2}, std::string("far too long")};
    const std::vector<Value> good2 = {std::int64_t{3}, std::string("three")};
    w.appendRow(0, good1);
    EXPECT_THROW(w.appendRow(0, bad), jet::WriteError);
    w.appendRow(0, good2);
    w.finish();
    const std::string file = readBytes(path);
    // One data page with two rows, and two index entries.
    const std::string leaf = file.substr(file.size() - 4096, 4096);
    ASSERT_EQ(leaf[0], 0x04);
    // Two entries of 9 bytes fill the first 18 bytes, so a zero flag and no end bit after them
    // show that the refused id 2 left no entry.
    EXPECT_EQ(leaf.substr(0x1E0 + 18, 1), std::string(1, '\0'));
    EXPECT_EQ(leaf.substr(0x1B, 4), bytes({0x00, 0x02, 0x04, 0x00})); // entries end at 9, 18
    // Built anew from the two accepted rows, since t itself has only columns here. mdb-export must
    // then show ids 1 and 3 and nothing of the refused row.
    jet::Table written("IDname", t.columns());
    written.appendRow(good1);
    written.appendRow(good2);
    EXPECT_EQ(writertest::compareWithMdbExport(path, written), std::vector<std::string>{});
}

} // namespace
