#include "instrument/chartview/chartscene.h"

#include "instrument/chartlogic/chartcontrol.h"
#include "instrument/chartlogic/minmaxreduction.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace korvane::instrument {

namespace {

// Palette 1 (member 43): calm colours that read well on white and in print.
const QColor lineColour(0x1f, 0x5f, 0xb4);
const QColor percentColour(0x00, 0x79, 0x6b);
const QColor moneyLineColour(0x45, 0x5a, 0x64, 210);
const QColor aboveFill(0x2e, 0x9d, 0x4f, 150);
const QColor belowFill(0xd3, 0x2f, 0x2f, 150);
const QColor zeroColour(0x61, 0x61, 0x61);
const QColor gridColour(0xe3, 0xe6, 0xea);
const QColor axisColour(0x9e, 0xa4, 0xab);
const QColor labelColour(0x33, 0x3a, 0x40);
const QColor plotBackground(0xfb, 0xfc, 0xfd);

// Labels closer than this overlap at the axis font.
constexpr int minLabelPixels = 72;
constexpr int labelsPerAxis = 15;
constexpr int fallbackPlotWidth = 800;

QPen pen(const QColor &colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen p(colour, width, style);
    p.setCosmetic(true);
    return p;
}

QList<QPointF> toList(const std::vector<QPointF> &points)
{
    return QList<QPointF>(points.begin(), points.end());
}

} // namespace

ChartScene::ChartScene(QObject *parent) : QObject(parent), m_chart(new QChart)
{
    m_chart->legend()->hide();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->setBackgroundRoundness(0);
    m_chart->setDropShadowEnabled(false);
    m_chart->setBackgroundBrush(Qt::white);
    m_chart->setPlotAreaBackgroundBrush(plotBackground);
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->setMargins(QMargins(14, 2, 24, 4)); // room for the last day label
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setTitleBrush(labelColour);

    m_dayAxis = new QCategoryAxis;
    m_dayAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_valueAxis = new QValueAxis;
    for (QAbstractAxis *axis :
         {static_cast<QAbstractAxis *>(m_dayAxis), static_cast<QAbstractAxis *>(m_valueAxis)}) {
        axis->setLinePen(pen(axisColour, 1));
        axis->setGridLinePen(pen(gridColour, 1));
        axis->setLabelsBrush(labelColour);
        QFont f = axis->labelsFont();
        f.setPointSizeF(8);
        axis->setLabelsFont(f);
    }
    m_valueAxis->setMinorTickCount(0);
    m_chart->addAxis(m_dayAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);

    m_aboveUpper = new QLineSeries;
    m_aboveLower = new QLineSeries;
    m_belowUpper = new QLineSeries;
    m_belowLower = new QLineSeries;
    m_above = new QAreaSeries(m_aboveUpper, m_aboveLower);
    m_below = new QAreaSeries(m_belowUpper, m_belowLower);
    // An area series does not own its edges: tie them to it so they go with the chart.
    for (QLineSeries *edge : {m_aboveUpper, m_aboveLower})
        edge->setParent(m_above);
    for (QLineSeries *edge : {m_belowUpper, m_belowLower})
        edge->setParent(m_below);
    m_above->setPen(Qt::NoPen);
    m_above->setBrush(aboveFill);
    m_below->setPen(Qt::NoPen);
    m_below->setBrush(belowFill);
    m_zeroLine = new QLineSeries;
    m_zeroLine->setPen(pen(zeroColour, 1, Qt::DashLine));
    m_line = new QLineSeries;

    for (QAbstractSeries *s :
         {static_cast<QAbstractSeries *>(m_above), static_cast<QAbstractSeries *>(m_below),
          static_cast<QAbstractSeries *>(m_zeroLine), static_cast<QAbstractSeries *>(m_line)}) {
        m_chart->addSeries(s);
        s->attachAxis(m_dayAxis);
        s->attachAxis(m_valueAxis);
    }

    m_emptyText = new QGraphicsSimpleTextItem(QStringLiteral("No data to chart"), m_chart);
    m_emptyText->setBrush(axisColour);
    m_emptyText->setZValue(10);

    connect(m_chart, &QChart::plotAreaChanged, this, [this] {
        if (m_loaded && !m_refreshing && plotWidth() != m_reducedWidth)
            refresh();
        updateEmptyText();
    });
    clear();
}

