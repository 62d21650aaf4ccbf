#include "instrument/chartlogic/dayaxis.h"

#include <gtest/gtest.h>

using namespace korvane::instrument;

namespace {

// Weekdays from first to last, as the network files hold them.
std::vector<QDate> weekdays(QDate first, QDate last)
{
    std::vector<QDate> dates;
    for (QDate d = first; d <= last; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            dates.push_back(d);
    return dates;
}

std::size_t indexOf(const std::vector<QDate> &dates, QDate date)
{
    return static_cast<std::size_t>(std::find(dates.begin(), dates.end(), date) - dates.begin());
}

std::vector<int> labelledYears(const std::vector<YearMark> &marks)
{
    std::vector<int> years;
    for (const YearMark &m : marks)
        if (m.labelled)
            years.push_back(m.year);
    return years;
}

} // namespace

TEST(YearMarks, FirstDayOfEachYearInTheRange)
{
    const std::vector<QDate> dates = weekdays(QDate(2024, 12, 12), QDate(2026, 12, 11));
    const double last = static_cast<double>(dates.size() - 1);
    const std::vector<YearMark> marks = yearMarks(dates, 0, last, 457, 30);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], (YearMark{indexOf(dates, QDate(2025, 1, 1)), 2025, true}));
    EXPECT_EQ(marks[1], (YearMark{indexOf(dates, QDate(2026, 1, 1)), 2026, true}));

    // A range within one year has none; one that reaches into the next has that year's mark.
    const double july = static_cast<double>(indexOf(dates, QDate(2025, 7, 1)));
    EXPECT_TRUE(yearMarks(dates, july, july + 60, 457, 30).empty());
    EXPECT_EQ(labelledYears(yearMarks(dates, july, last, 457, 30)), std::vector<int>{2026});
    // A range that begins with a year's first day shows that year at its edge.
    const double newYear = static_cast<double>(marks[1].point);
    EXPECT_EQ(labelledYears(yearMarks(dates, newYear, newYear + 50, 457, 30)),
              std::vector<int>{2026});
}

TEST(YearMarks, LabelsThinOutWhereYearsLieClose)
{
    const std::vector<QDate> dates = weekdays(QDate(1996, 12, 12), QDate(2026, 12, 11));
    const double last = static_cast<double>(dates.size() - 1);
    const struct {
        int width;
        double labelPixels;
        std::size_t marks;
        int every;
    } cases[] = {
        {3000, 30, 30, 1}, // a hundred pixels a year
        {457, 30, 30, 2},  // fifteen: a mark a year, a label every second
        {457, 60, 30, 5},
        {100, 30, 3, 10}, // three: only the labelled marks stay
    };
    for (const auto &c : cases) {
        const std::vector<YearMark> marks = yearMarks(dates, 0, last, c.width, c.labelPixels);
        EXPECT_EQ(marks.size(), c.marks) << c.width;
        std::vector<int> expected;
        for (int year = 1997; year <= 2026; ++year)
            if (year % c.every == 0)
                expected.push_back(year);
        EXPECT_EQ(labelledYears(marks), expected) << c.width;
    }
}

TEST(YearMarks, PointsWithoutADateArePassedOver)
{
    std::vector<QDate> dates = weekdays(QDate(2020, 12, 28), QDate(2021, 1, 8));
    const std::size_t newYear = indexOf(dates, QDate(2021, 1, 1));
    dates[newYear] = QDate();     // the year's first row has no date
    dates[newYear - 1] = QDate(); // nor the row before it
    const std::vector<YearMark> marks =
        yearMarks(dates, 0, static_cast<double>(dates.size() - 1), 400, 30);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].point, newYear + 1);
    EXPECT_EQ(marks[0].year, 2021);
}

TEST(ChartDateText, TheLocalesDateWithItsMonthNameAndYear)
{
    const struct {
        QLocale locale;
        const char *text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Jan 5, 1998"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "5 Jan 1998"},
        {QLocale(QLocale::German, QLocale::Germany), "5. Jan. 1998"},
        {QLocale(QLocale::French, QLocale::France), "5 janv. 1998"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chartDateText(QDate(1998, 1, 5), c.locale), QString::fromUtf8(c.text))
            << c.locale.name().toStdString();
    EXPECT_TRUE(chartDateText(QDate()).isEmpty());
}

TEST(Bars, DrawnWhileEachDayGetsTwoPixels)
{
    const struct {
        double first, last;
        int width;
        bool bars;
    } cases[] = {
        {0, 521, 430, false},                      // two years on Graph1
        {0, 59, 430, true},                        // a quarter
        {0, 172, 430, true},                       // 2.0 pixels
        {0, 173, 430, false},                      // 1.99
        {400, 460, 1200, true}, {0, 0, 430, true}, // a single day
    };
    for (const auto &c : cases) {
        EXPECT_EQ(drawsBars(c.first, c.last, c.width), c.bars)
            << c.first << ".." << c.last << " on " << c.width;
    }
    EXPECT_NEAR(barPixels(0, 59, 430), 0.8 * 430 / 59, 1e-9);
}
