/*
 * Drives InstrumentWindow, its grids, chart and trust page against a small database built in
 * memory. Before each test and each data row a fresh Session is made from that database; the test
 * then opens a window, selects an instrument by click, button number or id, and checks the
 * widgets, models and query texts. The expected texts and numbers come from the rows built in
 * makeDatabase, so a change there moves the expectations of many tests. Hooks for the event pump,
 * drag start and message box let tests look into the middle of a selection or record what would
 * otherwise need a user.
 */
#include "core/twips.h"
#include "instrument/chartview/chartview.h"
#include "instrument/data/instrumentqueries.h"
#include "instrument/data/statcells.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/windowtraits.h"
#include "instrument/trustview/stoplevelmodel.h"
#include "instrument/trustview/trustview.h"
#include "instrument/widgets/advicegridmodel.h"
#include "instrument/widgets/captionedgrid.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/statgridmodel.h"
#include "netfile/session.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

using namespace korvane;
using namespace korvane::instrument;

namespace {

constexpr int noRowsId = 23;   // Nasdaq1 button 5: no STAT rows
constexpr int noNameId = 24;   // Nasdaq1 button 6: no IDname row
constexpr int nullFieldId = 9; // Indx button 4: newest row lacks AvgLoss
constexpr int holdId = 10;     // Indx button 5: newest Sign is "Hold"
// One known newest row plus two older SELL rows, so the newest row stands at index 2 once the rows
// are sorted by date.
constexpr int rowsPerId = 3;

// Relies on the implicit conversion from jet::DateTime to jet::Value, so that dates can stand
// directly in the row lists.
jet::Value dateValue(int y, int m, int d)
{
    return jet::DateTime::fromCivil(y, m, d);
}

// The known row every instrument ends with (its newest), so the grid's formats can be checked.
std::vector<jet::Value> knownRow(int id)
{
    // The values are positional and must follow the STAT column order of makeDatabase: 1.7965 is
    // Close, 0.1234 is ProfitPct, and 0.6, 0.55 and 0.5 are HitRatio, PosTrdRatio and DealRatio.
    // These ratios differ from each other so that a swapped grid column shows up in gridFormats.
    return {std::int64_t{id},
            dateValue(1998, 1, 2),
            1.7965,
            std::string(id == holdId ? "Hold" : "BUY"),
            -0.5,
            1234.5,
            2.0,
            -1.25,
            42.0,
            0.1234,
            0.6,
            0.55,
            0.5,
            3.0,
            -2.0,
            0.75,
            id == nullFieldId ? jet::Value{} : jet::Value{-0.5}};
}

// Builds ids 1 to 24 with two advice lines each. Id 23 gets a name and advice but no STAT rows,
// and id 24 gets STAT rows but no name, so each gap can be tested on its own.
jet::Database makeDatabase()
{
    using jet::ColumnType;
    std::vector<jet::ColumnDef> statColumns = {{"id", ColumnType::Int32},
                                               {"Date", ColumnType::DateTime}};
    // This order is the storage order and differs from the order in which the grid shows the
    // columns; for instance TotalDeal comes before ProfitPct here and after it in the grid. Sign
    // is the only text among them.
    for (const char *name : {"Close", "Sign", "DailyProfit", "NetProfit", "TotalProfit",
                             "TotalLoss", "TotalDeal", "ProfitPct", "HitRatio", "PosTrdRatio",
                             "DealRatio", "MaxProfit", "MaxLoss", "AvgProfit", "AvgLoss"})
        statColumns.push_back(
            {name, std::string(name) == "Sign" ? ColumnType::Text : ColumnType::Double});
    jet::Table stat("STAT", statColumns);
    jet::Table advice(
        "advice",
        {{"id", ColumnType::Int32}, {"Advice", ColumnType::Text}, {"sortnr", ColumnType::Int32}});
    jet::Table idname("IDname", {{"ID", ColumnType::Int32},
                                 {"Name", ColumnType::Text},
                                 {"NewTraining", ColumnType::Bool},
                                 {"NewTrainDate", ColumnType::DateTime}});
    idname.addIndex({"IDIDX", {0}, {true}, true, true});
    jet::Table version("Version", {{"VerNo", ColumnType::Text}});
    version.appendRow({std::string("1.100")});

    for (int id = 1; id <= 24; ++id) {
        if (id != noNameId)
            idname.appendRow({std::int64_t{id}, "Net " + std::to_string(id), false, jet::Value{}});
        // Advice lines stored out of sortnr order: the grid must show them sorted.
        advice.appendRow(
            {std::int64_t{id}, "second line of " + std::to_string(id), std::int64_t{2}});
        advice.appendRow(
            {std::int64_t{id}, "first line of " + std::to_string(id), std::int64_t{1}});
        // Skips only the STAT rows; the name and the advice lines of this id are already stored,
        // so its window can still name the instrument in its notice.
        if (id == noRowsId)
            continue;
        // The known row is stored first although it is the newest: the query orders by date.
        stat.appendRow(knownRow(id));
        // Adds 30 and 31 December 1997, both before the known row of 2 January 1998. The year end
        // between them is what the month table of the trust page is tested with.
        for (int day = 1; day < rowsPerId; ++day) {
            // The older rows differ from the known one only in date, close and sign. For id 9 the
            // null AvgLoss is therefore copied into all three rows, which is why the trust page
            // counts 3 days without levels.
            std::vector<jet::Value> row = knownRow(id);
            row[1] = dateValue(1997, 12, 29 + day);
            // Makes each close tell both instrument and day: id 12 gets 113 and 114, so a grid
            // filled from the wrong id or in the wrong order fails the comparison.
            row[2] = 100.0 + id + day;
            row[3] = std::string("SELL");
            stat.appendRow(row);
        }
    }
    jet::Database db;
    db.tables = {std::move(stat), std::move(advice), std::move(idname), std::move(version)};
    return db;
}

// The network comes straight from the built database, so the tests need no file on disk.
std::unique_ptr<netfile::Session> makeSession()
{
    auto session = std::make_unique<netfile::Session>();
    session->network = netfile::NetworkFile::fromDatabase(makeDatabase());
    return session;
}

// Buttons are numbered from 1 as in the window's own calls, while the action list counts from 0.
// The number must be that of an existing button, since at() does not allow an index out of range.
QAction *buttonAction(InstrumentWindow &w, int button)
{
    return w.findChild<QToolBar *>("Toolbar1")->actions().at(button - 1);
}

// Sends a mouse click to the tool button that shows the action, so the whole path from widget to
// selection runs, unlike pressButton or selectInstrument, which enter it further in.
void clickButton(InstrumentWindow &w, int button)
{
    auto *toolbar = w.findChild<QToolBar *>("Toolbar1");
    QTest::mouseClick(toolbar->widgetForAction(buttonAction(w, button)), Qt::LeftButton);
}

// Searches the whole widget tree by object name and returns null when nothing matches. The callers
// use the result at once, so renaming a control in the window also means changing the name here.
QWidget *child(InstrumentWindow &w, const char *name)
{
    return w.findChild<QWidget *>(name);
}

// Reads the texts through the model's display role, so it gives what the view shows, in grid
// column order and not in database order.
QStringList displayedRow(InstrumentWindow &w, int row)
{
    QStringList texts;
    for (int c = 0; c < w.statModel().columnCount(); ++c)
        texts << w.statModel().index(row, c).data().toString();
    return texts;
}

} // namespace

