// The selection texts on a network file written for the test: the captions, stop lines, advice
// and grid cells the window shows, and the chart it draws.
#include "instrument/data/statcells.h"
#include "instrument/logic/signalruns.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/selection/selectionchart.h"
#include "reportfixture.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tools/report/reportoutput.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::instrument;

namespace {

// One network file is written and opened once for the whole suite, and each test reads it through
// select(), which computes a new selection per call. The fixture rows are therefore shared: a test
// that needs other rows builds its own NetworkFixture, as the plain TEST cases below do, instead
// of changing s_file.
class SelectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist before the fixture can be written into it. release() hands the
        // opened file to the raw static pointer, so from here on TearDownTestSuite() is its owner.
        s_dir = new testsupport::TempDir;
        s_file = netfile::NetworkFile::openFile(
                     reporttest::writeReportFixture(s_dir->file("fixture.ntw")))
                     .release();
    }
    static void TearDownTestSuite()
    {
        // Reverse order of creation: the object opened from the fixture goes before the folder
        // that the fixture was written into.
        delete s_file;
        delete s_dir;
    }
    // The locale is passed in explicitly, so the expected texts (decimal comma, day before month)
    // don't depend on the settings of the machine running the tests. Window kind and id are
    // independent: the same id can be asked for through different windows.
    static InstrumentSelection select(WindowKind kind, int id)
    {
        SelectionOptions options;
        options.locale = german;
        return computeSelection(*s_file, kind, id, options);
    }
    // A row's sixteen texts as the grid shows them.
    static QStringList rowTexts(const InstrumentSelection &s, std::size_t row)
    {
        return statRowTexts(s.stat, row, s.formats, german);
    }

    static inline const QLocale german{QLocale::German, QLocale::Germany};
    static inline testsupport::TempDir *s_dir = nullptr;
    static inline netfile::NetworkFile *s_file = nullptr;
};

TEST_F(SelectionTest, WorkedExampleInIndxFromTheNewestRowOnly)
{
    const InstrumentSelection s = select(WindowKind::Indx, 6);
    // The problem text is streamed so that a failure here names its reason. ASSERT, here and on
    // the summary, ends the test before s.summary is dereferenced below.
    ASSERT_TRUE(s.shown()) << s.problem.toStdString();
    ASSERT_TRUE(s.summary);
    EXPECT_EQ(s.name, QStringLiteral("DAX 40"));
    // Two rows are loaded, but the caption and the levels below must come from the one dated
    // 02.01.1998.
    EXPECT_EQ(s.rows, 2u);
    EXPECT_EQ(s.summary->frame1Caption,
              QStringLiteral("02.01.1998  Close  Basic Signal: BUY 100,00"));
    EXPECT_EQ(s.summary->adviceGridCaption,
              QStringLiteral("NEXT BASIC Signal At: 05.01.1998  Close "));
    EXPECT_EQ(s.summary->stopFrameCaption,
              QStringLiteral("SP/SL Current Period: 02.01.1998  Close  05.01.1998  Close "));
    // For a BUY row the levels start at Close 100: 100 + DailyProfit 1.5 + AvgProfit 2 gives
    // 103.50, and 100 - 1.5 - 1.25 (the size of AvgLoss) gives 97.25. The "Again" levels lie 0.15
    // further out, at 103.65 and 97.10. The runs of spaces are part of the expected text, so
    // reformatting these literals breaks the comparison.
    const std::array<QString, 4> lines = {
        QStringLiteral("Stop Profit  >= 103,50"),
        QStringLiteral("BUY Again   >= 103,65 - Or BUY Again <= 99,50"),
        QStringLiteral("Stop Loss    <= 97,25"),
        QStringLiteral("BUY Again   <= 97,10 - Or BUY Again >= 99,25"),
    };
    EXPECT_EQ(s.stopLines, lines);
    EXPECT_TRUE(s.stopProblem.isEmpty());
    EXPECT_EQ(s.adviceLines, (QStringList{"first", "second"}));
}

TEST_F(SelectionTest, JoinersFollowTheWindow)
{
    // The same row seen through a window with the long joiners.
    const InstrumentSelection s = select(WindowKind::Cur, 6);
    // Only the spacing differs from the Indx text: two spaces on each side of the dash and two
    // before "<=", where Indx has one. The levels 103,65 and 99,50 stay the same, because they
    // depend on the row and not on the window.
    EXPECT_EQ(s.stopLines[1], QStringLiteral("BUY Again   >= 103,65  -  Or BUY Again  <= 99,50"));
}

