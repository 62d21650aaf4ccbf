// Damage inside a table's rows is found while the rows are read, not decoded as values: each case
// damages the second row of a small file written by the project's writer, in both formats, and the
// read must fail as damaged naming the table, the row and what is wrong with it.

#include "jet/jetwriter.h"
#include "jet/reader.h"
#include "readertestsupport.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace korvane::jet;
using namespace readertest;

namespace {

std::uint16_t get16(const std::string &b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      static_cast<std::uint8_t>(b[at + 1]) << 8);
}

void put16(std::string &b, std::size_t at, unsigned v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Where the second row of the file's STAT table lies (found by its Close value, 1.625), with the
// positions of its Date value and of its offset table.
struct RowAt {
    bool jet4 = true;
    std::size_t pageStart = 0; // file offsets
    std::size_t countAt = 0;   // the page's row count
    unsigned row = 0;          // its index in the page's row table
    std::size_t start = 0, end = 0;
    std::size_t date = 0;                        // the Date value
    std::size_t signStart = 0, commentStart = 0; // the offset table's entries for Sign and Comment
};

RowAt findSecondRow(const std::string &bytes)
{
    RowAt r;
    r.jet4 = bytes[0x14] != 0;
    const std::size_t pageSize = r.jet4 ? 4096 : 2048;
    double close = 1.625;
    char pattern[8];
    std::memcpy(pattern, &close, 8);
    const std::size_t at = bytes.find(std::string(pattern, 8));
    EXPECT_NE(at, std::string::npos);
    r.pageStart = at / pageSize * pageSize;
    r.countAt = r.pageStart + (r.jet4 ? 12 : 8);
    std::size_t end = r.pageStart + pageSize;
    for (unsigned i = 0; i < get16(bytes, r.countAt); ++i) {
        const std::size_t start = r.pageStart + (get16(bytes, r.countAt + 2 + 2 * i) & 0x1FFF);
        if (start <= at && at < end) {
            r.row = i;
            r.start = start;
            r.end = end;
        }
        end = start;
    }
    // count | ID | Date | Close | Sign | Comment | eod | off[1] | off[0] | n | mask (5 columns)
    const std::size_t count = r.jet4 ? 2 : 1, width = r.jet4 ? 2 : 1;
    r.date = r.start + count + 4;
    r.signStart = r.end - 1 - width - width;
    r.commentStart = r.signStart - width;
    return r;
}

// Rows (1, ...), (2, ...), (3, ...) of a small statistics table, sound as written.
void writeFixture(const std::filesystem::path &file, JetVersion version)
{
    const std::uint16_t fourCharacters = version == JetVersion::Jet4 ? 8 : 4; // bytes
    Table t("STAT", {{"ID", ColumnType::Int32},
                     {"Date", ColumnType::DateTime},
                     {"Close", ColumnType::Double},
                     {"Sign", ColumnType::Text, fourCharacters},
                     {"Comment", ColumnType::Text, 0}});
    const char *signs[] = {"BUY", "SELL", "BUY"};
    for (int i = 0; i < 3; ++i)
        t.appendRow({std::int64_t{i + 1}, DateTime::fromCivil(2024, 1, 2 + i), 1.5 + i / 8.0,
                     std::string(signs[i]),
                     std::string("comment on the day number ") + std::to_string(i + 1)});
    writeDatabase(file.string(), version, {t});
}

struct Damage {
    const char *name;
    std::function<void(std::string &bytes, const RowAt &row)> apply;
    const char *row;      // the row the message names
    const char *expected; // what it says is wrong
};

const Damage damages[] = {
    // Sign ends 12 bytes into Comment: Sign would read as "SELL" and part of the comment.
    {"TextLongerThanItsColumn",
     [](std::string &b, const RowAt &r) {
         if (r.jet4)
             put16(b, r.commentStart, get16(b, r.commentStart) + 12);
         else
             b[r.commentStart] = static_cast<char>(b[r.commentStart] + 12);
     },
     "row 2", "the text of column \"Sign\" is longer than the column's 4 characters"},
    {"VariableOffsetsOutOfOrder",
     [](std::string &b, const RowAt &r) {
         if (r.jet4)
             put16(b, r.signStart, get16(b, r.commentStart) + 1);
         else
             b[r.signStart] = static_cast<char>(b[r.commentStart] + 1);
     },
     "row 2", "its variable-length values are out of order"},
    {"DateOutsideTheYearsAccessAllows",
     [](std::string &b, const RowAt &r) {
         const double year10000 = 2958466.5;
         std::memcpy(&b[r.date], &year10000, 8);
     },
     "row 2", "the date of column \"Date\" lies outside the years 100 to 9999"},
    {"RowsOverlap",
     [](std::string &b, const RowAt &r) {
         put16(b, r.countAt + 2 + 2 * (r.row + 1),
               static_cast<unsigned>(r.start - r.pageStart + 2));
     },
     "row 3", "it overlaps the row before it"},
    {"RowOverThePagesRowTable",
     [](std::string &b, const RowAt &r) { put16(b, r.countAt + 2 + 2 * r.row, 6); }, "row 2",
     "it overlaps its page's row table"},
};

struct Case {
    JetVersion version;
    const Damage *damage;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.damage->name;
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (JetVersion v : {JetVersion::Jet3, JetVersion::Jet4})
        for (const Damage &d : damages)
            all.push_back({v, &d});
    return all;
}

} // namespace

