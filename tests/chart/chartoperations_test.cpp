/*
 * Checks the two charts of an instrument window from the database through to the chart control.
 * ChartWindow plays the window: select() queries an instrument's rows and draws its net-profit
 * chart, and columnChart() then charts the column last reported to the state. The tests compare
 * points, labels and title, and also the log of member settings, so the order of those settings is
 * part of what is fixed here. Others cover refused columns, failed queries, and instruments
 * lacking rows or a name, with the outcome, message and state of the chart expected in each case.
 */
#include "chartfixture.h"
#include "instrument/chartlogic/chartoperations.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace korvane;
using namespace korvane::instrument;
using namespace korvane::charttest;

namespace {

using MS = ChartControl::MemberSet;
// I, D and T write an expected log entry with an integer, a double or a text value, which keeps
// the long lists below readable.
MS I(int m, std::int64_t v)
{
    return {m, v};
}
MS D(int m, double v)
{
    return {m, v};
}
MS T(int m, const char *v)
{
    return {m, QString::fromUtf8(v)};
}

// Instrument 7 has three rows stored out of date order among instrument 8's; instrument 9 has
// rows but no name; instrument 5 has a name but no rows.
std::vector<StatLine> fixtureRows()
{
    // After the id and date come NetProfit, DailyProfit, HitRatio, ProfitPct and Close. Instrument
    // 7 sits at indexes 0, 2 and 3, and its date order is 2, 0, 3; the column tests rely on these
    // positions.
    return {
        {7, {1998, 1, 6}, 12.5, 2.5, 0.6, 0.012, 5200},
        {8, {1998, 1, 5}, 99, 1, 0.1, 0.1, 1},
        {7, {1998, 1, 5}, 10.0, -1.25, 0.5, -0.004, 5150},
        {7, {1998, 2, 17}, -3.75, -16.25, 0.55, 0.031, 5301.5},
        {8, {1998, 1, 6}, 101, 2, 0.2, 0.2, 2},
        {9, {1999, 3, 1}, 1, 1, 1, 1, 1},
    };
}

// What an instrument window holds for its charts: the per-window values, and the selection's
// rows and name from which the net-profit chart is worked out.
struct ChartWindow {
    jet::Database db;
    ChartControl chart;
    ChartWindowState state;
    // Set by select() and read by columnChart(), so an instrument has to be selected before a
    // column is charted.
    int currentId = 0;
    // Records the values passed to the busy callback in order: true then false for a query that
    // ran, nothing where the operation stopped before it.
    std::vector<bool> busyCalls;

    explicit ChartWindow(jet::Database database) : db(std::move(database)) {}
    ChartWindow(const ChartWindow &) = delete;

