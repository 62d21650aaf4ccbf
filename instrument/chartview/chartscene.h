#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QAreaSeries;
class QCategoryAxis;
class QChart;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace korvane::instrument {

class ChartControl;

// The drawing of one chart: a QChart with its series and axes, loaded from a ChartControl. It
// draws only the reduced polyline of the visible range (min and max per pixel column), replaced
// whenever the range or the plot's width changes, so that drawing and zooming cost the same for
// 1,000 or 200,000 points. Used by ChartView on screen and by renderImage() with no display.
class ChartScene : public QObject {
    Q_OBJECT
public:
    explicit ChartScene(QObject *parent = nullptr);
    ~ChartScene() override;

    // The chart; whoever adds it to a graphics scene or view owns it from then on.
    QChart *chart() const { return m_chart; }

    // Draws the data of control (member 7 = 2): points, labels, title, style, axis members.
    void load(const ChartControl &control);
    // Shows an empty chart (member 7 = 1).
    void clear();
    bool isLoaded() const { return m_loaded; }

    int pointCount() const { return static_cast<int>(m_values.size()); }
    // Visible range of the day axis, in point indexes.
    double visibleFirst() const { return m_first; }
    double visibleLast() const { return m_last; }
    bool isZoomed() const;
    // Shows the points between first and last (clamped to the data; at least two points wide).
    void setVisibleRange(double first, double last);
    void showAllPoints();

    // Points of the polyline drawn now, after the reduction.
    int drawnPointCount() const { return static_cast<int>(m_reduced.size()); }
    // The labels on the day axis now, left to right.
    QStringList dayAxisLabels() const;
    QString title() const;

    // The point nearest to the day-axis value x, or none when there is no point with a value.
    std::optional<int> nearestPoint(double x) const;
    // Value of point i as drawn (percentages x 100).
    double pointValue(int i) const { return m_values.at(static_cast<std::size_t>(i)); }
    QString pointLabel(int i) const { return m_labels.at(static_cast<std::size_t>(i)); }
    // "05-Jan  1234.50" (or "12.50%" for the percent style).
    QString describePoint(int i) const;
    bool crosshairEnabled() const { return m_crosshair; }
    bool antialiasing() const { return m_antialiasing; }

    // The chart of control drawn at size, with no window (the report's PNG). Needs a
    // QApplication (any platform, offscreen included).
    static QImage renderImage(const ChartControl &control, const QSize &size);

signals:
    void visibleRangeChanged(double first, double last);

private:
    void refresh();
    void updateDayAxis();
    void updateValueAxis();
    void updateEmptyText();
    int plotWidth() const;
    QString formatValue(double v) const;

    QChart *m_chart = nullptr;
    QLineSeries *m_line = nullptr;
    QLineSeries *m_zeroLine = nullptr;
    QLineSeries *m_aboveUpper = nullptr;
    QLineSeries *m_aboveLower = nullptr;
    QLineSeries *m_belowUpper = nullptr;
    QLineSeries *m_belowLower = nullptr;
    QAreaSeries *m_above = nullptr;
    QAreaSeries *m_below = nullptr;
    QCategoryAxis *m_dayAxis = nullptr;
    QValueAxis *m_valueAxis = nullptr;
    QGraphicsSimpleTextItem *m_emptyText = nullptr;

    std::vector<double> m_values;
    std::vector<QString> m_labels;
    std::vector<QPointF> m_reduced;
    int m_style = 6;
    bool m_zeroBaseline = false;
    bool m_crosshair = true;
    bool m_antialiasing = true;
    double m_labelSpacing = 0; // member 23
    double m_axisMin = 0, m_axisMax = 0;
    double m_first = 0, m_last = 0;
    int m_reducedWidth = -1;
    bool m_loaded = false;
    bool m_refreshing = false;
};

} // namespace korvane::instrument
