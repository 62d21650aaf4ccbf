/*
 * Draws day-by-day series into a Qt Charts chart and keeps the axes, fills, year lines and
 * read-out texts in step with the visible range. Data enters through load or setData, which show
 * the full range, and each range change runs refresh: the series are thinned to the plot's width,
 * the axes rebuilt and the series filled. The thinned points in m_parts feed the value axis, the
 * drawing and the empty-chart message, so they must be current before those run. A new plot size
 * leads back to refresh, and m_refreshing keeps that from nesting.
 */
#include "instrument/chartview/chartscene.h"

#include "core/formats.h"
#include "core/widgets/contrast.h"
#include "instrument/chartlogic/chartcontrol.h"
#include "instrument/chartlogic/minmaxreduction.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace korvane::instrument {

namespace {

// Palette 1 (member 43): calm colours that read well on white and in print.
const QColor lineColour(0x1f, 0x5f, 0xb4);
const QColor percentColour(0x00, 0x79, 0x6b);
const QColor moneyLineColour(0x45, 0x5a, 0x64, 210);
// The fourth number is the opacity out of 255: at 150 the grid shows through a filled area, while
// the bars at 215 are more solid.
const QColor aboveFill(0x2e, 0x9d, 0x4f, 150);
const QColor belowFill(0xd3, 0x2f, 0x2f, 150);
const QColor aboveBar(0x2e, 0x9d, 0x4f, 215);
const QColor belowBar(0xd3, 0x2f, 0x2f, 215);

// The colours around the data: white as printed, or dark on a dark desktop. A series' own colour
// is drawn in its nearest shade that stands out from the plot.
struct FrameColours {
    // Both palettes below fill these by position, so a colour added or moved here must be added or
    // moved in each of them. The muted colour serves the empty-chart message and mutedTextColour.
    QColor background, plot, grid, year, axis, label, muted, zero;
};
const FrameColours lightFrame{Qt::white,
                              QColor(0xfb, 0xfc, 0xfd),
                              QColor(0xe3, 0xe6, 0xea),
                              QColor(0xb4, 0xbb, 0xc3),
                              QColor(0x9e, 0xa4, 0xab),
                              QColor(0x33, 0x3a, 0x40),
                              QColor(0x5f, 0x66, 0x6d),
                              QColor(0x61, 0x61, 0x61)};
const FrameColours darkFrame{QColor(0x26, 0x29, 0x2c), QColor(0x1e, 0x21, 0x24),
                             QColor(0x36, 0x3b, 0x41), QColor(0x5a, 0x61, 0x69),
                             QColor(0x73, 0x7a, 0x82), QColor(0xd8, 0xdc, 0xe0),
                             QColor(0xa6, 0xad, 0xb4), QColor(0xa0, 0xa4, 0xa8)};
// A line reads against the plot from this contrast on (the guidelines' figure for graphics).
constexpr double seriesContrast = 3.0;

const FrameColours &frameOf(bool dark)
{
    return dark ? darkFrame : lightFrame;
}

QColor seriesColour(const QColor &colour, bool dark)
{
    return core::readableOn(colour, frameOf(dark).plot, seriesContrast);
}

// Labels closer than this overlap at the axis font.
constexpr int minLabelPixels = 72;
// The number of labels aimed at when the chart asks for no spacing. On plots narrower than 15 x 72
// = 1080 pixels the width of the labels limits the number first.
constexpr int labelsPerAxis = 15;
// Stands in for the plot's width until the chart has been laid out.
constexpr int fallbackPlotWidth = 800;
// Value labels narrower than this leave the day axis too little room left of the plot for its
// first label, which the axis then hides.
constexpr int minValueLabelChars = 6;
// Above the series that Qt Charts draws, below the read-out.
constexpr double seriesAbove = 15;

// A cosmetic pen keeps its width in pixels whatever transform the chart is painted with.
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

// A category axis wants distinct labels: the same text again gets an invisible mark.
QString distinct(QString label, QStringList &used)
{
    // One more mark is added for each repeat: a third "Jan" carries two. The caller keeps one list
    // per axis and rebuild, so marks do not build up between refreshes.
    while (used.contains(label))
        label += QChar(0x200B);
    used.append(label);
    return label;
}

// The labels as read: without the marks that keep them distinct or the blanks that widen them.
QStringList withoutMarks(QStringList labels)
{
    for (QString &l : labels) {
        l.remove(QChar(0x200B));
        qsizetype blanks = 0;
        while (blanks < l.size() && l.at(blanks) == QChar(0x00A0))
            ++blanks;
        l.remove(0, blanks);
    }
    return labels;
}

void emptyAxis(QCategoryAxis *axis)
{
    // The labels come back as a list of their own, so removing categories does not disturb the
    // loop.
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
}

} // namespace