TEST_F(SelectionTest, GridCellsAsEachWindowFormatsThemAfterASelection)
{
    // Row and column count from 0 in the grid's own order, in which the newest row is last: row 2
    // of id 16 is its third and newest row. The text is UTF-8 and serves both comparisons below,
    // once as a QString and once as raw bytes.
    struct Case {
        WindowKind kind;
        int id;
        int row, column;
        const char *text;
    };
    // The same kind of value can look different per window: a Close of 99.75 has four decimals in
    // Nyse1, while 1.7965 is cut down to 1,80 in Cur. A format change in one window should
    // therefore show up in its own cases only.
    const Case cases[] = {
        {WindowKind::Nyse1, 16, 2, 0, "04.01.2024"}, // Date, short form
        {WindowKind::Nyse1, 16, 2, 1, "99,7500"},    // Close switched to ###0.0000
        {WindowKind::Nyse1, 16, 2, 2, "SELL"},
        {WindowKind::Nyse1, 16, 1, 3, "-0,7500"}, // DailyProfit of a SELL position
        {WindowKind::Cur, 1, 2, 1, "1,80"},       // Close keeps "Fixed" in Cur
        {WindowKind::Indx, 6, 1, 1, "100,00"},
        {WindowKind::Indx, 6, 1, 9, "60,00%"}, // HitRatio, "Percent"
    };
    // The report writes the same texts as bytes, with the locale's symbols looked up once.
    const StatCellWriter writer(german);
    for (const Case &c : cases) {
        const InstrumentSelection s = select(c.kind, c.id);
        // Both ASSERTs guard the indexing that follows: the row must exist before its texts are
        // fetched, and there must be sixteen texts before texts[c.column] is read.
        ASSERT_GT(s.rows, std::size_t(c.row)) << c.id;
        const QStringList texts = rowTexts(s, static_cast<std::size_t>(c.row));
        ASSERT_EQ(texts.size(), 16);
        EXPECT_EQ(texts[c.column], QString::fromUtf8(c.text))
            << "id " << c.id << " row " << c.row << " column " << c.column;
        std::string bytes;
        // Two column numberings meet here. The grid's column is translated to the column in s.stat
        // for reading the value, while s.formats is indexed by the grid's column directly. Mixing
        // them up would format one field with another field's format.
        const int column = statColumnMap(s.stat)[static_cast<std::size_t>(c.column)];
        writer.append(
            bytes, s.stat.value(static_cast<std::size_t>(c.row), static_cast<std::size_t>(column)),
            s.formats[static_cast<std::size_t>(c.column)]);
        // append() adds to the end of its buffer, so the string is declared inside the loop and
        // holds exactly one cell when it is compared.
        EXPECT_EQ(bytes, c.text) << "id " << c.id << " row " << c.row << " column " << c.column;
    }
}

TEST_F(SelectionTest, CurrencyLabelAndCloseRounding)
{
    const InstrumentSelection s = select(WindowKind::Cur, 1);
    ASSERT_TRUE(s.summary);
    // The Cur caption has "10AM EDT" where the Indx caption has "Close". The close of 1.7965 is
    // rounded to two decimals and padded to two whole digits, giving 01,80, whereas the grid
    // writes the same value as 1,80.
    EXPECT_EQ(s.summary->frame1Caption,
              QStringLiteral("04.01.2024  10AM EDT  Basic Signal: BUY 01,80"));
}

TEST_F(SelectionTest, EmptyFieldLeavesThePanelsEmptyAndSaysWhy)
{
    // Id 7 has no AvgLoss. The signal doesn't need that field, so the summary survives and the
    // selection still counts as shown.
    const InstrumentSelection s = select(WindowKind::Indx, 7);
    ASSERT_TRUE(s.shown());
    ASSERT_TRUE(s.summary);
    EXPECT_EQ(s.summary->signal, Signal::Sell);
    // All four lines must be empty, the profit lines too, although the profit stop in the worked
    // example is reached without AvgLoss. The reason goes to stopProblem, which names the missing
    // field, and not to s.problem.
    EXPECT_EQ(s.stopLines, (std::array<QString, 4>{}));
    EXPECT_TRUE(s.stopProblem.contains(QStringLiteral("AvgLoss"))) << s.stopProblem.toStdString();
}

