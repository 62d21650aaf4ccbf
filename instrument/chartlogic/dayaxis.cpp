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

struct Place {
    std::size_t point;
    QDate date;
    bool newYear;
};

// The points a candidate labels, among the dated points of the range.
std::vector<Place> placesOf(const Candidate &c, const std::vector<QDate> &dates, std::ptrdiff_t lo,
                            std::ptrdiff_t hi, QDate before)
{
    std::vector<Place> places;
    for (std::ptrdiff_t i = lo; i <= hi; ++i) {
        const QDate &date = dates[static_cast<std::size_t>(i)];
        if (!date.isValid())
            continue;
        const bool newYear = before.isValid() && date.year() != before.year();
        const bool newMonth = newYear || (before.isValid() && date.month() != before.month());
        bool labelled = false;
        switch (c.unit) {
        case DayUnit::Day:
            labelled = i % c.step == 0;
            break;
        case DayUnit::Month:
            labelled = newYear || (newMonth && (date.month() - 1) % c.step == 0);
            break;
        case DayUnit::Year:
            labelled = newYear && date.year() % c.step == 0;
            break;
        }
        if (labelled)
            places.push_back({static_cast<std::size_t>(i), date, newYear});
        before = date;
    }
    return places;
}

QString tickText(DayUnit unit, const Place &place, const QLocale &locale)
{
    if (unit == DayUnit::Day)
        return core::formatShortDate(place.date, locale);
    if (unit == DayUnit::Month && !place.newYear)
        return locale.standaloneMonthName(place.date.month(), QLocale::ShortFormat);
    return QString::number(place.date.year());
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
    QDate before;
    for (std::ptrdiff_t i = lo - 1; i >= 0 && !before.isValid(); --i)
        before = dates[static_cast<std::size_t>(i)];
    const double pixelsPerPoint = pixelWidth / (last - first);

    // Labels are made only as far as the check for overlaps goes: the finest units of a long
    // range fail at their first pair.
    for (const Candidate &c : candidates) {
        const std::vector<Place> places = placesOf(c, dates, lo, hi, before);
        const bool coarsest = &c == &candidates[std::size(candidates) - 1];
        std::vector<DayTick> ticks;
        double previousWidth = 0;
        bool fits = true;
        for (const Place &place : places) {
            QString text = tickText(c.unit, place, locale);
            const double width = textWidth(text);
            if (!ticks.empty() &&
                static_cast<double>(place.point - ticks.back().point) * pixelsPerPoint <
                    (width + previousWidth) / 2 + gapPixels) {
                fits = false;
                if (!coarsest)
                    break;
                continue;
            }
            ticks.push_back({place.point, std::move(text)});
            previousWidth = width;
        }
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
        if (dates[static_cast<std::size_t>(i)].isValid())
            year = dates[static_cast<std::size_t>(i)].year();
    for (std::ptrdiff_t i = lo; i <= hi; ++i) {
        const QDate &date = dates[static_cast<std::size_t>(i)];
        if (!date.isValid())
            continue;
        if (year != 0 && date.year() != year)
            marks.push_back({static_cast<std::size_t>(i), date.year(), false});
        year = date.year();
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