// QTest keeps its data columns as QVariant values, which needs WindowKind registered as a
// metatype. The macro has to stand outside every namespace, hence the full name.
Q_DECLARE_METATYPE(korvane::instrument::WindowKind)

class InstrumentWindowTest : public QObject {
    Q_OBJECT

private:
    // Replaced before each test run. The windows are built on a reference to it, and they are
    // locals of the test functions, so they are gone before init() replaces it.
    std::unique_ptr<netfile::Session> m_session;
    const QSize m_mainSize{1000, 700};

    // The window is given the main window's size and also resized to it, so the geometry checks
    // can count on 1000 by 700. It has to be shown, because isVisible() is false for any child of
    // a hidden window and the visibility checks would mean nothing.
    std::unique_ptr<InstrumentWindow> makeWindow(WindowKind kind)
    {
        auto w = std::make_unique<InstrumentWindow>(kind, *m_session, m_mainSize);
        w->resize(m_mainSize);
        w->show();
        return w;
    }

private slots:
    // Fixes the default locale so that texts that depend on it, such as 1/2/1998 or 1234.50, do
    // not change with the settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { m_session = makeSession(); }

    // One row for each window kind. widthsAfterSelection_data calls this function too, so a change
    // to its columns touches both tests.
    void promptAfterLoad_data()
    {
        QTest::addColumn<WindowKind>("kind");
        for (WindowKind kind : allWindowKinds)
            QTest::newRow(qPrintable(windowName(kind))) << kind;
    }
    // Checks the state before any selection: the prompt and image are visible, the grids and the
    // stop frame are hidden, the chart is cleared and nothing is bound.
    void promptAfterLoad()
    {
        QFETCH(WindowKind, kind);
        auto w = makeWindow(kind);
        const WindowTraits &traits = windowTraits(kind);
        QCOMPARE(w->windowTitle(), traits.caption);
        QVERIFY(!w->isBound());
        auto *label1 = w->findChild<QLabel *>("Label1");
        QCOMPARE(label1->text(), QStringLiteral("Chose A Network"));
        QVERIFY(label1->isVisible());
        QVERIFY(child(*w, "Image1")->isVisible());
        // Positions are given in twips and converted to pixels by the same core functions as the
        // expected values. Only the left edge depends on the window kind; top, width and height
        // are the same for all of them.
        QCOMPARE(label1->geometry(), core::twipsRect(traits.label1Left, 240, 1575, 255));
        QCOMPARE(child(*w, "Image1")->geometry().left(), core::twips(traits.image1Left));
        QVERIFY(!w->statGrid()->isVisible());
        QVERIFY(!w->adviceGrid()->isVisible());
        QVERIFY(!child(*w, "Frame3D5")->isVisible());
        QCOMPARE(w->chart().drawingState(), int(ChartControl::Cleared));
        // SSPanel1 fills the window's area below its top.
        QCOMPARE(child(*w, "SSPanel1")->geometry(), QRect(0, core::twips(traits.ssPanel1Top), 1000,
                                                          700 - core::twips(traits.ssPanel1Top)));
        QCOMPARE(child(*w, "Toolbar1")->geometry(),
                 core::twipsRect(120, 120, traits.toolbarWidth, traits.toolbarHeight));
        for (int button = 1; button <= 6; ++button) {
            QCOMPARE(buttonAction(*w, button)->toolTip(), instrumentAt(kind, button)->toolTip);
            QVERIFY(!buttonAction(*w, button)->icon().isNull());
        }
        QCOMPARE(w->statGrid()->caption(), QStringLiteral("Statistics"));
        QVERIFY(!w->statGrid()->view()->verticalHeader()->isVisible());
        // The advice grid itself is hidden at this point, so isVisible() would be false for its
        // header in any case. isVisibleTo() asks whether the header would show once the grid does.
        QVERIFY(!w->adviceGrid()->view()->horizontalHeader()->isVisibleTo(w->adviceGrid()));
    }

