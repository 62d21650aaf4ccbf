#include "jet/wire/wire.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace korvane::jet;

namespace {

// Runs the writer into a temporary file and returns the bytes.
template <typename F> std::string written(F &&write)
{
    FILE *f = std::tmpfile();
    {
        wire::Writer w(fileno(f));
        write(w);
        w.flush();
    }
    std::string bytes;
    std::rewind(f);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

std::vector<ColumnDef> allKinds()
{
    return {{"Flag", ColumnType::Bool},     {"Id", ColumnType::Int32},
            {"Price", ColumnType::Money},   {"Close", ColumnType::Double},
            {"Date", ColumnType::DateTime}, {"Amount", ColumnType::Numeric, 17, 18, 4},
            {"Name", ColumnType::Text},     {"Blob", ColumnType::Ole}};
}

std::string sampleStream()
{
    return written([](wire::Writer &w) {
        w.begin(JetVersion::Jet3);
        IndexDef idx{"IDIDX", {1}, {true}, true, false};
        w.tableHeader("T", 2, allKinds(), {idx});
        w.beginRow();
        w.boolean(true);
        w.int32(-7);
        w.money(-123456);
        w.real(0.1);
        w.date(-1.25);
        w.decimal(Decimal{-987654321, 4});
        w.text("Caf\xC3\xA9");
        w.text(std::string("\x00\x01", 2));
        w.beginRow();
        w.boolean(false);
        for (int i = 0; i < 7; ++i)
            w.null();
        w.endTable(2);
        w.end();
    });
}

} // namespace

TEST(Wire, RoundTripsEveryKindAndNull)
{
    const Database db = wire::decode(sampleStream());
    EXPECT_EQ(db.version, JetVersion::Jet3);
    ASSERT_EQ(db.tables.size(), 1u);
    const Table &t = db.tables[0];
    EXPECT_EQ(t.storedRowCount(), 2);
    ASSERT_EQ(t.rowCount(), 2u);
    ASSERT_EQ(t.columnCount(), 8u);
    EXPECT_EQ(t.columns()[5].precision, 18);
    EXPECT_EQ(t.columns()[5].scale, 4);
    ASSERT_NE(t.index("ididx"), nullptr);
    EXPECT_EQ(t.index("ididx")->columns, std::vector<int>{1});
    EXPECT_TRUE(t.index("ididx")->unique);

    EXPECT_EQ(t.value(0, 0), Value(true));
    EXPECT_EQ(t.value(0, 1), Value(std::int64_t{-7}));
    EXPECT_EQ(t.value(0, 2), Value(korvane::core::Currency::fromRaw(-123456)));
    EXPECT_EQ(t.value(0, 3), Value(0.1));
    // -1.25 is 1899-12-29 06:00: the time of day is positive even before the epoch.
    EXPECT_EQ(std::get<DateTime>(t.value(0, 4)), DateTime::fromCivil(1899, 12, 29, 6, 0));
    EXPECT_EQ(std::get<Decimal>(t.value(0, 5)).toString(), "-98765.4321");
    EXPECT_EQ(t.value(0, 6), Value(std::string("Caf\xC3\xA9")));
    EXPECT_EQ(t.value(0, 7), Value(Bytes{0, 1}));

    EXPECT_EQ(t.value(1, 0), Value(false));
    for (std::size_t c = 1; c < 8; ++c)
        EXPECT_TRUE(t.isNull(1, c)) << c;
}

// The stream arrives in pieces of any size: a record cut between pieces (one byte apart, or one
// longer than the decoder's own steps) decodes as when it came whole.
TEST(Wire, PiecesOfAnySizeDecodeAsTheWhole)
{
    const std::string longText(10000, 'x');
    const std::string stream = written([&](wire::Writer &w) {
        w.begin(JetVersion::Jet4);
        w.tableHeader("T", 3, {{"Name", ColumnType::Memo}, {"Close", ColumnType::Double}}, {});
        for (int r = 0; r < 3; ++r) {
            w.beginRow();
            w.text(r == 1 ? longText : std::string("short"));
            w.real(r + 0.5);
        }
        w.endTable(3);
        w.end();
    });
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{17}, std::size_t{4097},
                              std::size_t{9000}, stream.size()}) {
        wire::Decoder d;
        for (std::size_t at = 0; at < stream.size(); at += piece)
            d.feed(std::string_view(stream).substr(at, piece));
        const Database db = d.finish();
        ASSERT_EQ(db.tables.size(), 1u) << piece;
        ASSERT_EQ(db.tables[0].rowCount(), 3u) << piece;
        EXPECT_EQ(db.tables[0].value(1, 0), Value(longText)) << piece;
        EXPECT_EQ(db.tables[0].value(2, 1), Value(2.5)) << piece;
    }
}

