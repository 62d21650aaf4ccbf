// The Signal Board window in the frame: opened like the other windows, sorted, copied,
// exported, leading to an instrument's window, and marking the signals changed since an older
// file. Qt Test, offscreen.
#include "app/commands.h"
#include "app/mainwindow.h"
#include "instrument/board/signalboard.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/signalboardmodel.h"
#include "instrument/widgets/signalboardwindow.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/widgets/frameharness.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QTableView>
#include <QTest>
#include <QTextLayout>
#include <QToolBar>

using namespace korvane;
using instrument::BoardColumn;
using instrument::SignalBoardWindow;
using testsupport::day;

namespace {

// Five weekdays to Friday 2026-12-04 for ids 1 to 23, BUY for odd ids and SELL for even ones;
// id 24 has no rows. With sellFirst, id 1 sold on every day instead.
testsupport::NetworkFixture boardFile(bool sellFirst = false)
{
    testsupport::NetworkFixture f;
    std::vector<testsupport::StatRow> stat;
    for (int id = 1; id <= 23; ++id) {
        // sellFirst turns id 1 alone: 1 is odd, but the second half makes buy false, so it gets
        // SELL. Id 3 is BUY in both files.
        const bool buy = id % 2 == 1 && !(sellFirst && id == 1);
        // The last close is 101.5 + id, so no two instruments end alike: id 1 closes at 102.5, id
        // 12 at 113.5. The sort test needs this to have one right answer.
        const auto rows = testsupport::statSeries(
            id, day(2026, 11, 30), {100, 101.0 + id, 100.5, 102, 101.5 + id}, buy ? "BUY" : "SELL");
        stat.insert(stat.end(), rows.begin(), rows.end());
    }
    f.stat = stat;
    return f;
}

// The enumerators' values are the model's column numbers, which is why they can go straight into
// index() and the header's sort indicator.
int column(BoardColumn c)
{
    return static_cast<int>(c);
}

// Finds a row by scanning, since an instrument's row depends on the current sort. Look it up again
// after sorting or reopening the board; -1 means the id is not on it.
int rowOf(const instrument::SignalBoardModel &model, int id)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.row(r).id == id)
            return r;
    return -1;
}

} // namespace

// Each frame test builds its own frame with make() on one shared folder. What outlives a frame is
// the folder and the remembered sort, and cleanup() resets the latter.
class SignalBoardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void opensLikeAWindowWithTheBoardsValues();
    void sortKeepsTheGroupsAndOutlivesTheWindow();
    void returnOpensTheInstrumentsWindowWithItSelected();
    void copyAndExport();
    void compareMarksTheChangedSignals();
    void comparedCaptionNeverBreaksInsideWas();

private:
    // The fixed day keeps lateness and the expected texts independent of the clock. The caller
    // owns the frame, so it goes when the test returns, before cleanup() runs.
    std::unique_ptr<testsupport::FrameHarness> make()
    {
        // Monday 2026-12-07: the Friday rows are one trading day old.
        return std::make_unique<testsupport::FrameHarness>(m_dir.path(), QDate(2026, 12, 7));
    }
    // Lives as long as the test object, so the network file written once serves every make(). The
    // export test writes its board.csv here too.
    testsupport::TempDir m_dir;
};

// Qt Test calls this once before the first test, so the file is there before any frame is made.
void SignalBoardTest::initTestCase()
{
    testsupport::writeNetworkFile(m_dir.file("KOR.ntw"), boardFile());
}

