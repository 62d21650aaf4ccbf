// The Signal Board's rows on a network file written for the test, with known newest rows.
#include "instrument/board/signalboard.h"
#include "instrument/logic/instrumenttable.h"
#include "jet/csv.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::instrument;
using testsupport::day;

namespace {

// Id 1: 25 weekday SELL rows from Monday 2024-01-01 (newest Friday 2024-02-02) whose newest row
// turns to BUY with the advisor's worked example (stop profit 103.50, again 103.65, stop loss
// 97.25, again 97.10); NetProfit falls by one a row, then stands at 10. Id 2: two rows to
// Tuesday 2024-01-30, the newest without DailyProfit, so no stop level can be worked out. Id 6:
// three BUY rows to Wednesday 2024-01-03, the signal never changed. Id 4: two rows of a price with
// four decimals. Ids 1 and 6 newly trained.
testsupport::NetworkFixture boardFixture()
{
    testsupport::NetworkFixture f;
    std::vector<double> closes;
    for (int i = 0; i < 25; ++i)
        closes.push_back(100.0 + i);
    std::vector<testsupport::StatRow> stat =
        testsupport::statSeries(1, day(2024, 1, 1), closes, "SELL");
    testsupport::StatRow &newest = stat.back();
    newest.sign = "BUY";
    newest.close = 100.0;
    newest.dailyProfit = 1.5;
    newest.avgProfit = 2.0;
    newest.avgLoss = -1.25;
    newest.hitRatio = 0.6;
    newest.netProfit = 10.0;
    auto two = testsupport::statSeries(2, day(2024, 1, 29), {1.5, 1.6});
    two.back().dailyProfit = testsupport::Cell{};
    stat.insert(stat.end(), two.begin(), two.end());
    auto six = testsupport::statSeries(6, day(2024, 1, 1), {6200, 6210, 6190});
    stat.insert(stat.end(), six.begin(), six.end());
    // Id 4, a currency pair quoted to four places.
    auto four = testsupport::statSeries(4, day(2024, 1, 1), {0.7034, 0.7012});
    stat.insert(stat.end(), four.begin(), four.end());
    f.stat = stat;

    std::vector<testsupport::IDnameRow> names;
    for (int id = 1; id <= instrumentCount; ++id) {
        testsupport::IDnameRow row;
        row.id = id;
        row.name = "N" + std::to_string(id);
        if (id == 1 || id == 6) {
            row.newTraining = true;
            row.newTrainDate = id == 1 ? testsupport::Cell{day(2024, 1, 15)} : testsupport::Cell{};
        }
        names.push_back(row);
    }
    f.idname = names;
    return f;
}

class SignalBoardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir;
        s_file = netfile::NetworkFile::openFile(
                     testsupport::writeNetworkFile(s_dir->file("board.ntw"), boardFixture()))
                     .release();
    }
    static void TearDownTestSuite()
    {
        delete s_file;
        delete s_dir;
    }
    static std::vector<BoardRow> board(QDate today)
    {
        return signalBoard(*s_file, today, QLocale::c());
    }
    static const BoardRow &rowOf(const std::vector<BoardRow> &rows, int id)
    {
        for (const BoardRow &row : rows)
            if (row.id == id)
                return row;
        throw std::runtime_error("no row");
    }

    static inline testsupport::TempDir *s_dir = nullptr;
    static inline netfile::NetworkFile *s_file = nullptr;
};

TEST(TradingDays, CountsMondayToFridayAndTheWeekendRule)
{
    struct Case {
        QDate from, to;
        int days;
        Lateness lateness;
    };
    const Case cases[] = {
        {{2024, 2, 2}, {2024, 2, 2}, 0, Lateness::Current},  // Friday, the same day
        {{2024, 2, 2}, {2024, 2, 5}, 1, Lateness::Current},  // Friday to Monday
        {{2024, 2, 2}, {2024, 2, 6}, 2, Lateness::Late},     // Friday to Tuesday
        {{2024, 2, 1}, {2024, 2, 3}, 1, Lateness::Current},  // Thursday to Saturday
        {{2024, 1, 31}, {2024, 2, 4}, 2, Lateness::Current}, // late, but on a Sunday
        {{2024, 2, 2}, {2024, 2, 8}, 4, Lateness::Late},     // Thursday of the next week
        {{2024, 2, 2}, {2024, 2, 9}, 5, Lateness::Stale},    // a week on
        {{2024, 1, 3}, {2024, 2, 5}, 23, Lateness::Stale},   // across four weekends
        {{2024, 2, 6}, {2024, 2, 5}, -1, Lateness::Ahead},   // dated after today
        {{2024, 2, 10}, {2024, 2, 9}, 0, Lateness::Current}, // Saturday's row seen on Friday
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            (c.from.toString(Qt::ISODate) + " to " + c.to.toString(Qt::ISODate)).toStdString());
        EXPECT_EQ(tradingDaysBetween(c.from, c.to), c.days);
        EXPECT_EQ(latenessOf(c.days, c.to), c.lateness);
    }
}

