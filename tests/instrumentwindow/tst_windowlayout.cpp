// The instrument window as a desktop program: its layout at, above and below the designed size
// and at every zoom step, its texts whole at any desktop font, its keyboard paths, Copy and
// Export CSV, and its colours on a dark desktop palette. The fonts are pinned (DejaVu only).
#include "core/twips.h"
#include "core/widgets/fittedlabel.h"
#include "instrument/chartview/chartview.h"
#include "instrument/data/statcells.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowgeometry.h"
#include "instrument/widgets/advicegridmodel.h"
#include "instrument/widgets/buttonpictures.h"
#include "instrument/widgets/captionedgrid.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/statgridmodel.h"
#include "netfile/session.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/widgets/fitcheck.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <memory>

using namespace korvane;
using namespace korvane::instrument;
using core::twipsRect;
using testsupport::day;

// Lets a WindowKind travel in a QVariant, which QTest::addColumn and QFETCH need for the tests
// that run once per window kind. The macro has to stand at global scope, before those uses.
Q_DECLARE_METATYPE(korvane::instrument::WindowKind)

namespace {

// The advice of instrument 1, in the order of its sort numbers. The tests use an entry's index
// here as the row in the advice model, so a reordering must be made in writeFixture() too.
const std::vector<std::string> longAdvice = {
    "Hit ratio and average profit are measured since the first training day of the network.",
    "Signals change on average every two weeks; avoid overtrading between two signals.",
};

// Writes the one network file that the tests read and returns its path. Instruments 1, 2, 3 and 22
// get five rows each. Instrument 1 has two long advice lines and instrument 2 a short one, so a
// test chooses by id whether the advice panel has a reason to widen.
std::string writeFixture(const testsupport::TempDir &dir)
{
    testsupport::NetworkFixture f;
    std::vector<testsupport::StatRow> stat;
    // Large closes make long captions: "... Basic Signal: BUY 12348.00".
    for (int id : {1, 2, 3, 22}) {
        // The export test pins both ends of this series: 2024-01-02 with 12345.5, and 2024-01-08
        // with 12348. The five days are weekdays (2, 3, 4, 5 and 8 January), so a changed start
        // date or number of closes changes its expected lines.
        auto rows = testsupport::statSeries(id, day(2024, 1, 2),
                                            {12345.5, 12346.25, 12344.75, 12347.5, 12348.0});
        stat.insert(stat.end(), rows.begin(), rows.end());
    }
    f.stat = stat;
    f.advice = std::vector<testsupport::AdviceRow>{
        {.id = 1, .advice = longAdvice[0], .sortnr = 1},
        {.id = 1, .advice = longAdvice[1], .sortnr = 2},
        {.id = 2, .advice = "Short line.", .sortnr = 1},
    };
    return testsupport::writeNetworkFile(dir.file("KOR.ntw"), f);
}

// Finds a child at any depth by its object name. A missing name ends the whole test program
// through qFatal, so callers use the result without a null check, and a renamed widget shows up by
// its name.
QWidget *child(QWidget &w, const char *name)
{
    QWidget *found = w.findChild<QWidget *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Buttons count from 1 and the toolbar's action list from 0, so button 3 is action 2. This holds
// only while the button actions come first in the toolbar with no separator between them.
QAction *buttonAction(InstrumentWindow &w, int button)
{
    return w.findChild<QToolBar *>("Toolbar1")->actions().at(button - 1);
}

// The widget that the toolbar made for the action. Clicks, keys and focus go to this widget, while
// the tests read the checked state mainly from the action.
QWidget *buttonWidget(InstrumentWindow &w, int button)
{
    return w.findChild<QToolBar *>("Toolbar1")->widgetForAction(buttonAction(w, button));
}

// Resizes a shown window and waits until it has taken the size. The window maximises itself at
// load, which would keep it at the screen's size.
bool resizeTo(QWidget &w, QSize size)
{
    w.setWindowState(Qt::WindowNoState);
    w.resize(size);
    // Polls while events are handled and gives false if the size is not taken within the default
    // timeout, so a caller's QVERIFY stops before it measures a window of the wrong size.
    const bool taken = QTest::qWaitFor([&] { return w.size() == size; });
    // Delivers what the resize left in the queue, so that callers read settled child geometry.
    QCoreApplication::processEvents();
    return taken;
}

// Whether a line of the advice grid's column shows whole, within the cell's text margins.
bool showsWhole(const QTableView *view, const std::string &line)
{
    // Qt's item views inset a cell's text on each side by the style's focus margin plus one pixel.
    // With a margin of 2 that takes 2 * (2 + 1) = 6 pixels from the column's width.
    const int margins =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    // Measures in floating point, so a line that is wider than the room by a fraction of a pixel
    // counts as cut.
    return view->columnWidth(0) - margins >=
           QFontMetricsF(view->font()).horizontalAdvance(QString::fromStdString(line));
}

// WCAG's contrast ratio of two colours.
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel is made linear, then weighted by how bright the eye sees
    // it. Black gives 0 and white 1; the grid's grey of 192 gives about 0.53.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, white on black gives 1.05 / 0.05 = 21, and white on a grey of 192 only about 1.8.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every fitted text of the window: each whole, none over another, none outside its frame.
QString textsProblem(InstrumentWindow &w)
{
    // Returns the first problem as a sentence and an empty string when there is none, so tests can
    // show the result as their failure message. Fit is checked first, label by label, then the
    // places of the labels against each other.
    QList<const core::FittedLabel *> labels;
    // The cast is not checked at run time: a name may join this list only if its widget really is
    // a FittedLabel.
    for (const char *name : {"Frame1Caption", "Label1", "Frame3D5Caption", "Panel3D8_0",
                             "Panel3D8_1", "Panel3D8_2", "Panel3D8_3"})
        labels << static_cast<core::FittedLabel *>(child(w, name));
    labels << w.statGrid()->captionLabel() << w.adviceGrid()->captionLabel();
    for (const core::FittedLabel *label : labels) {
        // Skips labels that are hidden in the window's present state, as before a selection.
        // isVisibleTo() asks about the state inside the window, whether or not the window itself
        // is on screen.
        if (!label->isVisibleTo(&w))
            continue;
        if (QString problem = testsupport::fitProblem(label); !problem.isEmpty())
            return problem;
    }
    const QWidget *caption = child(w, "Frame3D5Caption");
    for (const char *name : {"Panel3D8_0", "Panel3D8_1", "Panel3D8_2", "Panel3D8_3"}) {
        // Geometry is relative to the parent widget. The comparisons below mean something only
        // while the four panels and the caption are direct children of Frame3D5. Unlike the loop
        // above, they do not ask for visibility, so places are checked before a selection as well.
        const QRect panel = child(w, name)->geometry();
        if (panel.intersects(caption->geometry()))
            return QStringLiteral("the stop caption overlaps ") + QString::fromLatin1(name);
        if (!child(w, "Frame3D5")->rect().contains(panel))
            return QString::fromLatin1(name) + QStringLiteral(" leaves the stop frame");
    }
    // As above, this needs the caption and the advice grid to have the same parent.
    if (child(w, "Frame1Caption")->geometry().intersects(w.adviceGrid()->geometry()))
        return QStringLiteral("the signal caption overlaps the advice grid");
    return {};
}

} // namespace

// Test Lib runs the slots in turn, with init() before and cleanup() after each of them and each
// data row. The network file is written once, while the session is opened afresh every time.
// Windows are local to a test function and built on *m_session, so they are gone before init()
// replaces the session.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private:
    testsupport::TempDir m_dir;
    std::string m_path;
    std::unique_ptr<netfile::Session> m_session;
    // The application's font at the start. One test changes the font for the whole application,
    // and cleanup() returns to this one.
    QFont m_desktopFont;

