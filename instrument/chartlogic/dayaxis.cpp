#include "instrument/chartlogic/dayaxis.h"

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

} // namespace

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