// The Qt objects that draw one series of the data, and the thinned points they are filled from.
// The area series and the line are owned by the chart once added; the pointers here only refer to
// them. A part is kept when the data has fewer series and is hidden until needed again.
struct ChartScene::Part {
    QLineSeries *line = nullptr;
    QAreaSeries *above = nullptr;
    QAreaSeries *below = nullptr;
    QLineSeries *aboveUpper = nullptr, *aboveLower = nullptr;
    QLineSeries *belowUpper = nullptr, *belowLower = nullptr;
    // Written by reduceParts and read by the value axis, the drawing and the empty-chart message;
    // empty for a part without a series.
    std::vector<QPointF> reduced;
};

// The axes join the chart before any series is attached to them, and the zero line joins before
// the parts. The zero line and the message must exist before applyFrameColours, which uses both.
ChartScene::ChartScene(QObject *parent) : QObject(parent), m_chart(new QChart)
{
    m_chart->legend()->hide();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->setBackgroundRoundness(0);
    m_chart->setDropShadowEnabled(false);
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->setMargins(QMargins(14, 2, 24, 4)); // room for the last day label
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);

    m_dayAxis = new QCategoryAxis;
    m_valueAxis = new QCategoryAxis;
    for (QCategoryAxis *axis : {m_dayAxis, m_valueAxis}) {
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        QFont f = axis->labelsFont();
        f.setPointSizeF(8);
        axis->setLabelsFont(f);
    }
    m_chart->addAxis(m_dayAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);

    m_zeroLine = new QLineSeries;
    m_chart->addSeries(m_zeroLine);
    m_zeroLine->attachAxis(m_dayAxis);
    m_zeroLine->attachAxis(m_valueAxis);
    // From here on there is at least one part, whose line placeYearMarks needs to turn days into
    // pixels.
    part(0);

    m_emptyText = new QGraphicsSimpleTextItem(QStringLiteral("No data to chart"), m_chart);
    m_emptyText->setZValue(10);
    applyFrameColours();

    connect(m_chart, &QChart::plotAreaChanged, this, [this] {
        // Thinning and tick count depend on the plot's size, so only a new size calls for a
        // refresh. The changes that refresh itself causes are ignored, or the two would call each
        // other again and again. The lines and the message are placed in any case, as the plot may
        // move without changing size.
        if (m_loaded && !m_refreshing &&
            (plotWidth() != m_reducedWidth || plotHeight() != m_reducedHeight))
            refresh();
        placeYearMarks();
        updateEmptyText();
    });
    clear();
}

// A chart that was put into a graphics scene belongs to that scene and is deleted with it; only a
// chart without a scene is deleted here.
ChartScene::~ChartScene()
{
    if (m_chart && !m_chart->scene())
        delete m_chart;
}

// Returns the k-th part, creating it and those before it on first use. New series start hidden,
// and setData shows the ones its data needs.
ChartScene::Part &ChartScene::part(std::size_t k)
{
    while (m_parts.size() <= k) {
        Part p;
        p.aboveUpper = new QLineSeries;
        p.aboveLower = new QLineSeries;
        p.belowUpper = new QLineSeries;
        p.belowLower = new QLineSeries;
        p.above = new QAreaSeries(p.aboveUpper, p.aboveLower);
        p.below = new QAreaSeries(p.belowUpper, p.belowLower);
        // An area series does not own its edges: tie them to it so they go with the chart.
        for (QLineSeries *edge : {p.aboveUpper, p.aboveLower})
            edge->setParent(p.above);
        for (QLineSeries *edge : {p.belowUpper, p.belowLower})
            edge->setParent(p.below);
        p.above->setPen(Qt::NoPen);
        p.below->setPen(Qt::NoPen);
        p.line = new QLineSeries;
        // The fills first, so that every line is drawn over them.
        for (QAbstractSeries *s :
             {static_cast<QAbstractSeries *>(p.above), static_cast<QAbstractSeries *>(p.below),
              static_cast<QAbstractSeries *>(p.line)}) {
            // A series can only be attached to axes of the chart it already belongs to, so adding
            // comes first.
            m_chart->addSeries(s);
            s->attachAxis(m_dayAxis);
            s->attachAxis(m_valueAxis);
            s->setVisible(false);
        }
        m_parts.push_back(p);
    }
    return m_parts[k];
}

void ChartScene::clear()
{
    // With this off, a change of the plot's size no longer triggers a refresh, and the empty-chart
    // message stays hidden: a cleared chart is blank, while a loaded one without values says so.
    m_loaded = false;
    m_data = ChartData{};
    for (Part &p : m_parts) {
        p.reduced.clear();
        emptySeries(p);
    }
    // This goes through the chart's own list so that the zero line is hidden too.
    for (QAbstractSeries *s : m_chart->series())
        s->setVisible(false);
    m_dayAxis->setVisible(false);
    m_valueAxis->setVisible(false);
    m_chart->setTitle(QString());
    m_yearMarks.clear();
    placeYearMarks();
    updateEmptyText();
}