// Runs after each test. The sort is remembered outside the window, so without the reset a test
// would start in the order the previous one left, and those that rely on the board's own order
// would fail. Deletions still posted are carried out here rather than during the next test.
void SignalBoardTest::cleanup()
{
    SignalBoardWindow::resetRememberedSort();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void SignalBoardTest::opensLikeAWindowWithTheBoardsValues()
{
    auto h = make();
    // Another window comes first, so that opening the board has something to replace and a
    // disabled button to enable again.
    h->run(QStringLiteral("tb2"));
    QCOMPARE(h->disabledButtons(), QStringLiteral("2"));
    h->run(QStringLiteral("SignalBoard"));
    QCOMPARE(h->openChild(), QStringLiteral("SignalBoard"));
    QCOMPARE(h->disabledButtons(), QString()); // as a menu command leaves them
    QCOMPARE(h->main->toolbar()->actions().size(), 7);

    SignalBoardWindow *board = h->commands->boardWindow();
    QVERIFY(board);
    instrument::SignalBoardModel *model = board->model();
    // Checks the model's consistency now and at each change it signals, and reports a fault as a
    // failure of this test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->rowCount(), 24);
    QCOMPARE(model->columnCount(), instrument::boardColumnCount);

    // Every cell is the board's own text for the same file and day.
    const std::vector<instrument::BoardRow> rows =
        instrument::signalBoard(*h->main->session().network, QDate(2026, 12, 7));
    // Compares row by row, so it also proves that an unsorted board keeps the order signalBoard()
    // returns.
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < instrument::boardColumnCount; ++c)
            QCOMPARE(model->index(r, c).data().toString(),
                     instrument::boardCellText(rows[static_cast<std::size_t>(r)],
                                               static_cast<BoardColumn>(c)));
    const int one = rowOf(*model, 1);
    QCOMPARE(model->index(one, column(BoardColumn::Signal))
                 .data(Qt::ForegroundRole)
                 .value<QBrush>()
                 .color(),
             QColor(0, 0, 255));
    // An invalid value leaves the colour to the view: rows one trading day old are not marked.
    QVERIFY(!model->index(one, column(BoardColumn::DaysLate)).data(Qt::ForegroundRole).isValid());
    // Id 24 has no rows: empty cells, and why on every one of them.
    const int last = rowOf(*model, 24);
    QCOMPARE(model->index(last, column(BoardColumn::Signal)).data().toString(), QString());
    QVERIFY(model->index(last, column(BoardColumn::StopLoss))
                .data(Qt::ToolTipRole)
                .toString()
                .contains(QLatin1String("No statistics")));

    // Ctrl+B again replaces the board with a new one: one child at a time.
    h->main->activateWindow();
    // Shortcuts reach only the active window, hence the activation above. From here on board and
    // model belong to the replaced window and must not be used.
    QTest::keyClick(h->main.get(), Qt::Key_B, Qt::ControlModifier);
    // A replaced child may still be waiting for its deferred deletion; it has to be gone before
    // the children are counted.
    h->flushDeletes();
    QCOMPARE(h->openChildren().size(), 1);
    QCOMPARE(h->openChild(), QStringLiteral("SignalBoard"));
}

void SignalBoardTest::sortKeepsTheGroupsAndOutlivesTheWindow()
{
    auto h = make();
    h->run(QStringLiteral("SignalBoard"));
    QTableView *view = h->commands->boardWindow()->view();
    view->horizontalHeader()->setSortIndicator(column(BoardColumn::Close), Qt::DescendingOrder);
    // A failing QVERIFY returns from the lambda only: the failure is recorded, but the test goes
    // on after the call.
    const auto check = [](const instrument::SignalBoardModel &model) {
        for (int r = 1; r < model.rowCount(); ++r) {
            const instrument::BoardRow &a = model.row(r - 1), &b = model.row(r);
            QVERIFY(a.window <= b.window); // still grouped by window
            // Closes are compared only within a window and only where both rows have one; id 24,
            // without rows, has none to compare.
            if (a.window == b.window && a.close && b.close)
                QVERIFY(*a.close >= *b.close);
        }
    };
    check(*h->commands->boardWindow()->model());
    // Id 12 closes at 113.5. Id 23 closes higher, at 124.5, but belongs to a later window, so the
    // grouping keeps it below.
    QCOMPARE(h->commands->boardWindow()->model()->row(0).id, 12); // the dearest currency

    // Closed and opened again in the same run: the same order.
    h->run(QStringLiteral("tb3"));
    // The window opened in between has replaced the first board, so the order can only come from
    // what was remembered outside it.
    h->run(QStringLiteral("SignalBoard"));
    QCOMPARE(h->commands->boardWindow()->view()->horizontalHeader()->sortIndicatorSection(),
             column(BoardColumn::Close));
    check(*h->commands->boardWindow()->model());
    QCOMPARE(h->commands->boardWindow()->model()->row(0).id, 12);
}

