// Files written by the project's Jet writer read back through the reader process, every cell
// exactly: the edge values of every stored kind, in both formats, and a table spanning many pages.

#include "jet/jetwriter.h"
#include "jet/reader.h"
#include "readertestsupport.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

using namespace korvane::jet;
using korvane::core::Currency;
using readertest::TempDir;

namespace {

// Tables built in memory are written with writeDatabase into a temporary folder, read back with
// readDatabase and compared cell by cell. The WrittenFile tests run once for each Jet format:
// edgeTable supplies boundary values, a second table supplies volume, and expectSameCells does the
// comparing. Two tests stand outside that parameter. One runs the korvane-ntw program found beside
// the test binary and checks its dump output; the other changes the code page inside the encrypted
// header block before reading, for which rc4 is applied twice.
Table edgeTable(JetVersion version)
{
    std::vector<ColumnDef> columns = {{"Flag", ColumnType::Bool},    {"Small", ColumnType::Byte},
                                      {"Short", ColumnType::Int16},  {"ID", ColumnType::Int32},
                                      {"Price", ColumnType::Money},  {"Ratio", ColumnType::Float},
                                      {"Close", ColumnType::Double}, {"When", ColumnType::DateTime},
                                      {"Name", ColumnType::Text, 0}, {"Notes", ColumnType::Memo}};
    // Appended last and only for Jet 4, so indexes 0 to 9 mean the same column in both formats.
    // The index on column 3 and the checks of column 8 rely on that.
    if (version == JetVersion::Jet4)
        columns.push_back({"Amount", ColumnType::Numeric, 17, 28, 6});
    Table t("Edge", columns);
    const bool jet4 = version == JetVersion::Jet4;
    // The Numeric cell is passed apart from the other ten, so one call serves both formats: ten
    // cells for Jet 3, eleven for Jet 4, matching the columns.
    auto row = [&](std::vector<Value> cells, Value amount) {
        if (jet4)
            cells.push_back(std::move(amount));
        t.appendRow(cells);
    };
    // 0.15f * 1.0 widens the single to a double. The expected cell therefore holds a value a Float
    // column can return exactly, which the double 0.15 is not.
    row({true, std::int64_t{255}, std::int64_t{-32768}, std::int64_t{1},
         Currency::fromRaw(std::numeric_limits<std::int64_t>::min() + 1), 0.15f * 1.0, -0.0,
         DateTime::fromCivil(1850, 6, 15), std::string(), Value{}},
        Decimal{-1234567890123456789, 6});
    // Access counts days from 1899-12-30 and keeps the time as a fraction away from zero, so
    // 1899-12-29 06:00 is day -1 with 0.25, stored as -1.25. The accented letters and the euro
    // sign all exist in code page 1252, so Jet 3 can hold them too.
    row({false, std::int64_t{0}, std::int64_t{32767}, std::int64_t{2}, Currency::fromRaw(123456),
         static_cast<double>(std::numeric_limits<float>::max()), 1.0 / 3.0,
         DateTime::fromCivil(1899, 12, 29, 6, 0),
         std::string("Caf\xC3\xA9 cr\xC3\xA8me: \xC3\xA9 \xC3\xBC \xE2\x82\xAC"), Value{}},
        Decimal{0, 6});
    // Only Flag and ID keep a value here: a Jet yes/no column has no null, and ID is the indexed
    // column.
    row({true, Value{}, Value{}, std::int64_t{3}, Value{}, Value{}, Value{}, Value{}, Value{},
         Value{}},
        Value{});
    row({false, std::int64_t{7}, std::int64_t{-1},
         std::int64_t{std::numeric_limits<std::int32_t>::min()}, Currency::fromRaw(-1),
         static_cast<double>(-1e-30f), 1e300, DateTime::fromCivil(9999, 12, 31, 23, 59, 59),
         std::string(255, 'x'), Value{}},
        Decimal{1, 6});
    // 5e-324 is the smallest positive double, a denormal. The text carries a comma, quotes and a
    // line break.
    row({true, std::int64_t{1}, std::int64_t{0},
         std::int64_t{std::numeric_limits<std::int32_t>::max()}, Currency::fromRaw(0), 0.0, 5e-324,
         DateTime::fromCivil(100, 1, 1), std::string("a,\"b\"\r\nc"), Value{}},
        Value{});
    // Column 3 is ID. The five IDs are distinct, but the smallest stands in the fourth row, so
    // index order and stored order differ.
    t.addIndex(IndexDef{"IDIDX", {3}, {true}, true, false});
    return t;
}

void expectSameCells(const Table &written, const Table &read)
{
    // The ASSERTs leave only this helper, not the calling test. They keep the loops below from
    // indexing columns or rows that were not read.
    ASSERT_EQ(read.columnCount(), written.columnCount());
    ASSERT_EQ(read.rowCount(), written.rowCount());
    for (std::size_t c = 0; c < written.columnCount(); ++c) {
        EXPECT_EQ(read.columns()[c].name, written.columns()[c].name);
        EXPECT_EQ(read.columns()[c].type, written.columns()[c].type);
    }
    for (std::size_t r = 0; r < written.rowCount(); ++r)
        for (std::size_t c = 0; c < written.columnCount(); ++c) {
            const Value w = written.value(r, c), g = read.value(r, c);
            // -0.0 == 0.0 is true, so the equality check below cannot see a lost sign; the sign
            // bit is compared separately.
            if (const auto *d = std::get_if<double>(&w); d && std::get_if<double>(&g)) {
                // Bit for bit: -0.0 stays negative, denormals survive.
                EXPECT_EQ(std::signbit(*d), std::signbit(std::get<double>(g)));
            }
            EXPECT_TRUE(w == g) << written.name() << " row " << r << " column "
                                << written.columns()[c].name;
        }
}

} // namespace

