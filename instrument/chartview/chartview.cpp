/*
 * Puts a ChartScene's chart on screen and adds what pointer and keys do with it: a read-out that
 * snaps to the nearest point, zooming, panning and saving. Data arrives through the control's
 * drawn signal or through showData(), and both hand it to the scene. Pointer positions pass from
 * view pixels through dayAt() to day values, which go to the scene's setVisibleRange(). The scene
 * answers with visibleRangeChanged, and that hides the read-out and rewrites the hint, so the
 * zooming code does neither itself. Read-out and hint are children of the chart and are placed in
 * its coordinates.
 */
#include "instrument/chartview/chartview.h"

#include "core/widgets/contrast.h"

#include <QAbstractAxis>
#include <QChart>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>
#include <QRubberBand>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace korvane::instrument {

namespace {

const QString zoomHint = QStringLiteral("Drag across days, turn the wheel or press + to zoom");
// %1 takes the days in view, from the scene's rangeText().
const QString unzoomHint = QStringLiteral("%1   Double-click, Esc or 0: all days");
// Share of the visible range kept by one step in. A step out uses the inverse, 1 / 0.8 = 1.25, so
// one step each way restores the range unless the data's ends cut it.
constexpr double wheelZoomIn = 0.8;
// A shorter horizontal drag counts as a click and leaves the range alone, so an unsteady click
// does not zoom.
constexpr int minDragPixels = 5;

} // namespace

ChartView::ChartView(QWidget *parent)
    : QChartView(parent), m_drawing(std::make_unique<ChartScene>())
{
    // QChartView starts with a chart of its own and gives up ownership of it on setChart().
    QChart *const initial = chart();
    setChart(m_drawing->chart());
    delete initial;
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);

    QChart *c = chart();
    // Read before updateHint() first adds room for the hint; later margins are worked out from
    // this value.
    m_bottomMargin = c->margins().bottom();

    // As children of the chart these items share its coordinates and are deleted with it. The text
    // is a child of the box instead, so it moves and hides with the box.
    m_crossLine = new QGraphicsLineItem(c);
    // The circle is centred on the item's own origin, so setPos() puts its middle on the point.
    m_crossDot = new QGraphicsEllipseItem(-3.5, -3.5, 7, 7, c);
    m_crossBox = new QGraphicsRectItem(c);
    m_crossText = new QGraphicsSimpleTextItem(m_crossBox);
    for (QGraphicsItem *item :
         std::initializer_list<QGraphicsItem *>{m_crossLine, m_crossDot, m_crossBox})
        item->setZValue(20);

    m_hint = new QGraphicsSimpleTextItem(c);
    QFont small = m_hint->font();
    small.setPointSizeF(7.5);
    m_hint->setFont(small);
    m_hint->setZValue(5);
    // Has to follow the creation of the items above, as it sets the pen or brush of each one.
    followPalette();

    connect(&m_control, &ChartControl::drawn, this, [this] {
        m_drawing->load(m_control);
        afterNewData();
    });
    connect(&m_control, &ChartControl::cleared, this, &ChartView::clearData);
    // After a range change the crosshair would mark a place where its point no longer is, so it is
    // hidden until the pointer moves again.
    connect(m_drawing.get(), &ChartScene::visibleRangeChanged, this, [this] {
        hideCrosshair();
        updateHint();
    });
    // updateHint() can itself change the plot area through the margins; its check for an unchanged
    // margin ends that loop.
    connect(c, &QChart::plotAreaChanged, this, [this] { updateHint(); });
    hideCrosshair();
    updateHint();
}

ChartView::~ChartView()
{
    // Ends the drawing while the view's other members and the chart, which goes with the base
    // class, still exist.
    m_drawing.reset();
}

void ChartView::followPalette()
{
    const bool dark = core::isDarkPalette(palette());
    // Comes first because the muted colour read at the end depends on the scene's dark setting.
    m_drawing->setDark(dark);
    const QColor crossColour = dark ? QColor(0xb4, 0xbb, 0xc3) : QColor(0x55, 0x5d, 0x66);
    QPen dashed(crossColour, 1, Qt::DashLine);
    // A cosmetic pen stays one pixel wide whatever the transformation.
    dashed.setCosmetic(true);
    m_crossLine->setPen(dashed);
    m_crossDot->setPen(QPen(dark ? QColor(0x1e, 0x21, 0x24) : QColor(Qt::white), 1.5));
    m_crossDot->setBrush(crossColour);
    m_crossBox->setPen(QPen(dark ? QColor(0x5a, 0x61, 0x69) : QColor(0xb0, 0xb6, 0xbd), 1));
    // An alpha of 235 out of 255 lets the curve show faintly through the box.
    m_crossBox->setBrush(dark ? QColor(0x2b, 0x2f, 0x33, 235) : QColor(255, 255, 255, 235));
    m_crossText->setBrush(dark ? QColor(0xe8, 0xea, 0xed) : QColor(0x21, 0x26, 0x2b));
    m_hint->setBrush(m_drawing->mutedTextColour());
}

