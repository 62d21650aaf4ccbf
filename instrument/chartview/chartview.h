#pragma once

#include "instrument/chartlogic/chartcontrol.h"
#include "instrument/chartview/chartscene.h"

#include <QChartView>
#include <QImage>
#include <QPoint>
#include <memory>

QT_BEGIN_NAMESPACE
class QGraphicsLineItem;
class QGraphicsEllipseItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QRubberBand;
QT_END_NAMESPACE

namespace korvane::instrument {

// Graph1: shows its ChartControl, drawn when member 7 becomes 2 and empty when it becomes 1.
// The pointer shows the date and value under it; dragging across the plot zooms into those days,
// the wheel zooms around the pointer, Left / Right pan, and a double-click, a right-click or Esc
// show every day again. A hint at the foot of the chart says so.
class ChartView : public QChartView {
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr);
    ~ChartView() override;

    ChartControl &control() { return m_control; }
    const ChartControl &control() const { return m_control; }
    ChartScene &drawing() { return *m_drawing; }
    const ChartScene &drawing() const { return *m_drawing; }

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

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showCrosshair(const QPointF &viewPos);
    void hideCrosshair();
    void updateHint();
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
    qreal m_textScale = 1.0;
};

} // namespace korvane::instrument