namespace korvane::jet {
// googletest finds this by argument-dependent lookup, so it has to stand in the namespace of
// JetVersion.
void PrintTo(JetVersion v, std::ostream *os)
{
    *os << (v == JetVersion::Jet3 ? "Jet3" : "Jet4");
}
} // namespace korvane::jet

class WrittenFile : public ::testing::TestWithParam<JetVersion> {};

TEST_P(WrittenFile, EveryEdgeValueReadsBackExactly)
{
    TempDir dir;
    const std::filesystem::path file = dir.file("edge.mdb");
    const Table written = edgeTable(GetParam());
    writeDatabase(file.string(), GetParam(), {written});

    ReadOptions options;
    // The table was written as "Edge"; asking for "EDGE" shows that names are matched whatever
    // their case.
    options.tables = {"EDGE"};
    const Database db = readDatabase(file.string(), options);
    EXPECT_EQ(db.version, GetParam());
    ASSERT_EQ(db.tables.size(), 1u);
    const Table &read = db.tables[0];
    expectSameCells(written, read);
    EXPECT_EQ(read.storedRowCount(), 5);
    // Null stays apart from "" and from 0.
    EXPECT_TRUE(read.isNull(2, 8));
    EXPECT_EQ(read.value(0, 8), Value(std::string()));
    EXPECT_TRUE(read.isNull(2, 1));
    const IndexDef *index = read.index("ididx");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->columns, std::vector<int>{3});
}

TEST_P(WrittenFile, ATableSpanningManyPagesReadsInStoredOrder)
{
    TempDir dir;
    const std::filesystem::path file = dir.file("big.mdb");
    Table written("STAT", {{"id", ColumnType::Int32},
                           {"Date", ColumnType::DateTime},
                           {"Close", ColumnType::Double},
                           {"Sign", ColumnType::Text, 0}});
    // The ids repeat after 24 rows and the dates after 28, but Close differs in each row, so a row
    // read out of place is noticed.
    for (int i = 0; i < 20000; ++i)
        written.appendRow({std::int64_t{i % 24 + 1}, DateTime::fromCivil(1995, 1, 2 + i % 28),
                           1.0 + i / 7.0, std::string(i % 2 ? "BUY" : "SELL")});
    Table other("Version", {{"VerNo", ColumnType::Text, 0}});
    other.appendRow({std::string("1.100")});
    writeDatabase(file.string(), GetParam(), {written, other});

    const Database db = readDatabase(file.string());
    ASSERT_EQ(db.tables.size(), 2u);
    expectSameCells(written, *db.table("stat"));
    expectSameCells(other, *db.table("version"));
}

INSTANTIATE_TEST_SUITE_P(Formats, WrittenFile,
                         ::testing::Values(JetVersion::Jet3, JetVersion::Jet4),
                         [](const auto &test) {
                             return test.param == JetVersion::Jet3 ? "Jet3" : "Jet4";
                         });