void ChartView::changeEvent(QEvent *event)
{
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followPalette();
}

void ChartView::showData(ChartData chartData)
{
    m_drawing->setData(std::move(chartData));
    afterNewData();
}

void ChartView::clearData()
{
    m_drawing->clear();
    hideCrosshair();
    updateHint();
}

void ChartView::afterNewData()
{
    setRenderHint(QPainter::Antialiasing, m_drawing->antialiasing());
    hideCrosshair();
    updateHint();
}

// Fonts are scaled from their present size, so the factor is relative to the last scale: going
// from 1 to 1.5 and then to 2 multiplies by 1.5 and 1.33, taking the hint from 7.5 to 11.25 to 15
// points. The title gets the absolute scale, as the scene works from the data's own size. Zero is
// refused because the next call divides by the stored scale.
void ChartView::setTextScale(qreal scale)
{
    if (scale <= 0 || scale == m_textScale)
        return;
    const qreal factor = scale / m_textScale;
    const auto scaled = [factor](QFont font) {
        font.setPointSizeF(font.pointSizeF() * factor);
        return font;
    };
    QChart *c = chart();
    m_drawing->setTitleScale(scale);
    for (QAbstractAxis *axis : c->axes())
        axis->setLabelsFont(scaled(axis->labelsFont()));
    m_hint->setFont(scaled(m_hint->font()));
    m_crossText->setFont(scaled(m_crossText->font()));
    // Stored before updateHint(), which sizes the hint's room by it.
    m_textScale = scale;
    updateHint();
}

// Maps view to scene to chart to axis value. The result is fractional and can lie outside the
// visible days when the position is outside the plot.
double ChartView::dayAt(const QPointF &viewPos) const
{
    const QPointF inChart = chart()->mapFromScene(mapToScene(viewPos.toPoint()));
    return chart()->mapToValue(inChart).x();
}

void ChartView::zoomAround(double factor, double atX)
{
    const double first = m_drawing->visibleFirst();
    const double last = m_drawing->visibleLast();
    // Over the margins the nearest visible end is the fixed day. With days 0 to 100 in view, the
    // pointer on 25 and factor 0.8, the new range is 5 to 85, and 25 is still a quarter of the way
    // across.
    const double day = std::clamp(dayAt(QPointF(atX, 0)), first, last);
    m_drawing->setVisibleRange(day - (day - first) * factor, day + (last - day) * factor);
}

void ChartView::mousePressEvent(QMouseEvent *event)
{
    const QPointF inChart = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    if (event->button() == Qt::LeftButton && m_drawing->isLoaded() &&
        chart()->plotArea().contains(inChart)) {
        // The drag is kept in view pixels; days are worked out on release.
        m_dragging = true;
        m_dragStart = event->position().toPoint();
        // Made at the first drag and then reused. Its parent is the viewport, so it shares the
        // coordinates of the mouse events.
        if (!m_band)
            m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        const QRectF plot = chart()->mapToScene(chart()->plotArea()).boundingRect();
        const QRect plotInView = mapFromScene(plot).boundingRect();
        // Holds the band's moving edge inside the plot when the pointer leaves it.
        const int x =
            std::clamp(event->position().toPoint().x(), plotInView.left(), plotInView.right());
        // The smaller x goes left, so dragging leftwards also gives a valid rectangle.
        QRect band(QPoint(std::min(x, m_dragStart.x()), plotInView.top()),
                   QPoint(std::max(x, m_dragStart.x()), plotInView.bottom()));
        m_band->setGeometry(band);
        m_band->show();
        hideCrosshair();
    } else {
        showCrosshair(event->position());
    }
    QChartView::mouseMoveEvent(event);
}

void ChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_band->hide();
        const int endX = event->position().toPoint().x();
        if (std::abs(endX - m_dragStart.x()) >= minDragPixels)
            zoomToRange(dayAt(QPointF(m_dragStart)), dayAt(event->position()));
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void ChartView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The double-click replaces the second press, so no drag may be left for the release that
    // follows it.
    m_dragging = false;
    if (m_band)
        m_band->hide();
    showAllPoints();
    event->accept();
}

void ChartView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal turn or an empty chart leaves the event to the parent, which may scroll
    // with it.
    if (delta == 0 || !m_drawing->isLoaded()) {
        event->ignore();
        return;
    }
    // Each event is one step, whatever the size of its delta.
    zoomAround(delta > 0 ? wheelZoomIn : 1 / wheelZoomIn, event->position().x());
    event->accept();
}

void ChartView::keyPressEvent(QKeyEvent *event)
{
    const double first = m_drawing->visibleFirst();
    const double last = m_drawing->visibleLast();
    // Left and Right move by a fifth of the range in view: days 100 to 200 become 120 to 220 with
    // Right.
    const double step = (last - first) * 0.2;
    // zoomAround() expects a position in view pixels, so the plot's centre is mapped back from the
    // chart.
    const double centre = mapFromScene(chart()->mapToScene(chart()->plotArea().center())).x();
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Home:
    case Qt::Key_0:
        showAllPoints();
        break;
    case Qt::Key_Plus:
    // The equals key is the unshifted plus on many keyboards.
    case Qt::Key_Equal:
        zoomAround(wheelZoomIn, centre);
        break;
    case Qt::Key_Minus:
        zoomAround(1 / wheelZoomIn, centre);
        break;
    case Qt::Key_Left:
        zoomToRange(first - step, last - step);
        break;
    case Qt::Key_Right:
        zoomToRange(first + step, last + step);
        break;
    default:
        QChartView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ChartView::contextMenuEvent(QContextMenuEvent *event)
{
    hideCrosshair();
    // popup() returns at once; the menu deletes itself when it closes.
    createContextMenu()->popup(event->globalPos());
    event->accept();
}

QMenu *ChartView::createContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *all = menu->addAction(tr("Show &All Days"), this, &ChartView::showAllPoints);
    // Set when the menu is built, so a menu reflects the state at that moment.
    all->setEnabled(m_drawing->isZoomed());
    menu->addSeparator();
    const bool loaded = m_drawing->isLoaded();
    menu->addAction(tr("Save as &PNG..."), this, [this] { saveAs(QStringLiteral("png")); })
        ->setEnabled(loaded);
    menu->addAction(tr("Save as &SVG..."), this, [this] { saveAs(QStringLiteral("svg")); })
        ->setEnabled(loaded);
    return menu;
}

void ChartView::saveAs(const QString &extension)
{
    // The title makes the file's name, without what a file name cannot hold.
    QString name = m_drawing->title().trimmed();
    // A run of such characters becomes one dash: "Rain <daily>/max" gives "Rain -daily-max".
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]+")), QStringLiteral("-"));
    if (name.isEmpty())
        name = QStringLiteral("chart");
    const QString suggested = name + QLatin1Char('.') + extension;
    QString path;
    if (m_askSavePath) {
        path = m_askSavePath(suggested);
    } else {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        const QString filter = extension == QLatin1String("svg") ? tr("SVG pictures (*.svg)")
                                                                 : tr("PNG pictures (*.png)");
        path = QFileDialog::getSaveFileName(this, tr("Save Chart"),
                                            QDir(folder).filePath(suggested), filter);
    }
    if (path.isEmpty())
        return;
    // saveChart() picks the format from the ending, so a name typed without one gets that of the
    // chosen menu entry, while a typed ending stands.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + extension;
    if (!saveChart(path))
        QMessageBox::warning(this, QStringLiteral("KORVANE"),
                             tr("The chart could not be saved as %1.").arg(path));
}

bool ChartView::saveChart(const QString &path)
{
    hideCrosshair();
    // Remembered so that the hint returns only if it was showing; the read-out stays hidden until
    // the pointer moves.
    const bool hint = m_hint->isVisible();
    m_hint->hide();
    const QRectF source = chart()->sceneBoundingRect();
    const QSize size = source.size().toSize();
    bool saved = false;
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(m_drawing->title());
        QPainter painter;
        if (painter.begin(&svg)) {
            painter.setRenderHint(QPainter::Antialiasing, m_drawing->antialiasing());
            scene()->render(&painter, QRectF(QPointF(0, 0), size), source);
            // The size is read after end(), which finishes the document; an empty file counts as a
            // failure.
            saved = painter.end() && QFileInfo(path).size() > 0;
        }
    } else {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it must be filled before painting.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, m_drawing->antialiasing());
        painter.setRenderHint(QPainter::TextAntialiasing);
        scene()->render(&painter, QRectF(QPointF(0, 0), size), source);
        painter.end();
        saved = image.save(path, "PNG");
    }
    m_hint->setVisible(hint);
    return saved;
}

