#pragma once

#include "instrument/chartlogic/valueaxis.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <algorithm>
#include <vector>

namespace korvane::instrument {

// One series of a chart: a value per day, NaN where the day has none.
struct ChartSeries {
    enum class Kind {
        Line,  // the reduced polyline, connected
        Steps, // each value held until the next day's
        Area,  // filled to zero, green above and red below, the line over it
        Bars,  // a bar a day, green above zero and red below, where a bar gets minimumBarPixels;
               // drawn as Area where days are denser
    };
    Kind kind = Kind::Line;
    std::vector<double> values;
    QColor colour;      // of the line
    double width = 1.8; // of the line, in pixels
    QString name;       // in the read-out of a chart with several series
};

// What a chart shows: series over the same days, the texts of the day axis and how values read.
struct ChartData {
    QString title;
    int titlePointSize = 11;
    std::vector<ChartSeries> series; // the read-out's dot follows the first
    std::vector<QString> labels;     // day-axis texts, one a day; none: the dates as "DD-MMM"
    std::vector<QDate> dates;        // one a day, or none (then no years are marked)
    ValueFormat format;
    double valueScale = 1;     // values are drawn times this (100: a percent axis of fractions)
    bool zeroBaseline = false; // the value axis reaches zero, marked by a dashed line
    bool crosshair = true;
    bool antialiasing = true;
    double labelSpacing = 0; // days between day labels while every day shows; 0: the axis's own
    double axisMinimum = 0;  // a value range of its own when minimum < maximum
    double axisMaximum = 0;

    std::size_t days() const
    {
        std::size_t n = 0;
        for (const ChartSeries &s : series)
            n = std::max(n, s.values.size());
        return n;
    }
};

} // namespace korvane::instrument