ChartScene::~ChartScene()
{
    if (m_chart && !m_chart->scene())
        delete m_chart;
}

void ChartScene::clear()
{
    m_loaded = false;
    m_values.clear();
    m_labels.clear();
    m_reduced.clear();
    for (QAbstractSeries *s : m_chart->series())
        s->setVisible(false);
    m_dayAxis->setVisible(false);
    m_valueAxis->setVisible(false);
    m_chart->setTitle(QString());
    updateEmptyText();
}

void ChartScene::load(const ChartControl &control)
{
    m_style = control.styleCode();
    const bool percent = m_style == ChartControl::PercentStyle;
    m_values = control.values();
    if (percent)
        for (double &v : m_values)
            v *= 100.0;
    m_labels = control.labels();
    m_zeroBaseline = control.zeroBaseline();
    m_crosshair =
        !control.isSet(ChartControl::Crosshair) || control.member(ChartControl::Crosshair) != 0;
    m_antialiasing = !control.isSet(ChartControl::Antialiasing) ||
                     control.member(ChartControl::Antialiasing) != 0;
    m_labelSpacing = control.memberDouble(ChartControl::LabelSpacing);
    m_axisMin = control.memberDouble(ChartControl::AxisMinimum);
    m_axisMax = control.memberDouble(ChartControl::AxisMaximum);

    QFont titleFont = m_chart->titleFont();
    const std::int64_t size = control.member(ChartControl::TitleFontSize);
    titleFont.setPointSize(size > 4 && size < 40 ? static_cast<int>(size) : 11);
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    m_chart->setTitle(control.title());

    const bool money = m_style == ChartControl::MoneyStyle;
    m_line->setPen(pen(money     ? moneyLineColour
                       : percent ? percentColour
                                 : lineColour,
                       money ? 0.9 : 1.8));
    m_line->setVisible(true);
    m_above->setVisible(money);
    m_below->setVisible(money);
    m_zeroLine->setVisible(money || m_zeroBaseline);
    m_loaded = true;
    showAllPoints();
}

bool ChartScene::isZoomed() const
{
    const double full = std::max(static_cast<double>(m_values.size()), 1.0) - 1;
    return m_loaded && (m_first > 0 || m_last < full);
}

void ChartScene::showAllPoints()
{
    const double n = static_cast<double>(m_values.size());
    if (n <= 1)
        setVisibleRange(-1, 1);
    else
        setVisibleRange(0, n - 1);
}

void ChartScene::setVisibleRange(double first, double last)
{
    if (last < first)
        std::swap(first, last);
    const double n = static_cast<double>(m_values.size());
    if (n > 1) {
        const double full = n - 1;
        const double span = std::clamp(last - first, std::min(2.0, full), full);
        first = std::clamp(first, 0.0, full - span);
        last = first + span;
    } else {
        first = -1;
        last = 1;
    }
    m_first = first;
    m_last = last;
    refresh();
}

int ChartScene::plotWidth() const
{
    const int w = static_cast<int>(m_chart->plotArea().width());
    return w >= 10 ? w : fallbackPlotWidth;
}