void SignalBoardTest::returnOpensTheInstrumentsWindowWithItSelected()
{
    auto h = make();
    h->run(QStringLiteral("SignalBoard"));
    QTableView *view = h->commands->boardWindow()->view();
    const int row = rowOf(*h->commands->boardWindow()->model(), 16); // IBM
    view->setCurrentIndex(view->model()->index(row, column(BoardColumn::Name)));
    // The key acts on the current row of the focused view, so both are set before it is pressed.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    // Polls while events are processed, so the window need not be open by the time the key press
    // returns.
    QTRY_COMPARE(h->openChild(), QStringLiteral("Nyse1"));
    QVERIFY(h->commands->instrumentWindow());
    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), 16);
    QCOMPARE(h->disabledButtons(), QStringLiteral("4"));

    // A double-click does the same.
    h->run(QStringLiteral("SignalBoard"));
    // The earlier view went with the board that was replaced, so the pointer is fetched again.
    view = h->commands->boardWindow()->view();
    // The clicks below aim at cell positions, which need a view that is shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(view));
    const QModelIndex dax = view->model()->index(rowOf(*h->commands->boardWindow()->model(), 6), 2);
    // The press that starts a double-click, then the double-click itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(dax).center());
    QCOMPARE(h->openChild(), QStringLiteral("SignalBoard")); // one click only selects
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(dax).center());
    QTRY_COMPARE(h->openChild(), QStringLiteral("Indx"));
    QCOMPARE(h->commands->instrumentWindow()->instrumentId(), 6);
}

void SignalBoardTest::copyAndExport()
{
    auto h = make();
    h->run(QStringLiteral("SignalBoard"));
    SignalBoardWindow *board = h->commands->boardWindow();
    QTableView *view = board->view();
    const QModelIndex from = view->model()->index(0, column(BoardColumn::Name));
    const QModelIndex to = view->model()->index(1, column(BoardColumn::Signal));
    view->selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::Select);
    board->copySelection();
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // Exactly two parts also means that no newline follows the last row; one would give a third,
    // empty part.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].split(QLatin1Char('\t')).size(), 4); // Name, Date, Time, Signal
    QCOMPARE(lines[0].split(QLatin1Char('\t')).last(), QStringLiteral("BUY"));

    // The export writes the rows in the order shown.
    view->horizontalHeader()->setSortIndicator(column(BoardColumn::Name), Qt::AscendingOrder);
    const QString path = QString::fromStdString(m_dir.file("board.csv"));
    board->setPathChooser([&](QWidget *) { return path; });
    QStringList shown;
    // Collects the messages in place of showing them, so the test can count them and nothing waits
    // for a user.
    board->setMessagePresenter([&](const QString &text) { shown << text; });
    QVERIFY(board->exportCsv());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(written.readAll()), instrument::boardCsv(board->model()->rows()));
    QVERIFY(shown.isEmpty());

    // A path that cannot be written is reported; cancelling writes nothing.
    board->setPathChooser([&](QWidget *) { return path + QStringLiteral("/nowhere/b.csv"); });
    // The path goes through board.csv, which is a file by now and not a folder, so it cannot be
    // created whatever rights the user has.
    QVERIFY(!board->exportCsv());
    QCOMPARE(shown.size(), 1);
    board->setPathChooser([](QWidget *) { return QString(); });
    QVERIFY(!board->exportCsv());
    // Both cases return false; the unchanged count is what tells cancelling from failing.
    QCOMPARE(shown.size(), 1);
}

