#include "instrument/chartview/chartview.h"
#include "instrument/selection/instrumentselection.h"
#include "instrument/trustview/stoplevelmodel.h"
#include "instrument/trustview/trustview.h"
#include "netfile/networkfile.h"
#include "tests/support/networkfixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <memory>

using namespace korvane;
using namespace korvane::instrument;

namespace {

constexpr int daxId = 6;    // Indx: prices of two places, year totals past 20,000
constexpr int dollarId = 1; // Cur: prices of four places, months of a few hundredths

// Two years of weekdays: a DAX rising from 6,640.47 by about 80 a day with swings of 250, and a
// dollar quoted to four places swinging around 0.7034.
std::unique_ptr<netfile::NetworkFile> networkFile()
{
    std::vector<double> dax, dollar;
    unsigned seed = 7;
    const auto swing = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 2001) / 1000.0 - 1.0; // -1 .. 1
    };
    for (int day = 0; day < 520; ++day) {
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

} // namespace

class TrustViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<netfile::NetworkFile> m_file;

private slots:
    void initTestCase() { m_file = networkFile(); }

    // Every number of the month table shows whole, on a wide page and on a narrow one, at the
    // fonts the test pins.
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
