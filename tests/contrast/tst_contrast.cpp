// Every text of every window reads on its background, on a light desktop and on a dark one: the
// designed windows where the design fixes colours, the added windows following the desktop's
// palette. Qt Test, offscreen, Fusion with its own light palette and with a dark one.
#include "app/commands.h"
#include "app/mainwindow.h"
#include "core/widgets/contrast.h"
#include "dialogs/widgets/aboutbox.h"
#include "dialogs/widgets/downloadwindow.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/signalboardwindow.h"
#include "netfile/notice.h"
#include "netfile/widgets/noticedialog.h"
#include "tests/support/networkfixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/widgets/contrastcheck.h"
#include "tests/support/widgets/darkpalette.h"
#include "tests/support/widgets/frameharness.h"

#include <QApplication>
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
        if (!problems.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name),
                                                          problems.join(QStringLiteral("\n")))));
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