    // No row gives nullopt, which the chart operations take as an instrument without a name; they
    // still draw, but with a shorter title and a different outcome.
    std::optional<QString> nameOf(int id) const
    {
        const jet::ResultSet names =
            jet::executeQuery(db, "Select Name from IDname where ID = " + std::to_string(id));
        if (names.rowCount() == 0)
            return std::nullopt;
        return QString::fromStdString(std::get<std::string>(names.value(0, 0)));
    }
    // The rows and the name are read here and handed over ready, unlike in columnChart(), where
    // the operation gets the database and runs its own query. The state is passed along to receive
    // the row count.
    ChartResult select(int id)
    {
        currentId = id;
        const jet::ResultSet rows = jet::executeQuery(db, statQuery(id));
        return drawNetProfitChart(chart, netProfitSeries(rows, nameOf(id), id), state);
    }
    ChartResult columnChart()
    {
        return drawColumnChart(chart, db, state, nameOf(currentId), currentId,
                               [this](bool busy) { busyCalls.push_back(busy); });
    }
};

TEST(NetProfitChart, ChartsNetProfitInDateOrderWithLabelsTitleAndMemberOrder)
{
    ChartWindow w(database(fixtureRows(), {{7, "FTSE 100"}, {8, "S&P 500"}}));
    const ChartResult result = w.select(7);

    EXPECT_EQ(result.outcome, ChartOutcome::Drawn);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(w.chart.values(), (std::vector<double>{10.0, 12.5, -3.75}));
    EXPECT_EQ(w.chart.labels(), (std::vector<QString>{"05-Jan", "06-Jan", "17-Feb"}));
    EXPECT_EQ(w.chart.title(), "FTSE 100 - Net Profit");
    EXPECT_EQ(w.state.statRowCount, 3);
    // The net-profit chart leaves the drawing state alone, so on a fresh control it is still unset
    // and has no entry in the log below.
    EXPECT_FALSE(w.chart.isSet(ChartControl::DrawingState));
    // Members 23 and 44 are the row count over fifteen, 3 / 15 = 0.2. Member 42 appears twice, and
    // the points and labels themselves leave no entries. The comparison is exact, so an added,
    // dropped or moved setting fails the test.
    const std::vector<MS> expected = {
        I(30, 3),   I(31, 1),   I(1, 1),  I(43, 1),
        I(42, 1),   I(4, 11),   I(42, 1), I(24, 1),
        D(23, 0.2), D(44, 0.2), I(33, 0), I(34, 0),
        I(50, 1),   I(45, 1),   I(19, 6), T(18, "FTSE 100 - Net Profit")};
    EXPECT_EQ(w.chart.log(), expected);
}

// Going from three rows to two and back shows a count or points left over from the selection
// before.
TEST(NetProfitChart, CountIsTakenAfresh)
{
    ChartWindow w(database(fixtureRows(), {{7, "FTSE 100"}, {8, "S&P 500"}}));
    w.select(7);
    w.select(8);
    EXPECT_EQ(w.state.statRowCount, 2);
    EXPECT_EQ(w.chart.values(), (std::vector<double>{99, 101}));
    w.select(7);
    EXPECT_EQ(w.state.statRowCount, 3);
    EXPECT_EQ(w.chart.pointCount(), 3);
}

// One column with what its chart should show: the code expected in member 19, whether member 6 is
// set, and how the plotted number follows from a fixture row. The function must use the same
// factor as statTable().
struct FieldCase {
    const char *field;
    int style;
    bool setsMember6;
    std::function<double(const StatLine &)> value;
};

class ColumnChartFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ColumnChartFields, ChartsTheFieldWithItsCodeTitleAndMemberOrder)
{
    const FieldCase &c = GetParam();
    ChartWindow w(database(fixtureRows(), {{7, "FTSE 100"}, {8, "S&P 500"}}));
    // Selecting gives the window its current instrument. The log is then emptied, so that no entry
    // of the net-profit chart can be taken for one of the column chart.
    w.select(7);
    w.chart.clearLog();
    w.state.reportColumn(QString::fromUtf8(c.field));

    const ChartResult result = w.columnChart();

    ASSERT_EQ(result.outcome, ChartOutcome::Drawn) << result.message.toStdString();
    std::vector<double> expectedValues;
    std::vector<StatLine> rows = fixtureRows();
    for (int i : {2, 0, 3}) // instrument 7 in date order
        expectedValues.push_back(c.value(rows[static_cast<std::size_t>(i)]));
    ASSERT_EQ(w.chart.values().size(), 3u);
    // Money columns pass through four-place currency while the expected numbers are plain double
    // products, so the two are compared within a tolerance.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(w.chart.values()[i], expectedValues[i], 1e-9) << c.field << " point " << i;
    EXPECT_EQ(w.chart.labels(), (std::vector<QString>{"05-Jan", "06-Jan", "17-Feb"}));
    EXPECT_EQ(w.chart.title(), QStringLiteral("FTSE 100 - ") + QString::fromUtf8(c.field));
    EXPECT_EQ(w.chart.styleCode(), c.style);
    EXPECT_EQ(w.chart.drawingState(), ChartControl::Drawn);
    EXPECT_EQ(w.busyCalls, (std::vector<bool>{true, false}));

    // Unlike in the net-profit chart, member 4 follows member 45, and member 6 comes just before
    // the style for the columns that set it. Member 7 goes last: setting it to 2 signals the view
    // to draw, and by then the title, style and points must be in place.
    std::vector<MS> expected = {I(30, 3), I(31, 1),   I(1, 1),    I(43, 1), I(42, 1),
                                I(24, 1), D(23, 0.2), D(44, 0.2), I(33, 0), I(34, 0),
                                I(50, 1), I(45, 1),   I(4, 11)};
    if (c.setsMember6)
        expected.push_back(I(6, 2));
    expected.push_back(I(19, c.style));
    expected.push_back(I(42, 1));
    expected.push_back({18, QStringLiteral("FTSE 100 - ") + QString::fromUtf8(c.field)});
    expected.push_back(I(7, 2));
    EXPECT_EQ(w.chart.log(), expected);
}