// The line colours are worked out again from the colours in the data, not from the pens in use, so
// switching back and forth does not shift them. No refresh is needed, as nothing moves.
void ChartScene::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    applyFrameColours();
    for (std::size_t k = 0; k < m_data.series.size() && k < m_parts.size(); ++k)
        m_parts[k].line->setPen(
            pen(seriesColour(m_data.series[k].colour, m_dark), m_data.series[k].width));
}

QColor ChartScene::mutedTextColour() const
{
    return frameOf(m_dark).muted;
}

void ChartScene::applyFrameColours()
{
    const FrameColours &c = frameOf(m_dark);
    m_chart->setBackgroundBrush(c.background);
    m_chart->setPlotAreaBackgroundBrush(c.plot);
    m_chart->setTitleBrush(c.label);
    for (QCategoryAxis *axis : {m_dayAxis, m_valueAxis}) {
        axis->setLinePen(pen(c.axis, 1));
        axis->setGridLinePen(pen(c.grid, 1));
        axis->setLabelsBrush(c.label);
    }
    m_zeroLine->setPen(pen(c.zero, 1, Qt::DashLine));
    m_emptyText->setBrush(c.muted);
    // Hidden lines of the pool are recoloured as well, since placeYearMarks sets a pen only when
    // it creates a line.
    for (QGraphicsLineItem *line : m_yearLines)
        line->setPen(pen(c.year, 1));
}

// The scale multiplies the point size of the data's title and stays in force for later data: 11
// points at 1.5 give 16.5. Zero and negative scales are ignored.
void ChartScene::setTitleScale(qreal scale)
{
    if (scale <= 0 || scale == m_titleScale)
        return;
    m_titleScale = scale;
    applyTitleFont();
}

void ChartScene::applyTitleFont()
{
    QFont titleFont = m_chart->titleFont();
    titleFont.setPointSizeF(m_data.titlePointSize * m_titleScale);
    titleFont.setBold(true);
    // An equal font is not set again, which spares the chart needless work.
    if (titleFont != m_chart->titleFont())
        m_chart->setTitleFont(titleFont);
}

void ChartScene::setLocale(const QLocale &locale)
{
    if (locale == m_locale)
        return;
    m_locale = locale;
    // The tick texts depend on the locale and their width moves the plot's edge, so a full refresh
    // is needed.
    if (m_loaded)
        refresh();
}

// Translates a control's settings into ChartData, so that both ways of filling the chart meet in
// setData.
void ChartScene::load(const ChartControl &control)
{
    const int style = control.styleCode();
    const bool percent = style == ChartControl::PercentStyle;
    const bool money = style == ChartControl::MoneyStyle;
    ChartData data;
    ChartSeries series;
    series.kind = money ? ChartSeries::Kind::Bars : ChartSeries::Kind::Line;
    series.values = control.values();
    // Percent values are drawn as 0 to 100 but formatted as fractions: 0.05 is stored as 5, and
    // valueScale of 100 divides it back to 0.05 before it becomes text.
    if (percent)
        for (double &v : series.values)
            v *= 100.0;
    series.colour = money ? moneyLineColour : percent ? percentColour : lineColour;
    series.width = money ? 0.9 : 1.8;
    data.series.push_back(std::move(series));
    data.labels = control.labels();
    data.dates = control.dates();
    data.format = ValueFormat::ofGrid(control.valueFormat().value_or(
        percent ? core::NumberFormat::Percent : core::NumberFormat::None));
    data.valueScale = percent ? 100.0 : 1.0;
    data.zeroBaseline = control.zeroBaseline();
    // The cross-hair is on unless the control sets it to 0; antialiasing follows the same rule.
    data.crosshair =
        !control.isSet(ChartControl::Crosshair) || control.member(ChartControl::Crosshair) != 0;
    data.antialiasing = !control.isSet(ChartControl::Antialiasing) ||
                        control.member(ChartControl::Antialiasing) != 0;
    data.labelSpacing = control.memberDouble(ChartControl::LabelSpacing);
    // These limits are in drawn units, so for a percent chart 50 means fifty percent;
    // updateValueAxis divides them by the value scale.
    data.axisMinimum = control.memberDouble(ChartControl::AxisMinimum);
    data.axisMaximum = control.memberDouble(ChartControl::AxisMaximum);
    const std::int64_t size = control.member(ChartControl::TitleFontSize);
    // Sizes from 5 to 39 are taken, and anything else falls back to 11 points.
    data.titlePointSize = size > 4 && size < 40 ? static_cast<int>(size) : 11;
    data.title = control.title();
    setData(std::move(data));
}