TEST_F(SelectionTest, InstrumentWithoutStatRowsIsNotShown)
{
    const InstrumentSelection s = select(WindowKind::Nasdaq1, 20);
    EXPECT_FALSE(s.shown());
    EXPECT_EQ(s.problem, noStatisticsText(20));
    // Having no rows is separate from having no name: the name is still found for id 20, while
    // everything derived from a row is absent.
    EXPECT_EQ(s.rows, 0u);
    EXPECT_FALSE(s.summary);
    EXPECT_EQ(s.name, QStringLiteral("3 COM"));
    // No IDname row at all: no name, and still no crash.
    EXPECT_FALSE(select(WindowKind::Nasdaq1, 24).name);
}

TEST_F(SelectionTest, ChartAsTheSelectionLeavesIt)
{
    const InstrumentSelection ibm = select(WindowKind::Nyse1, 16);
    ChartControl chart;
    // Without a column argument the chart is the net profit, one point for each of the three rows.
    ChartResult result = drawSelectionChart(chart, ibm, *s_file);
    EXPECT_TRUE(result.drawn());
    EXPECT_EQ(chart.pointCount(), 3);
    EXPECT_EQ(chart.title(), QStringLiteral("IBM \"Big Blue\" - Net Profit"));
    EXPECT_EQ(chart.drawingState(), int(ChartControl::Drawn));

    ChartControl column;
    result = drawSelectionChart(column, ibm, *s_file, QStringLiteral("Close"));
    EXPECT_TRUE(result.drawn());
    EXPECT_EQ(column.title(), QStringLiteral("IBM \"Big Blue\" - Close"));
    EXPECT_EQ(column.values(), (std::vector<double>{100.5, 101.25, 99.75}));

    // Each case gets a new control, so nothing can be left over from an earlier drawing. The "Net
    // Profit" title found after the refusal was therefore set during this call: asking for a text
    // column such as Sign reports the refusal and leaves the default title standing.
    ChartControl refused;
    result = drawSelectionChart(refused, ibm, *s_file, QStringLiteral("Sign"));
    EXPECT_EQ(result.outcome, ChartOutcome::Refused);
    EXPECT_EQ(result.message, QString::fromLatin1(noGraphMessage));
    EXPECT_EQ(refused.title(), QStringLiteral("IBM \"Big Blue\" - Net Profit"));

    ChartControl none;
    EXPECT_EQ(drawSelectionChart(none, select(WindowKind::Nasdaq1, 20), *s_file).outcome,
              ChartOutcome::NoRows);
}

// The machine values beside the texts: the newest row, the signal letter, the next signal date
// and the stop levels as currency, from the worked example (Close 100, DailyProfit 1.5,
// AvgProfit 2, AvgLoss -1.25, HitRatio 0.6, BUY).
TEST_F(SelectionTest, KeepsTheValuesItsTextsShow)
{
    const InstrumentSelection s = select(WindowKind::Indx, 6);
    ASSERT_TRUE(s.newestRow);
    EXPECT_EQ(s.newestRow->date, QDate(1998, 1, 2));
    EXPECT_EQ(s.newestRow->close, 100.0);
    ASSERT_TRUE(s.summary);
    EXPECT_EQ(s.summary->signalLetter, QStringLiteral("B"));
    EXPECT_EQ(s.summary->nextSignalDate, QDate(1998, 1, 5));
    ASSERT_TRUE(s.stop);
    // Profit and loss advice are separate optional parts, so both are checked before they are
    // dereferenced.
    ASSERT_TRUE(s.stop->advice.profit && s.stop->advice.loss);
    // Raw currency counts ten-thousandths: 1035000 is 103.5000 and 971000 is 97.1000. The stop and
    // again levels are compared as exact currency, while the alternative is a double and gets a
    // floating-point comparison.
    EXPECT_EQ(s.stop->advice.profit->stop, core::Currency::fromRaw(1035000));
    EXPECT_EQ(s.stop->advice.profit->again, core::Currency::fromRaw(1036500));
    EXPECT_DOUBLE_EQ(s.stop->advice.profit->alternative, 99.5);
    EXPECT_EQ(s.stop->advice.loss->stop, core::Currency::fromRaw(972500));
    EXPECT_EQ(s.stop->advice.loss->again, core::Currency::fromRaw(971000));
    EXPECT_EQ(s.formats, selectedFormats(WindowKind::Indx));
    EXPECT_EQ(s.chart.values, (std::vector<double>{0.0, 3.0}));
    EXPECT_EQ(s.chart.title, QStringLiteral("DAX 40 - Net Profit"));
}