    // Makes and shows a window with nothing selected yet. The empty event pump keeps a selection
    // from handling events midway; tests that look into a running selection install their own pump
    // afterwards. Nothing here waits for the window to become active, so a test that needs
    // keyboard focus waits for that itself.
    std::unique_ptr<InstrumentWindow> makeWindow(WindowKind kind, QSize size)
    {
        auto w = std::make_unique<InstrumentWindow>(kind, *m_session, size);
        w->setEventPump([] {});
        w->resize(size);
        w->show();
        return w;
    }

    // The window's area at the designed size and zoom 1: SSPanel1's top and its content.
    static QSize designedArea(WindowKind kind)
    {
        // The panel's top and its content are converted to pixels separately and then added, since
        // each is a place or length of its own and one conversion of their sum could round
        // differently.
        return QSize(core::twips(designedContentWidth),
                     core::twips(windowTraits(kind).ssPanel1Top) +
                         core::twips(designedContentHeight));
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A zoom kept by an earlier run must not reach these tests, which expect to start at the
        // designed size.
        QSettings(QStringLiteral("KORVANE"), QStringLiteral("KORVANE")).clear();
        // The expected texts are in the US form, such as "1/8/2024" and "12348.00". A test that
        // sets another default locale has to set this one back.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_desktopFont = QApplication::font();
        m_path = writeFixture(m_dir);
    }
    void init()
    {
        // A new session for each test and data row, so that no selection or loaded state carries
        // over. It must exist before the opened file is put into it.
        m_session = std::make_unique<netfile::Session>();
        m_session->network = netfile::NetworkFile::openFile(m_path);
        // The folder carries its closing slash. The export test expects the suggested file to lie
        // in this folder.
        m_session->networkDir = m_dir.path() + "/";
    }
    void cleanup()
    {
        // This is done here and not at the end of the tests because a failed check leaves its test
        // function at once, while cleanup() still runs.
        QApplication::setFont(m_desktopFont);
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    // Goes from the designed size to a larger one, back, and then below it. The way back matters:
    // it shows that places are worked out from the design again and do not keep what the larger
    // window gave them.
    void designedGeometryAndGrowth()
    {
        const QSize designed = designedArea(WindowKind::Cur);
        auto w = makeWindow(WindowKind::Cur, designed);
        QVERIFY(w->selectInstrument(2)); // short advice: the panel keeps its width
        // Checked at three moments with the same numbers. A failed QCOMPARE returns only from the
        // lambda; the test is marked as failed but goes on with the next step.
        const auto designedPlaces = [&] {
            QCOMPARE(child(*w, "SSPanel1")->geometry(), QRect(0, 8, designed.width(), 465));
            QCOMPARE(child(*w, "Toolbar1")->geometry(), twipsRect(120, 120, 4485, 630));
            // The chart panel and the statistics frame end at the same right edge: 4680 + 7095
            // here and 120 + 11655 for SSFrame1 both give 11775 twips.
            QCOMPARE(child(*w, "SSPanel2")->geometry(), twipsRect(4680, 120, 7095, 4695));
            QCOMPARE(child(*w, "Graph1")->geometry(), twipsRect(120, 120, 6855, 4455));
            QCOMPARE(child(*w, "Frame1")->geometry(), twipsRect(120, 840, 4455, 1935));
            QCOMPARE(w->adviceGrid()->geometry(), twipsRect(120, 240, 4215, 1575));
            QCOMPARE(child(*w, "Frame3D2")->geometry(), twipsRect(120, 2760, 4455, 2055));
            QCOMPARE(child(*w, "Panel3D8_0")->width(), core::twips(3975));
            QCOMPARE(child(*w, "SSFrame1")->geometry(), twipsRect(120, 4800, 11655, 2055));
            QCOMPARE(w->statGrid()->geometry(), twipsRect(120, 240, 11415, 1695));
            QCOMPARE(w->statGrid()->view()->columnWidth(0), core::twips(1000));
        };
        designedPlaces();

        // Larger: the chart takes the width, the grid the height, and every column shows.
        QVERIFY(resizeTo(*w, QSize(1600, 1000)));
        QWidget *chartPanel = child(*w, "SSPanel2");
        // QRect::right() is the last pixel inside, x + width - 1. A margin of 8 pixels in a width
        // of 1600 therefore gives 1600 - 8 - 1 = 1591.
        QCOMPARE(chartPanel->geometry().right(), 1600 - 9);
        QCOMPARE(child(*w, "Frame1")->geometry(), twipsRect(120, 840, 4455, 1935));
        // The mapped point lies just below the grid, so no pixel is taken off as with right().
        // What remains is the 8 pixels under the frame and the grid's 120 twips inside it, as
        // designed: 2055 - 240 - 1695 = 120.
        QCOMPARE(w->statGrid()->mapTo(w.get(), QPoint(0, w->statGrid()->height())).y(),
                 1000 - 8 - core::twips(120));
        QTableView *grid = w->statGrid()->view();
        // The columns share the grid's width, none narrower than designed.
        QCOMPARE(grid->horizontalHeader()->length(), grid->viewport()->width());
        // Column 11 is the one designed wider, at 1200 twips against 1000 for the others.
        for (int c = 0; c < statGridColumnCount; ++c)
            QVERIFY(grid->columnWidth(c) >= core::twips(c == 11 ? 1200 : 1000));
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
        QVERIFY(grid->rowAt(grid->viewport()->height() - 1) == -1); // all five rows shown
        // The panel keeps its top at 8 and takes the rest of the height: 1000 - 8 = 992.
        QCOMPARE(child(*w, "SSPanel1")->geometry(), QRect(0, 8, 1600, 992));

        // Back to the designed size, and below it: nothing shrinks, the window scrolls.
        QVERIFY(resizeTo(*w, designed));
        designedPlaces();
        auto *area = w->findChild<QScrollArea *>("WindowArea");
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QVERIFY(resizeTo(*w, QSize(500, 300)));
        // The same numbers hold here because geometry is relative to the parent: scrolling moves
        // the content as a whole and leaves the places within it alone.
        designedPlaces();
        QVERIFY(area->horizontalScrollBar()->isVisible());
        QVERIFY(area->verticalScrollBar()->isVisible());
    }

    void zoomScalesTheDesign_data()
    {
        QTest::addColumn<int>("percent");
        for (int percent : zoomStepsPercent)
            QTest::newRow(qPrintable(QString::number(percent))) << percent;
    }
    // Sets each zoom step on a fresh window and compares places, column widths and fonts with the
    // design multiplied by it.
    void zoomScalesTheDesign()
    {
        QFETCH(int, percent);
        const double zoom = percent / 100.0;
        // The window is kept small so that there is little spare room to share out. Extra width
        // would stretch the columns past the exact sizes compared below.
        auto w = makeWindow(WindowKind::Nasdaq1, QSize(400, 300));
        QSignalSpy changed(w.get(), &InstrumentWindow::zoomChanged);
        w->setZoom(zoom);
        QCOMPARE(w->zoom(), zoom);
        // A new window stands at zoom 1, so setting 100 percent is no change and sends no signal.
        // Any other step sends exactly one.
        QCOMPARE(changed.size(), percent == 100 ? 0 : 1);
        QVERIFY(w->selectInstrument(22));
        const auto zoomed = [zoom](int l, int t, int wd, int h) {
            return zoomedTwipsRect(l, t, wd, h, zoom);
        };
        QCOMPARE(child(*w, "Frame1")->geometry(), zoomed(120, 840, 4455, 1935));
        // The toolbar of this kind is designed as 4455 by 555 twips, not 4485 by 630 as on the Cur
        // window.
        QCOMPARE(child(*w, "Toolbar1")->geometry(), zoomed(120, 120, 4455, 555));
        QCOMPARE(child(*w, "Panel3D8_1")->width(), zoomedTwips(3975, zoom));
        QCOMPARE(w->statGrid()->view()->columnWidth(11), zoomedTwips(1200, zoom));
        // The fonts scale with the places: the stop lines' designed 6.75 pt, the grid's 7.5 pt.
        auto *panel = static_cast<core::FittedLabel *>(child(*w, "Panel3D8_0"));
        // QCOMPARE allows doubles a tiny relative difference, so products such as 6.75 * 1.1 need
        // no rounding here.
        QCOMPARE(panel->designedFont().pointSizeF(), 6.75 * zoom);
        QCOMPARE(w->statGrid()->view()->font().pointSizeF(), 7.5 * zoom);
        // All six buttons stay in the toolbar, none in an overflow menu.
        for (int button = 1; button <= 6; ++button)
            QVERIFY(buttonWidget(*w, button)->isVisible());
        QVERIFY2(textsProblem(*w).isEmpty(), qPrintable(textsProblem(*w)));
    }

    // Each command moves to the neighbouring step and stores it at once, which is why storedZoom()
    // is read straight after zoomIn() and actualSize().
    void zoomStepsAndTheKeptZoom()
    {
        auto w = makeWindow(WindowKind::Indx, QSize(900, 600));
        w->zoomIn();
        QCOMPARE(w->zoom(), 1.1);
        w->zoomIn();
        QCOMPARE(w->zoom(), 1.25);
        QCOMPARE(InstrumentWindow::storedZoom(), 1.25);
        w->zoomOut();
        QCOMPARE(w->zoom(), 1.1);
        w->actualSize();
        QCOMPARE(w->zoom(), 1.0);
        QCOMPARE(InstrumentWindow::storedZoom(), 1.0);

        // A kept zoom opens the next window; a setting that is no zoom gives the designed size.
        InstrumentWindow::storeZoom(1.75);
        QMdiArea area;
        // The area is large so that a window at 1.75 still has room to widen the advice panel to
        // its long line.
        area.resize(2560, 1400);
        area.show();
        InstrumentWindow *opened = InstrumentWindow::open(&area, WindowKind::Cur, *m_session);
        QCOMPARE(opened->zoom(), 1.75);
        // open() builds the window itself, so the empty pump that makeWindow() would install is
        // set here, before the selection.
        opened->setEventPump([] {});
        QVERIFY(opened->selectInstrument(1));
        QVERIFY2(textsProblem(*opened).isEmpty(), qPrintable(textsProblem(*opened)));
        QVERIFY(showsWhole(opened->adviceGrid()->view(), longAdvice[0]));
        QSettings settings(QStringLiteral("KORVANE"), QStringLiteral("KORVANE"));
        // The two values end differently. "large" converts to 0 and must give 1.0, while 40.0 is a
        // number beyond the range and must come back as the upper limit, 3.0.
        for (const QVariant &bad : {QVariant(QStringLiteral("large")), QVariant(40.0)}) {
            settings.setValue(QStringLiteral("instrumentWindow/zoom"), bad);
            // Writes the value out before storedZoom() reads it back.
            settings.sync();
            QCOMPARE(InstrumentWindow::storedZoom(), bad.toDouble() > 3 ? 3.0 : 1.0);
        }
        // Leaves no kept zoom behind for the tests that follow.
        settings.clear();
    }

    void adviceLinesShowWhereThereIsRoom()
    {
        auto w = makeWindow(WindowKind::Cur, QSize(1600, 1000));
        QVERIFY(w->selectInstrument(1));
        QTableView *advice = w->adviceGrid()->view();
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(w->adviceModel().index(row, 0).data().toString(),
                     QString::fromStdString(longAdvice[row]));
            QVERIFY2(showsWhole(advice, longAdvice[row]), longAdvice[row].c_str());
        }
        // The line must be whole without scrolling: a column wider than its viewport would pass
        // showsWhole() and still hide the end of the text.
        QVERIFY(advice->columnWidth(0) <= advice->viewport()->width());
        // The chart starts right of the widened panel.
        QVERIFY(child(*w, "Frame1")->geometry().right() < child(*w, "SSPanel2")->x());
        QVERIFY(child(*w, "Frame1")->width() > core::twips(4455));
        // At the designed size the column keeps its designed width.
        QVERIFY(resizeTo(*w, designedArea(WindowKind::Cur)));
        QCOMPARE(advice->columnWidth(0), core::twips(3900));
        QCOMPARE(child(*w, "Frame1")->geometry(), twipsRect(120, 840, 4455, 1935));
    }