void SignalBoardTest::compareMarksTheChangedSignals()
{
    // A folder of its own keeps the older file away from the current one. Declared before the
    // frame, it also outlives it.
    testsupport::TempDir older;
    const QString olderPath = QString::fromStdString(
        testsupport::writeNetworkFile(older.file("KOR-old.ntw"), boardFile(true)));
    auto h = make();
    h->commands->setOlderFileChooser([&](QWidget *) { return olderPath; });
    h->run(QStringLiteral("Compare"));
    // Checked first so that a failed comparison prints its messages; it also makes the count of
    // one further down belong to the junk file alone.
    QVERIFY2(h->failures.isEmpty(), qPrintable(h->failures.join('\n')));
    QCOMPARE(h->openChild(), QStringLiteral("SignalBoard"));
    SignalBoardWindow *board = h->commands->boardWindow();
    const instrument::SignalBoardModel &model = *board->model();
    const QModelIndex one = model.index(rowOf(model, 1), column(BoardColumn::Signal));
    QCOMPARE(one.data().toString(), QStringLiteral("BUY (was SELL)"));
    QVERIFY(one.data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(model.index(rowOf(model, 3), column(BoardColumn::Signal)).data().toString(),
             QStringLiteral("BUY"));
    QVERIFY(board->caption().contains(QLatin1String("KOR-old.ntw")));
    QVERIFY(board->changes().contains(QLatin1String("signal SELL -> BUY")));
    QCOMPARE(board->changes().count(QLatin1Char('\n')), 1); // only id 1 changed

    // A file that is no network file: said so, and the current data stay.
    const QString junk = QString::fromStdString(older.file("junk.ntw"));
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    // Closing flushes the bytes to disk before Compare reads them. The file exists and can be
    // opened, so it is its content that gets refused.
    file.close();
    h->commands->setOlderFileChooser([&](QWidget *) { return junk; });
    h->run(QStringLiteral("Compare"));
    QCOMPARE(h->failures.size(), 1);
    QVERIFY(h->failures.front().contains(junk));
    QVERIFY(h->main->session().network);
}

// This only defines main(), so a test may be defined below it; being declared as a slot, it runs
// like the others.
QTEST_MAIN(SignalBoardTest)
void SignalBoardTest::comparedCaptionNeverBreaksInsideWas()
{
    const QString path = QStringLiteral(
        "/home/someone/Downloads/korvane-archive/older-files-kept-for-a-while/KOR-2026-12-01.ntw");
    QMdiArea area;
    SignalBoardWindow *board =
        SignalBoardWindow::open(&area, {}, QDate(2026, 12, 5), path, QStringLiteral("changes"));
    auto *label = board->findChild<QLabel *>(QStringLiteral("BoardCaption"));
    QVERIFY(label);
    QVERIFY(label->toolTip().contains(path));
    const QString text = label->text();
    QVERIFY2(text.contains(QLatin1String("KOR-2026-12-01.ntw")), qPrintable(text));
    const qsizetype was = text.indexOf(QLatin1String("(was"));
    QVERIFY2(was > 0, qPrintable(text));
    // The position just after the closing bracket, 4 being the length of "...)". With "(was" at 50
    // and "...)" at 55 it is 59, and no line may start at 51 to 58.
    const qsizetype wasEnd = text.indexOf(QLatin1String("...)"), was) + 4;
    // Wrapped at every width from a narrow to a wide caption, as the label wraps it.
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    for (int width = 120; width <= 1400; width += 2) {
        // Uses the label's own font, since the break positions depend on its letter widths.
        QTextLayout layout(text, label->font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text this line takes, and so where the next one starts.
            line.setLineWidth(width);
            const int start = line.textStart();
            // A break inside the phrase shows as a line starting within it. Starting exactly at
            // "(was" is fine: the phrase then moves down whole.
            QVERIFY2(start <= was || start >= wasEnd,
                     qPrintable(QStringLiteral("%1 px: a line starts at \"%2\"")
                                    .arg(width)
                                    .arg(text.mid(start, 12))));
        }
        layout.endLayout();
    }
}

#include "tst_signalboard.moc"