// Six columns expect style 3 together with member 6, ProfitPct expects 8, and the other seven
// expect 6. Date and Sign are left out because they are refused. The field also names the test, so
// it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, ColumnChartFields,
    ::testing::Values(
        FieldCase{"DailyProfit", 3, true, [](const StatLine &l) { return l.dailyProfit; }},
        FieldCase{"AvgLoss", 3, true, [](const StatLine &l) { return l.dailyProfit * 8; }},
        FieldCase{"AvgProfit", 3, true, [](const StatLine &l) { return l.dailyProfit * 7; }},
        FieldCase{"NetProfit", 3, true, [](const StatLine &l) { return l.netProfit; }},
        FieldCase{"MaxLoss", 3, true, [](const StatLine &l) { return l.dailyProfit * 6; }},
        FieldCase{"MaxProfit", 3, true, [](const StatLine &l) { return l.dailyProfit * 5; }},
        FieldCase{"ProfitPct", 8, false, [](const StatLine &l) { return l.profitPct; }},
        FieldCase{"Close", 6, false, [](const StatLine &l) { return l.close; }},
        FieldCase{"TotalProfit", 6, false, [](const StatLine &l) { return l.netProfit * 2; }},
        FieldCase{"TotalLoss", 6, false, [](const StatLine &l) { return l.netProfit * 3; }},
        FieldCase{"TotalDeal", 6, false, [](const StatLine &) { return 4.0; }},
        FieldCase{"HitRatio", 6, false, [](const StatLine &l) { return l.hitRatio; }},
        FieldCase{"DealRatio", 6, false, [](const StatLine &) { return 0.25; }},
        FieldCase{"PosTrdRatio", 6, false, [](const StatLine &) { return 0.5; }}),
    [](const auto &test) { return std::string(test.param.field); });

// A new count empties the points and the log but not member 6. Once DailyProfit has set it to 2,
// it stays 2 for HitRatio, which does not set it, and for the next instrument.
TEST(ColumnChart, Member6StaysSetForLaterChartsOfTheWindow)
{
    ChartWindow w(database(fixtureRows(), {{7, "FTSE 100"}, {8, "S&P 500"}}));
    w.select(7);
    EXPECT_EQ(w.chart.member(ChartControl::ZeroBaseline), 0);
    w.state.reportColumn("DailyProfit");
    w.columnChart();
    EXPECT_EQ(w.chart.styleCode(), 3);
    EXPECT_EQ(w.chart.member(ChartControl::ZeroBaseline), 2);

    w.state.reportColumn("HitRatio");
    w.columnChart();
    EXPECT_EQ(w.chart.styleCode(), 6);
    EXPECT_EQ(w.chart.member(ChartControl::ZeroBaseline), 2);

    w.select(8); // the net-profit chart of the next selection keeps it too
    EXPECT_EQ(w.chart.styleCode(), 6);
    EXPECT_EQ(w.chart.member(ChartControl::ZeroBaseline), 2);
}

// The padded " Sign  " shows that the blanks are gone before the name is checked.
TEST(ColumnChart, DateAndSignAreRefusedAndLeaveTheChartAsItWas)
{
    for (const char *field : {"Date", "Sign", " Sign  "}) {
        ChartWindow w(database(fixtureRows(), {{7, "FTSE 100"}}));
        w.select(7);
        // Puts the chart in the drawn state first, so a refusal that cleared it would add to the
        // log and be noticed.
        w.chart.setInt(ChartControl::DrawingState, ChartControl::Drawn);
        const std::vector<MS> logBefore = w.chart.log();
        const std::vector<double> valuesBefore = w.chart.values();
        w.state.reportColumn(QString::fromUtf8(field));

        const ChartResult result = w.columnChart();

        EXPECT_EQ(result.outcome, ChartOutcome::Refused) << field;
        EXPECT_EQ(result.message, "No Graph For This Data Set");
        EXPECT_EQ(result.title, "KORVANE");
        EXPECT_FALSE(result.drawn());
        EXPECT_EQ(w.chart.log(), logBefore);
        EXPECT_EQ(w.chart.values(), valuesBefore);
        EXPECT_EQ(w.chart.title(), "FTSE 100 - Net Profit");
        EXPECT_TRUE(w.busyCalls.empty()) << "the pointer is never changed";
    }
}