    // Button numbers and instrument ids do not run in step: button 3 of Cur is id 2, button 5 is
    // id 12 and button 6 is id 5. The rows would fail if a button number were taken for an id.
    void selectByButton_data()
    {
        QTest::addColumn<WindowKind>("kind");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("id");
        QTest::newRow("Cur 1") << WindowKind::Cur << 1 << 1;
        QTest::newRow("Cur 3") << WindowKind::Cur << 3 << 2;
        QTest::newRow("Cur 5") << WindowKind::Cur << 5 << 12;
        QTest::newRow("Cur 6") << WindowKind::Cur << 6 << 5;
        QTest::newRow("Indx 2") << WindowKind::Indx << 2 << 7;
        QTest::newRow("Nyse1 4") << WindowKind::Nyse1 << 4 << 16;
        QTest::newRow("Nasdaq1 1") << WindowKind::Nasdaq1 << 1 << 19;
    }
    // Follows a selection from the click to the finished window: signal, grids, chart, captions
    // and stop levels.
    void selectByButton()
    {
        QFETCH(WindowKind, kind);
        QFETCH(int, button);
        QFETCH(int, id);
        auto w = makeWindow(kind);
        QSignalSpy finished(w.get(), &InstrumentWindow::selectionFinished);
        clickButton(*w, button);
        // Checked straight after the click without waiting, so the selection has to be complete
        // when the click returns.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), id);
        QCOMPARE(w->instrumentId(), id);
        QVERIFY(w->isBound());
        QCOMPARE(w->problem(), QString());
        // No override cursor may be left on the application's stack after the selection, or the
        // pointer would stay changed everywhere.
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        // The instrument's rows, oldest first; the newest row is the grid's current row.
        QCOMPARE(w->statModel().rowCount(), rowsPerId);
        // The oldest close is 100 + id + 1: id 12 in Cur gives 113.00, id 16 in Nyse1 gives
        // 117.0000. The number of decimals comes from the traits of the window kind.
        QCOMPARE(w->statModel().index(0, 1).data().toString(),
                 QString::number(100 + id + 1) + (windowTraits(kind).fourDecimals
                                                      ? QStringLiteral(".0000")
                                                      : QStringLiteral(".00")));
        QCOMPARE(w->statModel().index(rowsPerId - 1, 0).data().toString(),
                 QStringLiteral("1/2/1998"));
        QCOMPARE(w->statGrid()->view()->currentIndex().row(), rowsPerId - 1);
        QCOMPARE(w->adviceModel().rowCount(), 2);
        QCOMPARE(w->adviceModel().index(0, 0).data().toString(),
                 QStringLiteral("first line of %1").arg(id));

        QVERIFY(w->statGrid()->isVisible());
        QVERIFY(w->adviceGrid()->isVisible());
        QVERIFY(child(*w, "Frame3D5")->isVisible());
        QVERIFY(!child(*w, "Label1")->isVisible());
        QCOMPARE(w->chart().drawingState(), int(ChartControl::Drawn));
        QCOMPARE(w->chart().pointCount(), rowsPerId);
        QVERIFY(w->signalCaption().contains(QStringLiteral("Basic Signal: BUY")));
        QCOMPARE(w->signalColour(), QColor(0, 0, 255));
        QVERIFY(w->adviceGrid()->caption().startsWith(QStringLiteral("NEXT BASIC Signal At: ")));
        QVERIFY(w->stopCaption().startsWith(QStringLiteral("SP/SL Current Period: ")));
        QVERIFY(w->panelText(0).startsWith(QStringLiteral("Stop Profit  >= ")));
        QVERIFY(w->panelText(3).startsWith(QStringLiteral("BUY Again")));
        QCOMPARE(w->stopProblem(), QString());
    }

    // Compares the query texts character by character, with their uneven spaces, so any rewording
    // of a query fails here. Adjacent literals join into one string, so each one-entry list also
    // proves that exactly one query was sent.
    void queryTextsSent()
    {
        auto indx = makeWindow(WindowKind::Indx);
        QVERIFY(indx->selectInstrument(7));
        QCOMPARE(indx->data1().sentQueries(),
                 QStringList{"Select Date ,Close ,Sign, DailyProfit ,NetProfit,TotalProfit,"
                             "TotalLoss,TotalDeal,ProfitPct,HitRatio ,PosTrdRatio,DealRatio ,"
                             "MaxProfit,MaxLoss,AvgProfit,AvgLoss from STAT where id = 7 order "
                             "by date"});
        QCOMPARE(indx->data2().sentQueries(),
                 QStringList{"Select Advice from advice where id =7 order by sortnr"});
        // The stop levels have a query of their own, which reads newest first and at most six
        // rows, while the grid's query reads all rows oldest first.
        QCOMPARE(indx->stopAdviceQueries(),
                 QStringList{"Select TOP 6 Date,Close ,DailyProfit,TotalProfit,TotalLoss,"
                             "HitRatio ,PosTrdRatio,MaxProfit,MaxLoss,AvgProfit,AvgLoss from "
                             "STAT where id = 7 order by date DESC"});

        auto cur = makeWindow(WindowKind::Cur);
        clickButton(*cur, 5);
        QCOMPARE(cur->data1().sentQueries().last(),
                 QStringLiteral("Select Date ,Close ,Sign, DailyProfit ,NetProfit,TotalProfit,"
                                "TotalLoss,TotalDeal,ProfitPct,HitRatio ,PosTrdRatio,DealRatio ,"
                                "MaxProfit,MaxLoss,AvgProfit,AvgLoss from STAT where id = 12 "
                                "order by date"));
        QCOMPARE(cur->data2().sentQueries().last(),
                 QStringLiteral("Select Advice from advice where id =12 order by sortnr"));
    }

