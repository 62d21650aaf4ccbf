/*
 * Checks the help viewer with help files written to a temporary folder and, at the end, with the
 * help file that is shipped. The viewer is a single window reached through showSingle() and
 * instance(); cleanup() closes it and flushes its deletion, so its history and messages do not
 * reach the next test. Most checks go through the viewer's QTextBrowser: the fragment of its
 * source tells which section was asked for, and the scroll bar tells whether the page really moved
 * there. Scrolling may settle only after events have run, so those checks wait with QTRY macros.
 */
#include "core/widgets/contrast.h"
#include "dialogs/widgets/helpviewer.h"
#include "shots.h"
#include "tests/support/widgets/darkpalette.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

using korvane::dialogs::HelpViewer;

namespace {

// A contents section at the top, pushed off screen by filler, and one topic further down.
QByteArray sampleHelp()
{
    // The same 200 paragraphs go before the contents, between contents and topic, and after the
    // topic. The last block matters too: without text below it, the topic could not scroll up to
    // the top of the page.
    QByteArray filler;
    for (int i = 0; i < 200; ++i)
        filler += "<p>Filler paragraph " + QByteArray::number(i) + "</p>\n";
    return "<html><body><p>Preamble</p>\n" + filler +
           "<h1><a name=\"contents\"></a>Contents</h1>\n"
           "<p><a href=\"#topic\">Topic</a></p>\n" +
           filler + "<h2><a name=\"topic\"></a>Topic heading</h2><p>Topic text</p>\n" + filler +
           "</body></html>\n";
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // A file that cannot be opened and a short write both give false, so the callers' QVERIFY
    // stops before a half-written page is tested.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void opensAtItsContents();
    void linksAndHistoryWork();
    void linksReadOnADarkPage();
    void unreadableFilesAreReportedInTheWindow_data();
    void unreadableFilesAreReportedInTheWindow();
    void oneViewerRaisedAgain();
    void shippedHelpFileHasItsSections();

private:
    // One folder serves all the tests of this object, so files stay there from one test to the
    // next. Tests that reuse KORVANE.hlp write it again first.
    QTemporaryDir m_dir;
};

void TestHelpViewer::cleanup()
{
    if (HelpViewer *viewer = HelpViewer::instance())
        viewer->close();
    // Closing only posts the deletion; sending it here makes instance() null before the next test
    // asks for a viewer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!HelpViewer::instance());
}

void TestHelpViewer::opensAtItsContents()
{
    const QString path = m_dir.filePath(QStringLiteral("KORVANE.hlp"));
    QVERIFY(writeFile(path, sampleHelp()));

    HelpViewer *viewer = HelpViewer::showSingle(path);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QVERIFY(viewer->hasFile());
    QVERIFY(!viewer->isModal());
    QVERIFY(viewer->width() >= 600 && viewer->height() >= 400);
    QTextBrowser *browser = viewer->browser();
    QVERIFY(browser->toPlainText().contains(QLatin1String("Topic heading")));
    // The test passes a plain path, so the fragment must have been added by the viewer itself.
    QCOMPARE(browser->source().fragment(), QStringLiteral("contents"));
    // Scrolled down to the contents, past the preamble.
    QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
    // The text at the upper left corner of the page is the first line the user sees.
    const QTextCursor top = browser->cursorForPosition(QPoint(5, 5));
    QVERIFY(!top.block().text().startsWith(QLatin1String("Preamble")));
}

void TestHelpViewer::linksReadOnADarkPage()
{
    const QString path = m_dir.filePath(QStringLiteral("KORVANE.hlp"));
    QVERIFY(writeFile(path, sampleHelp()));
    // Serves twice: as the light case of the loop and as the palette to put back for the tests
    // that follow.
    const QPalette before = QApplication::palette();
    // A dark desktop that leaves the link colour at its default dark blue, then a light one.
    for (const QPalette &palette : {korvane::testsupport::darkPalette(), before}) {
        QApplication::setPalette(palette);
        // The viewer from the dark round is still open in the second round, so this also checks
        // that its link colours follow a change of palette.
        HelpViewer *viewer = HelpViewer::showSingle(path);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QTextBrowser *browser = viewer->browser();
        const QColor base = browser->palette().color(QPalette::Base);
        int links = 0;
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                // A named target such as the contents heading counts as an anchor as well but has
                // no href; it is no link, so its colour is not checked.
                if (!format.isAnchor() || format.anchorHref().isEmpty())
                    continue;
                ++links;
                const QColor colour = format.foreground().color();
                // 4.5 to 1 is the WCAG AA minimum for normal text.
                QVERIFY2(korvane::core::contrastRatio(colour, base) >= 4.5,
                         qPrintable(colour.name() + QStringLiteral(" on ") + base.name()));
            }
        // Guards the loop against passing without having looked at a link: the sample has exactly
        // one.
        QCOMPARE(links, 1);
    }
    QApplication::setPalette(before);
}

void TestHelpViewer::linksAndHistoryWork()
{
    const QString path = m_dir.filePath(QStringLiteral("KORVANE.hlp"));
    QVERIFY(writeFile(path, sampleHelp()));
    HelpViewer *viewer = HelpViewer::showSingle(path);
    QTextBrowser *browser = viewer->browser();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
    const int atContents = browser->verticalScrollBar()->value();

    QSignalSpy backward(browser, &QTextBrowser::backwardAvailable);
    // A bare fragment is resolved against the page that is open, so the browser moves within the
    // document.
    browser->setSource(QUrl(QStringLiteral("#topic")));
    QCOMPARE(browser->source().fragment(), QStringLiteral("topic"));
    QTRY_VERIFY(browser->verticalScrollBar()->value() > atContents);
    QVERIFY(browser->isBackwardAvailable());
    QVERIFY(browser->toPlainText().contains(QLatin1String("Preamble"))); // not reloaded empty

    browser->backward();
    QCOMPARE(browser->source().fragment(), QStringLiteral("contents"));
    // Going back must return to the remembered scroll position, not merely to the same section.
    QTRY_COMPARE(browser->verticalScrollBar()->value(), atContents);
}

