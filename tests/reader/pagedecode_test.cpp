// Rows taken apart from hand-made pages: the positions of fixed, variable, null and yes/no values
// in both formats (Jet 3 with its jump table), and the damage each check finds. Agreement with
// libmdb on every row of real and written files is checked in rowsagree_test.cpp.

#include "jet/wire/pagedecode.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace korvane::jet::pagedecode;

namespace {

using Page = std::vector<std::uint8_t>;

void put16(Page &p, std::size_t at, unsigned v)
{
    p[at] = static_cast<std::uint8_t>(v);
    p[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A page holding the given rows, row 0 at the end of the page and each next one below it.
Page pageWith(const std::vector<Page> &rows, bool jet4)
{
    const std::size_t pageSize = jet4 ? 4096 : 2048;
    Page page(pageSize, 0);
    page[0] = 0x01;
    const std::size_t countAt = rowCountOffset(jet4);
    put16(page, countAt, static_cast<unsigned>(rows.size()));
    std::size_t end = pageSize;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        end -= rows[r].size();
        std::memcpy(page.data() + end, rows[r].data(), rows[r].size());
        put16(page, countAt + 2 + 2 * r, static_cast<unsigned>(end));
    }
    return page;
}

// ID (long, fixed), Flag (yes/no), Sign and Note (texts, variable), numbered 0..3.
RowFormat fourColumns(bool jet4)
{
    RowFormat f;
    f.jet4 = jet4;
    f.hasVarColumns = true;
    f.columns = {{0, true, 0, 4, 0}, {1, true, 4, 0, 0}, {2, false, 0, 0, 0}, {3, false, 0, 0, 1}};
    return f;
}

// Jet 4: count | ID | "AB" | eod | off[1] | off[0] | n | null mask (Note is null, Flag is Yes).
Page jet4Row()
{
    return {0x04, 0x00, 0x2A, 0x00, 0x00, 0x00, 'A',  'B', 0x08,
            0x00, 0x08, 0x00, 0x06, 0x00, 0x02, 0x00, 0x07};
}

struct Cracked {
    const char *error = nullptr;
    std::vector<Field> fields;
    std::uint32_t rowStart = 0;
};

Cracked crackFirstRow(const Page &page, const RowFormat &format)
{
    std::vector<RowSpan> spans;
    Cracked c;
    c.error = pageRows(page.data(), page.size(), format.jet4, spans);
    if (c.error)
        return c;
    RowCracker cracker(format);
    c.fields.resize(format.columns.size());
    c.rowStart = spans.at(0).start;
    c.error = cracker.crack(page.data(), spans[0].start, spans[0].end, c.fields.data());
    return c;
}

} // namespace

TEST(PageDecode, Jet4RowGivesEachValuesPlace)
{
    const Page page = pageWith({jet4Row()}, true);
    const Cracked c = crackFirstRow(page, fourColumns(true));
    ASSERT_EQ(c.error, nullptr) << c.error;
    EXPECT_EQ(c.rowStart, 4096u - 17u);
    EXPECT_EQ(c.fields[0].start, c.rowStart + 2);
    EXPECT_EQ(c.fields[0].size, 4u);
    EXPECT_FALSE(c.fields[0].null);
    EXPECT_FALSE(c.fields[1].null); // yes/no: the bit is the value
    EXPECT_EQ(c.fields[2].start, c.rowStart + 6);
    EXPECT_EQ(c.fields[2].size, 2u);
    EXPECT_FALSE(c.fields[2].null);
    EXPECT_EQ(c.fields[3].size, 0u);
    EXPECT_TRUE(c.fields[3].null);
}

// A 310-byte Jet 3 row: one-byte offsets, and a jump that adds 256 from the end offset on.
TEST(PageDecode, Jet3RowRestoresHighOffsetsThroughItsJumps)
{
    Page row{0x02, 0x07, 0x00, 0x00, 0x00};
    row.insert(row.end(), 300, 'x');
    const std::uint8_t tail[] = {305 & 0xFF, 5, /* jump: at entry */ 1, /* n */ 1, /* mask */ 0x03};
    row.insert(row.end(), std::begin(tail), std::end(tail));
    ASSERT_EQ(row.size(), 310u);
    RowFormat f;
    f.jet4 = false;
    f.hasVarColumns = true;
    f.columns = {{0, true, 0, 4, 0}, {1, false, 0, 0, 0}};
    const Cracked c = crackFirstRow(pageWith({row}, false), f);
    ASSERT_EQ(c.error, nullptr) << c.error;
    EXPECT_EQ(c.fields[0].start, c.rowStart + 1);
    EXPECT_EQ(c.fields[1].start, c.rowStart + 5);
    EXPECT_EQ(c.fields[1].size, 300u);
}

struct DamageCase {
    const char *name;
    std::function<void(Page &row)> damageRow; // applied to jet4Row()
    std::function<void(Page &page)> damagePage;
    const char *expected;
};

void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PageDamage, IsFoundAndNamed)
{
    Page row = jet4Row();
    if (GetParam().damageRow)
        GetParam().damageRow(row);
    Page page = pageWith({row, jet4Row()}, true);
    if (GetParam().damagePage)
        GetParam().damagePage(page);
    const Cracked c = crackFirstRow(page, fourColumns(true));
    ASSERT_NE(c.error, nullptr);
    EXPECT_NE(std::string(c.error).find(GetParam().expected), std::string::npos) << c.error;
}

