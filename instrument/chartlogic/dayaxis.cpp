#include "instrument/chartlogic/dayaxis.h"

#include "core/formats.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace korvane::instrument {

namespace {

// Marks closer than this are drawn only where they carry a label.
constexpr double minimumMarkPixels = 4.0;

// Whether the marks labelled every `every` years stand at least labelPixels apart.
bool labelsFit(const std::vector<YearMark> &marks, int every, double pixelsPerPoint,
               double labelPixels)
{
    const YearMark *previous = nullptr;
    for (const YearMark &m : marks) {
        if (m.year % every != 0)
            continue;
        if (previous &&
            static_cast<double>(m.point - previous->point) * pixelsPerPoint < labelPixels)
            return false;
        previous = &m;
    }
    return true;
}

struct Candidate {
    DayUnit unit;
    int step;
};
constexpr Candidate candidates[] = {
    {DayUnit::Day, 1},    {DayUnit::Day, 2},    {DayUnit::Day, 3},    {DayUnit::Day, 5},
    {DayUnit::Month, 1},  {DayUnit::Month, 2},  {DayUnit::Month, 3},  {DayUnit::Year, 1},
    {DayUnit::Year, 2},   {DayUnit::Year, 5},   {DayUnit::Year, 10},  {DayUnit::Year, 20},
    {DayUnit::Year, 50},  {DayUnit::Year, 100}, {DayUnit::Year, 200}, {DayUnit::Year, 500},
    {DayUnit::Year, 1000}};

// A point's year and month (year 0: no valid date).
struct YearMonth {
    int year = 0;
    int month = 0;
};

YearMonth yearMonthOf(const QDate &date)
{
    YearMonth parts;
    if (date.isValid())
        date.getDate(&parts.year, &parts.month, nullptr);
    return parts;
}

// The years and months of the points [lo, hi]. The calendar is asked once a month: a point
// whose Julian day lies in the month of the point before shares its year and month.
std::vector<YearMonth> yearMonths(const std::vector<QDate> &dates, std::ptrdiff_t lo,
                                  std::ptrdiff_t hi)
{
    std::vector<YearMonth> parts;
    parts.reserve(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, hi - lo + 1)));
    YearMonth current;
    qint64 monthStart = 0, nextMonthStart = 0; // the Julian days of current's month
    for (std::ptrdiff_t i = lo; i <= hi; ++i) {
        const QDate &date = dates[static_cast<std::size_t>(i)];
        if (!date.isValid()) {
            parts.push_back({});
            continue;
        }
        const qint64 day = date.toJulianDay();
        if (current.year == 0 || day < monthStart || day >= nextMonthStart) {
            current = yearMonthOf(date);
            monthStart = QDate(current.year, current.month, 1).toJulianDay();
            nextMonthStart = current.month == 12
                                 ? QDate(current.year + 1, 1, 1).toJulianDay()
                                 : QDate(current.year, current.month + 1, 1).toJulianDay();
        }
        parts.push_back(current);
    }
    return parts;
}

// The width the axis leaves each of count labels: its width shared among the labels and its start,
// less a padding on either side.
double labelShare(int pixelWidth, std::size_t count)
{
    constexpr double labelPadding = 4;
    return pixelWidth / static_cast<double>(count + 1) - 2 * labelPadding;
}

QString tickText(DayUnit unit, const QDate &date, YearMonth parts, bool newYear,
                 const QLocale &locale)
{
    if (unit == DayUnit::Day)
        return core::formatShortDate(date, locale);
    if (unit == DayUnit::Month && !newYear)
        return locale.standaloneMonthName(parts.month, QLocale::ShortFormat);
    return QString::number(parts.year);
}

} // namespace