// Takes over the data, prepares one part per series and shows the whole range. Title and
// visibility are set first, because the layout depends on the one and drawPart on the other.
void ChartScene::setData(ChartData chartData)
{
    m_data = std::move(chartData);
    applyTitleFont();
    m_chart->setTitle(m_data.title);

    // The loop also covers parts left from earlier data with more series: they get no series, so
    // their old points are dropped and they are hidden.
    for (std::size_t k = 0; k < std::max(m_parts.size(), m_data.series.size()); ++k) {
        Part &p = part(k);
        const ChartSeries *s = k < m_data.series.size() ? &m_data.series[k] : nullptr;
        p.reduced.clear();
        p.line->setVisible(s != nullptr);
        if (s)
            p.line->setPen(pen(seriesColour(s->colour, m_dark), s->width));
        const bool fill =
            s && s->kind != ChartSeries::Kind::Line && s->kind != ChartSeries::Kind::Steps;
        p.above->setVisible(fill);
        p.below->setVisible(fill);
    }
    // Fills and bars start from zero, so the line is shown for them even if the data does not ask
    // for it.
    m_zeroLine->setVisible(hasFill() || m_data.zeroBaseline);
    // This must come before the range is set, as refresh returns at once while nothing is loaded.
    m_loaded = true;
    showAllPoints();
}

bool ChartScene::hasFill() const
{
    return std::any_of(m_data.series.begin(), m_data.series.end(), [](const ChartSeries &s) {
        return s.kind == ChartSeries::Kind::Area || s.kind == ChartSeries::Kind::Bars;
    });
}

bool ChartScene::isZoomed() const
{
    // With a single day the full range ends at 0 while -1 to 1 is shown, which counts as not
    // zoomed.
    const double full = std::max(static_cast<double>(m_data.days()), 1.0) - 1;
    return m_loaded && (m_first > 0 || m_last < full);
}

void ChartScene::showAllPoints()
{
    const double n = static_cast<double>(m_data.days());
    // One day would give a range without width; -1 to 1 puts it in the middle of the plot.
    if (n <= 1)
        setVisibleRange(-1, 1);
    else
        setVisibleRange(0, n - 1);
}

