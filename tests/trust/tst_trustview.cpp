#include "instrument/chartview/chartview.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/trustview/stoplevelmodel.h"
#include "instrument/trustview/trustview.h"
#include "netfile/networkfile.h"
#include "tests/support/networkfixture.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace korvane;
using namespace korvane::instrument;

namespace {

constexpr int daxId = 6;    // Indx: prices of two places, year totals past 20,000
constexpr int dollarId = 1; // Cur: prices of four places, months of a few hundredths

// Two years of weekdays (or `days`): a DAX rising from 6,640.47 by about 80 a day with swings of
// 250, and a dollar quoted to four places swinging around 0.7034.
std::unique_ptr<netfile::NetworkFile> networkFile(int days = 520)
{
    std::vector<double> dax, dollar;
    unsigned seed = 7;
    const auto swing = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 2001) / 1000.0 - 1.0; // -1 .. 1
    };
    for (int day = 0; day < days; ++day) {
        dax.push_back(std::round((6640.47 + 80 * day + 250 * swing()) * 100) / 100);
        dollar.push_back(std::round((0.7034 + 0.03 * swing()) * 10000) / 10000);
    }
    testsupport::NetworkFixture f;
    f.stat = testsupport::statSeries(daxId, testsupport::day(2024, 1, 2), dax, "SELL");
    const auto dollarRows = testsupport::statSeries(dollarId, testsupport::day(2024, 1, 2), dollar);
    f.stat->insert(f.stat->end(), dollarRows.begin(), dollarRows.end());
    jet::Database db;
    db.tables = testsupport::networkTables(f);
    return netfile::NetworkFile::fromDatabase(std::move(db));
}

InstrumentSelection selectionOf(netfile::NetworkFile &file, int id)
{
    return computeSelection(file, id == daxId ? WindowKind::Indx : WindowKind::Cur, id);
}

// The desktop font the page is laid out for in these tests, the application's again afterwards.
class DesktopFont {
public:
    DesktopFont() { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 11)); }
    ~DesktopFont() { QApplication::setFont(m_font); }
    DesktopFont(const DesktopFont &) = delete;
    DesktopFont &operator=(const DesktopFont &) = delete;

private:
    QFont m_font = QApplication::font();
};

// Empty room below a table's last row, in pixels; negative where rows are out of view.
int roomBelowRows(const QTableView *table)
{
    return table->viewport()->height() - table->verticalHeader()->length();
}

// The width the widest text of a table's column takes in its cells, over every row.
int widestText(const QTableView *table, int column)
{
    const QAbstractItemModel *model = table->model();
    const int margin =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    int widest = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, column);
        const QVariant font = index.data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : table->font());
        widest = std::max(widest, metrics.horizontalAdvance(index.data().toString()) + margin);
    }
    return widest;
}

} // namespace

class TrustViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<netfile::NetworkFile> m_file;
    std::unique_ptr<netfile::NetworkFile> m_longFile; // 14 years

