#pragma once

#include "instrument/chartlogic/chartcontrol.h"
#include "instrument/chartview/chartscene.h"

#include <QChartView>
#include <QImage>
#include <QPoint>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QGraphicsLineItem;
class QGraphicsEllipseItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QMenu;
class QRubberBand;
QT_END_NAMESPACE

namespace korvane::instrument {

// Graph1: shows its ChartControl, drawn when member 7 becomes 2 and empty when it becomes 1; or,
// for the charts beyond the instrument window's own, the ChartData given to showData().
// The pointer shows the date and value under it; dragging across the plot zooms into those days,
// the wheel zooms around the pointer, and with the focus + and - zoom around the middle, Left /
// Right pan, and a double-click, Esc or 0 show every day again. A line at the foot of the chart
// says so, and while zoomed names the days in view. The context menu shows every day again and
// saves the chart as shown as PNG or SVG.
class ChartView : public QChartView {
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr);
    ~ChartView() override;

    ChartControl &control() { return m_control; }
    const ChartControl &control() const { return m_control; }
    ChartScene &drawing() { return *m_drawing; }
    const ChartScene &drawing() const { return *m_drawing; }

    // Shows data instead of the control's, every day in view; clearData() shows nothing.
    void showData(ChartData chartData);
    void clearData();
    void setLocale(const QLocale &locale) { m_drawing->setLocale(locale); }

    void zoomToRange(double first, double last) { m_drawing->setVisibleRange(first, last); }
    void showAllPoints() { m_drawing->showAllPoints(); }
    // Zooms by factor (< 1 in, > 1 out) keeping the day at the plot's x position fixed.
    void zoomAround(double factor, double atX);

    // Text of the crosshair now ("" when hidden).
    QString crosshairText() const;
    QString hintText() const;

    // Scales the chart's texts (title, axis labels, hint and readout) with its window's zoom.
    void setTextScale(qreal scale);

    // The chart as shown, drawn at size (no window needed), and the same saved as PNG.
    QImage renderImage(const QSize &size) const;
    bool savePng(const QString &path, const QSize &size) const;
    // The chart as it is on screen (its range, its size), without the pointer's read-out and the
    // hint: an SVG for a path ending in ".svg" (any case), else a PNG. False when it could not be
    // written.
    bool saveChart(const QString &path);

    // Asks where to save (suggested: a file name with its extension); an empty answer saves
    // nothing. The file dialog by default.
    using SavePathAsker = std::function<QString(const QString &suggested)>;
    void setSavePathAsker(SavePathAsker ask) { m_askSavePath = std::move(ask); }
    // The context menu, as it pops up: Show All Days, Save as PNG..., Save as SVG...
    QMenu *createContextMenu();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showCrosshair(const QPointF &viewPos);
    void hideCrosshair();
    void updateHint();
    void followPalette(); // the chart and its read-out in the colours of a light or dark desktop
    void afterNewData();
    void saveAs(const QString &extension);
    double dayAt(const QPointF &viewPos) const;

    ChartControl m_control;
    std::unique_ptr<ChartScene> m_drawing; // not a child: it must go before the chart does
    QRubberBand *m_band = nullptr;
    QPoint m_dragStart;
    bool m_dragging = false;
    QGraphicsLineItem *m_crossLine = nullptr;
    QGraphicsEllipseItem *m_crossDot = nullptr;
    QGraphicsRectItem *m_crossBox = nullptr;
    QGraphicsSimpleTextItem *m_crossText = nullptr;
    QGraphicsSimpleTextItem *m_hint = nullptr;
    SavePathAsker m_askSavePath;
    qreal m_textScale = 1.0;
    int m_bottomMargin = 0; // the chart's, without the room for the hint
};

} // namespace korvane::instrument