// Offsets in jet4Row(): off[1] at 10, off[0] at 12, n at 14, eod at 8; row table entries at 14
// (row 0) and 16 (row 1) of the page.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageDamage,
    ::testing::Values(
        DamageCase{
            "VariableOffsetsOutOfOrder", [](Page &r) { put16(r, 10, 5); }, {}, "out of order"},
        DamageCase{"VariableDataRunsIntoTheOffsetTable",
                   [](Page &r) { put16(r, 8, 12); },
                   {},
                   "run past their end"},
        DamageCase{"VariableValueInsideTheFixedArea",
                   [](Page &r) { put16(r, 12, 3); },
                   {},
                   "fixed-length value lies outside"},
        DamageCase{
            "OffsetTableLargerThanTheRow", [](Page &r) { put16(r, 14, 200); }, {}, "does not fit"},
        DamageCase{"NullMaskLargerThanTheRow",
                   [](Page &r) { put16(r, 0, 0xFFFF); },
                   {},
                   "null mask does not fit"},
        DamageCase{"MoreVariableValuesThanColumns",
                   [](Page &r) { put16(r, 0, 1); },
                   {},
                   "more variable-length values than columns"},
        DamageCase{"MoreRowsThanThePageHolds",
                   {},
                   [](Page &p) { put16(p, 12, 3000); },
                   "more rows than the page can hold"},
        DamageCase{"RowOutsideThePage",
                   {},
                   [](Page &p) { put16(p, 14, 0x1FF0); },
                   "lies outside its page"},
        DamageCase{"RowOverTheRowTable",
                   {},
                   [](Page &p) { put16(p, 16, 10); },
                   "overlaps its page's row table"},
        DamageCase{
            "RowsOverlap", {}, [](Page &p) { put16(p, 16, 4090); }, "overlaps the row before it"}),
    [](const auto &test) { return std::string(test.param.name); });

TEST(PageDecode, ALongValueRowMustExistAndBeLive)
{
    Page page = pageWith({jet4Row(), jet4Row()}, true);
    RowSpan span;
    EXPECT_EQ(rowSpan(page.data(), page.size(), true, 1, span), nullptr);
    EXPECT_EQ(span.start, 4096u - 34u);
    EXPECT_EQ(span.end, 4096u - 17u);
    EXPECT_NE(rowSpan(page.data(), page.size(), true, 2, span), nullptr);
    put16(page, 16, (4096 - 34) | 0x4000);
    EXPECT_NE(std::string(rowSpan(page.data(), page.size(), true, 1, span)).find("deleted"),
              std::string::npos);
}