    // Watches the order of a reselection through the event pump, which the window calls at fixed
    // points while it clears and rebuilds itself. Moving a step across a pump call changes what is
    // seen at that point.
    void secondSelectionClearsTheFirstBeforeBuilding()
    {
        auto w = makeWindow(WindowKind::Cur);
        QVERIFY(w->selectInstrument(2));
        QVERIFY(!w->panelText(0).isEmpty());

        // What the window looks like at one pump call. The values are copied, since the widgets
        // have changed again by the time they are checked.
        struct Seen {
            bool statGridHidden, adviceGridHidden, stopFrameHidden, captionsEmpty, panelsEmpty;
            int currentId;
        };
        std::vector<Seen> seen;
        // Set only after the first selection, so that the snapshots come from the second one
        // alone.
        w->setEventPump([&] {
            bool panelsEmpty = true;
            for (int i = 0; i < 4; ++i)
                panelsEmpty = panelsEmpty && w->panelText(i).isEmpty();
            seen.push_back({!w->statGrid()->isVisible(), !w->adviceGrid()->isVisible(),
                            !child(*w, "Frame3D5")->isVisible(), w->signalCaption().isEmpty(),
                            panelsEmpty, w->instrumentId()});
        });
        QVERIFY(w->selectInstrument(12));
        // Two pumps inside ClearWindow, two in the reveal of the signal summary.
        QCOMPARE(seen.size(), std::size_t(4));
        QVERIFY(seen[0].statGridHidden);
        QVERIFY(!seen[0].adviceGridHidden); // hidden only after the first pump
        QVERIFY(seen[1].statGridHidden && seen[1].adviceGridHidden && seen[1].stopFrameHidden);
        QVERIFY(seen[1].captionsEmpty && seen[1].panelsEmpty);
        QCOMPARE(seen[1].currentId, 2); // the new id is set only after clearing
        // The reveal: statistics grid first, then advice grid and chart, then the stop frame.
        QVERIFY(!seen[2].statGridHidden && seen[2].adviceGridHidden && seen[2].stopFrameHidden);
        QVERIFY(!seen[3].adviceGridHidden && seen[3].stopFrameHidden);
        QCOMPARE(seen[3].currentId, 12);
        QVERIFY(w->adviceGrid()->caption().endsWith(QStringLiteral(" 10AM EDT ")));
    }