void TestHelpViewer::unreadableFilesAreReportedInTheWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind"); // 0 missing, 1 no permission, 2 a folder

    QTest::newRow("missing") << "Missing.hlp" << 0;
    QTest::newRow("no read permission") << "Locked.hlp" << 1;
    QTest::newRow("a folder in its place") << "Folder.hlp" << 2;
}

void TestHelpViewer::unreadableFilesAreReportedInTheWindow()
{
    QFETCH(QString, name);
    QFETCH(int, kind);

    const QString path = m_dir.filePath(name);
    if (kind == 1) {
        QVERIFY(writeFile(path, sampleHelp()));
        // Leaves the owner write permission alone, so opening for reading is refused. Root is not
        // bound by this, hence the trial opening below, which skips the row.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files whatever their permissions (root)");
    } else if (kind == 2) {
        // A folder with the name of a help file: the path exists, but there is no file to read.
        QVERIFY(QDir(m_dir.path()).mkpath(name));
    }

    HelpViewer *viewer = HelpViewer::showSingle(path);
    // A failed opening still shows the window, since the window is where the problem is told.
    QVERIFY(viewer->isVisible());
    QVERIFY(!viewer->hasFile());
    const QString shown = viewer->browser()->toPlainText();
    QVERIFY2(shown.contains(QDir::toNativeSeparators(path)), qPrintable(shown));
    // A missing help file is a missing part of the installation; one that is there but cannot
    // be read is reported with the system's reason.
    if (kind == 0)
        QCOMPARE(shown, QStringLiteral("KORVANE is not installed completely: %1 is missing")
                            .arg(QDir::toNativeSeparators(path)));
    else
        QVERIFY(shown.contains(QLatin1String("cannot be opened")));
    if (kind == 0)
        saveShot(viewer, QStringLiteral("help-missing"));

    // A readable file afterwards replaces the message.
    const QString good = m_dir.filePath(QStringLiteral("Good.hlp"));
    QVERIFY(writeFile(good, sampleHelp()));
    // The same viewer is used again, so the old message must give way to the page.
    QVERIFY(viewer->openFile(good));
    QVERIFY(!viewer->browser()->toPlainText().contains(QLatin1String("cannot be opened")));
    QVERIFY(!viewer->browser()->toPlainText().contains(QLatin1String("not installed")));
}

void TestHelpViewer::oneViewerRaisedAgain()
{
    const QString path = m_dir.filePath(QStringLiteral("KORVANE.hlp"));
    QVERIFY(writeFile(path, sampleHelp()));
    QPointer<HelpViewer> first = HelpViewer::showSingle(path);
    QVERIFY(QTest::qWaitForWindowExposed(first));
    // Moves away from the contents first; otherwise the last check would hold even if the second
    // showing did nothing.
    first->browser()->setSource(QUrl(QStringLiteral("#topic")));

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    HelpViewer *second = HelpViewer::showSingle(path);
    QCOMPARE(second, first.data());
    QVERIFY(QTest::qWaitForWindowActive(second));
    // Asked again, it is back at the contents.
    QCOMPARE(second->browser()->source().fragment(), QStringLiteral("contents"));
}

void TestHelpViewer::shippedHelpFileHasItsSections()
{
    // KORVANE_HELP_FILE must be a string literal, because QStringLiteral builds the string at
    // compile time.
    HelpViewer *viewer = HelpViewer::showSingle(QStringLiteral(KORVANE_HELP_FILE));
    QVERIFY(viewer->hasFile());
    const QString text = viewer->browser()->toPlainText();
    // Each entry is searched for anywhere in the text and with its exact case, so a mere part of a
    // heading is enough, but a change of capitals fails.
    for (const char *topic :
         {"Contents", "The main window", "The toolbar", "The menus", "The four instrument windows",
          "statistics grid", "Charts", "signal caption", "Stop-profit and stop-loss",
          "Start-up notices", "Updating the network file KOR.ntw", "Chose A Network",
          "No Graph For This Data Set", "Update Networks", "Incorrect Date/Time"})
        QVERIFY2(text.contains(QLatin1String(topic)), topic);

    // Every link of the contents leads to an anchor of the file.
    QTextBrowser *browser = viewer->browser();
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isAnchor() || !format.anchorHref().startsWith(QLatin1Char('#')))
                continue;
            // Drops the leading sign: "#topic" is looked up as the anchor name "topic".
            const QString anchor = format.anchorHref().mid(1);
            bool found = false;
            // Walks the whole document again for each link, since the target may stand before or
            // after it. Both loops stop at the first match, and an anchor that is not found is
            // named in the failure.
            for (QTextBlock b = browser->document()->begin(); b.isValid() && !found; b = b.next())
                for (auto f = b.begin(); !f.atEnd() && !found; ++f)
                    found = f.fragment().charFormat().anchorNames().contains(anchor);
            QVERIFY2(found, qPrintable(anchor));
        }
    }
    saveShot(viewer, QStringLiteral("help"));
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
