/*
 * Drives ChartView from the outside, as its users and the chart operations do: numbered members of
 * its ChartControl are filled, member 7 is set to 2 to draw, and then the drawing, the Qt chart's
 * series and axes, or a rendered image are inspected. Values, labels, dates and formats have to be
 * set before that draw to show in it. Mouse, wheel, key and context menu events go to the widget
 * directly, and tests that aim at pixels first show the window and wait for it, because the plot
 * area must be laid out. The tests share fill() for their data and some small helpers for
 * coordinates and menus.
 */
#include "instrument/chartlogic/dayaxis.h"
#include "instrument/chartview/chartview.h"

#include <QAbstractSeries>
#include <QAreaSeries>
#include <QChart>
#include <QElapsedTimer>
#include <QFile>
#include <QLineSeries>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtTest>
#include <cmath>

using namespace korvane::instrument;

namespace {

// A move of the pointer with no button held (QTest's may be swallowed as a leave/enter pair).
void hover(QWidget *viewport, const QPoint &pos)
{
    // The event is delivered by a direct call, so the view has handled it when hover() returns and
    // the crosshair text can be read at once.
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), viewport->mapToGlobal(QPointF(pos)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
}

const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Fills control as the chart operations do: n points of a noisy rising line with day labels.
void fill(ChartControl &c, int n, int style = ChartControl::LineStyle, int spike = -1)
{
    // Member 30 takes the number of points first. The writes to 16 and 25 carry no index, so 42 is
    // set to 1 ahead of each of the two passes, which then run from the first point to the last.
    c.setInt(30, n);
    c.setInt(42, 1);
    double y = 0;
    for (int i = 0; i < n; ++i) {
        y += std::sin(i * 0.37) * 3 + 0.05;
        // A spike replaces one value only; y goes on from where it was, so the points after it are
        // the same as without it.
        c.setDouble(16, i == spike ? 1e6 : y);
    }
    c.setInt(42, 1);
    // Each month has 28 days here, so labels can be worked out by hand: point 30 gives 30 % 28 + 1
    // = 3 and 30 / 28 = 1, "03-Feb". They repeat after 336 points.
    for (int i = 0; i < n; ++i)
        c.setText(25, QStringLiteral("%1-%2")
                          .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                          .arg(months[(i / 28) % 12]));
    c.setDouble(23, n / 15.0);
    c.setDouble(44, n / 15.0);
    c.setInt(19, style);
    c.setText(18, QStringLiteral("FTSE 100 - Net Profit"));
}

// Share of pixels that are not (almost) white.
double inkShare(const QImage &image)
{
    // Every second pixel of every second row is looked at, a quarter of the image, and the divisor
    // counts the same quarter: 450 * 280 samples for 900 x 560.
    qint64 ink = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 200)
                ++ink;
    return double(ink) / (double(image.width() / 2) * (image.height() / 2));
}