    // The expected texts are the values of knownRow in grid order. With two decimals 1.7965 is
    // shown as 1.80, with four as 1.7965; percentages keep two decimals in both cases, so 0.1234
    // is 12.34% everywhere, and TotalDeal has none.
    void gridFormats_data()
    {
        QTest::addColumn<WindowKind>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("texts");
        // Date, Close, Sign, DailyProfit, NetProfit, TotalProfit, TotalLoss, ProfitPct,
        // TotalDeal, HitRatio, DealRatio, PosTrdRatio, AvgProfit, AvgLoss, MaxProfit, MaxLoss
        QTest::newRow("Cur") << WindowKind::Cur << 1
                             << QStringList{"1/2/1998", "1.80",   "BUY",    "-0.50",
                                            "1234.50",  "2.00",   "-1.25",  "12.34%",
                                            "42",       "60.00%", "50.00%", "55.00%",
                                            "0.75",     "-0.50",  "3.00",   "-2.00"};
        QTest::newRow("Indx") << WindowKind::Indx << 6
                              << QStringList{"1/2/1998", "1.80",   "BUY",    "-0.50",
                                             "1234.50",  "2.00",   "-1.25",  "12.34%",
                                             "42",       "60.00%", "50.00%", "55.00%",
                                             "0.75",     "-0.50",  "3.00",   "-2.00"};
        const QStringList fourDecimals{"1/2/1998",  "1.7965",  "BUY",     "-0.5000",
                                       "1234.5000", "2.0000",  "-1.2500", "12.34%",
                                       "42",        "60.00%",  "50.00%",  "55.00%",
                                       "0.7500",    "-0.5000", "3.0000",  "-2.0000"};
        QTest::newRow("Nyse1") << WindowKind::Nyse1 << 13 << fourDecimals;
        QTest::newRow("Nasdaq1") << WindowKind::Nasdaq1 << 22 << fourDecimals;
    }
    void gridFormats()
    {
        QFETCH(WindowKind, kind);
        QFETCH(int, id);
        QFETCH(QStringList, texts);
        auto w = makeWindow(kind);
        QVERIFY(w->selectInstrument(id));
        const int newest = rowsPerId - 1;
        QCOMPARE(displayedRow(*w, newest), texts);
        // The report's function gives exactly what the grid shows.
        QCOMPARE(
            statRowTexts(w->data1().recordset().rows(), newest, w->statModel().numberFormats()),
            texts);
        // Column 2, Sign, is the only text aligned to the left; the others, the date included, are
        // aligned to the right. No cell may be editable.
        for (int c = 0; c < statGridColumnCount; ++c) {
            const auto align =
                w->statModel().index(newest, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
            QCOMPARE(bool(align & Qt::AlignLeft), c == 2);
            QCOMPARE(bool(align & Qt::AlignRight), c != 2);
            QVERIFY(!(w->statModel().flags(w->statModel().index(newest, c)) & Qt::ItemIsEditable));
        }
    }

    void widthsAfterSelection_data() { promptAfterLoad_data(); }
    void widthsAfterSelection()
    {
        QFETCH(WindowKind, kind);
        auto w = makeWindow(kind);
        QVERIFY(w->pressButton(1));
        QTableView *stats = w->statGrid()->view();
        for (int c = 0; c < statGridColumnCount; ++c) {
            // The model keeps widths in twips and the view in pixels, so both are checked. Column
            // 11 is PosTrdRatio, the one wider column.
            const int twips = c == 11 ? 1200 : 1000;
            QCOMPARE(w->statModel().columnWidth(c), twips);
            QCOMPARE(stats->columnWidth(c), core::twips(twips));
        }
        QCOMPARE(w->adviceGrid()->view()->columnWidth(0), core::twips(3900));
    }

    // An instrument without STAT rows still becomes the current one and still reports a finished
    // selection, but the window shows a notice in place of grids and stop levels.
    void instrumentWithoutRows()
    {
        auto w = makeWindow(WindowKind::Nasdaq1);
        QSignalSpy finished(w.get(), &InstrumentWindow::selectionFinished);
        clickButton(*w, 5);
        QCOMPARE(w->instrumentId(), noRowsId);
        QCOMPARE(finished.count(), 1);
        QVERIFY(w->problem().contains(QStringLiteral("No statistics for Intel Corp.")));
        QVERIFY(child(*w, "Notice")->isVisible());
        QVERIFY(!w->statGrid()->isVisible());
        QVERIFY(!child(*w, "Frame3D5")->isVisible());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // The window goes on working: the next selection shows its instrument and no notice.
        clickButton(*w, 1);
        QCOMPARE(w->problem(), QString());
        QVERIFY(!child(*w, "Notice")->isVisible());
        QVERIFY(w->statGrid()->isVisible());
    }

    // A missing name is reported as a problem but does not stop the window: statistics and stop
    // levels are shown as usual. This differs from missing rows, where they stay hidden.
    void instrumentWithoutName()
    {
        auto w = makeWindow(WindowKind::Nasdaq1);
        QVERIFY(w->selectInstrument(noNameId));
        QVERIFY(w->problem().contains(QStringLiteral("no name")));
        QVERIFY(w->statGrid()->isVisible());
        QVERIFY(child(*w, "Frame3D5")->isVisible());
        QVERIFY(!w->panelText(0).isEmpty());
    }

    // Two different ways to get empty panels: a null AvgLoss is a problem with its own notice,
    // while the sign Hold simply has no levels. In both cases selectInstrument returns true and
    // the statistics grid is unaffected by the first.
    void stopLevelsThatCannotBeWorkedOut()
    {
        auto w = makeWindow(WindowKind::Indx);
        QVERIFY(w->selectInstrument(nullFieldId));
        QVERIFY(w->stopProblem().contains(QStringLiteral("cannot be worked out")));
        QCOMPARE(w->statModel().index(rowsPerId - 1, 13).data().toString(), QString()); // null
        QVERIFY(child(*w, "StopNotice")->isVisible());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w->panelText(i), QString());
        QVERIFY(child(*w, "Frame3D5")->isVisible());
        QVERIFY(w->statGrid()->isVisible());

        // A letter other than B or S writes nothing and is no problem; the query still runs.
        QVERIFY(w->selectInstrument(holdId));
        QCOMPARE(w->stopProblem(), QString());
        QVERIFY(!child(*w, "StopNotice")->isVisible());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w->panelText(i), QString());
        // The list grows over the life of the window, with one query for each of the two
        // selections.
        QCOMPARE(w->stopAdviceQueries().size(), 2);
        // Any sign but BUY is not implied here; for Hold the signal is red, where selectByButton
        // finds blue for BUY.
        QCOMPARE(w->signalColour(), QColor(255, 0, 0));
    }

    // A selection calls the event pump while it is under way, so a user's click can arrive in the
    // middle of it. Such a click must be dropped, or a second selection would run inside the first
    // on half-built state.
    void pressDuringSelectionIsIgnored()
    {
        auto w = makeWindow(WindowKind::Cur);
        QSignalSpy finished(w.get(), &InstrumentWindow::selectionFinished);
        int pumps = 0;
        w->setEventPump([&] {
            // Only the first pump call tries the nested click and the nested selection; later
            // calls do nothing.
            if (pumps++ == 0) {
                clickButton(*w, 6);
                // Inside a lambda QVERIFY only leaves the lambda, but the failure is still
                // recorded for the test.
                QVERIFY(!w->selectInstrument(4));
            }
        });
        clickButton(*w, 3);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 2);
        QCOMPARE(w->instrumentId(), 2);
        // Had the click on button 6 got through, there would be a second query here and a
        // different id above.
        QCOMPARE(w->data1().sentQueries().size(), 1);
        QVERIFY(!w->isSelecting());
    }

    // The main window's menu entries run the steps one by one, ignoring each step's failure.
    void stepsRunOneByOne()
    {
        auto w = makeWindow(WindowKind::Nasdaq1);
        // Swallows exceptions derived from std::exception so that the next step still runs, which
        // means each step must cope with an earlier one having failed.
        auto ignoringFailure = [](auto step) {
            try {
                step();
            } catch (const std::exception &) {
            }
        };
        bool pressed = false;
        w->setEventPump([&] {
            // Set before pressButton is called, so the hook tries the press just once.
            if (!pressed) {
                pressed = true;
                QVERIFY(!w->pressButton(2)); // a press inside ClearWindow is ignored
            }
        });
        ignoringFailure([&] { w->clearWindow(); });
        // Computing the selection only reads the network; the window changes when the result is
        // handed to bindInstrument.
        const InstrumentSelection noRows =
            computeSelection(*m_session->network, WindowKind::Nasdaq1, noRowsId);
        ignoringFailure([&] { w->bindInstrument(noRows); });
        ignoringFailure([&] { w->drawNetProfitChart(); });
        ignoringFailure([&] { w->showSignalSummary(); });
        QVERIFY(pressed);
        QCOMPARE(w->instrumentId(), noRowsId);
        QVERIFY(w->problem().contains(QStringLiteral("No statistics for Intel Corp.")));
        QVERIFY(child(*w, "Notice")->isVisible());
        QVERIFY(!w->isSelecting());

        // The same steps for an instrument with rows build the whole window.
        ignoringFailure([&] { w->clearWindow(); });
        ignoringFailure([&] {
            w->bindInstrument(computeSelection(*m_session->network, WindowKind::Nasdaq1, 21));
        });
        ignoringFailure([&] { w->drawNetProfitChart(); });
        ignoringFailure([&] { w->showSignalSummary(); });
        QCOMPARE(w->problem(), QString());
        QVERIFY(w->statGrid()->isVisible());
        QVERIFY(child(*w, "Frame3D5")->isVisible());
        QCOMPARE(w->chart().drawingState(), int(ChartControl::Drawn));
        // The pump installed above delivers no events, so the test has to do so itself before it
        // looks at the current row.
        QCoreApplication::processEvents(); // the grid follows Data1 once its moves are over
        QCOMPARE(w->statGrid()->view()->currentIndex().row(), rowsPerId - 1);
    }

    // Closing a window that never had a selection must not report closed record sets, while a
    // bound one closes both exactly once and returns to the cleared state.
    void unloadClosesRecordSetsOnlyWhenBound()
    {
        auto w = makeWindow(WindowKind::Indx);
        QSignalSpy closed1(&w->data1(), &DataSource::closed);
        QSignalSpy closed2(&w->data2(), &DataSource::closed);
        w->close();
        QCOMPARE(closed1.count(), 0);
        QCOMPARE(closed2.count(), 0);

        auto bound = makeWindow(WindowKind::Indx);
        QSignalSpy boundClosed1(&bound->data1(), &DataSource::closed);
        QSignalSpy boundClosed2(&bound->data2(), &DataSource::closed);
        QVERIFY(bound->selectInstrument(8));
        // The window is still examined after this call. That works because close() only hides a
        // widget without WA_DeleteOnClose, and the unique_ptr keeps it alive.
        bound->close();
        QCOMPARE(boundClosed1.count(), 1);
        QCOMPARE(boundClosed2.count(), 1);
        QVERIFY(!bound->data1().isOpen());
        QCOMPARE(bound->statModel().rowCount(), 0);
        QVERIFY(!bound->statGrid()->isVisible());
        QVERIFY(bound->signalCaption().isEmpty());
    }

    // Covers the window as a child of the MDI area: it opens maximized, without system menu or
    // close button, and reacts to being activated. The area owns the sub window, so the test keeps
    // only plain pointers.
    void mdiChildAndActivation()
    {
        QMdiArea area;
        area.resize(900, 600);
        area.show();
        InstrumentWindow *w = InstrumentWindow::open(&area, WindowKind::Nyse1, *m_session);
        QMdiSubWindow *sub = area.subWindowList().value(0);
        QVERIFY(sub);
        QCOMPARE(sub->widget(), w);
        QVERIFY(sub->isMaximized());
        QVERIFY(sub->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!(sub->windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!(sub->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(child(*w, "SSPanel1")->geometry(), QRect(QPoint(0, 0), w->size()));

        QVERIFY(w->selectInstrument(14));
        QCOMPARE(w->chart().drawingState(), int(ChartControl::Drawn));
        // Becoming the active child again clears the chart and restores the pointer.
        QMdiSubWindow *other = area.addSubWindow(new QLabel(QStringLiteral("other")));
        other->show();
        area.setActiveSubWindow(other);
        // Losing the activation leaves the chart alone; the clearing comes with the return, as
        // checked further down.
        QCOMPARE(w->chart().drawingState(), int(ChartControl::Drawn));
        // Puts a wait cursor on the stack by hand, so that the activation has one to remove.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        area.setActiveSubWindow(sub);
        QCOMPARE(w->chart().drawingState(), int(ChartControl::Cleared));
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        // The spy has to exist before the close. Closing the sub window must reach the instrument
        // window inside it and close its open record set once.
        QSignalSpy closed(&w->data1(), &DataSource::closed);
        sub->close();
        QCOMPARE(closed.count(), 1);
    }

    // The flag tells whether toolbar and stop frame can be dragged in this window kind; the panel
    // Panel3D8_2 can be dragged in all three.
    void rightButtonDragsTheMarkedControls_data()
    {
        QTest::addColumn<WindowKind>("kind");
        QTest::addColumn<bool>("marked");
        QTest::newRow("Cur") << WindowKind::Cur << true;
        QTest::newRow("Indx") << WindowKind::Indx << false;
        QTest::newRow("Nasdaq1") << WindowKind::Nasdaq1 << true;
    }
    void rightButtonDragsTheMarkedControls()
    {
        QFETCH(WindowKind, kind);
        QFETCH(bool, marked);
        auto w = makeWindow(kind);
        QVERIFY(w->pressButton(1));
        QList<QWidget *> dragged;
        // Records the control instead of starting a drag, which would need a user to finish it.
        w->setDragStarter([&](QWidget *control) { dragged.append(control); });
        auto *toolbar = w->findChild<QToolBar *>("Toolbar1");
        // The press goes to a single tool button, yet the control expected in the list is the
        // toolbar as a whole.
        QTest::mousePress(toolbar->widgetForAction(buttonAction(*w, 2)), Qt::RightButton);
        QTest::mousePress(child(*w, "Frame3D5"), Qt::RightButton, {}, QPoint(4, 4));
        QTest::mousePress(child(*w, "Panel3D8_2"), Qt::RightButton);
        QList<QWidget *> expected;
        if (marked)
            expected << toolbar << child(*w, "Frame3D5");
        expected << child(*w, "Panel3D8_2");
        QCOMPARE(dragged, expected);
        QCOMPARE(w->instrumentId(), instrumentAt(kind, 1)->id); // nothing selected
        QCOMPARE(w->statGrid()->view()->contextMenuPolicy(),
                 marked ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    }

    // Calls the header's signal directly with a logical column number, so no mouse position is
    // needed. Column numbers follow the grid: 9 is HitRatio, 2 is Sign.
    void columnChartFromTheGrid()
    {
        auto w = makeWindow(WindowKind::Cur);
        QVERIFY(w->selectInstrument(3));
        QStringList messages;
        // Collects the message texts, so that no message box waits for an answer.
        w->setMessagePresenter([&](const QString &, const QString &text) { messages << text; });
        QHeaderView *header = w->statGrid()->view()->horizontalHeader();
        emit header->sectionDoubleClicked(9); // HitRatio
        QCOMPARE(w->chartState().chartField, QStringLiteral("HitRatio"));
        QVERIFY(w->chart().title().endsWith(QStringLiteral(" - HitRatio")));
        QVERIFY(messages.isEmpty());
        emit header->sectionDoubleClicked(2); // Sign has no chart
        QCOMPARE(messages, QStringList{"No Graph For This Data Set"});
        // A refused column leaves the previous chart in place.
        QVERIFY(w->chart().title().endsWith(QStringLiteral(" - HitRatio")));
    }

    void trustPageBesideTheWindowsOwnControls()
    {
        auto w = makeWindow(WindowKind::Cur);
        TrustView *t = w->trustView();
        // Stays attached for the whole test and so also checks the model's signals during the
        // later selections.
        QAbstractItemModelTester tester(t->stopModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(!w->trustButton()->isEnabled());
        // Without a selected instrument the page refuses to open and reports this by returning
        // false, in line with the disabled button.
        QVERIFY(!w->showTrustPage());
        QVERIFY(w->selectInstrument(1));
        QVERIFY(w->trustButton()->isVisible());
        QVERIFY(w->trustButton()->isEnabled());
        QSignalSpy toggled(w.get(), &InstrumentWindow::trustPageToggled);
        QTest::mouseClick(w->trustButton(), Qt::LeftButton);
        QVERIFY(w->isTrustPageShown());
        QCOMPARE(toggled.size(), 1);
        QVERIFY(!child(*w, "SSPanel1")->isVisible());
        QVERIFY(t->isVisible());
        QCOMPARE(t->geometry(), w->rect());
        QVERIFY(t->titleLabel()->text().contains(QStringLiteral("Net 1")));

        // SELL on Close 102 gives 100.75 and 103: the next close, 103, reaches the stop loss,
        // the one after, 1.7965, the stop profit. SELL on 103 gives 101.75 and 104. A close with
        // four places makes every amount of the page show four.
        const QAbstractItemModel *m = t->stopTable()->model();
        QCOMPARE(m->rowCount(), 3);
        // Holds the model's pointer and is used again after another instrument is selected, so it
        // relies on the table keeping the same model object.
        const auto cell = [m](int row, int column) {
            return m->index(row, column).data().toString();
        };
        // Amounts at the places of the instrument's prices: its newest close, 1.7965, has four.
        QCOMPARE(cell(0, StopLevelModel::ProfitColumn), QStringLiteral("100.7500"));
        QCOMPARE(cell(0, StopLevelModel::LossColumn), QStringLiteral("103.0000"));
        QCOMPARE(cell(0, StopLevelModel::ReachedColumn),
                 QStringLiteral("both: profit after 2, loss after 1"));
        QCOMPARE(cell(1, StopLevelModel::ReachedColumn), QStringLiteral("profit after 1"));
        // The newest row has no later close, so two rows remain for the one-day percentages below.
        // The profit level is reached after one day by row 1 but only after two by row 0; the loss
        // level is reached after one day by row 0 but not by row 1. That is 1 of 2, or 50 %, for
        // each.
        QCOMPARE(cell(2, StopLevelModel::ReachedColumn), QStringLiteral("no later day yet"));
        // No day has five later rows, so nothing is judged within 5 days.
        QVERIFY(t->summaryLabel()->text().contains(
            QStringLiteral("Stop levels: stop profit reached within 1 day in 50 % of days; stop "
                           "loss reached within 1 day in 50 % of days")));
        QVERIFY(t->summaryLabel()->toolTip().contains(QStringLiteral("not the file's HitRatio")));
        // Every row is in view: the Close chart shows all three with their levels.
        QTRY_COMPARE(t->closeChartRows(), std::make_pair(0, 2));
        const std::vector<ChartSeries> &closeSeries = t->closePlot()->drawing().data().series;
        QCOMPARE(closeSeries.size(), 3u); // Close, stop profit, stop loss
        // Series 1 is the stop profit, and its first value belongs to the oldest row. The chart
        // holds the plain number, not the formatted text.
        QCOMPARE(closeSeries[1].values.front(), 100.75);

        // Profit per month across the year end: two SELL days in December, the BUY in January.
        QTableWidget *months = t->monthTable();
        QCOMPARE(months->rowCount(), 2);
        QCOMPARE(months->verticalHeaderItem(0)->text(), QStringLiteral("1997"));
        // A month without data still has an item, only with empty text, so the cell can be read
        // without a null check.
        QCOMPARE(months->item(0, 0)->text(), QString());
        // Columns 0 to 11 are the months. The two December rows each have a DailyProfit of -0.5,
        // which adds up to -1.0000.
        QCOMPARE(months->item(0, 11)->text(), QStringLiteral("-1.0000"));
        QCOMPARE(months->item(1, 0)->text(), QStringLiteral("-0.5000"));
        // Column 12 holds the year's total, here January alone.
        QCOMPARE(months->item(1, 12)->text(), QStringLiteral("-0.5000"));
        const QColor loss = months->item(0, 11)->background().color();
        QVERIFY(loss.red() > loss.green());
        // All three rows share the NetProfit 1234.5, so the range has the same lower and upper
        // end; the plot has to cope with a range of zero height.
        QCOMPARE(t->equityPlot()->drawing().valueRange(),
                 std::optional(std::make_pair(1234.5, 1234.5)));

        QTest::mouseClick(t->backButton(), Qt::LeftButton);
        QVERIFY(!w->isTrustPageShown());
        QVERIFY(child(*w, "SSPanel1")->isVisible());
        QCOMPARE(toggled.size(), 2);

        // A selection made while the page is shown shows there; one without rows leaves it.
        QVERIFY(w->showTrustPage());
        // Selection goes by id, so this Cur window also takes an id that sits on a button of
        // another kind.
        QVERIFY(w->selectInstrument(nullFieldId));
        QVERIFY(w->isTrustPageShown());
        QVERIFY(t->titleLabel()->text().contains(QStringLiteral("Net 9")));
        QCOMPARE(cell(2, StopLevelModel::ReachedColumn),
                 QStringLiteral("no levels: no value for AvgLoss"));
        QVERIFY(t->summaryLabel()->text().contains(QStringLiteral("3 days without levels")));
        // Without rows there is nothing for the page to show, so the window goes back to its own
        // controls, where the notice appears, and disables the button.
        QVERIFY(w->selectInstrument(noRowsId));
        QVERIFY(!w->isTrustPageShown());
        QVERIFY(!w->trustButton()->isEnabled());
    }

    // The second argument is the scale against which the amount is measured: 1 of 10 gives a pale
    // green, 10 of 10 a deep one, and the sign picks green or red.
    void monthColoursGrowWithSize()
    {
        const QColor smallProfit = TrustView::monthColour(1, 10);
        const QColor bigProfit = TrustView::monthColour(10, 10);
        const QColor bigLoss = TrustView::monthColour(-10, 10);
        QVERIFY(bigProfit.green() > bigProfit.red());
        QVERIFY(bigLoss.red() > bigLoss.green());
        QVERIFY(bigProfit.red() < smallProfit.red()); // deeper green
        // A zero amount has one colour at any of these scales, and a scale of 0, as a table full
        // of zeros would give, must work too.
        QCOMPARE(TrustView::monthColour(0, 10), TrustView::monthColour(0, 0));
    }

    // The testers are attached while the models are still empty, so they see the filling, the
    // refilling by a second instrument and the emptying on close. In QtTest mode a broken model
    // rule fails the test.
    void modelsPassTheModelTester()
    {
        auto w = makeWindow(WindowKind::Nyse1);
        QAbstractItemModelTester statTester(&w->statModel(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester adviceTester(
            &w->adviceModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(w->selectInstrument(15));
        QVERIFY(w->selectInstrument(noNameId));
        w->close();
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests. The moc output
// is included below because a class with Q_OBJECT is defined in this source file itself.
QTEST_MAIN(InstrumentWindowTest)
#include "tst_instrumentwindow.moc"