    // Four font sizes by two window kinds, eight rows. The two kinds are laid out differently, as
    // their toolbars show.
    void noTextIsCutAtAnyDesktopFont_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<WindowKind>("kind");
        for (double points : {9.0, 10.0, 11.0, 12.0}) {
            QTest::newRow(qPrintable(QStringLiteral("Cur %1 pt").arg(points)))
                << points << WindowKind::Cur;
            QTest::newRow(qPrintable(QStringLiteral("Nasdaq1 %1 pt").arg(points)))
                << points << WindowKind::Nasdaq1;
        }
    }
    void noTextIsCutAtAnyDesktopFont()
    {
        QFETCH(double, points);
        QFETCH(WindowKind, kind);
        QFont desktop(QStringLiteral("DejaVu Sans"));
        desktop.setPointSizeF(points);
        // Set before the window is made, so that the window is built under this font as it would
        // be on such a desktop.
        QApplication::setFont(desktop);
        auto w = makeWindow(kind, designedArea(kind));
        QVERIFY2(textsProblem(*w).isEmpty(), qPrintable(textsProblem(*w))); // the prompt
        // The button must belong to an instrument that has rows in the fixture. The caption then
        // ends in the last close of the series, 12348.0, written with two decimals.
        QVERIFY(w->pressButton(kind == WindowKind::Cur ? 1 : 4));
        QVERIFY(w->signalCaption().endsWith(QStringLiteral("Basic Signal: BUY 12348.00")));
        // KORVANE_WINDOW_SHOTS names a folder for pictures of what the user sees.
        if (const QString shots = qEnvironmentVariable("KORVANE_WINDOW_SHOTS"); !shots.isEmpty())
            w->grab().save(QDir(shots).filePath(
                QStringLiteral("%1-dejavu-%2pt.png").arg(windowName(kind)).arg(points)));
        QVERIFY2(textsProblem(*w).isEmpty(), qPrintable(textsProblem(*w)));
        auto *caption = static_cast<core::FittedLabel *>(child(*w, "Frame1Caption"));
        // A single line equal to the full caption means the text was neither wrapped nor shortened
        // to make it fit.
        QCOMPARE(caption->fittedLines(), QStringList{w->signalCaption()});
    }

    void promptKeepsItsTextOffItsBorder()
    {
        auto w = makeWindow(WindowKind::Cur, designedArea(WindowKind::Cur));
        auto *prompt = static_cast<core::FittedLabel *>(child(*w, "Label1"));
        QCOMPARE(prompt->text(), QStringLiteral("Chose A Network"));
        const QStringList lines = prompt->fittedLines();
        QCOMPARE(lines, QStringList{QStringLiteral("Chose A Network")});
        const double ink = QFontMetricsF(prompt->font()).horizontalAdvance(lines.front());
        // At least two pixels between the border and the text on either side.
        QVERIFY2(ink <= prompt->width() - 2 * prompt->frameWidth() - 4,
                 qPrintable(QStringLiteral("%1 of %2").arg(ink).arg(prompt->width())));
        // The border is whole: all four of its lines lie within the label.
        QVERIFY2(prompt->rect().contains(prompt->frameRect()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 in %5x%6")
                                .arg(prompt->frameRect().x())
                                .arg(prompt->frameRect().y())
                                .arg(prompt->frameRect().width())
                                .arg(prompt->frameRect().height())
                                .arg(prompt->width())
                                .arg(prompt->height())));
        // Looks at the drawn pixels as well, since the frame rectangle alone does not prove that
        // its lines are painted. The label's coordinates serve as picture coordinates, which needs
        // a device pixel ratio of 1.
        const QImage picture = prompt->grab().toImage();
        const QColor border = prompt->palette().color(QPalette::WindowText);
        const auto redAt = [&](int x, int y) { return picture.pixelColor(x, y) == border; };
        const QRect f = prompt->frameRect();
        // QRect's bottom() and right() are the last pixels inside the rectangle, so they lie on
        // the border lines themselves. Each side is probed at its middle.
        QVERIFY(redAt(f.center().x(), f.top()) && redAt(f.center().x(), f.bottom()));
        QVERIFY(redAt(f.left(), f.center().y()) && redAt(f.right(), f.center().y()));
    }

    // The checked button has to follow the instrument shown, whichever way it was selected: by a
    // click, by a call, or with another click arriving midway.
    void buttonShowsTheSelectedInstrument()
    {
        auto w = makeWindow(WindowKind::Cur, QSize(1000, 700));
        const auto checkedButtons = [&] {
            QList<int> checked;
            for (int button = 1; button <= 6; ++button)
                if (buttonAction(*w, button)->isChecked())
                    checked << button;
            return checked;
        };
        QCOMPARE(checkedButtons(), QList<int>{});
        QTest::mouseClick(buttonWidget(*w, 3), Qt::LeftButton);
        // Button numbers are not instrument ids: on this window button 1 selects 1, button 2
        // selects 3 and button 3 selects 2.
        QCOMPARE(w->instrumentId(), 2);
        QCOMPARE(checkedButtons(), QList<int>{3});
        QVERIFY(static_cast<QToolButton *>(buttonWidget(*w, 3))->isChecked());
        QVERIFY(w->selectInstrument(1)); // as the menu entries do
        QCOMPARE(checkedButtons(), QList<int>{1});
        // A press ignored during a selection leaves the button of the instrument shown down.
        bool pressed = false;
        w->setEventPump([&] {
            // The pump runs several times in one selection, so the flag limits the click to the
            // first. A click toggles a checkable button by itself, before the window can ignore
            // the press; the window therefore has to put the checked state right again.
            if (!pressed) {
                pressed = true;
                QTest::mouseClick(buttonWidget(*w, 6), Qt::LeftButton);
            }
        });
        QVERIFY(w->selectInstrument(2));
        QVERIFY(pressed);
        QCOMPARE(w->instrumentId(), 2);
        QCOMPARE(checkedButtons(), QList<int>{3});
    }

    void keyboardPaths()
    {
        auto w = makeWindow(WindowKind::Cur, QSize(1000, 700));
        QVERIFY(w->selectInstrument(1)); // the grids are shown
        w->activateWindow();
        // Focus follows key presses only in an active window, so without this wait the Tab steps
        // could fail at random.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        buttonWidget(*w, 1)->setFocus(Qt::TabFocusReason);
        for (int button = 2; button <= 6; ++button) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), buttonWidget(*w, button));
        }
        // The button with the focus wears a ring of the highlight colour around its picture.
        const QImage ring = buttonWidget(*w, 6)->grab().toImage();
        const QColor highlight = QApplication::palette().color(QPalette::Highlight);
        // One pixel in from the left edge at half height lies on the ring and clear of the
        // picture. The sum of the three channel differences may reach 39, which leaves room for
        // blending at the ring's edge.
        const QColor edge = ring.pixelColor(1, ring.height() / 2);
        QVERIFY2(std::abs(edge.red() - highlight.red()) +
                         std::abs(edge.green() - highlight.green()) +
                         std::abs(edge.blue() - highlight.blue()) <
                     40,
                 qPrintable(edge.name() + QStringLiteral(" for ") + highlight.name()));
        // The same spot on a button without focus must look different, or the colour would prove
        // nothing about focus.
        QVERIFY(buttonWidget(*w, 5)->grab().toImage().pixelColor(1, ring.height() / 2) != edge);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->statGrid()->view());

        // Space and Return on a button select its instrument.
        QTest::keyClick(buttonWidget(*w, 2), Qt::Key_Space);
        QCOMPARE(w->instrumentId(), 3);
        QTest::keyClick(buttonWidget(*w, 3), Qt::Key_Return);
        QCOMPARE(w->instrumentId(), 2);

        // Return in the statistics grid charts the current cell's column.
        QTableView *grid = w->statGrid()->view();
        grid->setFocus();
        // The grid has no id column, so a field stands one place earlier here than in the exported
        // heading: HitRatio is 10 there, counted from 0, and 9 here.
        grid->setCurrentIndex(w->statModel().index(0, 9)); // HitRatio
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(w->chartState().chartField, QStringLiteral("HitRatio"));
        QVERIFY(w->chart().title().endsWith(QStringLiteral(" - HitRatio")));

        // The menu key opens the grid's menu at the current cell; its chart entry charts it.
        grid->setCurrentIndex(w->statModel().index(1, 3)); // DailyProfit
        QStringList entries;
        // Queued before the menu is asked for, because the checks after sendEvent() count on the
        // menu having been opened and closed by then. The timer fires while the menu is open,
        // notes its entries and then works it by keys.
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *action : menu->actions())
                if (!action->isSeparator())
                    entries << action->text();
            // The first Down reaches Copy and the second the chart entry, since Down passes over
            // separators. A new entry above them would make Return trigger something else.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The position (0, 0) says nothing about the wanted column. With the Keyboard reason the
        // window has to go by the current cell, which was set to DailyProfit above.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
        QApplication::sendEvent(grid, &menuKey);
        QCOMPARE(entries, (QStringList{"&Copy", "C&hart This Column", "&Export CSV..."}));
        QCOMPARE(w->chartState().chartField, QStringLiteral("DailyProfit"));
    }

    void copyAndSelectAllTakeWholeRows()
    {
        auto w = makeWindow(WindowKind::Cur, QSize(1000, 700));
        QVERIFY(w->selectInstrument(1));
        QTableView *grid = w->statGrid()->view();
        grid->setFocus();
        // Builds the expected text from the model: all columns of a row, joined by tabs, as a
        // spreadsheet takes them on pasting.
        const auto row = [&](int r) {
            QStringList cells;
            for (int c = 0; c < statGridColumnCount; ++c)
                cells << w->statModel().index(r, c).data().toString();
            return cells.join(QLatin1Char('\t'));
        };
        // Only one cell is made current, yet the copied text must be its whole row.
        grid->setCurrentIndex(w->statModel().index(2, 4));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), row(2));
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid->selectionModel()->selectedRows().size(), 5);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
        // Five pieces for five rows also means that no line break follows the last row. The CSV
        // file differs here: it ends in one.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), row(0));
        QCOMPARE(lines.at(4), row(4));
    }

    void exportCsvInTheLocaleFreeForm()
    {
        // A locale with a decimal comma: the file keeps points.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        auto w = makeWindow(WindowKind::Cur, QSize(1000, 700));
        QVERIFY(w->selectInstrument(1));
        QString asked;
        const QString target = QString::fromStdString(m_dir.file("stat.csv"));
        // Stands in for the save dialog: it records the path the window suggests and answers with
        // the test's own target.
        w->setSavePathChooser([&](const QString &, const QString &start, const QString &) {
            asked = start;
            return target;
        });
        QVERIFY(w->exportStatistics());
        // Set back before the checks below, since a failing one leaves the function at once and
        // later tests expect the US form.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(QFileInfo(asked).absolutePath(),
                 QFileInfo(QString::fromStdString(m_path)).absolutePath());
        QVERIFY(asked.endsWith(QStringLiteral(".csv")));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 1 + 5 + 1); // heading, five rows, the last line's end
        QCOMPARE(lines.at(0), QStringLiteral("id,Date,Close,Sign,DailyProfit,NetProfit,"
                                             "TotalProfit,TotalLoss,ProfitPct,TotalDeal,HitRatio,"
                                             "DealRatio,PosTrdRatio,AvgProfit,AvgLoss,MaxProfit,"
                                             "MaxLoss"));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("1,2024-01-02,12345.5,BUY,")),
                 qPrintable(lines.at(1)));
        // The fifth row falls on 8 January because the 6th and 7th are a weekend. The close
        // 12348.0 is written without decimals, unlike the caption's 12348.00.
        QVERIFY(lines.at(5).startsWith(QStringLiteral("1,2024-01-08,12348,BUY,")));

        // Declined, or a file that cannot be written: nothing written, the failure said.
        w->setSavePathChooser(
            [](const QString &, const QString &, const QString &) { return QString(); });
        // An empty path means that the user declined, and the export reports false.
        QVERIFY(!w->exportStatistics());
        QStringList messages;
        w->setMessagePresenter([&](const QString &, const QString &text) { messages << text; });
        w->setSavePathChooser([&](const QString &, const QString &, const QString &) {
            // The folder "missing" does not exist, so the file cannot be created in it. One
            // message must come, and it must name the path.
            return QString::fromStdString(m_dir.file("missing/stat.csv"));
        });
        QVERIFY(!w->exportStatistics());
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.front().contains(QStringLiteral("missing")));
    }

    void designedBackgroundsKeepReadableText()
    {
        // A dark desktop: light text on dark window colours.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(53, 53, 53));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(35, 35, 35));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(53, 53, 53));
        dark.setColor(QPalette::ButtonText, Qt::white);
        // Set before the window is made, so that its widgets start from the dark colours.
        // cleanup() returns to the standard palette.
        QApplication::setPalette(dark);
        auto w = makeWindow(WindowKind::Cur, QSize(1000, 700));
        QVERIFY(w->selectInstrument(1));
        const QPalette grid = w->statGrid()->view()->palette();
        QCOMPARE(grid.color(QPalette::Base), QColor(192, 192, 192));
        // The grey background is fixed by the design, so the text may not follow the desktop:
        // white on it would reach only about 1.8. The limit of 4.5 is WCAG's minimum for text of
        // normal size.
        QVERIFY(contrast(grid.color(QPalette::Text), grid.color(QPalette::Base)) >= 4.5);
        for (CaptionedGrid *g : {w->statGrid(), w->adviceGrid()}) {
            const QPalette bar = g->captionLabel()->palette();
            QVERIFY(contrast(bar.color(QPalette::WindowText), bar.color(QPalette::Window)) >= 4.5);
        }
        const QPalette advice = w->adviceGrid()->view()->palette();
        QVERIFY(contrast(advice.color(QPalette::Text), advice.color(QPalette::Base)) >= 4.5);
        // The notices are checked by their palettes alone, so it does not matter whether they are
        // showing at the time.
        for (const char *notice : {"Notice", "StopNotice", "ChartNotice"}) {
            const QPalette p = child(*w, notice)->palette();
            QVERIFY2(contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)) >= 4.5,
                     notice);
        }
    }

    void newSelectionClearsCaptionAndChartTogether()
    {
        auto w = makeWindow(WindowKind::Cur, QSize(1000, 700));
        QVERIFY(w->selectInstrument(1));
        const ChartView *chart = w->findChild<ChartView *>("Graph1");
        QVERIFY(chart->drawing().isLoaded());
        QStringList seen; // caption and chart title at each pump
        // Installed after the first selection, so the list holds only what the second one shows.
        // Caption and title are read at the same moment, which reveals one being cleared without
        // the other.
        w->setEventPump(
            [&] { seen << w->signalCaption() + QStringLiteral(" | ") + chart->drawing().title(); });
        QVERIFY(w->selectInstrument(3));
        // A selection pumps events four times. A pump added to it or taken away changes this
        // number and what the entries below stand for.
        QCOMPARE(seen.size(), 4);
        // The caption and the chart of the earlier selection leave together; nothing of the new
        // selection shows until the reveal.
        QVERIFY(seen[0].startsWith(QStringLiteral("1/8/2024")));
        QVERIFY(seen[0].endsWith(QStringLiteral("US$-DEM - Net Profit")));
        // Both parts are empty in the same entry, so only the separator is left.
        QCOMPARE(seen[1], QStringLiteral(" | "));
    }

    void buttonBadgesAreLegible_data()
    {
        QTest::addColumn<WindowKind>("kind");
        for (WindowKind kind : allWindowKinds)
            QTest::newRow(qPrintable(windowName(kind))) << kind;
    }
    // Goes through the six buttons of every window kind, since the codes differ in length and the
    // badge's room does not grow with them.
    void buttonBadgesAreLegible()
    {
        QFETCH(WindowKind, kind);
        auto w = makeWindow(kind, QSize(1000, 700));
        // The toolbar's real icon size is used, so the limits below follow if the toolbar changes.
        const QSize badge = w->findChild<QToolBar *>("Toolbar1")->iconSize();
        for (int button = 1; button <= 6; ++button) {
            const QString code = buttonCode(instrumentAt(kind, button)->menuCaption);
            const BadgeText text = badgeText(code, badge);
            QVERIFY2(text.font.pixelSize() >= 9,
                     qPrintable(code + QStringLiteral(" at %1 px").arg(text.font.pixelSize())));
            // The code's ink keeps two pixels from every side of the badge.
            const QRectF inner = QRectF(QPointF(0, 0), QSizeF(badge)).adjusted(2, 2, -2, -2);
            QVERIFY2(inner.contains(text.box), qPrintable(code));
            // Drawn for a doubled screen at its own pixels, not scaled up.
            const QPixmap sharp =
                instrumentButtonIcon(code, Qt::darkBlue, badge).pixmap(badge, 2.0);
            QCOMPARE(sharp.devicePixelRatio(), 2.0);
            // QPixmap::size() counts device pixels, so a ratio of 2 needs twice the badge each
            // way. An icon with only the plain picture would come back with fewer pixels, as QIcon
            // does not enlarge.
            QCOMPARE(sharp.size(), badge * 2);
        }
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WindowLayoutTest)
#include "tst_windowlayout.moc"