void ChartView::leaveEvent(QEvent *event)
{
    hideCrosshair();
    QChartView::leaveEvent(event);
}

void ChartView::resizeEvent(QResizeEvent *event)
{
    // The base class resizes the chart first; the hint is then placed by the new size.
    QChartView::resizeEvent(event);
    hideCrosshair();
    updateHint();
}

void ChartView::showCrosshair(const QPointF &viewPos)
{
    const QRectF plot = chart()->plotArea();
    const QPointF inChart = chart()->mapFromScene(mapToScene(viewPos.toPoint()));
    if (!m_drawing->isLoaded() || !m_drawing->crosshairEnabled() || !plot.contains(inChart)) {
        hideCrosshair();
        return;
    }
    const std::optional<int> i = m_drawing->nearestPoint(dayAt(viewPos));
    // The nearest point with a value may be out of view when the visible days have none. Half a
    // day of tolerance keeps edge points: with the view starting at 10.3, point 10 is shown and
    // point 9 is not.
    if (!i || *i < m_drawing->visibleFirst() - 0.5 || *i > m_drawing->visibleLast() + 0.5) {
        hideCrosshair();
        return;
    }
    const QPointF at = chart()->mapToPosition(QPointF(*i, m_drawing->pointValue(*i)));
    m_crossLine->setLine(at.x(), plot.top(), at.x(), plot.bottom());
    m_crossDot->setPos(at);
    // The dot is hidden if its point falls outside the plot, while line and box still show.
    m_crossDot->setVisible(plot.contains(at));
    m_crossText->setText(m_drawing->describePoint(*i));
    const QRectF text = m_crossText->boundingRect();
    const QRectF box(0, 0, text.width() + 10, text.height() + 6);
    m_crossBox->setRect(box);
    m_crossText->setPos(5, 3);
    double x = at.x() + 8;
    // The box moves to the line's left if it would cross the plot's edge: with the edge at 600, a
    // box 120 wide and the point at 500, 508 + 120 is too far, so it starts at 372.
    if (x + box.width() > plot.right())
        x = at.x() - 8 - box.width();
    m_crossBox->setPos(std::max(x, plot.left()), plot.top() + 4);
    m_crossLine->show();
    m_crossBox->show();
}

void ChartView::hideCrosshair()
{
    m_crossLine->hide();
    m_crossDot->hide();
    m_crossBox->hide();
}

QString ChartView::crosshairText() const
{
    return m_crossBox->isVisible() ? m_crossText->text() : QString();
}

void ChartView::updateHint()
{
    // A short chart keeps its height for the plot: no hint, and no room kept for one under the
    // day labels.
    const bool room = height() >= 180;
    // Computed from the stored margin, so repeated calls do not add up; at scale 1.5 the room is
    // 21 pixels.
    const int bottom =
        m_bottomMargin + (room ? static_cast<int>(std::lround(14 * m_textScale)) : 0);
    if (QMargins margins = chart()->margins(); margins.bottom() != bottom) {
        margins.setBottom(bottom);
        chart()->setMargins(margins);
    }
    // The view is at least two points wide, so with two or fewer there is nothing to zoom into.
    const bool show = room && m_drawing->isLoaded() && m_drawing->pointCount() > 2;
    m_hint->setVisible(show);
    // Set before the text is measured, since its width decides where the right-aligned hint
    // starts.
    m_hint->setText(m_drawing->isZoomed() ? unzoomHint.arg(m_drawing->rangeText()) : zoomHint);
    const QRectF area = chart()->rect();
    const QRectF text = m_hint->boundingRect();
    m_hint->setPos(area.right() - text.width() - 8, area.bottom() - text.height() - 2);
}

QString ChartView::hintText() const
{
    return m_hint->isVisible() ? m_hint->text() : QString();
}

QImage ChartView::renderImage(const QSize &size) const
{
    return ChartScene::renderImage(m_control, size);
}

bool ChartView::savePng(const QString &path, const QSize &size) const
{
    return renderImage(size).save(path, "PNG");
}

} // namespace korvane::instrument