// A part that cannot be worked out takes only what needs it along: the others are still there,
// as the menu path, which goes on past each failing step, shows them.
TEST(SelectionParts, AFailedQueryLeavesTheOtherParts)
{
    // Builds a database in memory that lacks one field, named as table.field, so that just the
    // query needing that field fails. Every call starts from a new fixture, which keeps the two
    // cases below independent.
    const auto fileWithout = [](const std::string &field) {
        testsupport::NetworkFixture f;
        f.omitFields = {field};
        jet::Database db;
        db.tables = testsupport::networkTables(f);
        return netfile::NetworkFile::fromDatabase(std::move(db));
    };

    const auto noSortnr = fileWithout("advice.sortnr");
    const InstrumentSelection advice = computeSelection(*noSortnr, WindowKind::Cur, 1);
    // shown() is false as soon as one part fails, even though the rows, chart, summary and stop
    // levels are all there. Code that wants a single part has to look at that part and not at
    // shown().
    EXPECT_FALSE(advice.shown());
    EXPECT_TRUE(advice.problem.contains(advice.adviceFailure)) << advice.problem.toStdString();
    EXPECT_TRUE(advice.adviceLines.isEmpty());
    EXPECT_EQ(advice.rows, 5u);
    EXPECT_EQ(advice.chart.outcome, ChartOutcome::Drawn);
    EXPECT_EQ(advice.chart.values.size(), 5u);
    EXPECT_TRUE(advice.summary);
    EXPECT_TRUE(advice.stop);

    const auto noTotalDeal = fileWithout("STAT.TotalDeal");
    const InstrumentSelection stat = computeSelection(*noTotalDeal, WindowKind::Cur, 1);
    EXPECT_FALSE(stat.shown());
    EXPECT_TRUE(stat.statFailure.contains(QStringLiteral("TotalDeal")))
        << stat.statFailure.toStdString();
    // The advice lines come from another table and survive. The summary, the stop levels and the
    // chart all rest on the STAT rows, so they fall with them, and the chart reports NoRows.
    EXPECT_EQ(stat.problem, selectionFailedText(1, stat.statFailure));
    EXPECT_EQ(stat.adviceLines.size(), 2);
    EXPECT_EQ(stat.rows, 0u);
    EXPECT_EQ(stat.chart.outcome, ChartOutcome::NoRows);
    EXPECT_FALSE(stat.summary);
    EXPECT_FALSE(stat.summaryFailure.isEmpty());
    EXPECT_FALSE(stat.stop);
}

