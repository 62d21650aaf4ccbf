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

// Six pixels a character: labels measured without a font.
double sixPerChar(const QString &text)
{
    return 6.0 * static_cast<double>(text.size());
}

QStringList textsOf(const DayTicks &ticks)
{
    QStringList texts;
    for (const DayTick &t : ticks.ticks)
        texts.append(t.text);
    return texts;
}

} // namespace

// The labels of one case: in the range, left to right, none twice, none over its neighbour, each
// at the first point of what it names.
void expectReadableTicks(const DayTicks &ticks, const std::vector<QDate> &dates, double first,
                         double last, int width, double gap)
{
    const double pixelsPerPoint = width / (last - first);
    for (std::size_t k = 0; k < ticks.ticks.size(); ++k) {
        const DayTick &t = ticks.ticks[k];
        EXPECT_GE(static_cast<double>(t.point), first - 1e-9);
        EXPECT_LE(static_cast<double>(t.point), last + 1e-9);
        // The axis cuts a label wider than its share of the width.
        EXPECT_LE(sixPerChar(t.text), width / static_cast<double>(ticks.ticks.size() + 1) - 8)
            << t.text.toStdString();
        const QDate date = dates[t.point];
        if (ticks.unit == DayUnit::Year) {
            EXPECT_NE(dates[t.point - 1].year(), date.year()) << t.text.toStdString();
        }
        if (ticks.unit == DayUnit::Month) {
            EXPECT_NE(dates[t.point - 1].month(), date.month()) << t.text.toStdString();
        }
        if (k == 0)
            continue;
        const DayTick &p = ticks.ticks[k - 1];
        EXPECT_GE(static_cast<double>(t.point - p.point) * pixelsPerPoint,
                  (sixPerChar(t.text) + sixPerChar(p.text)) / 2 + gap)
            << p.text.toStdString() << " " << t.text.toStdString();
    }
    QStringList texts = textsOf(ticks);
    if (ticks.unit != DayUnit::Month) {
        texts.removeDuplicates();
        EXPECT_EQ(texts.size(), static_cast<qsizetype>(ticks.ticks.size()));
    }
}

TEST(DayTicks, TheFinestUnitThatFits)
{
    const std::vector<QDate> dates = weekdays(QDate(1996, 12, 12), QDate(2026, 12, 11));
    const auto at = [&](QDate d) { return static_cast<double>(indexOf(dates, d)); };
    const double last = static_cast<double>(dates.size() - 1);
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QLocale de(QLocale::German, QLocale::Germany);
    const struct {
        const char *name;
        double first, last;
        int width;
        QLocale locale;
        DayUnit unit;
        QStringList texts; // empty: not compared
    } cases[] = {
        // Thirty years on 800 pixels: every second year (24 pixels a label, 10 between).
        {"30 years",
         0,
         last,
         800,
         uk,
         DayUnit::Year,
         {"1998", "2000", "2002", "2004", "2006", "2008", "2010", "2012", "2014", "2016", "2018",
          "2020", "2022", "2024", "2026"}},
        {"30 years, wide", 0, last, 2400, uk, DayUnit::Year, {}},
        {"30 years, narrow", 0, last, 150, uk, DayUnit::Year, {"2000", "2010", "2020"}},
        // Fourteen months: the months by name, a year's first month by its year.
        {"14 months",
         at(QDate(2024, 11, 4)),
         at(QDate(2025, 12, 31)),
         1000,
         de,
         DayUnit::Month,
         {"Dez", "2025", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov",
          "Dez"}},
        {"2 years",
         at(QDate(2024, 11, 4)),
         at(QDate(2026, 11, 4)),
         600,
         uk,
         DayUnit::Month,
         {"2025", "Mar", "May", "Jul", "Sept", "Nov", "2026", "Mar", "May", "Jul", "Sept", "Nov"}},
        // Three weeks: the short date of every third weekday.
        {"3 weeks", at(QDate(2025, 12, 22)), at(QDate(2026, 1, 9)), 400, uk, DayUnit::Day, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DayTicks ticks = dayTicks(dates, c.first, c.last, c.width, sixPerChar, 10, c.locale);
        EXPECT_EQ(ticks.unit, c.unit);
        if (!c.texts.isEmpty()) {
            EXPECT_EQ(textsOf(ticks), c.texts);
        }
        expectReadableTicks(ticks, dates, c.first, c.last, c.width, 10);
        EXPECT_GE(ticks.ticks.size(), 2u);
    }

    // The wide thirty years name every year; the days read as the locale's short date (a label
    // 60 pixels wide, 29 pixels a point). Every third point would fit side by side, but five
    // labels leave each less than 60 pixels of the axis: every fifth point.
    EXPECT_EQ(dayTicks(dates, 0, last, 2400, sixPerChar, 10, uk).ticks.size(), 30u);
    const DayTicks days =
        dayTicks(dates, at(QDate(2025, 12, 22)), at(QDate(2026, 1, 9)), 400, sixPerChar, 10, uk);
    ASSERT_EQ(days.ticks.size(), 3u);
    for (const DayTick &t : days.ticks) {
        EXPECT_EQ(t.point % 5, 0u);
        EXPECT_EQ(t.text, dates[t.point].toString(QStringLiteral("dd/MM/yyyy")));
    }
}

TEST(DayTicks, NothingToLabel)
{
    const std::vector<QDate> dates = weekdays(QDate(2025, 1, 1), QDate(2025, 3, 10));
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    EXPECT_TRUE(dayTicks({}, 0, 10, 400, sixPerChar, 10, uk).ticks.empty());
    EXPECT_TRUE(dayTicks(dates, 5, 5, 400, sixPerChar, 10, uk).ticks.empty());
    EXPECT_TRUE(dayTicks(dates, 0, 20, 0, sixPerChar, 10, uk).ticks.empty());
    // Undated points are passed over: a month is labelled at its first dated point.
    std::vector<QDate> gaps = dates;
    const std::size_t february = indexOf(dates, QDate(2025, 2, 3));
    gaps[february] = QDate();
    const DayTicks ticks =
        dayTicks(gaps, 0, static_cast<double>(gaps.size() - 1), 300, sixPerChar, 10, uk);
    EXPECT_EQ(ticks.unit, DayUnit::Month);
    ASSERT_EQ(ticks.ticks.size(), 2u);
    EXPECT_EQ(ticks.ticks[0], (DayTick{february + 1, QStringLiteral("Feb")}));
    EXPECT_EQ(ticks.ticks[1].text, QStringLiteral("Mar"));
}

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