// Accepts the ends in either order and fits them to the data. The width of the range is kept where
// possible and the range is moved, not cut: with 100 days, 90 to 120 becomes 69 to 99.
void ChartScene::setVisibleRange(double first, double last)
{
    if (last < first)
        std::swap(first, last);
    const double n = static_cast<double>(m_data.days());
    if (n > 1) {
        const double full = n - 1;
        // At least two days' distance stays visible, or all there is: with two days the full
        // distance is 1, and the inner minimum keeps the lower limit from passing the upper one.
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

// A plot under 10 pixels wide has not been laid out properly yet, so a usual width is assumed.
// plotHeight has no such fallback, and its users check for small values.
int ChartScene::plotWidth() const
{
    const int w = static_cast<int>(m_chart->plotArea().width());
    return w >= 10 ? w : fallbackPlotWidth;
}

int ChartScene::plotHeight() const
{
    return static_cast<int>(m_chart->plotArea().height());
}

int ChartScene::drawnPointCount() const
{
    return m_parts.empty() ? 0 : static_cast<int>(m_parts.front().reduced.size());
}

// Rebuilds the picture for the current range and plot size. Each step uses what the ones before it
// left behind: thinned points, then axes, then a settled layout, then the filled series and the
// marks placed on them.
void ChartScene::refresh()
{
    if (!m_loaded)
        return;
    m_refreshing = true;
    // Qt Charts lays out (and strokes) every point of a series again at each change of an axis
    // or of the plot's size: the series are emptied while those change and filled once after.
    for (Part &p : m_parts)
        emptySeries(p);
    int width = plotWidth();
    reduceParts(width);

    // With nothing to draw the axes would only show made-up scales.
    const bool any = std::any_of(m_parts.begin(), m_parts.end(),
                                 [](const Part &p) { return !p.reduced.empty(); });
    m_dayAxis->setVisible(any);
    m_valueAxis->setVisible(any);
    // The axes shown, and then their new labels, move the plot's edges: the chart is laid out
    // at once, so that the ticks fit the plot's final height and the points its final width.
    settleLayout();
    // The value axis goes first, because the width of its labels sets the plot's left edge and so
    // the room the day labels have.
    updateValueAxis();
    updateDayAxis();
    settleLayout();
    // The value axis need not be worked out again here: thinning keeps the lowest and highest
    // value of the rows at any width, so its limits would come out the same.
    if (plotWidth() != width) {
        width = plotWidth();
        reduceParts(width);
        updateDayAxis();
    }
    // These sizes tell the plot-area handler and renderImage whether the drawn points still fit
    // the plot.
    m_reducedWidth = width;
    m_reducedHeight = plotHeight();
    if (m_zeroLine->isVisible())
        m_zeroLine->replace(QList<QPointF>{QPointF(m_first, 0), QPointF(m_last, 0)});
    // Reset here and set again by drawPart if any series is drawn as bars.
    m_bars = false;
    for (std::size_t k = 0; k < m_data.series.size(); ++k)
        drawPart(part(k), m_data.series[k], width);
    updateYearMarks();
    updateEmptyText();
    // Lowered before the signal goes out, so that a listener finds the new picture finished and
    // may itself change the range.
    m_refreshing = false;
    emit visibleRangeChanged(m_first, m_last);
}

// Parts beyond the data's series are left alone; setData has already emptied them.
void ChartScene::reduceParts(int width)
{
    for (std::size_t k = 0; k < m_data.series.size(); ++k)
        part(k).reduced = reduceMinMax(m_data.series[k].values, m_first, m_last, width);
}

void ChartScene::settleLayout()
{
    // Qt would otherwise put the layout off until events are handled, and the plot area read next
    // would still be the old one.
    if (QGraphicsLayout *layout = m_chart->layout())
        layout->activate();
}

void ChartScene::emptySeries(Part &p)
{
    for (QXYSeries *series : {p.line, p.aboveUpper, p.aboveLower, p.belowUpper, p.belowLower})
        if (series->count() > 0)
            series->clear();
}

// Turns the thinned points of a part into the edges of its two fills and its line, according to
// the kind of series. A vector left empty here clears the matching Qt series.
void ChartScene::drawPart(Part &p, const ChartSeries &s, int width)
{
    const bool bars =
        s.kind == ChartSeries::Kind::Bars && instrument::drawsBars(m_first, m_last, width);
    std::vector<QPointF> above, below, line;
    if (bars) {
        // A rectangle a day between zero and the value: few enough days that each is seen.
        m_bars = true;
        const double half = barShare / 2;
        above.reserve(4 * p.reduced.size());
        below.reserve(4 * p.reduced.size());
        for (const QPointF &q : p.reduced) {
            const double up = std::max(q.y(), 0.0), down = std::min(q.y(), 0.0);
            // Each day adds a box to both fills, one of them flat: a value of 5 gives a box from 0
            // to 5 above and one without height below. Both fills thus keep the same x positions
            // and can share one base line.
            for (auto [edge, value] : {std::pair{&above, up}, std::pair{&below, down}}) {
                edge->emplace_back(q.x() - half, 0);
                edge->emplace_back(q.x() - half, value);
                edge->emplace_back(q.x() + half, value);
                edge->emplace_back(q.x() + half, 0);
            }
        }
    } else if (s.kind == ChartSeries::Kind::Area || s.kind == ChartSeries::Kind::Bars) {
        // Fill between the line and zero, split where the line crosses zero.
        above.reserve(p.reduced.size() + 16);
        below.reserve(p.reduced.size() + 16);
        for (std::size_t k = 0; k < p.reduced.size(); ++k) {
            const QPointF q = p.reduced[k];
            if (k > 0) {
                const QPointF r = p.reduced[k - 1];
                // From (3, 2) to (4, -6) the line crosses zero at 3 + (-2 x 1) / -8 = 3.25.
                // Without a point there, both fills would slope across the whole day and leave the
                // line. A value of exactly zero needs none, as it already lies on the base.
                if ((r.y() > 0 && q.y() < 0) || (r.y() < 0 && q.y() > 0)) {
                    const double x = r.x() + (0 - r.y()) * (q.x() - r.x()) / (q.y() - r.y());
                    above.emplace_back(x, 0);
                    below.emplace_back(x, 0);
                }
            }
            above.emplace_back(q.x(), std::max(q.y(), 0.0));
            below.emplace_back(q.x(), std::min(q.y(), 0.0));
        }
        // Dense bars become a filled area alone; an area keeps its line.
        if (s.kind == ChartSeries::Kind::Area)
            line = p.reduced;
    } else if (s.kind == ChartSeries::Kind::Steps) {
        // The former value is carried to the next day before the jump: (3, 2) and (4, 5) become
        // (3, 2), (4, 2), (4, 5).
        line.reserve(2 * p.reduced.size());
        for (std::size_t k = 0; k < p.reduced.size(); ++k) {
            if (k > 0)
                line.emplace_back(p.reduced[k].x(), p.reduced[k - 1].y());
            line.push_back(p.reduced[k]);
        }
    } else {
        line = p.reduced;
    }
    // setData shows the fills only for areas and bars, so lines and steps skip this block.
    if (p.above->isVisible()) {
        QList<QPointF> base;
        // The base runs along zero between the outermost x positions, which are the same in both
        // fills. Without points it stays empty.
        if (!above.empty())
            base = {QPointF(above.front().x(), 0), QPointF(above.back().x(), 0)};
        p.above->setBrush(bars ? aboveBar : aboveFill);
        p.below->setBrush(bars ? belowBar : belowFill);
        p.aboveUpper->replace(toList(above));
        p.aboveLower->replace(base);
        p.belowUpper->replace(toList(below));
        p.belowLower->replace(base);
    }
    p.line->replace(toList(line));
}

// Fits the value axis to the thinned points, not to all the data, so zooming in also stretches the
// values. The axis is computed in the units of the format and multiplied back into drawn units
// when it is set.
void ChartScene::updateValueAxis()
{
    double lo = 0, hi = 0;
    bool any = false;
    for (const Part &p : m_parts)
        for (const QPointF &q : p.reduced) {
            // The neighbours just outside the range count too, since the line is drawn towards
            // them at the plot's edges.
            if (q.x() < m_first - 1 || q.x() > m_last + 1)
                continue;
            lo = any ? std::min(lo, q.y()) : q.y();
            hi = any ? std::max(hi, q.y()) : q.y();
            any = true;
        }
    // Ticks are worked out in the values' own units, where the format's steps are whole.
    const double scale = m_data.valueScale > 0 ? m_data.valueScale : 1.0;
    // The axis shortens a label to "..." where the plot's height shared by the ticks and the
    // axis's start leaves less than the label's height besides a padding of 4 above and below.
    const double plotHeight = m_chart->plotArea().height();
    const double labelHeight = QFontMetricsF(m_valueAxis->labelsFont()).height() + 9;
    const int maxTicks =
        plotHeight >= 10 ? std::clamp(static_cast<int>(plotHeight / labelHeight) - 1, 1, 7) : 7;
    // With a plot 100 pixels high and 20 per label, 100 / 20 - 1 = 4 ticks are allowed. A range
    // set by the data replaces the measured one only if its minimum is below its maximum.
    const ValueScale axis = valueScale(lo / scale, hi / scale, m_data.zeroBaseline || hasFill(),
                                       smallestStep(m_data.format), maxTicks,
                                       m_data.axisMinimum / scale, m_data.axisMaximum / scale);

    // A category axis skips a label it already has and an end value not above the last one, so the
    // old categories must go before new ones are appended in increasing order.
    emptyAxis(m_valueAxis);
    QStringList texts;
    int longest = 0;
    for (double tick : axis.ticks) {
        // The chart reads labels as HTML, so characters such as "<" and "&" are escaped to show as
        // they are.
        texts.append(valueText(tick, m_data.format, m_locale).toHtmlEscaped());
        longest = std::max(longest, static_cast<int>(texts.back().size()));
    }
    // The first tick may lie on the axis's start, and a category must end above it.
    m_valueAxis->setStartValue((axis.low - (axis.high - axis.low) * 1e-6) * scale);
    m_valueAxis->setRange(axis.low * scale, axis.high * scale);
    // If the longest text has 3 characters, each label gets 2 x (6 - 3) = 6 no-break blanks in
    // front; from 6 characters on there are none. valueAxisLabels takes them off again.
    const QString padding(std::max(0, 2 * (minValueLabelChars - longest)), QChar(0x00A0));
    QStringList used;
    for (std::size_t k = 0; k < axis.ticks.size(); ++k)
        m_valueAxis->append(distinct(padding + texts[static_cast<qsizetype>(k)], used),
                            axis.ticks[k] * scale);
}

// A label given by the data wins over its date, and a day with neither gets an empty text.
QString ChartScene::dayText(std::size_t i) const
{
    if (i < m_data.labels.size())
        return m_data.labels[i];
    return i < m_data.dates.size() ? core::formatDayMonth(m_data.dates[i]) : QString();
}

// Rebuilds the day labels for the visible range from the plot's current width, so it has to run
// again whenever that width changes.
void ChartScene::updateDayAxis()
{
    emptyAxis(m_dayAxis);
    const double span = m_last - m_first;
    // The start lies a hair before the range, because a first label exactly on m_first must end
    // above it to be accepted.
    m_dayAxis->setStartValue(m_first - span * 1e-6);
    m_dayAxis->setRange(m_first, m_last);
    const std::size_t days = m_data.days();
    if (days == 0)
        return;

    // A dated chart is labelled by its dates: years, months or days, as many as fit.
    if (std::any_of(m_data.dates.begin(), m_data.dates.end(),
                    [](const QDate &d) { return d.isValid(); })) {
        const QFontMetricsF metrics(m_dayAxis->labelsFont());
        const DayTicks ticks = dayTicks(
            m_data.dates, m_first, m_last, plotWidth(),
            [&](const QString &text) { return metrics.horizontalAdvance(text); }, metrics.height(),
            m_locale);
        QStringList used;
        for (const DayTick &tick : ticks.ticks)
            m_dayAxis->append(distinct(tick.text.toHtmlEscaped(), used),
                              static_cast<double>(tick.point));
        return;
    }

    // Member 23 spaces the labels of the whole range; a zoomed range keeps about as many labels.
    // Never closer than the labels' width.
    const double suggested =
        (!isZoomed() && m_data.labelSpacing > 0) ? m_data.labelSpacing : span / labelsPerAxis;
    // A plot of 800 pixels has room for 800 / 72 = 11 labels. Over a span of 99 days that makes 9
    // days, which beats the 6.6 suggested by 15 labels, so the labels stand 9 days apart.
    const double fit = span / std::max(2, plotWidth() / minLabelPixels);
    double spacing = std::max({suggested, fit, 1.0});
    // Labels a few days apart keep whole days between them, or some would stand a day closer.
    if (spacing < 10)
        spacing = std::ceil(spacing - 1e-9);

    const auto n = static_cast<std::ptrdiff_t>(days);
    // Starting at -1 also drops negative days, as in a single-day chart that is shown from -1 to
    // 1.
    std::ptrdiff_t previous = -1;
    QStringList used;
    // Labels sit at multiples of the spacing counted from day 0, so they stay on the same days
    // while a range of fixed width is moved. A spacing of 12.4 gives days 0, 12, 25 and 37, each
    // rounded on its own so that the error does not grow.
    for (auto k = static_cast<std::ptrdiff_t>(std::ceil(m_first / spacing - 1e-9));; ++k) {
        const auto i = static_cast<std::ptrdiff_t>(std::llround(static_cast<double>(k) * spacing));
        if (static_cast<double>(i) > m_last + 1e-9 || i >= n)
            break;
        if (static_cast<double>(i) < m_first - 1e-9 || i <= previous)
            continue;
        previous = i;
        m_dayAxis->append(distinct(dayText(static_cast<std::size_t>(i)).toHtmlEscaped(), used),
                          static_cast<double>(i));
    }
}

void ChartScene::updateYearMarks()
{
    const QFont font = m_dayAxis->labelsFont();
    // The width of four digits plus one font size as a gap is what a year is taken to need.
    const double labelPixels =
        QFontMetricsF(font).horizontalAdvance(QStringLiteral("0000")) + font.pointSizeF();
    m_yearMarks = instrument::yearMarks(m_data.dates, m_first, m_last, plotWidth(), labelPixels);
    placeYearMarks();
}

// Puts a vertical line at each year mark. It only reads m_yearMarks and the current layout, so it
// can be called after any move of the plot without working the marks out again.
void ChartScene::placeYearMarks()
{
    // Lines only: the day axis names the years.
    const std::size_t shown = m_loaded ? m_yearMarks.size() : 0;
    // Lines are created when more are needed and never removed; the surplus is hidden below and
    // used again later.
    while (m_yearLines.size() < shown) {
        auto *line = new QGraphicsLineItem(m_chart);
        line->setPen(pen(frameOf(m_dark).year, 1));
        line->setZValue(seriesAbove);
        m_yearLines.push_back(line);
    }
    const QRectF plot = m_chart->plotArea();
    QLineSeries *axisSeries = m_parts.empty() ? nullptr : m_parts.front().line;
    for (std::size_t k = 0; k < m_yearLines.size(); ++k) {
        QGraphicsLineItem *line = m_yearLines[k];
        // This also keeps the index within m_yearMarks, which may be shorter than the pool of
        // lines.
        if (k >= shown || !axisSeries) {
            line->hide();
            continue;
        }
        // The chart maps a point through the axes of a given series, and the first part's line is
        // attached to both. The y of 0 has no effect, as only x is used.
        const double x =
            m_chart
                ->mapToPosition(QPointF(static_cast<double>(m_yearMarks[k].point), 0), axisSeries)
                .x();
        line->setLine(x, plot.top(), x, plot.bottom());
        line->show();
    }
}

void ChartScene::updateEmptyText()
{
    const bool empty = m_loaded && std::all_of(m_parts.begin(), m_parts.end(),
                                               [](const Part &p) { return p.reduced.empty(); });
    m_emptyText->setVisible(empty);
    if (empty) {
        const QRectF plot = m_chart->plotArea();
        const QRectF text = m_emptyText->boundingRect();
        // The text's own centre is subtracted because its bounding box need not start at the
        // item's origin.
        m_emptyText->setPos(plot.center() - text.center());
    }
}

QStringList ChartScene::dayAxisLabels() const
{
    return withoutMarks(m_dayAxis->categoriesLabels());
}

QStringList ChartScene::valueAxisLabels() const
{
    return withoutMarks(m_valueAxis->categoriesLabels());
}

QString ChartScene::title() const
{
    return m_chart->title();
}

// Covers all days of every series whatever the zoom, in drawn units, so a percent chart gives 5
// for five percent. NaN and infinite values are skipped, and without any finite value there is no
// range.
std::optional<std::pair<double, double>> ChartScene::valueRange() const
{
    std::optional<std::pair<double, double>> range;
    for (const ChartSeries &s : m_data.series)
        for (double v : s.values) {
            if (!std::isfinite(v))
                continue;
            if (!range)
                range = std::make_pair(v, v);
            range->first = std::min(range->first, v);
            range->second = std::max(range->second, v);
        }
    return range;
}

// Looks at the first series only, the one the read-out's dot follows, and accepts an x outside the
// data by starting from the nearest end.
std::optional<int> ChartScene::nearestPoint(double x) const
{
    if (m_data.series.empty() || m_data.series.front().values.empty())
        return std::nullopt;
    const std::vector<double> &values = m_data.series.front().values;
    const auto n = static_cast<std::ptrdiff_t>(values.size());
    const auto at = std::clamp<std::ptrdiff_t>(std::llround(x), 0, n - 1);
    // The nearest point with a value, searching outwards.
    for (std::ptrdiff_t d = 0; d < n; ++d) {
        // From x = 4.6 the search starts at day 5 and goes on with 4, 6, 3 and 7, so of two days
        // equally far away the earlier one wins.
        for (std::ptrdiff_t i : {at - d, at + d})
            if (i >= 0 && i < n && !std::isnan(values[static_cast<std::size_t>(i)]))
                return static_cast<int>(i);
        if (at - d < 0 && at + d >= n)
            break;
    }
    return std::nullopt;
}

// The value is in drawn units, as it is plotted. An index outside the first series, or a chart
// without series, throws std::out_of_range.
double ChartScene::pointValue(int i) const
{
    return m_data.series.at(0).values.at(static_cast<std::size_t>(i));
}

QString ChartScene::pointLabel(int i) const
{
    return dayText(static_cast<std::size_t>(i));
}

// Builds the read-out for one day: its date or label, then the value of every series that has one
// there. An index outside the data, a negative one included, gives an empty text, since the cast
// makes it larger than any size.
QString ChartScene::describePoint(int i) const
{
    const auto at = static_cast<std::size_t>(i);
    const bool dated = at < m_data.dates.size() && m_data.dates[at].isValid();
    QString text = dated ? chartDateText(m_data.dates[at], m_locale) : pointLabel(i);
    const double scale = m_data.valueScale > 0 ? m_data.valueScale : 1.0;
    for (const ChartSeries &s : m_data.series) {
        if (at >= s.values.size() || std::isnan(s.values[at]))
            continue;
        text += QStringLiteral("   ");
        if (m_data.series.size() > 1)
            text += s.name + QLatin1Char(' ');
        // Dividing by the scale turns the drawn value back into the one the format expects, as on
        // the value axis.
        text += valueText(s.values[at] / scale, m_data.format, m_locale);
    }
    return text;
}

QString ChartScene::rangeText() const
{
    const std::size_t days = m_data.days();
    if (days == 0)
        return QString();
    // Rounding inwards names only days that lie in the range: 2.3 to 7.8 reads as days 3 to 7. The
    // clamp serves the single-day chart, where -1 and 1 both become day 0.
    const auto text = [&](double x) {
        const auto i = static_cast<std::size_t>(std::clamp(x, 0.0, static_cast<double>(days - 1)));
        const bool dated = i < m_data.dates.size() && m_data.dates[i].isValid();
        return dated ? chartDateText(m_data.dates[i], m_locale) : dayText(i);
    };
    return text(std::ceil(m_first - 1e-9)) + QStringLiteral(" – ") +
           text(std::floor(m_last + 1e-9));
}

// Draws a control into an image of the given size through a temporary chart, so nothing on the
// screen is touched.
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
        // New labels can change the plot's size, which in turn calls for new points. The loop ends
        // once both fit, or after three passes if they do not settle.
        drawing->chart()->layout()->activate();
        if (!drawing->m_loaded || (drawing->plotWidth() == drawing->m_reducedWidth &&
                                   drawing->plotHeight() == drawing->m_reducedHeight))
            break;
        drawing->refresh();
    }
    // The last layout may have moved the plot without changing its size, so the year lines are
    // placed once more before painting.
    drawing->placeYearMarks();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, drawing->antialiasing());
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Source and target have the same size, so the scene is painted without scaling.
    scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    return image;
}

} // namespace korvane::instrument
