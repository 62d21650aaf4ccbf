// Every table and cell of real Access-made files, read through the reader, compared with
// mdb-export; where mdb-export cannot print a value (dates outside 1899-12-30 .. 4637), the
// reader's value is checked against the row's own description.

#include "jet/csv.h"
#include "jet/reader.h"
#include "readertestsupport.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace korvane::jet;
using namespace readertest;

namespace {

// Unchecked is neither a pass nor a failure: compareWithMdbExport notes the cell's position, so
// that the test can judge it by other means.
enum class Verdict { Match, Mismatch, Unchecked };

std::string money(std::int64_t raw)
{
    const bool negative = raw < 0;
    // The sign is dropped in unsigned arithmetic, because negating the smallest int64 as a signed
    // number would overflow; this way it gives 2^63.
    const std::uint64_t mag =
        negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    char buf[48];
    // raw counts ten-thousandths. The padding to four digits keeps zeros after the point: 50005
    // gives "5.0005" and -123456 gives "-12.3456".
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(mag / 10000),
                  static_cast<unsigned long long>(mag % 10000));
    return buf;
}

// How mdb-export (with -b hex and the ISO date formats) prints the value.
Verdict compare(const Value &ours, ColumnType type, const CsvCell &theirs)
{
    char buf[64];
    const std::string &t = theirs.text;
    if (const auto *b = std::get_if<bool>(&ours))
        return t == (*b ? "1" : "0") ? Verdict::Match : Verdict::Mismatch;
    if (isNull(ours))
        return t.empty() ? Verdict::Match : Verdict::Mismatch;
    if (const auto *i = std::get_if<std::int64_t>(&ours))
        return t == std::to_string(*i) ? Verdict::Match : Verdict::Mismatch;
    if (const auto *d = std::get_if<double>(&ours)) {
        // Singles and doubles both arrive as double, so the column type picks the number of
        // digits. A single 0.1 printed with 16 digits would read 0.1000000014901161; with 8 it
        // reads 0.1.
        if (type == ColumnType::Float)
            std::snprintf(buf, sizeof buf, "%.8g", static_cast<double>(static_cast<float>(*d)));
        else
            std::snprintf(buf, sizeof buf, "%.16g", *d);
        return t == buf ? Verdict::Match : Verdict::Mismatch;
    }
    if (const auto *c = std::get_if<korvane::core::Currency>(&ours))
        return t == money(c->raw()) ? Verdict::Match : Verdict::Mismatch;
    if (const auto *n = std::get_if<Decimal>(&ours))
        return t == n->toString() ? Verdict::Match : Verdict::Mismatch;
    if (const auto *dt = std::get_if<DateTime>(&ours)) {
        // The limits apply to the stored day number, where 0 is 1899-12-30. The last day of 9999
        // is day 2958465, above 1e6, so it is left to the caller.
        const double stored = dt->toJetDouble();
        if (stored < 0 || stored > 1e6)
            return Verdict::Unchecked; // mdb-export prints garbage outside this range
        const auto c = dt->toCivil();
        // The same layout as the -D and -T formats that compareWithMdbExport passes to mdb-export;
        // change them together.
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day,
                      c.hour, c.minute, c.second);
        return t == buf ? Verdict::Match : Verdict::Mismatch;
    }
    if (const auto *s = std::get_if<std::string>(&ours))
        return t == *s ? Verdict::Match : Verdict::Mismatch; // "" prints like a null
    if (const auto *bytes = std::get_if<Bytes>(&ours)) {
        // Two upper-case digits per byte with nothing between them: the bytes 0 and 31 give
        // "001F". Empty bytes give an empty text.
        std::string hex;
        for (std::uint8_t byte : *bytes) {
            std::snprintf(buf, sizeof buf, "%02X", byte);
            hex += buf;
        }
        return t == hex ? Verdict::Match : Verdict::Mismatch;
    }
    // A kind of value with no branch above counts as a mismatch, so a new kind fails the test
    // until it is handled here.
    return Verdict::Mismatch;
}