TEST(Wire, EveryTruncationIsAFormatErrorNeverACrash)
{
    const std::string stream = sampleStream();
    for (std::size_t n = 0; n < stream.size(); ++n)
        EXPECT_THROW(wire::decode(std::string_view(stream).substr(0, n)), wire::FormatError) << n;
}

// Many rows go in several batches; nulls anywhere in a batch (none, some, all of a column) and
// texts of every length come back in their rows, whatever the pieces the stream arrives in.
TEST(Wire, BatchesOfRowsKeepEveryCellInItsRow)
{
    constexpr int rows = 10000;
    auto textOf = [](int r) {
        return std::string(static_cast<std::size_t>(r % 23), static_cast<char>('a' + r % 26));
    };
    const std::string stream = written([&](wire::Writer &w) {
        w.begin(JetVersion::Jet4);
        w.tableHeader("T", rows,
                      {{"Id", ColumnType::Int32},
                       {"Close", ColumnType::Double},
                       {"Date", ColumnType::DateTime},
                       {"Sign", ColumnType::Text},
                       {"Never", ColumnType::Money}},
                      {});
        for (int r = 0; r < rows; ++r) {
            w.beginRow();
            w.int32(r);
            // Rows 4096..8191 (whole batches) all have a Close; elsewhere every third is null.
            if (r % 3 == 0 && (r < 4096 || r >= 8192))
                w.null();
            else
                w.real(r + 0.25);
            w.date(r % 5 == 0 ? 1.5 : 2.0);
            if (r % 7 == 0)
                w.null();
            else
                w.text(textOf(r));
            w.null();
        }
        w.endTable(rows);
        w.end();
    });
    for (std::size_t piece : {std::size_t{7}, std::size_t{65537}, stream.size()}) {
        wire::Decoder d;
        for (std::size_t at = 0; at < stream.size(); at += piece)
            d.feed(std::string_view(stream).substr(at, piece));
        const Database db = d.finish();
        ASSERT_EQ(db.tables.size(), 1u);
        const Table &t = db.tables[0];
        ASSERT_EQ(t.rowCount(), static_cast<std::size_t>(rows)) << piece;
        for (int r = 0; r < rows; ++r) {
            const auto row = static_cast<std::size_t>(r);
            ASSERT_EQ(t.value(row, 0), Value(std::int64_t{r})) << r;
            if (r % 3 == 0 && (r < 4096 || r >= 8192))
                ASSERT_TRUE(t.isNull(row, 1)) << r;
            else
                ASSERT_EQ(t.value(row, 1), Value(r + 0.25)) << r;
            ASSERT_EQ(std::get<DateTime>(t.value(row, 2)),
                      r % 5 == 0 ? DateTime::fromCivil(1899, 12, 31, 12, 0)
                                 : DateTime::fromCivil(1900, 1, 1, 0, 0))
                << r;
            if (r % 7 == 0)
                ASSERT_TRUE(t.isNull(row, 3)) << r;
            else
                ASSERT_EQ(t.value(row, 3), Value(textOf(r))) << r;
            ASSERT_TRUE(t.isNull(row, 4)) << r;
        }
    }
}