// Weekdays from first, one a point, as the chart operations give them.
std::vector<QDate> weekdaysFrom(QDate first, int n)
{
    std::vector<QDate> dates;
    // The loop ends on the number of dates and not on a day, so that there is exactly one date for
    // each point that fill() wrote.
    for (QDate d = first; static_cast<int>(dates.size()) < n; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            dates.push_back(d);
    return dates;
}

QPoint plotPoint(ChartView &view, double shareOfWidth)
{
    // The plot area is in the chart's coordinates, while events need the view's: the way leads
    // from chart to scene to view. The height is always the plot's middle, the share runs from 0
    // at the left edge to 1 at the right.
    const QRectF plot = view.chart()->plotArea();
    return view.mapFromScene(view.chart()->mapToScene(
        plot.topLeft() + QPointF(plot.width() * shareOfWidth, plot.height() / 2)));
}

QMenu *openContextMenu(ChartView &view)
{
    const QPoint at = plotPoint(view, 0.5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    // The menu has to be still open when sendEvent returns, as it is found as the active popup.
    // The result is null if no popup is open or it is not a QMenu, so callers check it, and they
    // close the menu themselves.
    QCoreApplication::sendEvent(view.viewport(), &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

} // namespace

// QtTest runs the private slots in the order of their declaration, with initTestCase once before
// the others. A slot whose name ends in _data fills the rows for the slot named before the suffix,
// which then runs once a row. Each test builds its own ChartView, so only the default locale
// carries over from one to the next. It is fixed so that month names and number texts do not
// depend on the machine.
class TestChartView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void drawsWhenDrawnAndEmptiesWhenCleared();
    void titleFollowsTheWindowsZoom();
    void keysZoomAroundTheMiddleAndPan();
    void contextMenuSavesTheChartAsShown();
    void yearsAndFullDatesFromTheChartsDates();
    void moneyBarsWhileWideAreaWhenDense();
    void valueAxisInTheColumnsFormat_data();
    void valueAxisInTheColumnsFormat();
    void fortyThousandPointsAreReducedAndRendered();
    void zoomByDragWheelAndBack();
    void crosshairShowsDateAndValue();
    void stylesByCode_data();
    void stylesByCode();
    void measureDrawAndZoom();
};

void TestChartView::drawsWhenDrawnAndEmptiesWhenCleared()
{
    ChartView view;
    view.resize(640, 400);
    fill(view.control(), 300);
    QVERIFY(!view.drawing().isLoaded()); // nothing is drawn before member 7 = 2
    view.control().setInt(7, 2);
    QVERIFY(view.drawing().isLoaded());
    QCOMPARE(view.drawing().title(), QStringLiteral("FTSE 100 - Net Profit"));
    QCOMPARE(view.drawing().pointCount(), 300);
    // No dates are set here, so the day axis takes the texts that fill() wrote; the first is point
    // 0's.
    const QStringList labels = view.drawing().dayAxisLabels();
    QVERIFY2(labels.size() >= 5 && labels.size() <= 16, qPrintable(labels.join(',')));
    QCOMPARE(labels.first(), QStringLiteral("01-Jan"));
    QVERIFY(!view.hintText().isEmpty());

    view.control().setInt(7, 1);
    QVERIFY(!view.drawing().isLoaded());
    QVERIFY(view.drawing().title().isEmpty());
    // Clearing leaves the series in the chart and only hides them, so visibility is what counts,
    // not the number of series.
    for (QAbstractSeries *s : view.chart()->series())
        QVERIFY(!s->isVisible());

    // An instrument without rows: a titled chart with no points and no made-up scales.
    view.control().setInt(30, 0);
    view.control().setInt(7, 2);
    QVERIFY(view.drawing().isLoaded());
    QCOMPARE(view.drawing().drawnPointCount(), 0);
    for (QAbstractAxis *axis : view.chart()->axes())
        QVERIFY(!axis->isVisible());
    QVERIFY(!view.renderImage(QSize(300, 200)).isNull());
}

// The title is drawn at its member's size times the window's zoom, whether the zoom came before
// the data or after, and again at that size when the chart is drawn anew.
void TestChartView::titleFollowsTheWindowsZoom()
{
    ChartView view;
    view.resize(640, 400);
    view.setTextScale(1.5);
    fill(view.control(), 300);
    view.control().setInt(ChartControl::TitleFontSize, 12);
    view.control().setInt(7, 2);
    QCOMPARE(view.chart()->titleFont().pointSizeF(), 18.0);
    QVERIFY(view.chart()->titleFont().bold());
    // A new zoom replaces the old one and is applied to the member's size: 12 * 2 = 24, not 18 * 2
    // = 36.
    view.setTextScale(2);
    QCOMPARE(view.chart()->titleFont().pointSizeF(), 24.0);
    view.control().setInt(7, 1);
    // Were the size taken from the font already in the chart, drawing anew would double it to 48.
    view.control().setInt(7, 2);
    QCOMPARE(view.chart()->titleFont().pointSizeF(), 24.0);
    view.setTextScale(1);
    QCOMPARE(view.chart()->titleFont().pointSizeF(), 12.0);
}

void TestChartView::fortyThousandPointsAreReducedAndRendered()
{
    ChartView view;
    view.resize(800, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Without the spike the line climbs to only about 2000, so a reduction that dropped point
    // 23456 would leave the value axis far below 1e6.
    fill(view.control(), 40000, ChartControl::LineStyle, 23456);
    view.control().setInt(7, 2);
    QCoreApplication::processEvents();

    QCOMPARE(view.drawing().pointCount(), 40000);
    // The width is read after the window is exposed and the draw's events are processed, since the
    // limit below depends on the width the reduction worked with.
    const int width = int(view.chart()->plotArea().width());
    QVERIFY(width > 300);
    // Two points a pixel column, the lowest and the highest, and four more for the ends: at 700
    // pixels at most 1404 of the 40000.
    QVERIFY2(view.drawing().drawnPointCount() <= 2 * width + 4,
             qPrintable(QString::number(view.drawing().drawnPointCount())));
    QVERIFY(view.drawing().drawnPointCount() > width); // a real line, not a few points
    // The spike is kept by the reduction: the value axis reaches it.
    auto *axis = qobject_cast<QValueAxis *>(view.chart()->axes(Qt::Vertical).first());
    QVERIFY(axis->max() >= 1e6);

    QTemporaryDir dir;
    const QString path = dir.filePath("chart.png");
    // The image has its own size, unlike the view's 800 x 500, so this also covers laying the
    // chart out for another size.
    QVERIFY(view.savePng(path, QSize(900, 560)));
    const QImage png(path);
    QCOMPARE(png.size(), QSize(900, 560));
    const double ink = inkShare(png);
    // A blank image has no ink at all and one filled with dark far more than 0.6; the limits are
    // wide because fonts and line smoothing differ between platforms.
    QVERIFY2(ink > 0.01 && ink < 0.6, qPrintable(QString::number(ink)));
}

void TestChartView::zoomByDragWheelAndBack()
{
    ChartView view;
    view.resize(800, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    fill(view.control(), 10000);
    view.control().setInt(7, 2);
    QCoreApplication::processEvents();
    QVERIFY(!view.drawing().isZoomed());
    const QString wholeHint = view.hintText();

    const QRectF plot = view.chart()->plotArea();
    // A quarter and a half of the plot's width stand for days 2500 and 5000 of 10000.
    const QPoint from = view.mapFromScene(
        view.chart()->mapToScene(plot.topLeft() + QPointF(plot.width() * 0.25, plot.height() / 2)));
    const QPoint to = view.mapFromScene(
        view.chart()->mapToScene(plot.topLeft() + QPointF(plot.width() * 0.5, plot.height() / 2)));
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view.viewport(), to);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    QVERIFY(view.drawing().isZoomed());
    // The drag starts and ends on whole pixels. On a plot at most 800 pixels wide a pixel is 12.5
    // days or more, so 60 days allow for less than five pixels.
    QVERIFY(qAbs(view.drawing().visibleFirst() - 2500) < 60);
    QVERIFY(qAbs(view.drawing().visibleLast() - 5000) < 60);
    QVERIFY(view.hintText() != wholeHint);
    const QStringList labels = view.drawing().dayAxisLabels();
    QVERIFY(!labels.isEmpty() && labels.size() <= 16);

    const double span = view.drawing().visibleLast() - view.drawing().visibleFirst();
    // An angle delta of 120 is one notch of a common mouse wheel, turned away from the user. The
    // pixel delta stays empty, as it does for such a wheel.
    QWheelEvent wheel(QPointF(to), view.mapToGlobal(to), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &wheel);
    QVERIFY(view.drawing().visibleLast() - view.drawing().visibleFirst() < span * 0.9);

    QTest::keyClick(&view, Qt::Key_Escape);
    QVERIFY(!view.drawing().isZoomed());

    // The polyline is rebuilt for the visible range: 101 days plus a neighbour on each side.
    view.zoomToRange(100, 200);
    QCOMPARE(view.drawing().drawnPointCount(), 103);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, from);
    QVERIFY(!view.drawing().isZoomed());

    // The context menu's first entry shows every day again.
    view.zoomToRange(100, 200);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, from, view.viewport()->mapToGlobal(from));
    QCoreApplication::sendEvent(view.viewport(), &menuEvent);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // The entry is triggered through its action, without a click on the popup. It must be enabled
    // here because the view is zoomed.
    QAction *all = menu->actions().first();
    QVERIFY(all->isEnabled());
    all->trigger();
    menu->close();
    QVERIFY(!view.drawing().isZoomed());
    // Positions count from 0, so the whole range of 10000 points ends at 9999.
    QCOMPARE(view.drawing().visibleLast(), 9999.0);
}

void TestChartView::crosshairShowsDateAndValue()
{
    ChartView view;
    view.resize(800, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Two months of 28 days: each label occurs once, so the text under the pointer names exactly
    // one point.
    fill(view.control(), 56);
    view.control().setInt(7, 2);
    QCoreApplication::processEvents();

    // Over point 30 (label "03-Feb").
    const QPointF at = view.chart()->mapToPosition(QPointF(30, view.drawing().pointValue(30)));
    // The position is rounded to a whole pixel. With only 56 points across the plot several pixels
    // belong to each, so the pointer stays nearest to point 30.
    const QPoint pos = view.mapFromScene(view.chart()->mapToScene(at));
    hover(view.viewport(), pos);
    const QString text = view.crosshairText();
    QVERIFY2(text.startsWith(QStringLiteral("03-Feb")),
             qPrintable(text + QStringLiteral(" at %1,%2").arg(pos.x()).arg(pos.y())));
    bool ok = false;
    // The value is what follows the last space. It is shown rounded, hence the tolerance of 0.001
    // instead of an exact comparison.
    const double shown = text.section(QLatin1Char(' '), -1).toDouble(&ok);
    QVERIFY2(ok && qAbs(shown - view.drawing().pointValue(30)) < 1e-3, qPrintable(text));

    view.control().setInt(24, 0);
    view.control().setInt(7, 2);
    // The pointer moves on by one pixel, so this is a new position over the same chart; with
    // member 24 at 0 after a fresh draw it must bring up no text.
    hover(view.viewport(), pos + QPoint(1, 0));
    QVERIFY(view.crosshairText().isEmpty());
}

void TestChartView::stylesByCode_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("baseline");
    QTest::addColumn<bool>("areas");
    QTest::addColumn<bool>("zeroLine");
    QTest::addColumn<QString>("labelSuffix");
    // The last row shows that the zero line comes from the baseline and not from the style: a
    // plain line with baseline 2 has the zero line but no areas. Of labelSuffix the test uses only
    // whether it is empty.
    QTest::newRow("line") << 6 << 0 << false << false << "";
    QTest::newRow("money") << 3 << 2 << true << true << "";
    QTest::newRow("percent") << 8 << 0 << false << false << "%";
    QTest::newRow("line after money") << 6 << 2 << false << true << "";
}

void TestChartView::stylesByCode()
{
    QFETCH(int, style);
    QFETCH(int, baseline);
    QFETCH(bool, areas);
    QFETCH(bool, zeroLine);
    QFETCH(QString, labelSuffix);
    ChartView view;
    view.resize(640, 400);
    fill(view.control(), 500, style);
    // A baseline of 0 leaves member 6 untouched, so those rows run with the control's own default.
    if (baseline)
        view.control().setInt(6, baseline);
    view.control().setInt(7, 2);

    int visibleAreas = 0, visibleLines = 0;
    for (QAbstractSeries *s : view.chart()->series()) {
        if (!s->isVisible())
            continue;
        if (qobject_cast<QAreaSeries *>(s))
            ++visibleAreas;
        else
            ++visibleLines;
    }
    // The money style has one area above zero and one below, both visible even when the values lie
    // on one side. The count of lines is the value line plus, where expected, the zero line.
    QCOMPARE(visibleAreas, areas ? 2 : 0);
    QCOMPARE(visibleLines, zeroLine ? 2 : 1);
    auto *axis = qobject_cast<QValueAxis *>(view.chart()->axes(Qt::Vertical).first());
    const QStringList valueLabels = view.drawing().valueAxisLabels();
    QVERIFY(valueLabels.size() >= 3);
    for (const QString &label : valueLabels)
        QCOMPARE(label.endsWith(QLatin1Char('%')), !labelSuffix.isEmpty());
    // The zero line can only be seen if the value axis takes in 0, whatever the data's own range.
    if (zeroLine)
        QVERIFY(axis->min() <= 0 && axis->max() >= 0);
    if (style == 8) // fractions are shown x 100
        QCOMPARE(view.drawing().pointValue(10), view.control().values()[10] * 100);
}

void TestChartView::measureDrawAndZoom()
{
    // The times are printed and not compared with a limit, so a slow machine cannot fail the test;
    // only empty images do. The money style is used because it fills areas besides drawing the
    // line.
    for (int n : {10000, 40000}) {
        ChartView view;
        view.resize(700, 450);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        fill(view.control(), n, ChartControl::MoneyStyle);
        QElapsedTimer t;
        t.start();
        view.control().setInt(7, 2);
        // grab() paints at once, inside the timed stretch. A mere update request would be carried
        // out later by the event loop and the time would miss the painting.
        QVERIFY(!view.grab().isNull()); // a full paint of the widget
        const qint64 drawNs = t.nsecsElapsed();

        t.restart();
        view.zoomToRange(n * 0.3, n * 0.6);
        QVERIFY(!view.grab().isNull()); // a full paint of the widget
        const qint64 zoomNs = t.nsecsElapsed();

        t.restart();
        const QImage png = view.renderImage(QSize(900, 560));
        const qint64 pngNs = t.nsecsElapsed();
        QVERIFY(!png.isNull());
        qInfo("%d points: draw %.1f ms, zoom %.1f ms, headless 900x560 image %.1f ms", n,
              static_cast<double>(drawNs) / 1e6, static_cast<double>(zoomNs) / 1e6,
              static_cast<double>(pngNs) / 1e6);
    }
}

void TestChartView::keysZoomAroundTheMiddleAndPan()
{
    ChartView view;
    view.resize(800, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    fill(view.control(), 1000);
    view.control().setInt(7, 2);
    view.setFocus();
    const auto span = [&] { return view.drawing().visibleLast() - view.drawing().visibleFirst(); };
    const auto middle = [&] {
        return (view.drawing().visibleLast() + view.drawing().visibleFirst()) / 2;
    };

    QTest::keyClick(&view, Qt::Key_Plus);
    // The whole range spans 0 to 999. One key press leaves four fifths, 799.2 days, around the
    // same middle, 499.5.
    QVERIFY(qAbs(span() - 999 * 0.8) < 2);
    QVERIFY2(qAbs(middle() - 499.5) < 10, qPrintable(QString::number(middle())));
    // A second step leaves about 639 days, with some 180 free on each side, so the moves below do
    // not run into the ends of the data.
    QTest::keyClick(&view, Qt::Key_Plus);
    const double zoomed = span();
    const double first = view.drawing().visibleFirst();
    QTest::keyClick(&view, Qt::Key_Left);
    QVERIFY(view.drawing().visibleFirst() < first - zoomed * 0.1);
    // Panning shifts both ends alike, so the span must stay as it was.
    QCOMPARE(span(), zoomed);
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Right);
    // The first key press to the right undoes the one to the left, the second goes beyond the
    // starting point.
    QVERIFY(view.drawing().visibleFirst() > first + zoomed * 0.1);
    QTest::keyClick(&view, Qt::Key_Minus);
    // Undoing a factor of 0.8 means 1 / 0.8 = 1.25, so 1.2 leaves a little room for rounding.
    QVERIFY(span() > zoomed * 1.2);

    for (Qt::Key allDays : {Qt::Key_0, Qt::Key_Escape}) {
        view.zoomToRange(100, 200);
        QTest::keyClick(&view, allDays);
        QVERIFY(!view.drawing().isZoomed());
    }
}

void TestChartView::contextMenuSavesTheChartAsShown()
{
    ChartView view;
    view.resize(640, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    fill(view.control(), 300);
    view.control().setInt(7, 2);
    view.zoomToRange(50, 120);

    QTemporaryDir dir;
    QStringList suggested;
    QString answer;
    // The asker stands in for the file dialog, which would block the test. It holds answer by
    // reference, so each step below sets the path it wants before it chooses an entry, and an
    // empty string means that the dialog was cancelled.
    view.setSavePathAsker([&](const QString &name) {
        suggested << name;
        return answer;
    });
    const auto choose = [&](const QString &entry) {
        QMenu *menu = openContextMenu(view);
        // A failed QVERIFY or QCOMPARE returns from this lambda only; the test goes on after the
        // call, with the failure recorded.
        QVERIFY(menu);
        QStringList entries;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                entries << a->text().remove(QLatin1Char('&'));
        QCOMPARE(entries, QStringList({"Show All Days", "Save as PNG...", "Save as SVG..."}));
        for (QAction *a : menu->actions())
            if (a->text().remove(QLatin1Char('&')) == entry)
                a->trigger();
        menu->close();
    };

    answer = dir.filePath("zoomed"); // the extension follows the entry
    choose("Save as PNG...");
    const QImage png(dir.filePath("zoomed.png"));
    // The picture has the size of the chart on the screen, not a fixed one.
    QCOMPARE(png.size(), view.chart()->size().toSize());
    QVERIFY(view.drawing().isZoomed()); // saving keeps the range in view

    answer = dir.filePath("chart.svg");
    choose("Save as SVG...");
    QFile svg(answer);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    QVERIFY(text.contains("<svg"));
    // The title can be found because the SVG holds text as text and not as outlines.
    QVERIFY(text.contains("FTSE 100 - Net Profit"));
    QCOMPARE(suggested, QStringList({"FTSE 100 - Net Profit.png", "FTSE 100 - Net Profit.svg"}));

    answer.clear(); // the dialog cancelled: nothing is written
    choose("Save as PNG...");
    // The two files are zoomed.png and chart.svg from the steps above.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    QVERIFY(!view.saveChart(dir.filePath("no/such/folder/chart.png")));
}

void TestChartView::yearsAndFullDatesFromTheChartsDates()
{
    ChartView view;
    view.resize(800, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    fill(view.control(), 800);
    // 800 weekdays are 160 weeks, so the dates run from March 2000 into March 2003 and pass three
    // New Years. 2000 itself has no mark, as the data begins within it.
    const std::vector<QDate> dates = weekdaysFrom(QDate(2000, 3, 1), 800);
    view.control().setDates(dates);
    view.control().setValueFormat(korvane::core::NumberFormat::Fixed);
    view.control().setInt(7, 2);
    QCoreApplication::processEvents();

    std::vector<int> years;
    for (const YearMark &m : view.drawing().yearMarks()) {
        QCOMPARE(dates[m.point].year(), m.year);
        // The point before a mark must belong to the year before, which shows that the mark is at
        // the year's first point and not somewhere within it.
        QCOMPARE(dates[m.point - 1].year(), m.year - 1);
        years.push_back(m.year);
    }
    QCOMPARE(years, (std::vector<int>{2001, 2002, 2003}));
    // Three years: the day axis names the months and, where each year begins, the year.
    const QStringList labels = view.drawing().dayAxisLabels();
    for (const char *year : {"2001", "2002", "2003"})
        QVERIFY2(labels.contains(QLatin1String(year)), qPrintable(labels.join(',')));
    QVERIFY2(labels.contains(QStringLiteral("Jul")), qPrintable(labels.join(',')));

    const QPointF at = view.chart()->mapToPosition(QPointF(300, view.drawing().pointValue(300)));
    hover(view.viewport(), view.mapFromScene(view.chart()->mapToScene(at)));
    const QString text = view.crosshairText();
    // With dates set, the crosshair gives the full date in place of the text from fill(), then
    // three spaces and the value, here with the two places of the Fixed format.
    QVERIFY2(text.startsWith(chartDateText(dates[300]) + QStringLiteral("   ")), qPrintable(text));
    QVERIFY2(QRegularExpression(QStringLiteral("   -?\\d+\\.\\d\\d$")).match(text).hasMatch(),
             qPrintable(text));

    view.zoomToRange(250, 500);
    QVERIFY2(view.hintText().startsWith(chartDateText(dates[250]) + QStringLiteral(" – ") +
                                        chartDateText(dates[500])),
             qPrintable(view.hintText()));
    // Points 250 to 500 run from February 2001 to January 2002, so only the start of 2002 lies
    // between them.
    QCOMPARE(view.drawing().yearMarks().size(), 1u);

    // Thirty years: the years alone, each once.
    fill(view.control(), 7830);
    view.control().setDates(weekdaysFrom(QDate(1996, 12, 12), 7830));
    // The view is still zoomed to 250 to 500, a stretch of about a year. Labels that are years
    // alone therefore also show that the new draw covers its whole range.
    view.control().setInt(7, 2);
    QCoreApplication::processEvents();
    const QStringList years30 = view.drawing().dayAxisLabels();
    QVERIFY2(years30.size() >= 5, qPrintable(years30.join(',')));
    QCOMPARE(QSet<QString>(years30.begin(), years30.end()).size(), years30.size());
    // The data begins in December 1996 and ends in December 2026, so the years that begin within
    // it are 1997 to 2026, and 1996 is not labelled.
    for (const QString &label : years30)
        QVERIFY2(
            QRegularExpression(QStringLiteral("^(199[7-9]|20[0-2]\\d)$")).match(label).hasMatch(),
            qPrintable(years30.join(',')));
}

void TestChartView::moneyBarsWhileWideAreaWhenDense()
{
    ChartView view;
    view.resize(800, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    fill(view.control(), 2000, ChartControl::MoneyStyle);
    view.control().setInt(7, 2);
    QCoreApplication::processEvents();
    // Counts the points along the upper edge of each visible area, which tells bars from a
    // continuous area: bars need corners for each day.
    const auto areaPoints = [&] {
        int points = 0;
        for (QAbstractSeries *s : view.chart()->series())
            if (auto *area = qobject_cast<QAreaSeries *>(s); area && area->isVisible())
                points += int(area->upperSeries()->count());
        return points;
    };
    // 2000 days on less than 800 pixels get under half a pixel each, too little for bars.
    QVERIFY(!view.drawing().drawsBars());
    const int dense = areaPoints();
    QVERIFY(dense > 0);

    // Zoomed in to a few weeks the days become bars: four corners each, above and below zero.
    view.zoomToRange(100, 150);
    QVERIFY(view.drawing().drawsBars());
    // With a neighbour on each side the 51 days make 53 points, and 2 * 4 * 53 = 424. A day has
    // its corners in both areas, whatever the sign of its value.
    QCOMPARE(areaPoints(), 2 * 4 * view.drawing().drawnPointCount());

    QTest::keyClick(&view, Qt::Key_Escape);
    QVERIFY(!view.drawing().drawsBars());
    // The same count as before shows that no corners of the bars are left in the series.
    QCOMPARE(areaPoints(), dense);
}

void TestChartView::valueAxisInTheColumnsFormat_data()
{
    using F = korvane::core::NumberFormat;
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("pattern");
    // Values of a few hundredths in percent, whole counts, amounts of four and two places.
    QTest::newRow("ratio in percent") << int(F::Percent) << 0.001 << R"(^-?\d+\.\d\d%$)";
    QTest::newRow("count") << int(F::GeneralNumber) << 0.0 << R"(^-?\d+$)";
    QTest::newRow("four decimals") << int(F::FourDecimals) << 1.0 << R"(^-?\d+\.\d{4}$)";
    QTest::newRow("two decimals") << int(F::Fixed) << 0.01 << R"(^-?\d+\.\d\d$)";
}

void TestChartView::valueAxisInTheColumnsFormat()
{
    QFETCH(int, format);
    QFETCH(double, scale);
    QFETCH(QString, pattern);
    ChartView view;
    view.resize(640, 400);
    ChartControl &c = view.control();
    fill(c, 300);
    c.setInt(42, 1);
    for (int i = 0; i < 300; ++i) { // the line of fill(), scaled (0: rounded to whole counts)
        // Each value is read just before the write that replaces it, so one pass is enough. The 40
        // lifts the line to between about 40 and 70; times 0.001 that is 0.04 to 0.07, a few
        // percent.
        const double y = view.control().values()[static_cast<std::size_t>(i)] + 40;
        c.setDouble(16, scale > 0 ? y * scale : std::round(y));
    }
    c.setValueFormat(static_cast<korvane::core::NumberFormat>(format));
    c.setInt(7, 2);

    const QStringList labels = view.drawing().valueAxisLabels();
    QVERIFY2(labels.size() >= 3, qPrintable(labels.join(QLatin1Char(' '))));
    // Ticks set closer than the format's last place would read alike, such as 40 and 40.4 as whole
    // counts, so the steps have to suit the format.
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
    const QRegularExpression form(pattern);
    for (const QString &label : labels)
        QVERIFY2(form.match(label).hasMatch(), qPrintable(label));
    // The readout of a point must use the same format as the axis; its value is the part after the
    // last space.
    const QString readout = view.drawing().describePoint(10);
    QVERIFY2(form.match(readout.section(QLatin1Char(' '), -1)).hasMatch(), qPrintable(readout));
}

// QTEST_MAIN creates the application object that widgets need and runs the class's slots. The moc
// file is included below it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestChartView)
#include "tst_chartview.moc"
