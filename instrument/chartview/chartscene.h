#pragma once

#include "instrument/chartlogic/dayaxis.h"
#include "instrument/chartview/chartdata.h"

#include <QImage>
#include <QLocale>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

QT_BEGIN_NAMESPACE
class QAreaSeries;
class QCategoryAxis;
class QChart;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QLineSeries;
QT_END_NAMESPACE

namespace korvane::instrument {

class ChartControl;

// The drawing of one chart: a QChart with its series and axes, showing ChartData (or the data of
// a ChartControl). Each series is drawn as the reduced polyline of the visible range (min and max
// per pixel column), replaced whenever the range or the plot's width changes, so that drawing and
// zooming cost the same for 1,000 or 200,000 points. The value axis writes its ticks in the
// data's format; a dated chart's day axis is labelled by its dates (years, months or days, as
// many as fit) with a line where each year begins, an undated one by its day labels. Used by
// ChartView on screen and by renderImage() with no display.
class ChartScene : public QObject {
    Q_OBJECT
public:
    explicit ChartScene(QObject *parent = nullptr);
    ~ChartScene() override;

    // The chart; whoever adds it to a graphics scene or view owns it from then on.
    QChart *chart() const { return m_chart; }

    // Draws the data of control (member 7 = 2): points, labels, dates, title, style, axis members.
    void load(const ChartControl &control);
    // Draws data, every day in view.
    void setData(ChartData chartData);
    // Shows an empty chart (member 7 = 1).
    void clear();
    bool isLoaded() const { return m_loaded; }
    const ChartData &data() const { return m_data; }

    // Dark: the chart's background, plot, grid and texts follow a dark desktop, and each series
    // is drawn in its nearest shade that stands out from the dark plot; light (the first) reads
    // on white and in print.
    void setDark(bool dark);
    bool isDark() const { return m_dark; }
    // A colour for the chart's quieter texts (hints) that reads on its background.
    QColor mutedTextColour() const;

    // The title's size: the data's point size times scale (1 at first), as the window zooms.
    void setTitleScale(qreal scale);

    // Numbers and the dates beyond the day labels follow this locale (QLocale() at first).
    void setLocale(const QLocale &locale);
    const QLocale &locale() const { return m_locale; }

    int pointCount() const { return static_cast<int>(m_data.days()); }
    // Visible range of the day axis, in point indexes.
    double visibleFirst() const { return m_first; }
    double visibleLast() const { return m_last; }
    bool isZoomed() const;
    // Shows the points between first and last (clamped to the data; at least two points wide).
    void setVisibleRange(double first, double last);
    void showAllPoints();

    // Points of the first series' polyline drawn now, after the reduction.
    int drawnPointCount() const;
    // Whether a Bars series is drawn as bars now (rather than as an area).
    bool drawsBars() const { return m_bars; }
    // The labels on the day axis and on the value axis now, left to right and bottom to top.
    QStringList dayAxisLabels() const;
    QStringList valueAxisLabels() const;
    // The year marks drawn now.
    const std::vector<YearMark> &yearMarks() const { return m_yearMarks; }
    QString title() const;
    // The range of the values of every series (as drawn); none when no day has a value.
    std::optional<std::pair<double, double>> valueRange() const;

    // The point nearest to the day-axis value x, or none when there is no point with a value.
    std::optional<int> nearestPoint(double x) const;
    // Value of point i of the first series as drawn (percentages x 100).
    double pointValue(int i) const;
    // The day label of point i ("05-Jan").
    QString pointLabel(int i) const;
    // The read-out of point i: its date with the year where the chart has dates (else its label)
    // and its value in the chart's format; with several series, each series' name and value.
    QString describePoint(int i) const;
    // The days in view as "<first> – <last>", dated as the read-out.
    QString rangeText() const;
    bool crosshairEnabled() const { return m_data.crosshair; }
    bool antialiasing() const { return m_data.antialiasing; }

    // The chart of control drawn at size, with no window (the report's PNG). Needs a
    // QApplication (any platform, offscreen included).
    static QImage renderImage(const ChartControl &control, const QSize &size);

signals:
    void visibleRangeChanged(double first, double last);

private:
    struct Part; // the Qt Charts series that draw one ChartSeries
    Part &part(std::size_t k);
    void refresh();
    void emptySeries(Part &p);
    void applyFrameColours();
    void applyTitleFont();
    void reduceParts(int width);
    void settleLayout();
    void drawPart(Part &p, const ChartSeries &s, int width);
    void updateDayAxis();
    void updateValueAxis();
    void updateYearMarks();
    void placeYearMarks();
    void updateEmptyText();
    int plotWidth() const;
    int plotHeight() const;
    QString dayText(std::size_t i) const;
    bool hasFill() const;

    QChart *m_chart = nullptr;
    QLineSeries *m_zeroLine = nullptr;
    std::vector<Part> m_parts;
    QCategoryAxis *m_dayAxis = nullptr;
    QCategoryAxis *m_valueAxis = nullptr;
    QGraphicsSimpleTextItem *m_emptyText = nullptr;
    std::vector<QGraphicsLineItem *> m_yearLines;

    ChartData m_data;
    QLocale m_locale;
    std::vector<YearMark> m_yearMarks;
    double m_first = 0, m_last = 0;
    int m_reducedWidth = -1;
    int m_reducedHeight = -1;
    bool m_bars = false;
    bool m_dark = false;
    qreal m_titleScale = 1;
    bool m_loaded = false;
    bool m_refreshing = false;
};

} // namespace korvane::instrument