// The signal's runs and the rows' dates come from the stored cells, as the window reads each row:
// BUY exactly when Sign starts with "B" (a null, an empty text, "b" and a number are SELL).
TEST(SelectionParts, SignalRunsAndDatesFromTheStoredCells)
{
    // Expected reading by position: 0 and 1 are BUY, 2 to 5 are SELL (text, null, empty,
    // lower-case b), 6 and 7 are BUY again, since "Buy" also starts with a capital B.
    const std::vector<jet::Value> signs = {
        std::string("BUY"), std::string("B"), std::string("SELL"), jet::Value{},
        std::string(""),    std::string("b"), std::string("Buy"),  std::string("BUY")};
    QStringList asTexts;
    std::vector<testsupport::StatRow> rows;
    for (std::size_t i = 0; i < signs.size(); ++i) {
        testsupport::StatRow row;
        // One day per row keeps the rows in the order of signs when they are sorted by date: row 0
        // is 2 January and row 7 is 9 January.
        row.date = jet::DateTime::fromCivil(2024, 1, 2 + static_cast<int>(i));
        row.sign = signs[i];
        rows.push_back(row);
        // A null cell holds no string, so get_if gives a null pointer and the text list gets an
        // empty entry. The two lists thus stay the same length and position i means the same row
        // in both.
        const auto *text = std::get_if<std::string>(&signs[i]);
        asTexts.append(text ? QString::fromStdString(*text) : QString());
    }
    // Without a type the Sign column keeps its usual one and the cells above. With a type, the
    // cells are changed to match it: non-null ones become 1.0 and nulls stay null. This works on a
    // copy of rows, so both calls start from the same data.
    const auto open = [&](std::optional<jet::ColumnType> signType) {
        testsupport::NetworkFixture f;
        std::vector<testsupport::StatRow> stat = rows;
        if (signType) {
            f.types = {{"STAT.Sign", *signType}};
            for (testsupport::StatRow &r : stat)
                r.sign = jet::isNull(r.sign) ? jet::Value{} : jet::Value(1.0);
        }
        f.stat = std::move(stat);
        jet::Database db;
        db.tables = testsupport::networkTables(f);
        return netfile::NetworkFile::fromDatabase(std::move(db));
    };

    const auto texts = open(std::nullopt);
    const InstrumentSelection s = computeSelection(*texts, WindowKind::Cur, 1);
    ASSERT_EQ(s.rows, signs.size());
    EXPECT_EQ(s.signalRuns, signalRuns(asTexts));
    // A run is signal, first row and length, so {Sell, 2, 4} covers rows 2 to 5. The comparison
    // before this one shows that cells and texts agree; the fixed numbers here would also catch an
    // error that both ways share.
    EXPECT_EQ(s.signalRuns, (std::vector<SignalRun>{
                                {Signal::Buy, 0, 2}, {Signal::Sell, 2, 4}, {Signal::Buy, 6, 2}}));
    ASSERT_EQ(s.rowDates.size(), signs.size());
    EXPECT_EQ(s.rowDates[0], QDate(2024, 1, 2));
    EXPECT_EQ(s.rowDates[7], QDate(2024, 1, 9));

    const auto numbers = open(jet::ColumnType::Double);
    const InstrumentSelection n = computeSelection(*numbers, WindowKind::Cur, 1);
    // A number never starts with "B", so all eight rows fall into a single SELL run.
    EXPECT_EQ(n.signalRuns, (std::vector<SignalRun>{{Signal::Sell, 0, signs.size()}}));
}

// The values for machines: the worked example's levels as exact numbers, whatever the locale
// (the selection here is German), nulls where the levels cannot be worked out, and the grid's
// cells at full precision where the grid rounds them.
TEST_F(SelectionTest, ValuesAreExactNumbersAndIsoDates)
{
    // The trailing zeros tell the types apart: currency is written with its four decimals
    // (103.5000), a double without padding (99.5).
    EXPECT_EQ(report::selectionValuesJson(select(WindowKind::Indx, 6), false),
              "{\"date\":\"1998-01-02\",\"close\":100,\"signal\":\"B\","
              "\"nextSignalDate\":\"1998-01-05\",\"stopProfit\":103.5000,"
              "\"stopProfitAgain\":103.6500,\"stopProfitAgainOr\":99.5,\"stopLoss\":97.2500,"
              "\"stopLossAgain\":97.1000,\"stopLossAgainOr\":99.25}");
    const std::string noLevels = report::selectionValuesJson(select(WindowKind::Indx, 7), false);
    // The keys stay in place with null values when the levels are missing, and the signal is still
    // given.
    EXPECT_NE(noLevels.find("\"signal\":\"S\""), std::string::npos) << noLevels;
    EXPECT_NE(noLevels.find("\"stopProfit\":null,\"stopProfitAgain\":null,"
                            "\"stopProfitAgainOr\":null,\"stopLoss\":null,"
                            "\"stopLossAgain\":null,\"stopLossAgainOr\":null}"),
              std::string::npos)
        << noLevels;

    const InstrumentSelection cur = select(WindowKind::Cur, 1);
    EXPECT_EQ(rowTexts(cur, 2).at(1), QStringLiteral("1,80")); // the grid rounds
    const std::string withStats = report::selectionValuesJson(cur, true);
    EXPECT_NE(withStats.find("\"columns\":[\"Date\",\"Close\",\"Sign\",\"DailyProfit\","),
              std::string::npos)
        << withStats;
    EXPECT_NE(withStats.find("[\"2024-01-04\",1.7965,\"BUY\","), std::string::npos) << withStats;
    // The expected start of the line is 24 characters long (2 for the id, 11 for the date, 7 for
    // the close, 4 for the sign, commas included), so left() has to follow any change to this
    // text.
    EXPECT_EQ(QString::fromStdString(report::statValuesCsv(cur)).split('\n').at(2).left(24),
              QStringLiteral("1,2024-01-04,1.7965,BUY,"));
}