void ChartScene::refresh()
{
    if (!m_loaded)
        return;
    m_refreshing = true;
    const int width = plotWidth();
    m_reduced = reduceMinMax(m_values, m_first, m_last, width);
    m_reducedWidth = width;

    if (m_style == ChartControl::MoneyStyle) {
        // Fill between the line and zero, split where the line crosses zero.
        std::vector<QPointF> above, below;
        above.reserve(m_reduced.size() + 16);
        below.reserve(m_reduced.size() + 16);
        for (std::size_t k = 0; k < m_reduced.size(); ++k) {
            const QPointF p = m_reduced[k];
            if (k > 0) {
                const QPointF q = m_reduced[k - 1];
                if ((q.y() > 0 && p.y() < 0) || (q.y() < 0 && p.y() > 0)) {
                    const double x = q.x() + (0 - q.y()) * (p.x() - q.x()) / (p.y() - q.y());
                    above.emplace_back(x, 0);
                    below.emplace_back(x, 0);
                }
            }
            above.emplace_back(p.x(), std::max(p.y(), 0.0));
            below.emplace_back(p.x(), std::min(p.y(), 0.0));
        }
        QList<QPointF> base;
        if (!m_reduced.empty())
            base = {QPointF(m_reduced.front().x(), 0), QPointF(m_reduced.back().x(), 0)};
        m_aboveUpper->replace(toList(above));
        m_aboveLower->replace(base);
        m_belowUpper->replace(toList(below));
        m_belowLower->replace(base);
    }
    m_line->replace(toList(m_reduced));
    if (m_zeroLine->isVisible())
        m_zeroLine->replace(QList<QPointF>{QPointF(m_first, 0), QPointF(m_last, 0)});

    // With nothing to draw the axes would only show made-up scales.
    m_dayAxis->setVisible(!m_reduced.empty());
    m_valueAxis->setVisible(!m_reduced.empty());
    updateValueAxis();
    updateDayAxis();
    updateEmptyText();
    m_refreshing = false;
    emit visibleRangeChanged(m_first, m_last);
}

void ChartScene::updateValueAxis()
{
    double lo = 0, hi = 0;
    bool any = false;
    for (const QPointF &p : m_reduced) {
        if (p.x() < m_first - 1 || p.x() > m_last + 1)
            continue;
        lo = any ? std::min(lo, p.y()) : p.y();
        hi = any ? std::max(hi, p.y()) : p.y();
        any = true;
    }
    if (m_zeroBaseline || m_style == ChartControl::MoneyStyle) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    if ((m_axisMin != 0 || m_axisMax != 0) && m_axisMax > m_axisMin) {
        lo = m_axisMin;
        hi = m_axisMax;
    } else {
        if (hi - lo < 1e-12) {
            const double pad = std::abs(hi) > 1e-12 ? std::abs(hi) * 0.1 : 1.0;
            lo -= pad;
            hi += pad;
        }
        const double pad = (hi - lo) * 0.04;
        lo = (lo < 0 || lo - pad >= 0) ? lo - pad : 0;
        hi += pad;
    }
    // Ticks at round multiples of a 1-2-2.5-5 step, four to six of them, anchored at zero.
    const double raw = (hi - lo) / 6;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double mantissa = 10;
    for (double f : {1.0, 2.0, 2.5, 5.0})
        if (raw <= f * magnitude) {
            mantissa = f;
            break;
        }
    const double step = mantissa * magnitude;
    m_valueAxis->setRange(lo, hi);
    m_valueAxis->setTickType(QValueAxis::TicksDynamic);
    m_valueAxis->setTickAnchor(0);
    m_valueAxis->setTickInterval(step);

    const int decimals = std::clamp(
        static_cast<int>(-std::floor(std::log10(step) + 1e-9)) + (mantissa == 2.5 ? 1 : 0), 0, 6);
    const QString suffix = m_style == ChartControl::PercentStyle ? QStringLiteral("%%") : QString();
    const QString format = QStringLiteral("%.%1f").arg(decimals) + suffix;
    // Short value labels leave the day axis too little room left of the plot for its first
    // label, which the axis then hides: widen them with blanks (labels are rich text).
    const int longest =
        static_cast<int>(std::max(QString::asprintf(qPrintable(format), lo).size(),
                                  QString::asprintf(qPrintable(format), hi).size()));
    m_valueAxis->setLabelFormat(QStringLiteral("&nbsp;").repeated(std::max(0, 2 * (6 - longest))) +
                                format);
}