struct Checked {
    // Cells that got a verdict, mismatches included. The tests set a minimum for it, so that a run
    // which compared almost nothing does not pass.
    std::size_t cells = 0;
    std::vector<std::pair<std::size_t, std::size_t>> unchecked; // (row, column)
};

// Rows and columns are paired by position, so both sides must list them in the same order. The
// checks are EXPECTs because gtest's ASSERT macros need a function returning void; an empty export
// is therefore handled by an early return.
Checked compareWithMdbExport(const std::filesystem::path &file, const Table &table)
{
    Checked result;
    const CommandResult exported =
        runCommand("mdb-export -b hex -D '%Y-%m-%d %H:%M:%S' -T '%Y-%m-%d %H:%M:%S' " +
                   shellQuote(file.string()) + " " + shellQuote(table.name()) + " 2>/dev/null");
    EXPECT_TRUE(exported.ok) << table.name();
    const std::vector<CsvRecord> records = parseCsv(exported.out);
    // The first record holds the column names, so a table of n rows gives n + 1 records and row r
    // is records[r + 1].
    EXPECT_EQ(records.size(), table.rowCount() + 1) << table.name();
    if (records.empty())
        return result;
    EXPECT_EQ(records[0].cells.size(), table.columnCount());
    for (std::size_t c = 0; c < table.columnCount() && c < records[0].cells.size(); ++c)
        EXPECT_EQ(records[0].cells[c].text, table.columns()[c].name);
    // Both counts bound the loop: when they differ, the check above has already failed, and the
    // rows the two sides share are still compared without reading past either end.
    for (std::size_t r = 0; r + 1 < records.size() && r < table.rowCount(); ++r) {
        const auto &cells = records[r + 1].cells;
        EXPECT_EQ(cells.size(), table.columnCount()) << table.name() << " row " << r;
        for (std::size_t c = 0; c < table.columnCount() && c < cells.size(); ++c) {
            const Verdict v = compare(table.value(r, c), table.columns()[c].type, cells[c]);
            if (v == Verdict::Unchecked)
                result.unchecked.emplace_back(r, c);
            else
                ++result.cells;
            // The quoted text is cut at 80 characters, since a memo or a picture in hex could fill
            // the log.
            EXPECT_NE(v, Verdict::Mismatch)
                << table.name() << " row " << r << " column " << table.columns()[c].name
                << ": mdb-export says \"" << cells[c].text.substr(0, 80) << "\"";
        }
    }
    return result;
}

void requireTools()
{
    if (!haveCommand("mdb-export") || !haveCommand("mdb-tables"))
        GTEST_SKIP() << "mdb-export / mdb-tables are not installed";
}

} // namespace