TEST(Wire, HugeCountsAndLengthsAreRejectedWithoutAllocating)
{
    // A table name claiming 4 GB, then a stated row count of 2^62 with a short body.
    std::string s = std::string("KJR2\x04T", 6) + std::string("\xFF\xFF\xFF\xFF", 4) + "abc";
    EXPECT_THROW(wire::decode(s), wire::FormatError);

    // One row of one text "x": ... 'B' u32 1, u32 bytes, bits 01, u32 length 1, "x", then
    // 'Z' u64 1 and 'E'.
    const std::string t = written([](wire::Writer &w) {
        w.begin(JetVersion::Jet4);
        w.tableHeader("T", std::int64_t{1} << 62, {{"Name", ColumnType::Text}}, {});
        w.beginRow();
        w.text("x");
        w.endTable(1);
        w.end();
    });
    ASSERT_EQ(wire::decode(t).tables.at(0).value(0, 0), Value(std::string("x")));
    const std::size_t batchAt = t.size() - 25;
    ASSERT_EQ(t[batchAt], 'B');
    auto patched = [&](std::size_t at, std::string_view bytes) {
        std::string p = t;
        p.replace(at, bytes.size(), bytes);
        return p;
    };
    // The text's length 0x7FFFFFFF: the bytes are not there.
    EXPECT_THROW(wire::decode(patched(batchAt + 10, "\xFF\xFF\xFF\x7F")), wire::FormatError);
    // A batch stating 4 GB: the stream ends before it does.
    EXPECT_THROW(wire::decode(patched(batchAt + 5, "\xF0\xFF\xFF\xFF")), wire::FormatError);
    // A batch of 2^32 - 1 rows in a few bytes.
    EXPECT_THROW(wire::decode(patched(batchAt + 1, "\xFF\xFF\xFF\xFF")), wire::FormatError);
    // A value marked for a row past the batch's last one.
    EXPECT_THROW(wire::decode(patched(batchAt + 9, "\x03")), wire::FormatError);
    // One byte more in the batch than its cells take.
    EXPECT_THROW(wire::decode(patched(batchAt + 5, "\x07")), wire::FormatError);
}

TEST(Wire, CellsOfTheWrongKindOrCountAreRefusedByTheWriter)
{
    FILE *f = std::tmpfile();
    wire::Writer w(fileno(f));
    w.begin(JetVersion::Jet4);
    w.tableHeader("T", 1, {{"A", ColumnType::Int32}}, {});
    w.beginRow();
    EXPECT_THROW(w.real(1.0), std::logic_error);
    w.int32(1);
    EXPECT_THROW(w.int32(2), std::logic_error);
    EXPECT_NO_THROW(w.endTable(1));
    w.tableHeader("U", 1, {{"A", ColumnType::Int32}, {"B", ColumnType::Int32}}, {});
    w.beginRow();
    w.null();
    EXPECT_THROW(w.beginRow(), std::logic_error);
    EXPECT_THROW(w.endTable(1), std::logic_error);
    std::fclose(f);
}

TEST(Wire, FailureRecordDropsTheUnfinishedRowAndCarriesTheMessage)
{
    const std::string s = written([](wire::Writer &w) {
        w.begin(JetVersion::Jet4);
        w.tableHeader("T", 1, {{"A", ColumnType::Int32}, {"B", ColumnType::Int32}}, {});
        w.beginRow();
        w.int32(1);
        w.failure("the file is damaged: test");
    });
    try {
        wire::decode(s);
        FAIL() << "no failure raised";
    } catch (const wire::ReaderFailure &e) {
        EXPECT_STREQ(e.what(), "the file is damaged: test");
    }
}

TEST(Wire, RejectsStructuralMistakes)
{
    const std::string good = sampleStream();
    EXPECT_THROW(wire::decode("XJR1\x04"
                              "E"),
                 wire::FormatError); // signature
    EXPECT_THROW(wire::decode(std::string("KJR2\x07"
                                          "E",
                                          6)),
                 wire::FormatError);                           // version
    EXPECT_THROW(wire::decode(good + "E"), wire::FormatError); // bytes after end
    std::string wrongCount = good;
    wrongCount[wrongCount.size() - 9] = 3; // 'Z' count 3 for 2 rows
    EXPECT_THROW(wire::decode(wrongCount), wire::FormatError);
    // A column type outside the known ones (the byte after the column's name).
    std::string unknownType = good;
    unknownType[unknownType.find("Price") + 5] = 0x7F;
    EXPECT_THROW(wire::decode(unknownType), wire::FormatError);
}