DayTicks dayTicks(const std::vector<QDate> &dates, double first, double last, int pixelWidth,
                  const std::function<double(const QString &)> &textWidth, double gapPixels,
                  const QLocale &locale)
{
    DayTicks result;
    const auto n = static_cast<std::ptrdiff_t>(dates.size());
    if (n == 0 || !(last > first) || pixelWidth <= 0)
        return result;
    const auto lo = std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(std::ceil(first)));
    const auto hi = std::min<std::ptrdiff_t>(n - 1, static_cast<std::ptrdiff_t>(std::floor(last)));
    if (hi < lo)
        return result;
    YearMonth start;
    for (std::ptrdiff_t i = lo - 1; i >= 0 && start.year == 0; --i)
        start = yearMonthOf(dates[static_cast<std::size_t>(i)]);
    const std::vector<YearMonth> parts = yearMonths(dates, lo, hi);
    const double pixelsPerPoint = pixelWidth / (last - first);

    // Each unit walks the points only as far as its labels fit: the finest units of a long range
    // fail at their first pair.
    for (const Candidate &c : candidates) {
        const bool coarsest = &c == &candidates[std::size(candidates) - 1];
        std::vector<DayTick> ticks;
        double previousWidth = 0, widest = 0;
        bool fits = true;
        YearMonth before = start;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const YearMonth date = parts[k];
            if (date.year == 0)
                continue;
            const std::ptrdiff_t i = lo + static_cast<std::ptrdiff_t>(k);
            const bool newYear = before.year != 0 && date.year != before.year;
            const bool newMonth = newYear || (before.year != 0 && date.month != before.month);
            before = date;
            bool labelled = false;
            switch (c.unit) {
            case DayUnit::Day:
                labelled = i % c.step == 0;
                break;
            case DayUnit::Month:
                labelled = newYear || (newMonth && (date.month - 1) % c.step == 0);
                break;
            case DayUnit::Year:
                labelled = newYear && date.year % c.step == 0;
                break;
            }
            if (!labelled)
                continue;
            const auto point = static_cast<std::size_t>(i);
            QString text = tickText(c.unit, dates[point], date, newYear, locale);
            const double width = textWidth(text);
            if (!ticks.empty() && static_cast<double>(point - ticks.back().point) * pixelsPerPoint <
                                      (width + previousWidth) / 2 + gapPixels) {
                fits = false;
                if (!coarsest)
                    break;
                continue;
            }
            ticks.push_back({point, std::move(text)});
            previousWidth = width;
            widest = std::max(widest, width);
        }
        // The axis gives each label an equal share of its width and cuts a wider one.
        if (fits && widest > labelShare(pixelWidth, ticks.size()))
            fits = false;
        if (fits || coarsest) {
            result.unit = c.unit;
            result.ticks = std::move(ticks);
            break;
        }
    }
    return result;
}

std::vector<YearMark> yearMarks(const std::vector<QDate> &dates, double first, double last,
                                int pixelWidth, double labelPixels)
{
    std::vector<YearMark> marks;
    const auto n = static_cast<std::ptrdiff_t>(dates.size());
    if (n < 2 || !(last > first) || pixelWidth <= 0)
        return marks;
    const auto lo = std::max<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(std::ceil(first)));
    const auto hi = std::min<std::ptrdiff_t>(n - 1, static_cast<std::ptrdiff_t>(std::floor(last)));
    if (hi < lo)
        return marks;

    // The year of the last dated point before the range.
    int year = 0;
    for (std::ptrdiff_t i = lo - 1; i >= 0 && year == 0; --i)
        year = yearMonthOf(dates[static_cast<std::size_t>(i)]).year;
    const std::vector<YearMonth> parts = yearMonths(dates, lo, hi);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const int dateYear = parts[k].year;
        if (dateYear == 0)
            continue;
        if (year != 0 && dateYear != year)
            marks.push_back({static_cast<std::size_t>(lo) + k, dateYear, false});
        year = dateYear;
    }
    if (marks.empty())
        return marks;

    const double pixelsPerPoint = pixelWidth / (last - first);
    int every = 1;
    for (int candidate : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
        every = candidate;
        if (labelsFit(marks, every, pixelsPerPoint, labelPixels))
            break;
    }
    double closest = INFINITY;
    for (std::size_t k = 1; k < marks.size(); ++k)
        closest = std::min(closest, static_cast<double>(marks[k].point - marks[k - 1].point) *
                                        pixelsPerPoint);
    for (YearMark &m : marks)
        m.labelled = m.year % every == 0;
    if (closest < minimumMarkPixels)
        std::erase_if(marks, [](const YearMark &m) { return !m.labelled; });
    return marks;
}

QString chartDateText(const QDate &date, const QLocale &locale)
{
    if (!date.isValid())
        return QString();
    // Derived once per locale: the long form with the weekday left out and the month shortened.
    struct Cache {
        QLocale locale;
        QString format;
        bool valid = false;
    };
    // One per thread, freed when its thread ends (a thread's objects are destroyed before any
    // static one, so the QLocale never outlives Qt's locale data).
    thread_local Cache cache;
    if (!cache.valid || !(cache.locale == locale)) {
        QString format = locale.dateFormat(QLocale::LongFormat);
        static const QRegularExpression weekdayFirst(QStringLiteral("(?<!d)dddd(?!d)[,.]?\\s*"));
        static const QRegularExpression weekdayLast(QStringLiteral("[,\\s]*(?<!d)dddd(?!d)"));
        static const QRegularExpression fullMonth(QStringLiteral("(?<!M)MMMM(?!M)"));
        format.remove(weekdayFirst.match(format).capturedStart() == 0 ? weekdayFirst : weekdayLast);
        format.replace(fullMonth, QStringLiteral("MMM"));
        cache.locale = locale;
        cache.format = format.trimmed();
        cache.valid = true;
    }
    return locale.toString(date, cache.format);
}

double barPixels(double first, double last, int pixelWidth)
{
    const double days = std::max(last - first, 1.0);
    return barShare * std::max(pixelWidth, 0) / days;
}

} // namespace korvane::instrument