// Currency exact to its four decimals, beyond what a double holds.
TEST(SelectionValues, CurrencyKeepsEveryDigit)
{
    testsupport::TempDir dir;
    testsupport::NetworkFixture f;
    f.types = {{"STAT.Close", jet::ColumnType::Money}};
    testsupport::StatRow row;
    // The largest 64-bit value, 922337203685477.5807 as currency. Doubles of this size are 0.125
    // apart, so a detour through one would turn .5807 into .625.
    row.close = core::Currency::fromRaw(9223372036854775807);
    f.stat = std::vector<testsupport::StatRow>{row};
    const auto file =
        netfile::NetworkFile::openFile(testsupport::writeNetworkFile(dir.file("money.ntw"), f));
    const InstrumentSelection s = computeSelection(*file, WindowKind::Cur, 1);
    const std::string values = report::selectionValuesJson(s, true);
    EXPECT_NE(values.find("\"close\":922337203685477.5807,"), std::string::npos) << values;
    EXPECT_NE(values.find(",922337203685477.5807,\"BUY\","), std::string::npos) << values;
    EXPECT_NE(report::statValuesCsv(s).find(",922337203685477.5807,BUY,"), std::string::npos);
}

// Two rows on the newest date, BUY at 100 stored before SELL at 200: the grid's last row, the
// signal caption and the stop lines all come from the same (the later stored) row.
TEST(SelectionOfTiedNewestRows, CaptionGridAndStopLinesShareOneRow)
{
    testsupport::TempDir dir;
    testsupport::NetworkFixture f;
    testsupport::StatRow buy;
    buy.id = 6;
    buy.date = testsupport::day(1998, 1, 2);
    buy.close = 100.0;
    buy.sign = "BUY";
    buy.dailyProfit = 1.5;
    buy.avgProfit = 2.0;
    buy.avgLoss = -1.25;
    buy.hitRatio = 0.6;
    // A copy of the BUY row, differing only in Close and Sign. The date is the same, so only the
    // order in which the rows are stored can decide between the two.
    testsupport::StatRow sell = buy;
    sell.close = 200.0;
    sell.sign = "SELL";
    testsupport::StatRow older = buy;
    older.date = testsupport::day(1998, 1, 1);
    older.close = 50.0;
    // The order in this list is what the test is about: sell stands after buy and has to win. If
    // any part took the BUY row instead, it would show 100.00 or a profit stop of 103.50.
    f.stat = std::vector<testsupport::StatRow>{older, buy, sell};
    const auto file =
        netfile::NetworkFile::openFile(testsupport::writeNetworkFile(dir.file("tied.ntw"), f));
    SelectionOptions options;
    // The C locale gives an ISO date and a decimal point in the texts below.
    options.locale = QLocale::c();
    const InstrumentSelection s = computeSelection(*file, WindowKind::Indx, 6, options);
    ASSERT_TRUE(s.summary);
    EXPECT_EQ(s.summary->frame1Caption.toStdString(),
              "1998-01-02  Close  Basic Signal: SELL 200.00");
    ASSERT_EQ(s.rows, 3u);
    const QStringList newest = statRowTexts(s.stat, 2, s.formats, QLocale::c());
    EXPECT_EQ(newest[1].toStdString(), "200.00");
    EXPECT_EQ(newest[2].toStdString(), "SELL");
    // SELL rules on Close 200: 200 - 1.5 - 2 and 200 + 1.5 + 1.25.
    EXPECT_EQ(s.stopLines[0].toStdString(), "Stop Profit  <= 196.50");
    EXPECT_EQ(s.stopLines[2].toStdString(), "Stop Loss    >= 202.75");
}

TEST(NetworkFileOpenFile, RefusesWhatIsNoFile)
{
    testsupport::TempDir dir;
    // Three different cases: a folder, a device that exists but is no regular file, and a path
    // with nothing behind it. All must end in OpenError, so callers need to handle just one
    // exception type.
    EXPECT_THROW(netfile::NetworkFile::openFile(dir.path()), netfile::OpenError);
    EXPECT_THROW(netfile::NetworkFile::openFile("/dev/null"), netfile::OpenError);
    EXPECT_THROW(netfile::NetworkFile::openFile(dir.file("missing.ntw")), netfile::OpenError);
}

} // namespace