TEST(RealFiles, Jet3NorthwindEveryTableAndCellMatchesMdbExport)
{
    const auto file = realDb("nwind.mdb");
    if (file.empty())
        GTEST_SKIP() << "the real database folder is absent";
    requireTools();
    const Database db = readDatabase(file.string());
    EXPECT_EQ(db.version, JetVersion::Jet3);

    // The same user tables, in catalogue order, as mdb-tables lists them.
    const CommandResult listed = runCommand("mdb-tables -1 " + shellQuote(file.string()));
    // mdb-tables -1 prints one name to a line, so the names joined with line ends must equal its
    // whole output. This checks the order as well as the set of tables.
    std::vector<std::string> names;
    for (const Table &t : db.tables)
        names.push_back(t.name());
    std::string joined;
    for (const auto &n : names)
        joined += n + "\n";
    EXPECT_EQ(joined, listed.out);
    ASSERT_NE(db.table("umsätze"), nullptr); // CP1252 name, matched without regard to case

    std::size_t cells = 0;
    for (const Table &t : db.tables) {
        const Checked c = compareWithMdbExport(file, t);
        // No date in this file may fall outside the range mdb-export prints, so not one cell is
        // left unchecked.
        EXPECT_TRUE(c.unchecked.empty()) << t.name();
        cells += c.cells;
    }
    EXPECT_GT(cells, 30000u);

    // Spot checks of the kinds: currency, single, memo, OLE spanning LVAL pages, yes/no.
    const Table *details = db.table("Order Details");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->columns()[details->columnIndex("discount")].type, ColumnType::Float);
    const Table *categories = db.table("Categories");
    ASSERT_NE(categories, nullptr);
    // std::get throws when the cell is null or of another kind, which fails the test too.
    const auto picture = std::get<Bytes>(categories->value(0, categories->columnIndex("Picture")));
    // A Jet3 page has 2048 bytes, so a value of this size must have been joined from several
    // pages.
    EXPECT_GT(picture.size(), 10000u);
    const Table *products = db.table("products");
    ASSERT_NE(products, nullptr);
    EXPECT_TRUE(
        std::holds_alternative<bool>(products->value(0, products->columnIndex("Discontinued"))));
    ASSERT_NE(products->index("PrimaryKey"), nullptr);
    EXPECT_TRUE(products->index("PrimaryKey")->primaryKey);
    // Index columns are positions counted from 0: the key is the table's first column alone.
    EXPECT_EQ(products->index("PrimaryKey")->columns, std::vector<int>{0});
}

TEST(RealFiles, Jet4DateTestMatchesMdbExportAndTheRowsOwnDescriptions)
{
    const auto file = realDb("DateTestDatabase.mdb");
    if (file.empty())
        GTEST_SKIP() << "the real database folder is absent";
    requireTools();
    ReadOptions options;
    // Only the named table is to be read, so the result must hold exactly one table.
    options.tables = {"datetest"};
    const Database db = readDatabase(file.string(), options);
    EXPECT_EQ(db.version, JetVersion::Jet4);
    ASSERT_EQ(db.tables.size(), 1u);
    const Table &t = db.tables[0];
    const Checked checked = compareWithMdbExport(file, t);
    EXPECT_GT(checked.cells, 20u);
    // The line break inside the field must keep both its characters, CR and LF.
    EXPECT_EQ(t.value(5, t.columnIndex("LongTextCol")), Value(std::string("New line\r\nin field")));

    // The cells mdb-export cannot print: the description column says what the dates are.
    const int description = t.columnIndex("LongTextCol");
    // Checked before the casts to size_t below, which would turn a negative index into a huge
    // column number.
    ASSERT_GE(description, 0);
    ASSERT_FALSE(checked.unchecked.empty());
    // Several cells can share one description; the set keeps each text once, for the comparison at
    // the end.
    std::set<std::string> seen;
    for (const auto &[row, column] : checked.unchecked) {
        const auto text =
            std::get<std::string>(t.value(row, static_cast<std::size_t>(description)));
        const auto civil = std::get<DateTime>(t.value(row, column)).toCivil();
        seen.insert(text);
        SCOPED_TRACE(text + " / " + t.columns()[column].name);
        if (text == "Year 9999") {
            EXPECT_EQ(civil.year, 9999);
        } else if (text == "Pre-1900 years") {
            // The upper limit comes from the description. The lower one catches a date decoded far
            // too early, and keeps this group apart from the years before 1000.
            EXPECT_LT(civil.year, 1900);
            EXPECT_GE(civil.year, 1800);
        } else if (text == "Pre-1000 years") {
            EXPECT_LT(civil.year, 1000);
            EXPECT_GE(civil.year, 100);
        } else {
            ADD_FAILURE() << "an unprintable date in a row without a date description";
        }
    }
    // Each of the three descriptions must have turned up among the unchecked cells; otherwise its
    // branch above would have tested nothing.
    EXPECT_EQ(seen, (std::set<std::string>{"Year 9999", "Pre-1900 years", "Pre-1000 years"}));
}
