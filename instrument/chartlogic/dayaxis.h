#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

namespace korvane::instrument {

// The first point of each year within the visible points [first, last] (point indexes, one
// point a day) of a range that spans more than one year, with the ones that carry the year as a
// label. Labels go to every year, or to every 2nd, 5th, 10th ... year where marks lie closer
// than labelPixels on the plot's pixelWidth pixels; where marks lie closer than a few pixels,
// only the labelled ones are kept. Points without a valid date are passed over.
struct YearMark {
    std::size_t point = 0;
    int year = 0;
    bool labelled = false;
    bool operator==(const YearMark &) const = default;
};
std::vector<YearMark> yearMarks(const std::vector<QDate> &dates, double first, double last,
                                int pixelWidth, double labelPixels);

// The labels of a dated day axis. The axis labels in the finest unit whose labels fit: days (the
// short date with its four-digit year, every 1st, 2nd, 3rd or 5th point), months (the locale's
// short month name, every 1, 2 or 3 months; a year's first month reads as its year) or years (every
// 1, 2, 5, 10 ... years). A month or year is labelled at its first point in [first, last] that
// follows a point of the month or year before. Labels fit where each stands gapPixels clear of the
// next (textWidth gives a label's width, centred on its point, on the plot's pixelWidth pixels)
// and none is wider than the axis's share for each label (its width over the labels and its
// start, less 4 pixels either side; the axis cuts a wider label); where none fit, the years'
// labels are thinned from the left. Points without a valid date are passed over.
enum class DayUnit { Day, Month, Year };
struct DayTick {
    std::size_t point = 0;
    QString text;
    bool operator==(const DayTick &) const = default;
};
struct DayTicks {
    DayUnit unit = DayUnit::Day;
    std::vector<DayTick> ticks;
};
DayTicks dayTicks(const std::vector<QDate> &dates, double first, double last, int pixelWidth,
                  const std::function<double(const QString &)> &textWidth, double gapPixels,
                  const QLocale &locale);

// A date with its year and the locale's month name, as the chart's read-out and zoom text show
// it: the locale's long date without the weekday and with the month abbreviated (5 Jan 1998,
// Jan 5, 1998, 5. Jan. 1998).
QString chartDateText(const QDate &date, const QLocale &locale = QLocale());

// The width in pixels a bar of the points [first, last] gets on pixelWidth pixels (a bar fills
// most of its day), and whether the money style draws bars there: bars once each is about two
// pixels wide, a filled area below that.
double barPixels(double first, double last, int pixelWidth);
inline constexpr double minimumBarPixels = 2.0;
inline bool drawsBars(double first, double last, int pixelWidth)
{
    return barPixels(first, last, pixelWidth) >= minimumBarPixels;
}
inline constexpr double barShare = 0.8; // of a day's width

} // namespace korvane::instrument