TEST(Dump, PrintsTablesAndCellsInTheCsvConventions)
{
    TempDir dir;
    const std::filesystem::path file = dir.file("dump.mdb");
    // Precision 10 and scale 4 become decimal(10,4) in the dumped header, where the comma forces
    // quotes around the field.
    Table t("Prices", {{"Flag", ColumnType::Bool},
                       {"ID", ColumnType::Int32},
                       {"Price", ColumnType::Money},
                       {"Ratio", ColumnType::Float},
                       {"Close", ColumnType::Double},
                       {"When", ColumnType::DateTime},
                       {"Name", ColumnType::Text, 0},
                       {"Amount", ColumnType::Numeric, 17, 10, 4}});
    t.appendRow({true, std::int64_t{1}, Currency::fromRaw(123400), static_cast<double>(0.15f), 0.1,
                 DateTime::fromCivil(2024, 1, 2), std::string(), Value{}});
    t.appendRow({false, std::int64_t{2}, Value{}, Value{}, Value{},
                 DateTime::fromCivil(1850, 6, 15, 6, 30), std::string("a,\"b\""),
                 Decimal{-12345, 4}});
    Table v("Version", {{"VerNo", ColumnType::Text, 0}});
    writeDatabase(file.string(), JetVersion::Jet4, {t, v});

    const std::string exe =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "korvane-ntw";
    const auto q = [](const std::string &s) { return readertest::shellQuote(s); };
    auto listed = readertest::runCommand(q(exe) + " dump " + q(file.string()));
    EXPECT_TRUE(listed.ok);
    EXPECT_EQ(listed.out, "Prices\nVersion\n");

    auto dumped = readertest::runCommand(q(exe) + " dump " + q(file.string()) + " prices");
    EXPECT_TRUE(dumped.ok);
    // Money keeps four decimals, so raw 123400 prints as 12.3400, and Decimal{-12345, 4} as
    // -1.2345. Empty text is a quoted pair while null is an empty field, and a time is printed
    // only for the date that has one.
    EXPECT_EQ(dumped.out, "Flag:yesno,ID:long,Price:currency,Ratio:single,Close:double,"
                          "When:datetime,Name:text(255),\"Amount:decimal(10,4)\"\n"
                          "true,1,12.3400,0.15,0.1,2024-01-02,\"\",\n"
                          "false,2,,,,1850-06-15 06:30:00,\"a,\"\"b\"\"\",-1.2345\n");

    auto missing = readertest::runCommand(q(exe) + " dump " + q(file.string()) + " STAT 2>&1");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(
        missing.out.find("no table STAT in " + file.string() + " (its tables: Prices, Version)"),
        std::string::npos)
        << missing.out;
}

namespace {

// RC4, which is its own inverse: the header block from 0x18 is stored encrypted with a fixed key.
void rc4(const std::uint8_t *key, std::size_t keyLength, std::uint8_t *data, std::size_t n)
{
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<std::uint8_t>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        // The key is repeated to fill 256 steps. The table is built anew on each call, so two
        // calls undo each other only with the same key, start and length.
        j = (j + s[i] + key[i % keyLength]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (std::size_t k = 0, i = 0, j = 0; k < n; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[k] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

} // namespace

TEST(Jet3Text, IsDecodedInTheCodePageTheHeaderNames)
{
    TempDir dir;
    const std::filesystem::path file = dir.file("cp.mdb");
    Table t("Names", {{"Name", ColumnType::Text, 0}});
    t.appendRow({std::string("\xC3\xA9")}); // é, stored as byte E9 in code page 1252
    writeDatabase(file.string(), JetVersion::Jet3, {t});

    std::string bytes = readertest::readAll(file);
    auto *block = reinterpret_cast<std::uint8_t *>(&bytes[0x18]);
    const std::uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    // Decrypts the 126 bytes in place; the second call below must cover the same range. Offsets in
    // the block are file offsets less 0x18.
    rc4(key, 4, block, 126);
    // The code page is little-endian: 1252 is 0x04E4, bytes E4 04. Finding it proves the
    // decryption before 1251 (E3 04) is put in its place.
    ASSERT_EQ(block[0x3C - 0x18] | block[0x3D - 0x18] << 8, 1252);
    block[0x3C - 0x18] = 1251 & 0xFF;
    block[0x3D - 0x18] = 1251 >> 8;
    rc4(key, 4, block, 126);
    readertest::writeAll(file, bytes);

    // Byte E9 is й in code page 1251.
    const Database db = readDatabase(file.string());
    EXPECT_EQ(db.tables.at(0).value(0, 0), Value(std::string("\xD0\xB9")));
}
