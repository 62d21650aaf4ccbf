// Every text of every window reads on its background, on a light desktop and on a dark one: the
// designed windows where the design fixes colours, the added windows following the desktop's
// palette. Qt Test, offscreen, Fusion with its own light palette and with a dark one.
#include "app/commands.h"
#include "app/mainwindow.h"
#include "core/widgets/contrast.h"
#include "dialogs/widgets/aboutbox.h"
#include "dialogs/widgets/downloadwindow.h"
#include "instrument/chartview/chartview.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/signalboardwindow.h"
#include "netfile/notice.h"
#include "netfile/widgets/noticedialog.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/widgets/contrastcheck.h"
#include "tests/support/widgets/darkpalette.h"
#include "tests/support/widgets/frameharness.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyleFactory>
#include <QTest>

using namespace korvane;
using testsupport::day;

namespace {

testsupport::NetworkFixture networkFile()
{
    testsupport::NetworkFixture f;
    std::vector<testsupport::StatRow> stat;
    for (int id = 1; id <= 24; ++id) {
        const auto rows = testsupport::statSeries(id, day(2026, 11, 30), {100, 101.0 + id, 100.5},
                                                  id % 2 ? "BUY" : "SELL");
        stat.insert(stat.end(), rows.begin(), rows.end());
    }
    f.stat = stat;
    return f;
}

// The colours the design names for texts (signal blue and red, the notices' navy and maroon, the
// splash's cyan): a designed window keeps them on the light backgrounds it was designed for, some
// below the least contrast (red on the designed grey is 2.2:1). On a dark background they must
// read.
bool designedPair(const QColor &text, const QColor &background)
{
    static const QList<QColor> designed = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 0, 128),
                                           QColor(128, 0, 0), QColor(0, 255, 255)};
    return designed.contains(text) && core::relativeLuminance(background) > 0.18;
}

// The charts of a window follow the desktop: their background is dark on a dark desktop and light
// on a light one, every text shown on them (title, axis labels, hint) reads on it, and every line
// drawn stands out from the plot.
QStringList chartProblems(const QWidget *window, bool dark)
{
    QStringList problems;
    for (const instrument::ChartView *view : window->findChildren<instrument::ChartView *>()) {
        if (!view->isVisible())
            continue;
        const QChart *chart = view->chart();
        const QString name = chart->title().isEmpty() ? view->objectName() : chart->title();
        const QColor background = chart->backgroundBrush().color();
        const QColor plot = chart->plotAreaBackgroundBrush().color();
        if ((core::relativeLuminance(background) < 0.2) != dark)
            problems << QStringLiteral("%1: background %2 on a %3 desktop")
                            .arg(name, background.name(), dark ? "dark" : "light");
        const auto text = [&](const QColor &colour, const QString &what) {
            if (core::contrastRatio(colour, background) < core::readableContrast)
                problems << QStringLiteral("%1: %2 %3 on %4 (%5:1)")
                                .arg(name, what, colour.name(), background.name())
                                .arg(core::contrastRatio(colour, background), 0, 'f', 1);
        };
        text(chart->titleBrush().color(), QStringLiteral("title"));
        for (const QAbstractAxis *axis : chart->axes())
            if (axis->isVisible())
                text(axis->labelsBrush().color(), QStringLiteral("axis labels"));
        for (const QGraphicsItem *item : chart->scene()->items())
            if (const auto *t = dynamic_cast<const QGraphicsSimpleTextItem *>(item);
                t && t->isVisible() && !t->text().isEmpty() && t->parentItem() == chart)
                text(t->brush().color(), QStringLiteral("text \"%1\"").arg(t->text()));
        for (const QAbstractSeries *series : chart->series())
            if (const auto *line = qobject_cast<const QLineSeries *>(series);
                line && line->isVisible() && line->count() > 0 &&
                core::contrastRatio(line->pen().color(), plot) < 3.0)
                problems << QStringLiteral("%1: line %2 on the plot's %3")
                                .arg(name, line->pen().color().name(), plot.name());
    }
    return problems;
}

} // namespace

class TestContrast : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyWindowReads_data();
    void everyWindowReads();

private:
    testsupport::TempDir m_dir;
};

void TestContrast::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    testsupport::writeNetworkFile(m_dir.file("KOR.ntw"), networkFile());
}

void TestContrast::everyWindowReads_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestContrast::everyWindowReads()
{
    QFETCH(bool, dark);
    QApplication::setPalette(dark ? testsupport::darkPalette()
                                  : QApplication::style()->standardPalette());
    testsupport::FrameHarness h(m_dir.path(), QDate(2026, 12, 3));
    h.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.main.get()));

    // Added windows follow the desktop's palette entirely; designed ones keep their own colours
    // where the design fixes them.
    const auto check = [&](const QWidget *window, const char *name, bool designed = true) {
        const QStringList problems =
            testsupport::contrastProblems(window, designed ? designedPair : nullptr);
        const QStringList charts = chartProblems(window, dark);
        if (!problems.isEmpty() || !charts.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(
                QLatin1String(name), (problems + charts).join(QStringLiteral("\n")))));
    };
    check(h.main.get(), "the frame with the splash");

    h.run(QStringLiteral("DAX"));
    auto *window = h.main->findChild<instrument::InstrumentWindow *>();
    QVERIFY(window);
    QCOMPARE(window->instrumentId(), 6);
    check(window, "the Index window");
    QVERIFY(window->showTrustPage(true));
    check(window, "the trust page", false);

    h.run(QStringLiteral("SignalBoard"));
    auto *board = h.main->findChild<instrument::SignalBoardWindow *>();
    QVERIFY(board);
    check(board, "the Signal Board", false);

    h.run(QStringLiteral("tb1"));
    QVERIFY(h.commands->downloadWindow());
    check(h.commands->downloadWindow(), "the download window");

    netfile::NoticeDialog notice(netfile::networkNotice("the file is damaged"));
    notice.show();
    check(&notice, "the missing-file notice");

    dialogs::AboutBox about(QStringLiteral("http://www.korvane.example/"));
    about.show();
    check(&about, "the about box");
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
