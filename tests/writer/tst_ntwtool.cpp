// korvane-ntw write and demo, run as a user runs them, and the demo network's trading model.
#include "jet/csv.h"
#include "jet/reader.h"
#include "ntwrun.h"
#include "readback.h"
#include "tests/support/externalreaders.h"
#include "tests/support/filebytes.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tools/ntw/demo/demonetwork.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace korvane;
using namespace korvane::testsupport;
using jet::ColumnType;
using jet::Value;

namespace {

// The four network tables have plain headers, so their types come from the writer's defaults,
// while Extra names its types. The test repeats these values by hand as typed cells, so a change
// here needs the same change there.
void writeNetworkCsv(const std::string &dir, bool withDecimal)
{
    // This file has CRLF line ends, the others '\n'. Dates come with and without a time. In the
    // last row Sign is an empty text, written as two quotes, and the twelve cells after
    // DailyProfit are missing. The year 1850 lies before 1899-12-30, the day Access counts from,
    // so its stored number is negative.
    writeText(
        dir + "/STAT.csv",
        "id,Date,Close,Sign,DailyProfit,NetProfit,TotalProfit,TotalLoss,TotalDeal,ProfitPct,"
        "HitRatio,PosTrdRatio,DealRatio,MaxProfit,MaxLoss,AvgProfit,AvgLoss\r\n"
        "1,2024-01-02,1.2345,BUY,0,0,0,0,1,0,0,0,0,0,0,0,0\r\n"
        "1,2024-01-03 17:30:00,1.25,SELL,0.0155,0.0155,0.0155,,1,0.01,1,1,1,0.0155,0,0.0155,\r\n"
        "24,1850-06-15,-3,\"\",-1e-300,,,,,,,,,,,,\r\n");
    // Doubled quotes, a comma and a line break inside quoted fields. The last record has neither
    // text nor sortnr.
    writeText(dir + "/advice.csv", "id,Advice,sortnr\n"
                                   "1,\"Buy, then \"\"hold\"\"\",1\n"
                                   "1,\"two\nlines\",2\n"
                                   "2,,\n");
    // The second name has letters outside ASCII, which the two formats store differently.
    writeText(dir + "/IDname.csv", "ID,Name,NewTraining,NewTrainDate\n"
                                   "1,US$-DEM,true,2024-01-01 09:00:00\n"
                                   "2,Müller & Co €,false,\n");
    writeText(dir + "/Version.csv", "VerNo\n1.100\n");
    // Extra's second row is empty but for ok, so it tests a missing value of each other type. The
    // decimal column is added to the header and to both rows together, to keep the field counts
    // equal. The field note has no type and becomes a text.
    writeText(
        dir + "/Extra.csv",
        std::string("n:integer,price:currency,when:datetime,ok:yesno,ratio:single,b:byte,note") +
            (withDecimal ? ",d:decimal\n" : "\n") +
            "-3,12.3456,2024-02-29 23:59:59,false,0.5,255,plain" +
            (withDecimal ? ",-1.25\n" : "\n") + ",,,true,,," + (withDecimal ? ",\n" : "\n"));
}

TEST(NtwWrite, csvFolderBecomesAFileBothReadersReadExactly)
{
    for (const char *format : {"jet4", "jet3"}) {
        const bool jet4 = std::string(format) == "jet4";
        TempDir dir;
        const std::string in = dir.file("in");
        std::filesystem::create_directory(in);
        writeNetworkCsv(in, jet4); // decimal needs Jet 4
        const std::string out = dir.file("net.mdb");
        const auto r = ntw({"write", "--format", format, "--from", in, "--out", out});
        ASSERT_EQ(r.exitCode, 0) << r.err;

        const auto tables = runCommand({"mdb-tables", "-1", out});
        // The network tables come in their own fixed order and other tables after them, which is
        // not alphabetical.
        EXPECT_EQ(tables.out, "STAT\nadvice\nIDname\nVersion\nExtra\n");
        const auto schema = runCommand({"mdb-schema", out, "mysql"});
        // No CSV file mentions an index: write adds IDIDX to IDname by itself.
        EXPECT_NE(schema.out.find("ALTER TABLE `IDname` ADD INDEX `IDIDX` (`ID`);"),
                  std::string::npos);

        // What the CSV says, typed as the header and the defaults say.
        std::vector<jet::ColumnDef> extraColumns = {
            {"n", ColumnType::Int16},  {"price", ColumnType::Money}, {"when", ColumnType::DateTime},
            {"ok", ColumnType::Bool},  {"ratio", ColumnType::Float}, {"b", ColumnType::Byte},
            {"note", ColumnType::Text}};
        // Currency counts ten-thousandths, so raw 123456 is 12.3456. A ratio of 0.5 is exact as a
        // single and needs no rounding here.
        std::vector<Value> first = {std::int64_t{-3},
                                    core::Currency::fromRaw(123456),
                                    day(2024, 2, 29, 23, 59, 59),
                                    false,
                                    0.5,
                                    std::int64_t{255},
                                    std::string("plain")};
        // Missing everywhere except ok, which was given as true.
        std::vector<Value> second = {Value{}, Value{}, Value{}, true, Value{}, Value{}, Value{}};
        if (jet4) {
            // The CSV says just "decimal", which gives a precision of 28, and -1.25 has two
            // decimals, hence a scale of 2 and a stored -125.
            extraColumns.push_back({"d", ColumnType::Numeric, 0, 28, 2});
            first.push_back(jet::Decimal{-125, 2});
            second.push_back(Value{});
        }
        jet::Table extra("Extra", extraColumns);
        extra.appendRow(first);
        extra.appendRow(second);
        // Returns a list of differences, so an empty list means equal and a failure prints what
        // differs.
        EXPECT_EQ(writertest::compareWithMdbExport(out, extra), std::vector<std::string>{});

        // The STAT rows of the CSV as typed values. The first row leaves out the fields whose
        // cells are 0 and relies on the fixture's defaults for them. Missing cells have to be
        // spelled out as Cell{}, because leaving them out would mean the default.
        NetworkFixture f;
        f.stat = {
            {.id = 1, .date = day(2024, 1, 2), .close = 1.2345, .sign = "BUY", .totalDeal = 1.0},
            {.id = 1,
             .date = day(2024, 1, 3, 17, 30),
             .close = 1.25,
             .sign = "SELL",
             .dailyProfit = 0.0155,
             .netProfit = 0.0155,
             .totalProfit = 0.0155,
             .totalLoss = Cell{},
             .totalDeal = 1.0,
             .profitPct = 0.01,
             .hitRatio = 1.0,
             .posTrdRatio = 1.0,
             .dealRatio = 1.0,
             .maxProfit = 0.0155,
             .maxLoss = 0.0,
             .avgProfit = 0.0155,
             .avgLoss = Cell{}},
            {.id = 24,
             .date = day(1850, 6, 15),
             .close = -3.0,
             .sign = "",
             .dailyProfit = -1e-300,
             .netProfit = Cell{},
             .totalProfit = Cell{},
             .totalLoss = Cell{},
             .totalDeal = Cell{},
             .profitPct = Cell{},
             .hitRatio = Cell{},
             .posTrdRatio = Cell{},
             .dealRatio = Cell{},
             .maxProfit = Cell{},
             .maxLoss = Cell{},
             .avgProfit = Cell{},
             .avgLoss = Cell{}}};
        f.advice = {{1, "Buy, then \"hold\"", 1}, {1, "two\nlines", 2}, {2, Cell{}, Cell{}}};
        f.idname = {{1, "US$-DEM", true, day(2024, 1, 1, 9)}, {2, "Müller & Co €", false, Cell{}}};
        auto expected = networkTables(f);
        // Appended last, since the comparison below goes by position and the file lists Extra
        // after the network tables.
        expected.push_back(extra);
        // Placed after the mdbtools checks, so those have run for this format even where the
        // second reader is not installed.
        if (const auto why = mdbReaderMissing(); !why.empty())
            GTEST_SKIP() << why;
        const auto got = readWithMdbReader(out);
        // Fatal, because the loop indexes got.tables by the expected count.
        ASSERT_EQ(got.tables.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(
                writertest::compareWithMdbReader(expected[i], got.tables[i], jet::JetVersion::Jet4),
                std::vector<std::string>{})
                << format;
    }
}

TEST(NtwDemo, sameSeedSameBytesAndASummary)
{
    TempDir dir;
    const auto a = ntw(
        {"demo", "--out", dir.file("a.ntw"), "--end", "2024-03-17", "--years", "1", "--seed", "5"});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    // 2024-03-17 is a Sunday: the last day is Friday the 15th.
    EXPECT_NE(a.out.find("24 instruments, 6288 STAT rows"), std::string::npos) << a.out;
    // From Thursday 2023-03-16 to Friday 2024-03-15 there are 366 days, 52 weeks and two weekdays
    // more: 52 * 5 + 2 = 262 trading days, and 24 * 262 = 6288 rows.
    EXPECT_NE(a.out.find("days 2023-03-16 to 2024-03-15"), std::string::npos) << a.out;
    const auto b = ntw(
        {"demo", "--out", dir.file("b.ntw"), "--end", "2024-03-17", "--years", "1", "--seed", "5"});
    const auto c = ntw(
        {"demo", "--out", dir.file("c.ntw"), "--end", "2024-03-17", "--years", "1", "--seed", "6"});
    // Equal to the last byte, so the file can hold no time of its making and nothing random beyond
    // the seed.
    EXPECT_EQ(readBytes(dir.file("a.ntw")), readBytes(dir.file("b.ntw")));
    // Guards the check above: a generator that ignored the seed would pass that one as well.
    EXPECT_NE(readBytes(dir.file("a.ntw")), readBytes(dir.file("c.ntw")));
    // Without --end the last day depends on today's date, so nothing but success and the format is
    // checked.
    const auto jet3 = ntw({"demo", "--out", dir.file("d.ntw"), "--format", "jet3", "--years", "1"});
    ASSERT_EQ(jet3.exitCode, 0) << jet3.err;
    EXPECT_EQ(runCommand({"mdb-ver", dir.file("d.ntw")}).out, "JET3\n");
    // The month and the day need two digits each. A date in another form is a mistake in the
    // command line, hence status 2.
    const auto bad = ntw({"demo", "--out", dir.file("e.ntw"), "--end", "2024-3-1"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--end must be a date YYYY-MM-DD"), std::string::npos);
}

TEST(NtwDemo, defaultEndIsYesterdayOrTheWeekdayBefore)
{
    // First the current day, then the expected last day. The hours show that the time of day has
    // no influence: late on Saturday still gives Friday at midnight.
    const std::pair<jet::DateTime, jet::DateTime> cases[] = {
        {day(2024, 3, 13, 10), day(2024, 3, 12)}, // Wednesday -> Tuesday
        {day(2024, 3, 16, 23), day(2024, 3, 15)}, // Saturday -> Friday
        {day(2024, 3, 17), day(2024, 3, 15)},     // Sunday -> yesterday Saturday -> Friday
        {day(2024, 3, 18, 8), day(2024, 3, 15)},  // Monday -> Sunday -> Friday
        {day(2024, 3, 19), day(2024, 3, 18)},     // Tuesday -> Monday
    };
    for (const auto &[today, expected] : cases)
        EXPECT_EQ(demo::defaultEndDate(today), expected) << today.toIsoString();
}

// The file shows the last years of a history that began long before its first row: each row's
// statistics follow from the row before it and the move of the close, also where retrainings
// rewrote the signals.
class NtwDemoStatistics : public ::testing::TestWithParam<std::vector<jet::DateTime>> {};

// One run without retraining and one with two dates inside the three years shown, so that the
// statistics are also checked across rewritten signals.
INSTANTIATE_TEST_SUITE_P(NtwDemoRuns, NtwDemoStatistics,
                         ::testing::Values(std::vector<jet::DateTime>{},
                                           std::vector{day(2023, 5, 3), day(2024, 1, 10)}),
                         [](const ::testing::TestParamInfo<std::vector<jet::DateTime>> &run) {
                             return run.param.empty() ? "asMade" : "retrainedTwice";
                         });

TEST_P(NtwDemoStatistics, agreeWithEachOther)
{
    // Calls the generator directly, without a file between, so the values checked are those it
    // computed.
    demo::DemoOptions options;
    options.end = day(2024, 3, 15);
    options.years = 3;
    options.seed = 11;
    options.retrainAt = GetParam();
    demo::DemoSummary summary;
    const auto tables = demo::makeDemoTables(options, &summary);
    // The tables are used by position from here on: STAT, advice, IDname, Version.
    ASSERT_EQ(tables.size(), 4u);
    const jet::Table &stat = tables[0];
    auto col = [&](const char *name) { return stat.columnIndex(name); };
    // Row numbers by instrument, in the order they have in the table. The date check in the loop
    // relies on that order being kept.
    std::map<std::int64_t, std::vector<std::size_t>> rowsById;
    for (std::size_t r = 0; r < stat.rowCount(); ++r)
        rowsById[static_cast<std::int64_t>(stat.number(r, col("id")))].push_back(r);
    ASSERT_EQ(rowsById.size(), 24u);
    EXPECT_EQ(summary.statRows, stat.rowCount());
    EXPECT_EQ(summary.lastDay, day(2024, 3, 15));

    for (const auto &[id, rows] : rowsById) {
        auto v = [&](std::size_t k, const char *name) { return stat.number(rows[k], col(name)); };
        // Trading days before the first row, worked out from the first row's deal ratio.
        const double before = std::round(v(0, "TotalDeal") / v(0, "DealRatio"));
        // At about 261 weekdays a year, 10000 days are some 38 years.
        ASSERT_GT(before, 10000) << id; // the history began decades earlier
        // The running totals start from the first row's values, as these already carry the years
        // before it. The loop then recomputes each later row from them.
        double net = v(0, "NetProfit"), profit = v(0, "TotalProfit"), loss = v(0, "TotalLoss");
        double maxProfit = v(0, "MaxProfit"), maxLoss = v(0, "MaxLoss");
        // HitRatio is the share of winning days, so multiplying by the days gives their count,
        // rounded back to a whole number.
        double wins = std::round(v(0, "HitRatio") * before), deals = v(0, "TotalDeal");
        // ProfitPct is the net profit as a fraction of one fixed price, the close at the start of
        // the history. It is recovered here once and must then fit the other rows too.
        const double firstClose = net / v(0, "ProfitPct");
        // The signal of the row before, which is the position held over the next move of the
        // close.
        std::string sign = std::get<std::string>(stat.value(rows[0], col("Sign")));
        jet::DateTime previous{};
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const std::size_t r = rows[k];
            const auto date = std::get<jet::DateTime>(stat.value(r, col("Date")));
            const int dow = date.toCivil().dayOfWeek;
            // Days count from Sunday as 1, so 2 to 6 are Monday to Friday.
            ASSERT_TRUE(dow >= 2 && dow <= 6) << date.toIsoString();
            if (k > 0) {
                ASSERT_LT(previous, date);
            }
            previous = date;
            const double daily = v(k, "DailyProfit");
            // The first row has no earlier close to compare with, and its own profit is already
            // inside the starting totals.
            if (k > 0) {
                const double moved = v(k, "Close") - v(k - 1, "Close");
                // Yesterday's signal decides: after SELL, a close falling from 1.25 to 1.20 earns
                // 0.05. That is why sign is not updated until further down.
                ASSERT_NEAR(daily, sign == "BUY" ? moved : -moved, 1e-9) << id << " day " << k;
                net += daily;
                // A day with no move is neither a win nor a loss. It changes no sum or count but
                // still adds to the trading days.
                if (daily > 0) {
                    profit += daily;
                    ++wins;
                    maxProfit = std::max(maxProfit, daily);
                } else if (daily < 0) {
                    // Losses are summed as negative numbers, so the total falls and the largest
                    // loss is the minimum.
                    loss += daily;
                    maxLoss = std::min(maxLoss, daily);
                }
            }
            const std::string today = std::get<std::string>(stat.value(r, col("Sign")));
            ASSERT_TRUE(today == "BUY" || today == "SELL");
            // A deal is counted on the day the signal changes, before sign takes today's value.
            if (k > 0 && today != sign)
                ++deals;
            sign = today;
            // The count taken from the first row includes that row's own day, so row k comes k
            // days later.
            const double tradingDays = before + static_cast<double>(k);
            // Sums may drift by tiny rounding errors over many rows, so they get a wider tolerance
            // than the ratios below. TotalDeal counts whole deals and must match exactly.
            ASSERT_NEAR(v(k, "NetProfit"), net, 1e-6);
            ASSERT_NEAR(v(k, "TotalProfit"), profit, 1e-6);
            ASSERT_NEAR(v(k, "TotalLoss"), loss, 1e-6);
            ASSERT_NEAR(v(k, "NetProfit"), v(k, "TotalProfit") + v(k, "TotalLoss"), 1e-6);
            ASSERT_EQ(v(k, "TotalDeal"), deals);
            ASSERT_NEAR(v(k, "HitRatio"), wins / tradingDays, 1e-12);
            ASSERT_NEAR(v(k, "DealRatio"), deals / tradingDays, 1e-12);
            ASSERT_NEAR(v(k, "MaxProfit"), maxProfit, 1e-12);
            ASSERT_NEAR(v(k, "MaxLoss"), maxLoss, 1e-12);
            // An average over the winning days, not over all trading days.
            ASSERT_NEAR(v(k, "AvgProfit"), profit / wins, 1e-9);
            // The number of losing days can't be recovered from the first row as the wins are, so
            // here just the sign is checked.
            ASSERT_LE(v(k, "AvgLoss"), 0.0);
            ASSERT_GE(v(k, "PosTrdRatio"), 0.0);
            ASSERT_LE(v(k, "PosTrdRatio"), 1.0);
            ASSERT_NEAR(v(k, "ProfitPct") * firstClose, net, 1e-6);
        }
        const double changes = deals - v(0, "TotalDeal");
        // The starting value is taken off, which leaves the changes within the rows shown.
        EXPECT_GT(changes, 10) << id; // the signal changes now and then, not daily
        EXPECT_LT(changes, static_cast<double>(rows.size()) / 3) << id;
    }

    // Plausible levels: currencies below 200, indices in the hundreds or thousands, stocks 1..1000.
    for (const auto &ins : demo::demoInstruments()) {
        const auto last = rowsById.at(ins.id).back();
        const double close = stat.number(last, col("Close"));
        EXPECT_GT(close, 0.0);
        // The starting level tells the kinds apart: one that began above 500 must not have fallen
        // to 100 or less, the others must stay below 1000.
        if (ins.startClose > 500)
            EXPECT_GT(close, 100.0) << ins.name;
        else
            EXPECT_LT(close, 1000.0) << ins.name;
    }

    const jet::Table &advice = tables[1];
    std::map<std::int64_t, std::vector<double>> sortnrs;
    for (std::size_t r = 0; r < advice.rowCount(); ++r)
        sortnrs[static_cast<std::int64_t>(advice.number(r, 0))].push_back(advice.number(r, 2));
    ASSERT_EQ(sortnrs.size(), 24u);
    for (const auto &[id, nrs] : sortnrs) {
        EXPECT_GE(nrs.size(), 3u);
        EXPECT_LE(nrs.size(), 6u);
        // Allows equal neighbours: the lines of one instrument must merely not step backwards.
        EXPECT_TRUE(std::is_sorted(nrs.begin(), nrs.end()));
    }

    const jet::Table &idname = tables[2];
    ASSERT_EQ(idname.rowCount(), 24u);
    // Counts the instruments marked as newly trained. Such a mark without a training date would
    // mean nothing, so the date must be there.
    int fresh = 0;
    for (std::size_t r = 0; r < 24; ++r) {
        // Row r belongs to id r + 1, in the order of demoInstruments. Later tests work out ids
        // from row numbers in the same way.
        EXPECT_EQ(idname.value(r, 0), Value{std::int64_t(r + 1)});
        EXPECT_EQ(idname.value(r, 1), Value{std::string(demo::demoInstruments()[r].name)});
        if (std::get<bool>(idname.value(r, 2))) {
            ++fresh;
            EXPECT_FALSE(idname.isNull(r, 3));
        }
    }
    EXPECT_EQ(fresh, 3);
    ASSERT_NE(idname.index("IDIDX"), nullptr);
    EXPECT_EQ(tables[3].value(0, 0), Value{std::string("1.100")});
}

// Files of one seed whose last days are a day apart (or a year): every day both hold is the same
// row in both, and a network trained before the earlier last day keeps its training date.
TEST(NtwDemo, filesOfOneSeedShareEveryCommonDay)
{
    // Indexes the STAT rows by instrument and day, because the same day stands at different row
    // numbers in two files with different last days.
    const auto rowsByDay = [](const jet::Table &stat) {
        std::map<std::pair<double, std::int64_t>, std::size_t> rows;
        for (std::size_t r = 0; r < stat.rowCount(); ++r)
            rows[{stat.number(r, 0), std::get<jet::DateTime>(stat.value(r, 1)).msecs}] = r;
        return rows;
    };
    // Neighbouring days, neighbours across a weekend, and a whole year between them.
    const std::pair<jet::DateTime, jet::DateTime> ends[] = {
        {day(2026, 12, 10), day(2026, 12, 11)}, // Thursday, Friday
        {day(2026, 12, 11), day(2026, 12, 14)}, // Friday, Monday
        {day(2025, 12, 11), day(2026, 12, 11)},
    };
    for (const auto &[earlier, later] : ends) {
        demo::DemoOptions a, b;
        a.end = earlier;
        b.end = later;
        // The seed is shared and the number of years is left at its default, so the last day is
        // the sole difference.
        a.seed = b.seed = 4;
        const auto older = demo::makeDemoTables(a);
        const auto newer = demo::makeDemoTables(b);
        const auto oldRows = rowsByDay(older[0]);
        const auto newRows = rowsByDay(newer[0]);
        std::size_t common = 0, differ = 0;
        for (const auto &[key, r] : newRows) {
            const auto o = oldRows.find(key);
            // A day after the earlier file's end has no partner and is passed over.
            if (o == oldRows.end())
                continue;
            ++common;
            // Compares the running totals too, so these cannot start from zero at the first row
            // shown: they have to come from the same long history.
            for (std::size_t c = 0; c < older[0].columns().size(); ++c)
                differ += older[0].value(o->second, c) == newer[0].value(r, c) ? 0 : 1;
        }
        // More than 250 common days for each of the 24 instruments. Without this, files with no
        // day in common would pass with no differences.
        EXPECT_GT(common, 24u * 250) << earlier.toIsoString();
        EXPECT_EQ(differ, 0u) << earlier.toIsoString();
        EXPECT_EQ(older[1].rowCount(), newer[1].rowCount());
        int fresh = 0;
        for (std::size_t r = 0; r < 24; ++r) {
            const auto trained = std::get<jet::DateTime>(newer[2].value(r, 3));
            if (std::get<bool>(newer[2].value(r, 2)))
                ++fresh;
            // A training after the earlier last day is unknown to the older file, so the two may
            // differ there.
            if (trained <= earlier) {
                EXPECT_EQ(newer[2].value(r, 3), older[2].value(r, 3)) << r;
            }
        }
        EXPECT_EQ(fresh, 3);
    }
}

// Two retrainings: each rewrites, for the eight instruments of its remainder by 3, about half of
// the signals that lost the next day in the year before its date and nothing else; a file ending
// before a date shows none of it, byte for byte.
TEST(NtwDemo, retrainingRewritesTheYearBeforeForEveryThirdInstrument)
{
    const jet::DateTime first = day(2026, 6, 10), second = day(2026, 9, 2); // Wednesdays
    using Rows = std::map<std::pair<std::int64_t, jet::DateTime>, std::pair<double, std::string>>;
    const auto statOf = [](jet::DateTime end, std::vector<jet::DateTime> at) {
        demo::DemoOptions o;
        o.end = end;
        o.seed = 4;
        o.retrainAt = std::move(at);
        const auto tables = demo::makeDemoTables(o);
        Rows rows; // (id, day) -> (Close, Sign)
        for (std::size_t r = 0; r < tables[0].rowCount(); ++r)
            rows[{static_cast<std::int64_t>(tables[0].number(r, 0)),
                  std::get<jet::DateTime>(tables[0].value(r, 1))}] = {
                tables[0].number(r, 2), std::get<std::string>(tables[0].value(r, 3))};
        return std::make_pair(rows, tables[2]);
    };
    const jet::DateTime end = day(2026, 12, 11);
    const auto plain = statOf(end, {}).first;
    const auto once = statOf(end, {first}).first;
    // The dates are given in reverse here. The comparison with once below still has to hold, so
    // their order must not matter.
    const auto twice = statOf(end, {second, first}).first;

    // Before and after one retraining: which rows changed, and whether only the allowed ones.
    const auto compare = [](const Rows &before, const Rows &after, jet::DateTime on) {
        // 4 is the seed statOf uses. The remainder depends on seed and date, so the two have to be
        // changed together.
        const int remainder = demo::retrainedRemainder(4, on);
        std::set<std::int64_t> retrained;
        int flipped = 0, lost = 0;
        EXPECT_EQ(before.size(), after.size());
        for (auto it = before.begin(); it != before.end(); ++it) {
            const auto &[key, was] = *it;
            const auto &now = after.at(key);
            // Retraining changes what the network would have said, not the market. The call to at
            // also throws if a row has gone missing.
            EXPECT_EQ(now.first, was.first); // the close
            const auto next = std::next(it);
            // The last day of an instrument has no next close, so it can't be told whether its
            // signal lost.
            if (next == before.end() || next->first.first != key.first)
                continue;
            const double move = next->second.first - was.first;
            // BUY loses when the next close is lower, SELL when it is higher. No move counts as no
            // loss.
            const bool losing = was.second == "BUY" ? move < 0 : move > 0;
            // For 2026-06-10 this is 2025-06-10 to 2026-06-09: the retraining day itself is
            // outside.
            const bool inYear = key.second < on && key.second.days() >= on.days() - 365;
            // Counts the candidates by their signals before the retraining, whether or not they
            // were rewritten.
            if (key.first % 3 == remainder && inYear && losing)
                ++lost;
            if (now.second == was.second)
                continue;
            ++flipped;
            retrained.insert(key.first);
            EXPECT_EQ(key.first % 3, remainder) << key.first;
            EXPECT_TRUE(inYear) << key.first << " " << key.second.toIsoString();
            EXPECT_TRUE(losing) << key.first << " " << key.second.toIsoString();
        }
        // Of the ids 1 to 24, eight leave any given remainder by 3, and each of them must have had
        // at least one signal rewritten.
        EXPECT_EQ(retrained.size(), 8u) << on.toIsoString();
        // About one in two of the 8 x ~130 losing days.
        EXPECT_GT(flipped, lost * 2 / 5) << flipped << " of " << lost;
        EXPECT_LT(flipped, lost * 3 / 5) << flipped << " of " << lost;
    };
    compare(plain, once, first);
    // Measured against the file that already had the first retraining, so that its changes are not
    // taken for those of the second.
    compare(once, twice, second);

    // The file of the retraining day dates the retrained networks' training that day, a week
    // old at most; the others' stay as they were.
    const jet::Table idname = statOf(first, {first}).second;
    const jet::Table plainIdname = statOf(first, {}).second;
    for (std::size_t r = 0; r < 24; ++r) {
        // The id is r + 1, and its remainder tells whether this network was retrained.
        if (static_cast<int>((r + 1) % 3) == demo::retrainedRemainder(4, first)) {
            // Compares whole days, since the training date may carry a time.
            EXPECT_EQ(std::get<jet::DateTime>(idname.value(r, 3)).days(), first.days()) << r;
            EXPECT_EQ(idname.value(r, 2), Value{true}) << r;
        } else {
            EXPECT_EQ(idname.value(r, 3), plainIdname.value(r, 3)) << r;
            EXPECT_EQ(idname.value(r, 2), plainIdname.value(r, 2)) << r;
        }
    }

    // Through the command: the file of the day before is the file without the option.
    TempDir dir;
    // Runs the command with seed 4 and one year of rows, and returns the bytes of the file it
    // wrote, with more added at the end of the arguments.
    const auto run = [&](const std::string &name, const char *endDay,
                         std::vector<std::string> more) {
        std::vector<std::string> args = {"demo",    "--out", dir.file(name), "--end", endDay,
                                         "--years", "1",     "--seed",       "4"};
        args.insert(args.end(), more.begin(), more.end());
        const auto r = ntw(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return readBytes(dir.file(name));
    };
    const std::vector<std::string> option = {"--retrain-at=2026-09-02,2026-06-10"};
    // The last day is the one before the first retraining, so both dates in the option are still
    // ahead and must leave no trace.
    EXPECT_TRUE(run("a.ntw", "2026-06-09", option) == run("b.ntw", "2026-06-09", {}));
    // One day later the first retraining has taken place and the files must differ, which shows
    // that the option was not simply ignored.
    EXPECT_FALSE(run("c.ntw", "2026-06-10", option) == run("d.ntw", "2026-06-10", {}));
}

// --zip writes the download as the vendor names it: KORmmddyy.zip holding KOR.ntw, the same file
// as --out, and the same bytes for the same options.
TEST(NtwDemo, zipIsTheDownloadOfTheSameFile)
{
    TempDir dir;
    // --zip takes a folder, not a file name: the name is made from the last day of the data.
    const auto both = ntw({"demo", "--out", dir.file("KOR.ntw"), "--zip", dir.path(), "--end",
                           "2026-12-12", "--years", "1", "--seed", "3"});
    ASSERT_EQ(both.exitCode, 0) << both.err;
    // A Saturday: the last day is Friday the 11th.
    const std::string zip = dir.file("KOR121126.zip");
    EXPECT_NE(both.out.find("wrote " + zip), std::string::npos) << both.out;
    // Unpacks with the library's own reader, so the archive is shown to be usable and not just
    // present.
    const jet::ArchivedDatabase unpacked = jet::readArchivedDatabase(zip);
    EXPECT_TRUE(unpacked.bytes == readBytes(dir.file("KOR.ntw")));

    TempDir other;
    // Without --out and into another folder: equal bytes mean that the archive holds neither its
    // own path nor the time it was made.
    const auto zipOnly =
        ntw({"demo", "--zip", other.path(), "--end", "2026-12-12", "--years", "1", "--seed", "3"});
    ASSERT_EQ(zipOnly.exitCode, 0) << zipOnly.err;
    EXPECT_TRUE(readBytes(other.file("KOR121126.zip")) == readBytes(zip));
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.path()), {}), 1);
    // With neither --out nor --zip there is nowhere to write, which is a mistake in the command
    // line.
    EXPECT_EQ(ntw({"demo", "--years", "1"}).exitCode, 2);
}

} // namespace
