/*
 * Draws a small line chart on white, with a title, a value scale and a text under each end.
 * setSeries replaces the data and asks for a repaint; paintEvent works out the geometry anew from
 * the widget's size and valueRange, so no layout is kept between paints. A series with more values
 * than the plot has pixels across is drawn as one stroke per pixel column, a shorter one as a path
 * through its values. Later series are painted over earlier ones.
 */
#include "instrument/trustview/trustplot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace korvane::instrument {

TrustPlot::TrustPlot(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void TrustPlot::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void TrustPlot::setSeries(std::vector<Series> series, const QString &firstLabel,
                          const QString &lastLabel)
{
    m_series = std::move(series);
    m_firstLabel = firstLabel;
    m_lastLabel = lastLabel;
    update();
}

void TrustPlot::clear()
{
    setSeries({}, QString(), QString());
}

std::optional<std::pair<double, double>> TrustPlot::valueRange() const
{
    std::optional<std::pair<double, double>> range;
    for (const Series &s : m_series) {
        for (const auto &v : s.values) {
            // A NaN or infinite value counts as missing here and in paintEvent, so it cannot spoil
            // the scale.
            if (!v || !std::isfinite(*v))
                continue;
            if (!range)
                range = std::make_pair(*v, *v);
            range->first = std::min(range->first, *v);
            range->second = std::max(range->second, *v);
        }
        // An area is filled to zero, so zero must lie on the scale: values from 3 to 8 give a
        // range of 0 to 8.
        if (s.area && range) {
            range->first = std::min(range->first, 0.0);
            range->second = std::max(range->second, 0.0);
        }
    }
    return range;
}

void TrustPlot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const int line = fm.height();
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(4, 2, width() - 8, line), Qt::AlignLeft | Qt::AlignVCenter, m_title);

    const auto range = valueRange();
    if (!range) {
        p.setPen(Qt::gray);
        p.drawText(rect(), Qt::AlignCenter, tr("No values"));
        return;
    }
    double low = range->first;
    double high = range->second;
    // A flat range would make yOf divide by zero; a lone level of 5 is shown on a scale from 4 to
    // 6.
    if (high - low <= 0) {
        low -= 1;
        high += 1;
    }
    const QString highText = QString::number(high, 'f', 2);
    const QString lowText = QString::number(low, 'f', 2);
    const int left = std::max(fm.horizontalAdvance(highText), fm.horizontalAdvance(lowText)) + 10;
    // The floors of 10 pixels keep the plot's width and height positive in a tiny widget.
    const QRect area(left, line + 6, std::max(10, width() - left - 8),
                     std::max(10, height() - 2 * line - 12));
    p.setPen(QColor(160, 160, 160));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(0, area.top() - line / 2, left - 4, line), Qt::AlignRight | Qt::AlignVCenter,
               highText);
    p.drawText(QRect(0, area.bottom() - line / 2, left - 4, line),
               Qt::AlignRight | Qt::AlignVCenter, lowText);
    p.drawText(QRect(area.left(), area.bottom() + 3, area.width(), line), Qt::AlignLeft,
               m_firstLabel);
    p.drawText(QRect(area.left(), area.bottom() + 3, area.width(), line), Qt::AlignRight,
               m_lastLabel);

    // Pixels count downwards, so low lands on the bottom edge and high on the top one: in a plot
    // 101 pixels high, a value halfway up stands 50 above the bottom.
    const auto yOf = [&](double v) {
        return area.bottom() - (v - low) / (high - low) * (area.height() - 1);
    };
    if (low < 0 && high > 0) {
        p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
        p.drawLine(QPointF(area.left(), yOf(0)), QPointF(area.right(), yOf(0)));
    }
    // Set only after the labels, which lie outside the plot. It cuts off the half bars at both
    // ends and the step held past the last row.
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Series &s : m_series) {
        const std::size_t n = s.values.size();
        if (n == 0)
            continue;
        // n values share n - 1 gaps, from the left edge to the right. A single value has no gap to
        // divide by and takes the full width as its step.
        const double step = n > 1 ? (area.width() - 1) / static_cast<double>(n - 1)
                                  : static_cast<double>(area.width() - 1);
        const auto xOf = [&](std::size_t i) { return area.left() + static_cast<double>(i) * step; };
        QColor fill = s.colour;
        fill.setAlpha(70);
        p.setPen(QPen(s.colour, 1));
        if (n > static_cast<std::size_t>(area.width())) {
            // One stroke from the lowest to the highest value of each pixel column.
            int column = -1;
            double lo = 0, hi = 0;
            bool any = false;
            const auto flush = [&] {
                // Holds before the first column and for a column whose values are all missing,
                // which stays a gap.
                if (!any)
                    return;
                const double x = area.left() + column;
                if (s.area) {
                    p.setPen(QPen(fill, 1));
                    // The fill reaches down to the lowest value if the column goes below zero,
                    // otherwise up to the highest.
                    p.drawLine(QPointF(x, yOf(0)), QPointF(x, yOf(lo < 0 ? lo : hi)));
                    p.setPen(QPen(s.colour, 1));
                }
                p.drawLine(QPointF(x, yOf(lo)), QPointF(x, yOf(hi)));
            };
            for (std::size_t i = 0; i < n; ++i) {
                // With 1000 values on 400 pixels the step is 399 / 999, about 0.4: values 0 to 2
                // fall in column 0 and value 3 opens column 1.
                const int c = static_cast<int>(xOf(i)) - area.left();
                if (c != column) {
                    flush();
                    column = c;
                    any = false;
                }
                if (const auto &v = s.values[i]; v && std::isfinite(*v)) {
                    lo = any ? std::min(lo, *v) : *v;
                    hi = any ? std::max(hi, *v) : *v;
                    any = true;
                }
            }
            // The last column has no successor to trigger its stroke.
            flush();
            continue;
        }
        QPainterPath path;
        bool open = false;
        for (std::size_t i = 0; i < n; ++i) {
            const auto &v = s.values[i];
            if (!v || !std::isfinite(*v)) {
                // Makes the next value start with moveTo, so no line crosses the gap.
                open = false;
                continue;
            }
            const QPointF at(xOf(i), yOf(*v));
            if (!open) {
                path.moveTo(at);
                open = true;
            } else if (s.steps) {
                // Across at the old height first, then up or down at the new row.
                path.lineTo(QPointF(at.x(), path.currentPosition().y()));
                path.lineTo(at);
            } else {
                path.lineTo(at);
            }
            // A held value at the end or before a missing one has no next row to run to, so it is
            // drawn one step further.
            if (s.steps && (i + 1 == n || !s.values[i + 1]))
                path.lineTo(QPointF(at.x() + step, at.y()));
        }
        if (s.area) {
            // One bar per value, centred on it and a step wide. For a value above zero the second
            // corner lies higher than the first, which normalized() puts right.
            for (std::size_t i = 0; i < n; ++i)
                if (const auto &v = s.values[i]; v && std::isfinite(*v))
                    p.fillRect(QRectF(QPointF(xOf(i) - step / 2, yOf(0)),
                                      QPointF(xOf(i) + step / 2, yOf(*v)))
                                   .normalized(),
                               fill);
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawPath(path);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

} // namespace korvane::instrument