TEST_F(SignalBoardTest, OneRowPerInstrumentGroupedByWindowInToolbarOrder)
{
    const std::vector<BoardRow> rows = board(QDate(2024, 2, 5));
    ASSERT_EQ(rows.size(), 24u);
    std::size_t i = 0;
    for (WindowKind kind : allWindowKinds)
        for (const Instrument *in : windowInstruments(kind)) {
            EXPECT_EQ(rows[i].id, in->id);
            EXPECT_EQ(rows[i].window, kind);
            ++i;
        }
}

TEST_F(SignalBoardTest, NewestRowSignalStopsAndResults)
{
    const std::vector<BoardRow> rows = board(QDate(2024, 2, 5)); // a Monday
    const BoardRow &one = rowOf(rows, 1);
    EXPECT_TRUE(one.problem.isEmpty()) << one.problem.toStdString();
    EXPECT_EQ(one.name, QStringLiteral("N1"));
    EXPECT_EQ(one.newestDate, QDate(2024, 2, 2));
    EXPECT_EQ(one.nextSignalDate, QDate(2024, 2, 5));
    EXPECT_EQ(one.signal, Signal::Buy);
    EXPECT_EQ(one.close, 100.0);
    const std::array<std::optional<core::Currency>, 4> stops = {
        core::Currency::fromRaw(1035000), core::Currency::fromRaw(1036500),
        core::Currency::fromRaw(972500), core::Currency::fromRaw(971000)};
    EXPECT_EQ(one.stops, stops);
    EXPECT_TRUE(one.stopProblem.isEmpty());
    // Flipped on the newest row.
    EXPECT_EQ(one.rowsSinceChange, 0);
    EXPECT_TRUE(one.signalEverChanged);
    EXPECT_EQ(one.tradingDaysLate, 1);
    EXPECT_EQ(one.lateness, Lateness::Current);
    // NetProfit -19 five rows back and -4 twenty rows back; no 250 rows.
    EXPECT_EQ(one.netProfitOver[0], core::Currency::fromRaw(290000));
    EXPECT_EQ(one.netProfitOver[1], core::Currency::fromRaw(140000));
    EXPECT_FALSE(one.netProfitOver[2]);
    EXPECT_EQ(one.hitRatio, 0.6);
    EXPECT_TRUE(one.newTraining);
    EXPECT_EQ(jet::machineText(one.newTrainDate), "2024-01-15");

    const QLocale c = QLocale::c();
    EXPECT_EQ(boardCellText(one, BoardColumn::Signal, c), QStringLiteral("BUY"));
    EXPECT_EQ(boardCellText(one, BoardColumn::StopLossAgain, c), QStringLiteral("97.10"));
    EXPECT_EQ(boardCellText(one, BoardColumn::Net5, c), QStringLiteral("29.00"));
    EXPECT_EQ(boardCellText(one, BoardColumn::Window, c), QStringLiteral("Currency"));
    EXPECT_EQ(boardCellText(one, BoardColumn::HitRatio, c), QStringLiteral("60.00%"));
    EXPECT_EQ(boardSignalColour(one), rgbBlue);
}

