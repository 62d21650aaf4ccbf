/*
 * Checks the download window inside a real QMdiArea: its five lines of text, its fixed layout and
 * place, its signals on closing, and how its web address is opened. init() builds a fresh area
 * with one window for each test, and cleanup() destroys the area and the window with it. The text
 * tests compare exact strings and geometry and then ask the fit helpers whether the text really
 * fits. The closing tests depend on the order of signals and on deletions that have to be flushed
 * by hand.
 */
#include "core/vendor.h"
#include "dialogs/placement.h"
#include "dialogs/widgets/downloadwindow.h"
#include "shots.h"
#include "tests/support/widgets/fitcheck.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <memory>

using korvane::dialogs::DownloadWindow;

namespace {
// Handed to createIn() by init(), so the expected texts do not hang on the configured address. The
// last test leaves it out on purpose.
const QString address = QStringLiteral("http://www.korvane.example/");

// A rich text label holds markup in text(), such as the link around the address, so it is turned
// into plain text before it is compared with what the user should read.
QString shownText(const QLabel *label)
{
    return label->textFormat() == Qt::RichText
               ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
               : label->text();
}
} // namespace

class TestDownloadWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheFiveLinesExactly_data();
    void showsTheFiveLinesExactly();
    void linesShareOneSizeAndBreakBetweenWords();
    void hasItsFixedLayout();
    void sitsAtAThirdOfTheFrameHeight();
    void okClosesThenAsksForTheSplash();
    void closingBySubwindowOnlyReportsClosed();
    void restoresTheNormalPointer();
    void addressOpensThroughTheLinkSeam();
    void usesTheConfiguredAddressByDefault();

private:
    // The area owns the subwindow and the download window in it; m_window merely points there and
    // is invalid once the area is reset.
    std::unique_ptr<QMdiArea> m_area;
    DownloadWindow *m_window = nullptr;
};

void TestDownloadWindow::init()
{
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(1200, 900);
    m_area->show();
    // A failed check in init() makes Qt Test skip the test function, so the tests can use m_window
    // without checking it for null.
    QVERIFY(QTest::qWaitForWindowExposed(m_area.get()));
    m_window = DownloadWindow::createIn(m_area.get(), address);
    QVERIFY(m_window->subWindow());
}

void TestDownloadWindow::cleanup()
{
    // Destroys the window along with the area. Tests that have already reset the area or closed
    // the window come through here too, and a second reset does nothing.
    m_area.reset();
    m_window = nullptr;
}

void TestDownloadWindow::showsTheFiveLinesExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("points");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("line 1, heading") << "SSPanel1"
                                     << "4 Easy Steps for Connection to Download."
                                     << QColor(Qt::red) << 9.75 << QRect(16, 40, 345, 25);
    QTest::newRow("line 2, trailing blank kept")
        << "Panel3D1_0"
        << "1. Open Your Internet Connection And Use Your Browser. " << QColor(Qt::blue) << 8.25
        << QRect(16, 72, 345, 25);
    QTest::newRow("line 3, full web address")
        << "Panel3D1_1"
        << "2. Connect to http://www.korvane.example/" << QColor(Qt::blue) << 8.25
        << QRect(16, 104, 345, 25);
    QTest::newRow("line 4") << "Panel3D1_2"
                            << "3. Go to the Download Area 'Download KOR.NTW'." << QColor(Qt::blue)
                            << 8.25 << QRect(16, 136, 345, 25);
    QTest::newRow("line 5, long")
        << "Panel3D1_3"
        << "4. Download the newest File named ' KORmmddyy.ZIP ' where mmddyy is the date for the "
           "file. After download to your computer, unzip the file and copy it to the directory "
           "where you have installed KORVANE. You are now ready to run KORVANE with the updated "
           "Networks and data."
        << QColor(Qt::blue) << 8.25 << QRect(16, 168, 345, 81);
}