void ChartScene::updateDayAxis()
{
    for (const QString &label : m_dayAxis->categoriesLabels())
        m_dayAxis->remove(label);
    const double span = m_last - m_first;
    m_dayAxis->setStartValue(m_first - span * 1e-6);
    m_dayAxis->setRange(m_first, m_last);
    if (m_values.empty())
        return;

    // Member 23 spaces the labels of the whole range; a zoomed range keeps about as many labels.
    // Never closer than the labels' width.
    const double suggested =
        (!isZoomed() && m_labelSpacing > 0) ? m_labelSpacing : span / labelsPerAxis;
    const double fit = span / std::max(2, plotWidth() / minLabelPixels);
    const double spacing = std::max({suggested, fit, 1.0});

    const auto n = static_cast<std::ptrdiff_t>(m_values.size());
    std::ptrdiff_t previous = -1;
    QStringList used;
    for (auto k = static_cast<std::ptrdiff_t>(std::ceil(m_first / spacing - 1e-9));; ++k) {
        const auto i = static_cast<std::ptrdiff_t>(std::llround(static_cast<double>(k) * spacing));
        if (static_cast<double>(i) > m_last + 1e-9 || i >= n)
            break;
        if (static_cast<double>(i) < m_first - 1e-9 || i <= previous)
            continue;
        previous = i;
        // The axis wants distinct labels; the same day of another year gets an invisible mark.
        QString label = m_labels[static_cast<std::size_t>(i)];
        while (used.contains(label))
            label += QChar(0x200B);
        used.append(label);
        m_dayAxis->append(label, static_cast<double>(i));
    }
}

void ChartScene::updateEmptyText()
{
    const bool empty = m_loaded && m_reduced.empty();
    m_emptyText->setVisible(empty);
    if (empty) {
        const QRectF plot = m_chart->plotArea();
        const QRectF text = m_emptyText->boundingRect();
        m_emptyText->setPos(plot.center() - text.center());
    }
}

QStringList ChartScene::dayAxisLabels() const
{
    QStringList labels = m_dayAxis->categoriesLabels();
    for (QString &l : labels)
        l.remove(QChar(0x200B));
    return labels;
}

QString ChartScene::title() const
{
    return m_chart->title();
}

std::optional<int> ChartScene::nearestPoint(double x) const
{
    if (m_values.empty())
        return std::nullopt;
    const auto n = static_cast<std::ptrdiff_t>(m_values.size());
    const auto at = std::clamp<std::ptrdiff_t>(std::llround(x), 0, n - 1);
    // The nearest point with a value, searching outwards.
    for (std::ptrdiff_t d = 0; d < n; ++d) {
        for (std::ptrdiff_t i : {at - d, at + d})
            if (i >= 0 && i < n && !std::isnan(m_values[static_cast<std::size_t>(i)]))
                return static_cast<int>(i);
        if (at - d < 0 && at + d >= n)
            break;
    }
    return std::nullopt;
}

QString ChartScene::formatValue(double v) const
{
    if (m_style == ChartControl::PercentStyle)
        return QString::number(v, 'f', 2) + QLatin1Char('%');
    return QString::number(v, 'f', std::abs(v) < 100 ? 4 : 2);
}

QString ChartScene::describePoint(int i) const
{
    return pointLabel(i) + QStringLiteral("   ") + formatValue(pointValue(i));
}

QImage ChartScene::renderImage(const ChartControl &control, const QSize &size)
{
    QGraphicsScene scene;
    ChartScene drawingScene; // goes before the graphics scene, which then deletes the chart
    ChartScene *drawing = &drawingScene;
    scene.addItem(drawing->chart());
    drawing->chart()->resize(size);
    if (control.drawingState() == ChartControl::Cleared)
        drawing->clear();
    else
        drawing->load(control);
    // Lay out now (no event loop runs here); the plot's width fixes the reduction.
    for (int pass = 0; pass < 3; ++pass) {
        drawing->chart()->layout()->activate();
        if (!drawing->m_loaded || drawing->plotWidth() == drawing->m_reducedWidth)
            break;
        drawing->refresh();
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, drawing->m_antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    return image;
}

} // namespace korvane::instrument