TEST_F(SignalBoardTest, MissingStopLevelsSayWhyAndTheRestStays)
{
    const BoardRow two = rowOf(board(QDate(2024, 2, 5)), 2);
    EXPECT_TRUE(two.problem.isEmpty());
    for (const auto &stop : two.stops)
        EXPECT_FALSE(stop);
    EXPECT_TRUE(two.stopProblem.contains(QLatin1String("DailyProfit")))
        << two.stopProblem.toStdString();
    EXPECT_EQ(two.tradingDaysLate, 4); // Tuesday to the next Monday
    EXPECT_EQ(two.lateness, Lateness::Late);
    EXPECT_EQ(boardCellText(two, BoardColumn::StopProfit), QString());
}

TEST_F(SignalBoardTest, UnchangedSignalAndAnInstrumentWithoutRows)
{
    const std::vector<BoardRow> rows = board(QDate(2024, 2, 5));
    const BoardRow &six = rowOf(rows, 6);
    EXPECT_EQ(six.rowsSinceChange, 2);
    EXPECT_FALSE(six.signalEverChanged);
    EXPECT_EQ(boardCellText(six, BoardColumn::SinceChange, QLocale::c()), QStringLiteral(">2"));
    EXPECT_EQ(six.lateness, Lateness::Stale);
    EXPECT_TRUE(six.newTraining);
    EXPECT_EQ(boardCellText(six, BoardColumn::NewTraining), QStringLiteral("yes"));

    const BoardRow &seven = rowOf(rows, 7);
    EXPECT_FALSE(seven.problem.isEmpty());
    EXPECT_FALSE(seven.signal);
    EXPECT_FALSE(seven.tradingDaysLate);
    EXPECT_EQ(seven.lateness, Lateness::NoData);
    EXPECT_EQ(latenessName(seven.lateness), QStringLiteral("no data"));
    EXPECT_FALSE(latenessColour(seven.lateness));
    EXPECT_FALSE(seven.newTraining);
    // On a Saturday nothing is flagged late, as the file-age check warns on no weekend.
    EXPECT_EQ(rowOf(board(QDate(2024, 2, 10)), 6).lateness, Lateness::Current);
}

TEST_F(SignalBoardTest, SortCsvAndTheComparedSignal)
{
    std::vector<BoardRow> rows = board(QDate(2024, 2, 5));
    std::stable_sort(rows.begin(), rows.end(), [](const BoardRow &a, const BoardRow &b) {
        return boardLess(a, b, BoardColumn::Date);
    });
    // Rows without data first, then by date.
    EXPECT_FALSE(rows.front().newestDate.isValid());
    EXPECT_EQ(rows[21].id, 6);
    EXPECT_EQ(rows[22].id, 2);
    EXPECT_EQ(rows[23].id, 1);

    BoardRow one = rows[23];
    one.comparedSignal = Signal::Sell;
    one.liveHitRatio = 0.5;
    one.rewrittenCount = 3;
    EXPECT_TRUE(one.flippedSinceCompared());
    EXPECT_EQ(boardCellText(one, BoardColumn::Signal), QStringLiteral("BUY (was SELL)"));

    const QStringList lines = boardCsv({one, rows[0]}).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4); // heading, two rows, the final line end
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("Window,Id,Name,Date,Time,Signal,Close,")));
    // Amounts exact to the ten-thousandth, dates ISO, whatever the locale.
    EXPECT_EQ(lines[1],
              QStringLiteral("Cur,1,N1,2024-02-02,10AM EDT,BUY,100,2024-02-05,103.5000,103.6500,"
                             "97.2500,97.1000,1,0,29.0000,14.0000,,0.6,2024-01-15,0.5,3"));
    // Without a live record the Live group stays empty.
    EXPECT_TRUE(lines[2].endsWith(QLatin1String(",,"))) << lines[2].toStdString();
}

// Beyond the designed windows amounts show at the places the instrument's prices have, without
// the designed form's leading zero.
TEST_F(SignalBoardTest, AmountsAtTheInstrumentsPricePlaces)
{
    const std::vector<BoardRow> rows = board(QDate(2024, 2, 5));
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(rowOf(rows, 4).pricePlaces, 4);
    EXPECT_EQ(boardCellText(rowOf(rows, 4), BoardColumn::Close, german), QStringLiteral("0,7012"));
    EXPECT_EQ(rowOf(rows, 6).pricePlaces, 2);
    EXPECT_EQ(boardCellText(rowOf(rows, 6), BoardColumn::Close, german),
              QStringLiteral("6.190,00"));
}

} // namespace