private slots:
    void initTestCase()
    {
        m_file = networkFile();
        m_longFile = networkFile(3640);
    }

    // Every number of the month table shows whole, on a wide page and on a narrow one, at the
    // fonts the test pins, and the table needs no scrolling across.
    void monthTableShowsEveryNumberWhole_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QSize>("page");
        QTest::newRow("index, 1600") << daxId << QSize(1600, 1000);
        QTest::newRow("index, 1024") << daxId << QSize(1024, 700);
        QTest::newRow("currency, 1600") << dollarId << QSize(1600, 1000);
        QTest::newRow("currency, 1024") << dollarId << QSize(1024, 700);
    }
    void monthTableShowsEveryNumberWhole()
    {
        QFETCH(int, id);
        QFETCH(QSize, page);
        const DesktopFont font;
        TrustView view;
        view.resize(page);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showSelection(selectionOf(*m_file, id), QLocale(QLocale::English));
        QCoreApplication::processEvents();

        QTableWidget *months = view.monthTable();
        QCOMPARE(months->rowCount(), 2);
        const int margin =
            2 * (months->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, months) + 1);
        int shown = 0;
        for (int r = 0; r < months->rowCount(); ++r)
            for (int c = 0; c < months->columnCount(); ++c) {
                const QTableWidgetItem *item = months->item(r, c);
                if (item->text().isEmpty())
                    continue;
                ++shown;
                const int needed =
                    QFontMetrics(item->font()).horizontalAdvance(item->text()) + margin;
                QVERIFY2(months->columnWidth(c) >= needed,
                         qPrintable(QStringLiteral("%1 needs %2 pixels, its column has %3")
                                        .arg(item->text())
                                        .arg(needed)
                                        .arg(months->columnWidth(c))));
            }
        QVERIFY(shown > 20);
        // The whole table is in view: no column behind a scroll bar.
        QCOMPARE(months->horizontalScrollBar()->maximum(), 0);
        QVERIFY(months->horizontalHeader()->length() <= months->viewport()->width());
    }

    // The month table is as high as its rows: none of the page's height is left empty below
    // them. A long table shows its newest years up to a limit and scrolls; beside the charts
    // (a wide page) it shows more of them than below the charts (a 1024-pixel one).
    void monthTableAsHighAsItsRows_data()
    {
        QTest::addColumn<bool>("longFile");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<int>("rowsShown");
        QTest::newRow("2 years, 1600") << false << QSize(1600, 1000) << 2;
        QTest::newRow("2 years, 1024") << false << QSize(1024, 680) << 2;
        QTest::newRow("14 years, 2560") << true << QSize(2560, 1400) << 12;
        QTest::newRow("14 years, 1024") << true << QSize(1024, 680) << 3;
    }
    void monthTableAsHighAsItsRows()
    {
        QFETCH(bool, longFile);
        QFETCH(QSize, page);
        QFETCH(int, rowsShown);
        const DesktopFont font;
        TrustView view;
        view.resize(page);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showSelection(selectionOf(longFile ? *m_longFile : *m_file, daxId),
                           QLocale(QLocale::English));
        QCoreApplication::processEvents();

        QTableWidget *months = view.monthTable();
        const int row = months->verticalHeader()->defaultSectionSize();
        QCOMPARE(months->viewport()->height(), rowsShown * row);
        // The newest year is in view.
        const QRect newest = months->visualRect(months->model()->index(months->rowCount() - 1, 0));
        QVERIFY(months->viewport()->rect().contains(newest));
        QCOMPARE(months->verticalScrollBar()->maximum() > 0, months->rowCount() > rowsShown);
        QVERIFY2(roomBelowRows(months) <= 0,
                 qPrintable(QStringLiteral("%1 pixels empty").arg(roomBelowRows(months))));
    }

    // Every text of the stop table shows whole, the longest "Reached" of any row included, with
    // no scrolling across, on a 1024-pixel page too; the Close chart takes the rest of the width.
    void stopTableShowsEveryColumnWhole_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::newRow("1024") << QSize(1024, 680);
        QTest::newRow("1600") << QSize(1600, 1000);
    }
    void stopTableShowsEveryColumnWhole()
    {
        QFETCH(QSize, page);
        const DesktopFont font;
        TrustView view;
        view.resize(page);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showSelection(selectionOf(*m_longFile, daxId), QLocale(QLocale::English));
        QCoreApplication::processEvents();

        QTableView *stops = view.stopTable();
        for (int c = 0; c < stops->model()->columnCount(); ++c) {
            const int needed = widestText(stops, c);
            QVERIFY2(stops->columnWidth(c) >= needed,
                     qPrintable(QStringLiteral("column %1 needs %2 pixels, has %3")
                                    .arg(c)
                                    .arg(needed)
                                    .arg(stops->columnWidth(c))));
        }
        QVERIFY(widestText(stops, StopLevelModel::ReachedColumn) >
                stops->fontMetrics().horizontalAdvance(QStringLiteral("both: profit after 1")));
        QCOMPARE(stops->horizontalScrollBar()->maximum(), 0);
        QVERIFY(stops->horizontalHeader()->length() <= stops->viewport()->width());
        QVERIFY(view.closePlot()->width() >= view.closePlot()->minimumWidth());
        QCOMPARE(view.closePlot()->geometry().right(), view.backButton()->geometry().right());
    }

    // At the screens the page is made for, every part of it is whole within the page and none
    // covers another, with the live record shown below them.
    void partsNeitherOverlapNorLeaveThePage_data()
    {
        QTest::addColumn<bool>("longFile");
        QTest::addColumn<QSize>("page");
        QTest::newRow("2 years, 1024") << false << QSize(1024, 680);
        QTest::newRow("14 years, 1024") << true << QSize(1024, 680);
        QTest::newRow("14 years, 1600") << true << QSize(1600, 900);
        QTest::newRow("14 years, 2560") << true << QSize(2560, 1340);
    }
    void partsNeitherOverlapNorLeaveThePage()
    {
        QFETCH(bool, longFile);
        QFETCH(QSize, page);
        const DesktopFont font;
        TrustView view;
        view.setLiveSource([](int) { return std::vector<live::PublishedDay>{}; });
        view.resize(page);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showSelection(selectionOf(longFile ? *m_longFile : *m_file, daxId),
                           QLocale(QLocale::English));
        QCoreApplication::processEvents();

        const QList<QWidget *> parts = {
            view.titleLabel(),  view.backButton(),
            view.equityPlot(),  view.drawdownPlot(),
            view.rollingPlot(), view.summaryLabel()->parentWidget()->parentWidget(),
            view.monthTable(),  view.stopTable(),
            view.closePlot(),   view.liveSection()};
        for (QWidget *part : parts) {
            const QRect box(part->mapTo(&view, QPoint(0, 0)), part->size());
            QVERIFY2(part->isVisible() && view.rect().contains(box),
                     qPrintable(part->objectName()));
            for (QWidget *other : parts) {
                const QRect otherBox(other->mapTo(&view, QPoint(0, 0)), other->size());
                QVERIFY2(part == other || !box.intersects(otherBox),
                         qPrintable(part->objectName() + QStringLiteral(" covers ") +
                                    other->objectName()));
            }
        }
    }

    // The live record takes the room of what it has to say: before the first recorded file its
    // verdict alone, after it the figures' table as high as its rows.
    void liveRecordAsHighAsItsLines()
    {
        const DesktopFont font;
        TrustView view;
        view.resize(1600, 1000);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setLiveSource([](int) { return std::vector<live::PublishedDay>{}; });
        const InstrumentSelection dax = selectionOf(*m_file, daxId);
        view.showSelection(dax, QLocale(QLocale::English));
        QCoreApplication::processEvents();
        QVERIFY(view.liveSection()->isVisible());
        QVERIFY(view.liveVerdictLabel()->text().startsWith(QStringLiteral("Nothing recorded")));
        QVERIFY(view.liveTable()->isHidden());
        QVERIFY(view.rewriteList()->isHidden());
        QVERIFY(view.liveSection()->height() < 4 * view.fontMetrics().height());

        // The last ten days, published as the file has them.
        std::vector<live::PublishedDay> days;
        const trust::TrustSheet &sheet = view.sheet();
        for (std::size_t i = sheet.rows.size() - 10; i < sheet.rows.size(); ++i) {
            live::PublishedDay d;
            d.id = daxId;
            d.date = sheet.rows[i].date;
            d.signal = Signal::Sell;
            d.close = sheet.rows[i].advisor.close;
            days.push_back(d);
        }
        view.setLiveSource([days](int) { return days; });
        view.showSelection(dax, QLocale(QLocale::English));
        QCoreApplication::processEvents();
        QTableWidget *table = view.liveTable();
        QVERIFY(table->isVisible());
        QVERIFY(table->rowCount() >= 2);
        QCOMPARE(table->verticalScrollBar()->maximum(), 0);
        QCOMPARE(roomBelowRows(table), 0);
        QVERIFY(view.rewriteList()->isVisible());
    }

    // The years are named off the plot, where no line or fill of the chart lies under them.
    void yearsNamedOffThePlot()
    {
        const DesktopFont font;
        TrustView view;
        view.resize(1024, 680);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showSelection(selectionOf(*m_longFile, daxId), QLocale(QLocale::English));
        QCoreApplication::processEvents();
        // The years are named by the day axis below the plot; nothing with a year's name is drawn
        // over the plot's lines and fills.
        for (ChartView *chart : {view.equityPlot(), view.drawdownPlot(), view.rollingPlot()}) {
            const auto axes = chart->chart()->axes(Qt::Horizontal);
            QVERIFY(!axes.isEmpty());
            auto *dayAxis = qobject_cast<QCategoryAxis *>(axes.front());
            QVERIFY(dayAxis);
            static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
            const QStringList labels = dayAxis->categoriesLabels();
            QVERIFY2(
                std::any_of(labels.begin(), labels.end(),
                            [](const QString &label) { return year.match(label).hasMatch(); }),
                qPrintable(chart->objectName() + QLatin1Char(' ') + labels.join(QLatin1Char(' '))));
            const QRectF plot = chart->chart()->mapRectToScene(chart->chart()->plotArea());
            for (QGraphicsItem *item : chart->chart()->childItems()) {
                const auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item);
                if (text && text->isVisible() && year.match(text->text()).hasMatch())
                    QVERIFY2(!text->sceneBoundingRect().intersects(plot),
                             qPrintable(chart->objectName() + QLatin1Char(' ') + text->text()));
            }
        }
    }

    // On a 1024x768 screen the summary's lines do not all fit beside the charts: none of them is
    // cut, the summary scrolls instead.
    void summaryShowsEveryLine()
    {
        const QFont desktop = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        TrustView view;
        view.resize(1024, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showSelection(selectionOf(*m_file, daxId), QLocale(QLocale::English));
        QCoreApplication::processEvents();
        QLabel *summary = view.summaryLabel();
        const int needed = summary->heightForWidth(summary->width());
        QApplication::setFont(desktop);
        QVERIFY2(summary->height() >= needed,
                 qPrintable(QStringLiteral("needs %1, has %2").arg(needed).arg(summary->height())));
    }

    // The page writes every amount in one form: the instrument's price places and the locale's
    // groups, in the stop table, the month table, the chart's axis and the words alike.
    void oneNumberFormOnThePage_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("amount");
        QTest::newRow("index") << daxId << QLocale(QLocale::English)
                               << R"(-?\d{1,3}(,\d{3})*\.\d\d)";
        QTest::newRow("index, German")
            << daxId << QLocale(QLocale::German, QLocale::Germany) << R"(-?\d{1,3}(\.\d{3})*,\d\d)";
        QTest::newRow("currency") << dollarId << QLocale(QLocale::English) << R"(-?\d\.\d{4})";
    }
    void oneNumberFormOnThePage()
    {
        QFETCH(int, id);
        QFETCH(QLocale, locale);
        QFETCH(QString, amount);
        TrustView view;
        view.resize(1600, 1000);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showSelection(selectionOf(*m_file, id), locale);
        QCoreApplication::processEvents();
        const QRegularExpression whole(QStringLiteral("^%1$").arg(amount));

        QStringList texts;
        const QAbstractItemModel *stops = view.stopTable()->model();
        for (int r = 0; r < stops->rowCount(); r += 37)
            for (int c : {StopLevelModel::CloseColumn, StopLevelModel::ProfitColumn,
                          StopLevelModel::LossColumn})
                texts << stops->index(r, c).data().toString();
        for (int r = 0; r < view.monthTable()->rowCount(); ++r)
            for (int c = 0; c < view.monthTable()->columnCount(); ++c)
                texts << view.monthTable()->item(r, c)->text();
        texts << view.equityPlot()->drawing().valueAxisLabels()
              << view.closePlot()->drawing().valueAxisLabels();
        texts.removeAll(QString());
        QVERIFY(texts.size() > 40);
        for (const QString &text : texts)
            QVERIFY2(whole.match(text).hasMatch(), qPrintable(text));

        // The figures in words use the same form.
        const QRegularExpression inWords(
            QStringLiteral("Best month: \\w+ \\d{4}, (%1)<").arg(amount));
        QVERIFY2(inWords.match(view.summaryLabel()->text()).hasMatch(),
                 qPrintable(view.summaryLabel()->text()));
    }

    // The charts are the chart view: years marked, the reduced line drawn as one polyline, the
    // value axis in the page's form.
    void chartsAreTheChartView()
    {
        TrustView view;
        view.resize(1600, 1000);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showSelection(selectionOf(*m_file, daxId), QLocale(QLocale::English));
        QCoreApplication::processEvents();
        for (ChartView *chart : {view.equityPlot(), view.drawdownPlot(), view.rollingPlot()}) {
            const ChartScene &drawing = chart->drawing();
            QVERIFY(drawing.isLoaded());
            QCOMPARE(drawing.pointCount(), 520);
            std::vector<int> years;
            for (const YearMark &m : drawing.yearMarks())
                years.push_back(m.year);
            QCOMPARE(years, std::vector<int>{2025});
            QVERIFY(drawing.valueAxisLabels().size() >= 2);
            // The first series' line holds the whole reduced polyline, joined point to point.
            const auto *line = qobject_cast<QLineSeries *>(chart->chart()->series().at(3));
            QVERIFY(line);
            QCOMPARE(line->count(), drawing.drawnPointCount());
            QVERIFY(line->count() > 100);
        }
        QVERIFY(view.rollingPlot()->drawing().valueAxisLabels().first().endsWith(u'%'));
    }
};

QTEST_MAIN(TrustViewTest)
#include "tst_trustview.moc"
