// Every row of the real Access-made files and of network files of every demo size that korvane-ntw
// writes, in both formats: taken apart by the reader's own page decoding and by libmdb
// (mdb_find_row, mdb_crack_row), each value must lie in the same place with the same null flag,
// and every page must pass the reader's checks.

#include "jet/wire/mdbrowformat.h"
#include "readertestsupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace korvane::jet;
using namespace readertest;

namespace {

struct Totals {
    std::size_t rows = 0;
    // Cells whose place and size were compared; nulls and yes/no columns are not counted.
    std::size_t values = 0;
};

// Returns void because the ASSERT macros need it, so the counts go out through totals. A failed
// ASSERT ends this table only, and compareFile goes on to the next.
void compareTable(MdbHandle *mdb, MdbCatalogEntry *entry, Totals &totals)
{
    const std::string name = entry->object_name;
    // The deleter frees the definition on each way out, a failed ASSERT included.
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef *)> table(mdb_read_table(entry),
                                                                mdb_free_tabledef);
    ASSERT_TRUE(table) << name;
    ASSERT_TRUE(mdb_read_columns(table.get())) << name;
    const bool jet4 = !IS_JET3(mdb);
    // The row format comes from libmdb's own table definition, so the comparison covers the
    // decoding of pages and rows, not the reading of column definitions.
    pagedecode::RowCracker cracker(pagedecode::rowFormatOf(table.get(), jet4));
    const auto pageSize = static_cast<std::size_t>(mdb->fmt->pg_size);
    // One slot per column, filled again for each row.
    std::vector<MdbField> theirs(table->num_cols);
    std::vector<pagedecode::Field> ours(table->num_cols);
    std::vector<pagedecode::RowSpan> spans;
    std::size_t rows = 0;
    mdb_rewind_table(table.get());
    // Each call loads the table's next data page into mdb->pg_buf. Both decoders then work on
    // those same bytes, so their offsets can be compared directly.
    while (mdb_read_next_dpg(table.get())) {
        const std::string where = name + " page " + std::to_string(table->cur_phys_pg);
        // The result is null for a sound page, otherwise a text saying what is wrong;
        // cracker.crack below answers the same way.
        const char *bad = pagedecode::pageRows(mdb->pg_buf, pageSize, jet4, spans);
        ASSERT_EQ(bad, nullptr) << where << ": " << bad;
        for (unsigned r = 0; r < spans.size(); ++r) {
            // Deleted rows are left out of the count too, which has to match the table's stored
            // row count at the end.
            if (spans[r].deleted)
                continue;
            int start = 0;
            std::size_t size = 0;
            ASSERT_EQ(mdb_find_row(mdb, static_cast<int>(r), &start, &size), 0) << where;
            // libmdb leaves the row's flag bits in the top three bits of start. The mask keeps the
            // 13-bit offset: 0x8F00 becomes 0x0F00.
            EXPECT_EQ(static_cast<std::uint32_t>(start & 0x1FFF), spans[r].start) << where;
            EXPECT_EQ((start & 0x1FFF) + size, spans[r].end) << where;
            ASSERT_GE(mdb_crack_row(table.get(), start & 0x1FFF, size, theirs.data()), 0) << where;
            bad = cracker.crack(mdb->pg_buf, spans[r].start, spans[r].end, ours.data());
            ASSERT_EQ(bad, nullptr) << where << " row " << r << ": " << bad;
            for (std::size_t c = 0; c < ours.size(); ++c) {
                const auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
                SCOPED_TRACE(where + " row " + std::to_string(r) + " column " + col->name);
                EXPECT_EQ(ours[c].null, theirs[c].is_null != 0);
                // Jet keeps a yes/no value in the row's null mask, with no bytes among the data,
                // so the flag compared above is all there is. A null has no place to compare
                // either.
                if (!ours[c].null && col->col_type != MDB_BOOL) {
                    EXPECT_EQ(ours[c].start, static_cast<std::uint32_t>(theirs[c].start));
                    EXPECT_EQ(ours[c].size, static_cast<std::uint32_t>(theirs[c].siz));
                    ++totals.values;
                }
            }
            ++rows;
        }
    }
    // The table definition states its own number of rows, so a page or row that both decoders
    // passed over would still show up here.
    EXPECT_EQ(rows, table->num_rows) << name;
    totals.rows += rows;
}

// Every table of the file, the system tables included.
Totals compareFile(const std::filesystem::path &file)
{
    Totals totals;
    std::unique_ptr<MdbHandle, void (*)(MdbHandle *)> mdb(mdb_open(file.c_str(), MDB_NOFLAGS),
                                                          mdb_close);
    EXPECT_TRUE(mdb) << file;
    // An EXPECT does not stop the function, so a file that did not open must be turned away here,
    // before the handle is used.
    if (!mdb)
        return totals;
    GPtrArray *catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    EXPECT_TRUE(catalog != nullptr && catalog->len > 0) << file;
    for (unsigned i = 0; catalog && i < catalog->len; ++i)
        compareTable(mdb.get(), static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, i)),
                     totals);
    return totals;
}

} // namespace

TEST(RowsAgreeWithLibmdb, RealFiles)
{
    struct Real {
        const char *name;
        std::size_t rows, values; // at least
    };
    for (const Real r : {Real{"nwind.mdb", 5000, 30000}, Real{"DateTestDatabase.mdb", 100, 500}}) {
        const auto file = realDb(r.name);
        if (file.empty())
            GTEST_SKIP() << "the real database folder is absent";
        const Totals t = compareFile(file);
        EXPECT_GT(t.rows, r.rows) << r.name;
        EXPECT_GT(t.values, r.values) << r.name;
    }
}

// The demo network files at the sizes the benchmarks use (1x and 16x the demo's two years).
TEST(RowsAgreeWithLibmdb, DemoNetworkFilesOfEverySize)
{
    TempDir dir;
    // The program is looked for beside the test binary, so the working directory does not matter.
    const std::string ntw =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "korvane-ntw";
    for (const char *format : {"jet4", "jet3"}) {
        for (const char *years : {"2", "32"}) {
            SCOPED_TRACE(std::string(format) + ", " + years + " years");
            const std::filesystem::path file =
                dir.file(std::string("demo-") + format + "-" + years + ".ntw");
            const CommandResult made =
                runCommand(shellQuote(ntw) + " demo --out " + shellQuote(file.string()) +
                           " --format " + format + " --years " + years + " >/dev/null");
            // Stops here if the file was not made, so that compareFile is not run on a missing or
            // partial one.
            ASSERT_TRUE(made.ok);
            const Totals t = compareFile(file);
            // One minimum serves both sizes; it shows that rows were compared, not how many each
            // file should hold.
            EXPECT_GT(t.rows, 6000u);
        }
    }
}