void TestDownloadWindow::showsTheFiveLinesExactly()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(double, points);
    QFETCH(QRect, geometry);

    auto *panel = m_window->findChild<korvane::core::FittedLabel *>(name);
    QVERIFY(panel);
    QCOMPARE(shownText(panel), text);
    QCOMPARE(panel->palette().color(QPalette::WindowText), colour);
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(192, 192, 192));
    // The size is taken from designedFont() and the weight from font(), so a line whose current
    // font has another size than the designed one still passes here.
    QCOMPARE(panel->designedFont().pointSizeF(), points);
    QVERIFY(panel->font().bold());
    // Both pinned font sets fit every line without a panel growing.
    QCOMPARE(panel->geometry(), geometry);
    QVERIFY(panel->isVisible());
    const QString problem = korvane::testsupport::fitProblem(panel, text);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestDownloadWindow::linesShareOneSizeAndBreakBetweenWords()
{
    QList<const korvane::core::FittedLabel *> lines;
    for (const char *name : {"SSPanel1", "Panel3D1_0", "Panel3D1_1", "Panel3D1_2", "Panel3D1_3"})
        lines << m_window->findChild<korvane::core::FittedLabel *>(QLatin1String(name));
    // findChild() gives null for a name it does not find; this stops the test before the helper
    // and the loop use such an entry.
    QVERIFY(!lines.contains(nullptr));
    const QString problem = korvane::testsupport::groupFitProblem(lines);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The first four are one line each, as their panels are designed; the quoted file name of
    // the last one stays whole on one of its lines.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(lines[i]->fittedLines().size(), 1);
    const QStringList last = lines[4]->fittedLines();
    // The search text includes both quotes and the blanks inside them, so a break at either blank
    // would split it and no single line would match.
    QVERIFY(std::any_of(last.begin(), last.end(), [](const QString &line) {
        return line.contains(QLatin1String("' KORmmddyy.ZIP '"));
    }));
}

void TestDownloadWindow::hasItsFixedLayout()
{
    QMdiSubWindow *sub = m_window->subWindow();
    QCOMPARE(sub->windowTitle(), QStringLiteral("Down Load from KORVANE Website"));
    QCOMPARE(m_window->size(), QSize(409, 317));
    // The fixed size is set on the subwindow, frame included, while the 409 by 317 above is the
    // content alone.
    QCOMPARE(sub->minimumSize(), sub->maximumSize());
    const Qt::WindowFlags flags = sub->windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint})
        QVERIFY(!(flags & button));

    auto *frame = m_window->findChild<QGroupBox *>();
    QVERIFY(frame);
    QCOMPARE(frame->geometry(), QRect(16, 16, 377, 265));
    // The wording of the title is left open; it just may not be empty.
    QVERIFY(!frame->title().isEmpty());
    QCOMPARE(frame->font().pointSizeF(), 12.0);
    QVERIFY(frame->font().bold());

    auto *ok = m_window->findChild<QPushButton *>();
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->geometry(), QRect(176, 288, 65, 25));
    // The whole area is saved, so the picture shows the title bar and the place as well as the
    // content.
    saveShot(m_area.get(), QStringLiteral("download"));
}

void TestDownloadWindow::sitsAtAThirdOfTheFrameHeight()
{
    // A third of the screen's height, not of the frame's window area, as long as it fits there.
    QMdiSubWindow *sub = m_window->subWindow();
    const QSize screen = m_area->screen()->size();
    const QSize area = m_area->viewport()->size();
    // The precondition for the place checked below: the area must have room for a third of the
    // screen plus the window's full height. On a screen 1080 high that is 360 plus the subwindow.
    QVERIFY(area.height() > sub->height() + screen.height() / 3);
    QCOMPARE(sub->pos(), korvane::dialogs::placeAtUpperThird(screen, sub->size()));
    // The window's centre, not its top, lies at a third of the screen height; one pixel is allowed
    // for rounding.
    QVERIFY(qAbs(sub->geometry().center().y() - screen.height() / 3) <= 1);
    QVERIFY(sub->geometry().bottom() < area.height());
}