class DamagedRow : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedRow, FailsTheReadNamingTableRowAndFault)
{
    TempDir dir;
    const std::filesystem::path file = dir.file("stat.mdb");
    writeFixture(file, GetParam().version);
    std::string bytes = readAll(file);
    ASSERT_EQ(readDatabase(file.string()).tables.at(0).rowCount(), 3u);
    const RowAt row = findSecondRow(bytes);
    ASSERT_EQ(row.row, 1u);
    GetParam().damage->apply(bytes, row);
    writeAll(file, bytes);
    try {
        readDatabase(file.string());
        FAIL() << "read without an error";
    } catch (const ReadError &e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("the file is damaged: table \"STAT\", "), std::string::npos) << m;
        EXPECT_NE(m.find(std::string(GetParam().damage->row) + " ("), std::string::npos) << m;
        EXPECT_NE(m.find(GetParam().damage->expected), std::string::npos) << m;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedRow, ::testing::ValuesIn(cases()), [](const auto &test) {
    return std::string(test.param.version == JetVersion::Jet3 ? "Jet3" : "Jet4") +
           test.param.damage->name;
});

// A long value kept on a long-value page, its pointer moved beyond the end of the file (a real
// Access-made file). The pointers found by their form that belong to no user table's live row leave
// the read unchanged; the first one that is read must fail it.
TEST(DamagedRow, ALongValuePointingOutsideTheFile)
{
    const auto real = realDb("nwind.mdb");
    if (real.empty())
        GTEST_SKIP() << "the real database folder is absent";
    const std::string sound = readAll(real);
    const std::size_t pageSize = 2048, pages = sound.size() / pageSize;
    auto isLongValuePage = [&](std::uint32_t page) {
        return page > 0 && page < pages && sound[page * pageSize] == 1 &&
               sound.compare(page * pageSize + 4, 4, "LVAL") == 0;
    };
    TempDir dir;
    const std::filesystem::path file = dir.file("pointer.mdb");
    int failed = 0;
    // A 12-byte long-value header on a data page, kept on one other page: its length with flag
    // 0x40 in the top byte, then (page << 8 | row) of a long-value page.
    for (std::size_t at = 0; at + 12 <= sound.size() && failed == 0; ++at) {
        std::uint32_t length, pageRow;
        std::memcpy(&length, &sound[at], 4);
        std::memcpy(&pageRow, &sound[at + 4], 4);
        if (sound[at / pageSize * pageSize] != 1 || (length >> 24) != 0x40 ||
            (length & 0xFFFFFF) == 0 || !isLongValuePage(pageRow >> 8))
            continue;
        std::string bytes = sound;
        const std::uint32_t outside = static_cast<std::uint32_t>(pages + 10) << 8;
        std::memcpy(&bytes[at + 4], &outside, 4);
        writeAll(file, bytes);
        try {
            readDatabase(file.string());
        } catch (const ReadError &e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("the file is damaged: table \""), std::string::npos) << m;
            EXPECT_NE(m.find("\", row "), std::string::npos) << m;
            EXPECT_NE(m.find("points outside the file"), std::string::npos) << m;
            ++failed;
        }
    }
    EXPECT_EQ(failed, 1);
}