// The reported column belongs to the window and not to the instrument: instrument 8 is charted
// with HitRatio, values 0.1 and 0.2, without a second report.
TEST(ColumnChart, ChartFieldSurvivesAChangeOfInstrument)
{
    ChartWindow w(database(fixtureRows(), {{7, "FTSE 100"}, {8, "S&P 500"}}));
    w.select(7);
    w.state.reportColumn("  HitRatio ");
    EXPECT_EQ(w.state.chartField, "HitRatio");
    w.select(8);
    EXPECT_EQ(w.state.chartField, "HitRatio");

    w.columnChart();
    EXPECT_EQ(w.chart.title(), "S&P 500 - HitRatio");
    EXPECT_EQ(w.chart.values(), (std::vector<double>{0.1, 0.2}));
}

// The field name goes into the text as it stands, with no space after the comma, and the id as a
// plain number.
TEST(ColumnChart, QueryText)
{
    EXPECT_EQ(columnChartQuery("HitRatio", 7),
              "Select Date,HitRatio from STAT where id = 7 order by date");
    EXPECT_EQ(columnChartQuery("DailyProfit", 24),
              "Select Date,DailyProfit from STAT where id = 24 order by date");
}

TEST(ChartSpacing, LabelAndGridSpacingIsTheRowCountOverFifteen)
{
    // 300 rows give exactly 20, and 100 give about 6.67, which an integer division would cut to 6.
    // Both kinds of chart must set the same spacing.
    for (const auto &[rows, spacing] :
         std::vector<std::pair<int, double>>{{300, 20.0}, {100, 100.0 / 15}}) {
        ChartWindow w(database(series(3, rows), {{3, "GBP-US$"}}));
        w.select(3);
        EXPECT_EQ(w.chart.memberDouble(ChartControl::LabelSpacing), spacing) << rows;
        EXPECT_EQ(w.chart.memberDouble(ChartControl::GridSpacing), spacing) << rows;
        w.state.reportColumn("Close");
        w.columnChart();
        EXPECT_EQ(w.chart.memberDouble(23), spacing) << rows;
        EXPECT_EQ(w.chart.memberDouble(44), spacing) << rows;
        EXPECT_EQ(w.chart.pointCount(), rows);
    }
}

// Index 32767 is the last a signed 16-bit counter can reach, and the last row lies well past it.
// Their values are 38 and -5, so a counter that wrapped or stopped early would be seen.
TEST(ChartSpacing, FortyThousandRowsAreAllCharted)
{
    ChartWindow w(database(series(11, 40000), {{11, "All ORD"}}));
    w.select(11);
    ASSERT_EQ(w.chart.pointCount(), 40000);
    EXPECT_EQ(w.state.statRowCount, 40000);
    EXPECT_EQ(w.chart.values().back(), static_cast<double>(39999 % 97) - 40.0);
    EXPECT_FALSE(w.chart.labels().back().isEmpty());
    EXPECT_EQ(w.chart.values()[32767], static_cast<double>(32767 % 97) - 40.0);
}

// With no column reported the operation ends before its query: the pointer is not changed and the
// net-profit chart stays as it was.
TEST(ChartFailures, NoColumnReportedYet)
{
    ChartWindow w(database(fixtureRows(), {{7, "FTSE 100"}}));
    w.select(7);
    const std::vector<MS> logBefore = w.chart.log();
    const ChartResult result = w.columnChart();
    EXPECT_EQ(result.outcome, ChartOutcome::NoColumn);
    EXPECT_EQ(result.message, QString::fromLatin1(noColumnHint));
    EXPECT_EQ(w.chart.log(), logBefore);
    EXPECT_TRUE(w.busyCalls.empty());
}

// The column name is not checked beforehand, so the query itself fails and its message names the
// column. The chart is untouched because nothing is set until the query has succeeded, and the
// busy state must still be switched off after the failure.
TEST(ChartFailures, UnknownFieldFailsTheQueryAndLeavesTheChart)
{
    ChartWindow w(database(fixtureRows(), {{7, "FTSE 100"}}));
    w.select(7);
    const std::vector<MS> logBefore = w.chart.log();
    w.state.reportColumn("Volume");
    const ChartResult result = w.columnChart();
    EXPECT_EQ(result.outcome, ChartOutcome::QueryFailed);
    EXPECT_TRUE(result.message.contains("Volume")) << result.message.toStdString();
    EXPECT_EQ(w.chart.log(), logBefore);
    EXPECT_EQ(w.busyCalls, (std::vector<bool>{true, false}));
}

