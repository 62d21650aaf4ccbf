/*
 * Checks the About box from outside: its window flags, its size and place, the text and geometry
 * of its labels, and what happens to it between showing and closing. Each test opens the box with
 * showSingle(), and cleanup() closes one that is still open and flushes the deferred deletions, so
 * the next test starts without a box. Labels and the rule are looked up by object name, so a
 * renamed child fails a test even if the box looks the same. The later tests hold the box in a
 * QPointer, which turns null once the closed box is really destroyed.
 */
#include "core/vendor.h"
#include "dialogs/widgets/aboutbox.h"
#include "shots.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <algorithm>

using korvane::dialogs::AboutBox;

class TestAboutBox : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void isAWindowOfItsOwnWithoutButtons();
    void headingLabels_data();
    void headingLabels();
    void seventeenContactLinesInFourBlocks();
    void ruleAndOkButton();
    void showingTwiceGivesTheSameBoxRaised();
    void okClosesAndTheNextShowingIsFresh();
    void escapeCloses();
};

void TestAboutBox::cleanup()
{
    // A test that closed the box itself leaves instance() null, and then there is nothing to close
    // here.
    if (AboutBox *box = AboutBox::instance())
        box->close();
    // Closing leaves the destruction to a posted event, and no event loop runs between tests to
    // deliver it. Without this line a dying box would survive into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!AboutBox::instance());
}

void TestAboutBox::isAWindowOfItsOwnWithoutButtons()
{
    AboutBox *box = AboutBox::showSingle();
    QVERIFY(box->isWindow());
    QVERIFY(!box->parentWidget());
    QVERIFY(!box->isModal());
    QCOMPARE(box->windowTitle(), QStringLiteral(" "));
    QCOMPARE(box->size(), QSize(296, 505));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(box->minimumSize(), box->maximumSize());
    const Qt::WindowFlags flags = box->windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                  Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint})
        QVERIFY(!(flags & button));

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center() rounds to whole pixels, so a centred box may be one off. On a screen 1920
    // wide the centre is 959, and a box of 296 at x 812 ends at 1107, with its centre at 959 too.
    QVERIFY(qAbs(box->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(box->geometry().center().y() - screen.center().y()) <= 1);
    saveShot(box, QStringLiteral("about"));
}

void TestAboutBox::headingLabels_data()
{
    // The column names and types must match the QFETCH lines of headingLabels(), which look the
    // values up by name at run time.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("title") << "Label1"
                           << "Artificial Neural Network" << QRect(24, 16, 249, 25);
    QTest::newRow("maker") << "Label2"
                           << "Quantarel" << QRect(24, 48, 249, 17);
    QTest::newRow("copyright") << "Label3" << QString::fromUtf8(korvane::core::copyrightLine)
                               << QRect(24, 72, 249, 17);
    QTest::newRow("web address") << "Label4" << korvane::core::vendorWebAddress()
                                 << QRect(24, 96, 249, 17);
}

void TestAboutBox::headingLabels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);

    AboutBox *box = AboutBox::showSingle();
    auto *label = box->findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->geometry(), geometry);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QCOMPARE(label->frameShape(), QFrame::Box);
    QCOMPARE(label->lineWidth(), 1);
    QVERIFY(label->font().bold());
    // The title alone has its point size and serif style checked; the other three rows stop at
    // bold.
    if (name == QLatin1String("Label1")) {
        QCOMPARE(label->font().pointSizeF(), 12.0);
        QCOMPARE(label->font().styleHint(), QFont::Serif);
    }
    // This bites on the web address row alone, where the text must end in a slash. For the other
    // names the second half is already true.
    QVERIFY(text.endsWith(QLatin1Char('/')) || name != QLatin1String("Label4"));
}