void TestDownloadWindow::okClosesThenAsksForTheSplash()
{
    // Both signals write into one list, so their order is checked and not just their number.
    QStringList events;
    connect(m_window, &DownloadWindow::closed, this, [&] { events << "closed"; });
    // The handler asks the subwindow whether it is still visible, so the subwindow must be hidden
    // but not yet deleted when okPressed arrives. An entry "ok while open" would make the
    // comparison fail.
    connect(m_window, &DownloadWindow::okPressed, this,
            [&] { events << (m_window->subWindow()->isVisible() ? "ok while open" : "ok"); });
    QPointer<QMdiSubWindow> sub = m_window->subWindow();

    QTest::keyClick(m_window->findChild<QPushButton *>(), Qt::Key_Return);
    QCOMPARE(events, QStringList({"closed", "ok"}));

    // The subwindow goes with the deferred deletion, which has to be sent by hand because the test
    // returns to no event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sub.isNull());
    QVERIFY(m_area->subWindowList().isEmpty());
}

void TestDownloadWindow::closingBySubwindowOnlyReportsClosed()
{
    QSignalSpy closed(m_window, &DownloadWindow::closed);
    QSignalSpy ok(m_window, &DownloadWindow::okPressed);
    QPointer<QMdiSubWindow> sub = m_window->subWindow();

    // The frame closes whatever child is active; a new download window is that child.
    QCOMPARE(m_area->activeSubWindow(), sub.data());
    m_area->closeActiveSubWindow();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(ok.count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sub.isNull());

    // Tearing the frame down later must not report a second close.
    m_area.reset();
    // The spy outlives the window it listened to and keeps its count, so it can still be read
    // after the area is gone.
    QCOMPARE(closed.count(), 1);
}

void TestDownloadWindow::restoresTheNormalPointer()
{
    // Override cursors form a stack. With two on it, a window that restored just one would leave
    // the wait cursor showing.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DownloadWindow::createIn(m_area.get(), address);
    QVERIFY(!QApplication::overrideCursor());
}

void TestDownloadWindow::addressOpensThroughTheLinkSeam()
{
    QList<QUrl> opened;
    // The opener is set on the class, not on one window, and the panel already exists at this
    // point, so the opener has to be looked up when the link is followed. The previous one is kept
    // to be put back, since this one refers to a local list.
    DownloadWindow::LinkOpener previous =
        DownloadWindow::setLinkOpener([&](const QUrl &url) { opened << url; });

    auto *panel = m_window->findChild<QLabel *>(QStringLiteral("Panel3D1_1"));
    QVERIFY(panel);
    QVERIFY(panel->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    // With openExternalLinks set, QLabel would open the address itself and not emit linkActivated,
    // and the opener would be bypassed.
    QVERIFY(!panel->openExternalLinks());
    emit panel->linkActivated(address);

    DownloadWindow::setLinkOpener(std::move(previous));
    QCOMPARE(opened, QList<QUrl>{QUrl(address)});
}

void TestDownloadWindow::usesTheConfiguredAddressByDefault()
{
    // A second window beside the one from init(), made without an address; the panel is looked up
    // in this one, not in m_window.
    DownloadWindow *window = DownloadWindow::createIn(m_area.get());
    auto *panel = window->findChild<QLabel *>(QStringLiteral("Panel3D1_1"));
    QVERIFY(panel);
    QCOMPARE(shownText(panel),
             QStringLiteral("2. Connect to ") + korvane::core::vendorWebAddress());
    QVERIFY(shownText(panel).endsWith(QLatin1Char('/')));
}

QTEST_MAIN(TestDownloadWindow)
#include "tst_downloadwindow.moc"