// The two charts treat an empty result differently. Selecting an instrument without rows empties
// the chart and gives it the new title, since the old points belong to another instrument; a
// column chart without rows leaves the control alone.
TEST(ChartFailures, InstrumentWithoutRows)
{
    ChartWindow w(database(fixtureRows(), {{5, "AU$ - US$"}, {7, "FTSE 100"}}));
    w.select(7);
    const ChartResult result = w.select(5);
    EXPECT_EQ(result.outcome, ChartOutcome::NoRows);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(w.chart.pointCount(), 0) << "nothing of instrument 7 may be drawn again";
    EXPECT_EQ(w.chart.title(), "AU$ - US$ - Net Profit");
    EXPECT_EQ(w.state.statRowCount, 0);

    w.state.reportColumn("HitRatio");
    const std::vector<MS> logBefore = w.chart.log();
    EXPECT_EQ(w.columnChart().outcome, ChartOutcome::NoRows);
    EXPECT_EQ(w.chart.log(), logBefore);
}

// A missing name does not stop the drawing: the title loses its "name - " part, the message
// carries the id, and drawn() stays true. Callers that need to tell this case apart must look at
// the outcome.
TEST(ChartFailures, InstrumentWithoutName)
{
    ChartWindow w(database(fixtureRows(), {{7, "FTSE 100"}}));
    ChartResult result = w.select(9);
    EXPECT_EQ(result.outcome, ChartOutcome::DrawnNoName);
    EXPECT_TRUE(result.drawn());
    EXPECT_TRUE(result.message.contains("9"));
    EXPECT_EQ(w.chart.title(), "Net Profit");
    EXPECT_EQ(w.chart.values(), (std::vector<double>{1}));

    w.state.reportColumn("HitRatio");
    result = w.columnChart();
    EXPECT_EQ(result.outcome, ChartOutcome::DrawnNoName);
    EXPECT_EQ(w.chart.title(), "HitRatio");
    EXPECT_EQ(w.chart.drawingState(), ChartControl::Drawn);
}

// The format depends on the window as well as the column: NetProfit is Fixed in Cur but
// FourDecimals in Nyse1 and Nasdaq1. Dates and format are held beside the numbered members and so
// do not appear in the log.
TEST(ChartsBesideTheMembers, DatesOfTheRowsAndTheColumnsFormatInTheWindowsGrid)
{
    ChartWindow w(database(fixtureRows(), {{7, "FTSE 100"}}));
    const std::vector<QDate> dates = {QDate(1998, 1, 5), QDate(1998, 1, 6), QDate(1998, 2, 17)};
    const struct {
        WindowKind window;
        const char *field; // "": the net-profit chart of a selection
        core::NumberFormat format;
    } cases[] = {
        {WindowKind::Cur, "", core::NumberFormat::Fixed},
        {WindowKind::Nyse1, "", core::NumberFormat::FourDecimals},
        {WindowKind::Nasdaq1, "NetProfit", core::NumberFormat::FourDecimals},
        {WindowKind::Cur, "HitRatio", core::NumberFormat::Percent},
        {WindowKind::Indx, "TotalDeal", core::NumberFormat::GeneralNumber},
        {WindowKind::Cur, "TotalLoss", core::NumberFormat::None},
    };
    for (const auto &c : cases) {
        // The window kind has to be set before the chart is drawn, because the format is chosen
        // during drawing. One ChartWindow serves all the cases, so each also shows that the format
        // of the case before has been replaced.
        w.state.window = c.window;
        w.select(7);
        if (*c.field) {
            w.state.reportColumn(QString::fromLatin1(c.field));
            ASSERT_TRUE(w.columnChart().drawn());
        }
        EXPECT_EQ(w.chart.dates(), dates) << c.field;
        EXPECT_EQ(w.chart.valueFormat(), c.format)
            << c.field << " in " << windowName(c.window).toStdString();
    }

    // A chart that does not give them (member 30 set anew) has neither.
    w.chart.setInt(ChartControl::PointCount, 2);
    EXPECT_TRUE(w.chart.dates().empty());
    EXPECT_FALSE(w.chart.valueFormat());
}

} // namespace