void TestAboutBox::seventeenContactLinesInFourBlocks()
{
    AboutBox *box = AboutBox::showSingle();
    QList<QLabel *> lines;
    // The loop has no upper bound: it stops at the first number without a label. A gap in the
    // numbering therefore shows up as too few lines, and the count check returns before the loop
    // below could index past the end.
    for (int i = 0;; ++i) {
        auto *label = box->findChild<QLabel *>(QStringLiteral("Contact_%1").arg(i));
        if (!label)
            break;
        lines << label;
    }
    QCOMPARE(lines.size(), 17);

    // Tops in twips, 15 to a pixel at 96 dpi: 2160 gives y 144 and 2400 gives 160. Steps of 240
    // stay within a block and steps of 480 begin a new one, which makes blocks of 6, 3, 3 and 5
    // lines.
    const int twipTops[] = {2160, 2400, 2640, 2880, 3120, 3360, 3840, 4080, 4320,
                            4800, 5040, 5280, 5760, 6000, 6240, 6480, 6720};
    for (int i = 0; i < 17; ++i) {
        QCOMPARE(lines[i]->y(), twipTops[i] / 15);
        QCOMPARE(lines[i]->x(), 32);
        QCOMPARE(lines[i]->size(), QSize(233, 17));
        QCOMPARE(lines[i]->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(lines[i]->frameShape(), QFrame::Box);
        // Every value fits its line.
        QVERIFY2(lines[i]->fontMetrics().horizontalAdvance(lines[i]->text()) + lines[i]->indent() <=
                     lines[i]->contentsRect().width(),
                 qPrintable(lines[i]->text()));
    }
    QCOMPARE(lines[3]->text(), QStringLiteral("URL: ") + korvane::core::vendorWebAddress());
    for (int i : {4, 5, 8})
        QVERIFY(lines[i]->text().startsWith(QLatin1String("E-mail: ")));
}

void TestAboutBox::ruleAndOkButton()
{
    AboutBox *box = AboutBox::showSingle();
    auto *rule = box->findChild<QFrame *>(QStringLiteral("Line1"));
    QVERIFY(rule);
    QCOMPARE(rule->frameShape(), QFrame::HLine);
    QCOMPARE(rule->x(), 24);
    // The rule is held by its right end, so its width must be 272 - 24 = 248.
    QCOMPARE(rule->x() + rule->width(), 272);
    QCOMPARE(rule->y(), 128);

    auto *ok = box->findChild<QPushButton *>();
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->geometry(), QRect(112, 480, 81, 17));
    QCOMPARE(ok->font().pointSizeF(), 6.75);
    QVERIFY(ok->font().bold());
    // bottom() is the last row inside the button, 480 + 17 - 1 = 496, which lies within the box's
    // 505 rows.
    QVERIFY(ok->geometry().bottom() < box->height());
}

void TestAboutBox::showingTwiceGivesTheSameBoxRaised()
{
    QPointer<AboutBox> first = AboutBox::showSingle();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    // Another window takes the activation first; otherwise the box would still be active and the
    // second showing would prove nothing about raising it.
    QWidget other;
    other.show();
    other.raise();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    AboutBox *second = AboutBox::showSingle();
    QCOMPARE(second, first.data());
    QVERIFY(QTest::qWaitForWindowActive(second));
    // Equal pointers do not rule out a stray extra box, so the top-level widgets are counted as
    // well.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget *w) { return qobject_cast<AboutBox *>(w) != nullptr; }),
             1);
}

void TestAboutBox::okClosesAndTheNextShowingIsFresh()
{
    QPointer<AboutBox> first = AboutBox::showSingle();
    QTest::mouseClick(first->findChild<QPushButton *>(), Qt::LeftButton);
    // Right after the click the box is hidden and no longer the instance, though it is not
    // destroyed until the deferred deletion below.
    QVERIFY(!first->isVisible());
    QVERIFY(!AboutBox::instance());

    // Asked again before the closed box has gone: a new box, not the dying one.
    AboutBox *second = AboutBox::showSingle();
    // Destroying the first box now, with the second already showing, checks that its end does not
    // take the new instance away with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(second->isVisible());
    QCOMPARE(AboutBox::instance(), second);
}

void TestAboutBox::escapeCloses()
{
    QPointer<AboutBox> box = AboutBox::showSingle();
    QTest::keyClick(box, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box.isNull());
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
