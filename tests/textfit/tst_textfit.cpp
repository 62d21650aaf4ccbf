// Text that fits by rule: the rule itself, and every fixed line of the notices and the stop lines
// built from extreme levels in every window kind, whole and at one size per group. The test runs
// once for each pinned font set (see cmake/KorvaneFonts.cmake).

#include "core/widgets/fittedlabel.h"
#include "core/widgets/layoutfont.h"
#include "core/widgets/textfit.h"
#include "instrument/board/signalboard.h"
#include "instrument/logic/instrumenttable.h"
#include "instrument/logic/stopadvice.h"
#include "instrument/logic/windowkind.h"
#include "instrument/widgets/instrumentwindow.h"
#include "instrument/widgets/signalboardwindow.h"
#include "netfile/notice.h"
#include "netfile/session.h"
#include "netfile/widgets/newtrainingdialog.h"
#include "netfile/widgets/noticedialog.h"
#include "netfile/widgets/textpanel.h"
#include "tests/support/networkfixture.h"
#include "tests/support/widgets/fitcheck.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace korvane;
using core::FitItem;
using instrument::WindowKind;

namespace {

// The rule tests take their room from this font's own metrics, so they hold with whichever font
// set a run pins.
QFont stepFont()
{
    return core::layoutFont(QStringLiteral("MS Sans Serif"), 8.25, true);
}

qreal advance(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Line spacing plus two pixels: room for one line with a little slack for rounding, but not for a
// second line at the same size.
qreal oneLine(const QFont &font)
{
    return QFontMetricsF(font).lineSpacing() + 2;
}

// Built before main runs, which a QString can bear. A QFont could not stand here, as fonts need
// the application object first; that is why stepFont is a function.
const QString downloadStep4 = QStringLiteral(
    "4. Download the newest File named ' KORmmddyy.ZIP ' where mmddyy is the date for the file.");

// The newest STAT row of every instrument in a test network.
struct Levels {
    // Borrowed, not owned: stopLinesFit keeps the bytes behind it in a named variable, so they are
    // still alive when sessionWith reads them.
    const char *sign;
    double close, daily, avgProfit, avgLoss, hitRatio;
};

// Gives all 24 instruments the same single STAT row, so a test sees the same levels whichever
// button or instrument it picks. The network is built in memory and no file is written.
std::unique_ptr<netfile::Session> sessionWith(const Levels &levels)
{
    testsupport::NetworkFixture f;
    f.versions = std::vector<testsupport::Cell>{std::string(netfile::texts::currentVersion)};
    // An optional must hold a vector before -> may be used on it. Emplacing an empty one also
    // switches off the fixture's default rows, so only the rows pushed below exist.
    f.stat.emplace();
    f.advice.emplace();
    f.idname.emplace();
    for (int id = 1; id <= 24; ++id) {
        f.idname->push_back({.id = id, .name = "Net " + std::to_string(id)});
        f.advice->push_back({.id = id, .advice = "advice", .sortnr = 1});
        f.stat->push_back({.id = id,
                           .date = testsupport::day(2026, 12, 10),
                           .close = levels.close,
                           .sign = levels.sign,
                           .dailyProfit = levels.daily,
                           .netProfit = -99999.99,
                           .totalProfit = 99999.99,
                           .totalLoss = -99999.99,
                           .totalDeal = 12345.0,
                           .profitPct = -0.9999,
                           .hitRatio = levels.hitRatio,
                           .posTrdRatio = 0.5,
                           .dealRatio = 0.5,
                           .maxProfit = 99999.99,
                           .maxLoss = -99999.99,
                           .avgProfit = levels.avgProfit,
                           .avgLoss = levels.avgLoss});
    }
    auto session = std::make_unique<netfile::Session>();
    session->network = netfile::NetworkFile::fromDatabase(testsupport::networkDatabase(f));
    return session;
}

// Keeps the panels in index order, which stopPanelsHoldLevelsOfAnySize relies on when it compares
// neighbours. findChild gives null for an unknown name and groupFitProblem dereferences each
// entry, so these names must match the window's object names.
QList<const core::FittedLabel *> stopPanels(const instrument::InstrumentWindow &window)
{
    QList<const core::FittedLabel *> panels;
    for (int i = 0; i < 4; ++i)
        panels << window.findChild<core::FittedLabel *>(QStringLiteral("Panel3D8_%1").arg(i));
    return panels;
}

// Searches the whole widget tree, so a panel nested in a frame is found too.
QList<const core::FittedLabel *> noticePanels(const QWidget &notice)
{
    QList<const core::FittedLabel *> panels;
    for (const netfile::TextPanel *panel : notice.findChildren<netfile::TextPanel *>())
        panels << panel;
    return panels;
}

} // namespace

// Needed because the data table of stopLinesFit has a WindowKind column. The macro belongs at
// global scope, hence the full name and the place after the unnamed namespace.
Q_DECLARE_METATYPE(korvane::instrument::WindowKind)

class TextFitTest : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this once before the other slots. Text formatted with the default locale then has
    // a decimal point whatever the machine's settings, and the level pattern in stopLinesFit
    // expects one.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void breaksOnlyBetweenWords()
    {
        const QFont font = stepFont();
        // The quoted file name never leaves its quotes, at any width that holds it.
        const qreal unit = advance(font, QStringLiteral("' KORmmddyy.ZIP '"));
        // Starts at the width of the quoted name, since anything narrower would force a cut inside
        // it, and stops short of the full text's width, so each width tried needs at least one
        // break.
        for (qreal width = unit; width < advance(font, downloadStep4); width += 7) {
            const QStringList lines = core::breakLines(font, downloadStep4, width);
            // A break swallows the blank it falls on, so both sides are compared without blanks:
            // all other characters must survive, in their order.
            QCOMPARE(testsupport::withoutBlanks(lines.join(QString())),
                     testsupport::withoutBlanks(downloadStep4));
            for (const QString &line : lines) {
                QVERIFY2(advance(font, line) <= width, qPrintable(line));
                // Fails if either blank inside the quotes was used as a break, because the line
                // with ZIP would then lack one of the quotes.
                if (line.contains(QLatin1String("ZIP")))
                    QVERIFY2(line.contains(QLatin1String("' KORmmddyy.ZIP '")), qPrintable(line));
            }
        }

        // The opening quote may start a line: the words before it are not held back.
        const QString before = QStringLiteral("4. Download the newest File named");
        // The extra pixel holds the words up to "named" but not the blank and quote that follow.
        // value(0) gives an empty string when there are no lines, so the comparison fails instead
        // of an index going out of range.
        QCOMPARE(core::breakLines(font, downloadStep4, advance(font, before) + 1).value(0), before);

        // A stop line breaks after its joiner, keeping each level with its lead-in.
        const QString stop =
            QStringLiteral("SELL Again  <= -54000.99  -  Or SELL Again  >= -52000.77");
        const QString first = QStringLiteral("SELL Again  <= -54000.99  -  Or");
        // The expected lines also fix how blanks are treated: the one at the break belongs to
        // neither line, while the doubled ones inside a line stay.
        QCOMPARE(core::breakLines(font, stop, advance(font, first) + 1),
                 QStringList({first, QStringLiteral("SELL Again  >= -52000.77")}));

        // A trailing blank takes no room; a word wider than the line is split, losing nothing.
        const QString browser = QStringLiteral("Use Your Browser. ");
        // The room is measured without the final blank, so this text is one blank too wide and
        // must still come back as a single line.
        QCOMPARE(core::breakLines(font, browser, advance(font, browser.trimmed())),
                 QStringList{browser.trimmed()});
        const QString word = QStringLiteral("http://www.korvane.example/downloads/");
        // With a third of the word as room, at least three pieces are needed. More are allowed,
        // because a cut falls between characters and may leave some room unused.
        const qreal narrow = advance(font, word) / 3;
        const QStringList pieces = core::breakLines(font, word, narrow);
        QVERIFY(pieces.size() >= 3);
        QCOMPARE(pieces.join(QString()), word);
        for (const QString &piece : pieces)
            QVERIFY(advance(font, piece) <= narrow);
    }

    void groupShrinksTogetherJustEnough()
    {
        const QFont font = stepFont();
        const QString shortText = QStringLiteral("Now Run KORVANE Again");
        const QString longText =
            QStringLiteral("1. Open Your Internet Connection And Use Your Browser.");
        const qreal height = oneLine(font);
        // With 40 pixels to spare this item never forces a smaller size; it is there to show that
        // it follows the group's scale all the same.
        const FitItem roomy{shortText, font, {advance(font, shortText) + 40, height}};

        // Where every line fits, the designed size stays.
        const core::GroupFit designed =
            core::fitGroup({roomy, {longText, font, {advance(font, longText) + 1, height}}});
        QCOMPARE(designed.scale, 1.0);
        QCOMPARE(designed.items[1].lines, QStringList{longText});

        // One line too long: the group takes the largest scale at which it fits on its one line.
        const qreal room = advance(font, longText) * 0.9;
        const core::GroupFit shrunk = core::fitGroup({roomy, {longText, font, {room, height}}});
        QVERIFY(shrunk.scale < 1.0 && shrunk.scale >= core::fitFloor);
        QVERIFY(!shrunk.grows());
        QCOMPARE(shrunk.items[0].lines, QStringList{shortText});
        QCOMPARE(shrunk.items[1].lines, QStringList{longText});
        QVERIFY(advance(core::scaledFont(font, shrunk.scale), longText) <= room);
        // The bound from above: a fit at 0.85 fails here if the line would still have fitted at
        // 0.875, so shrinking further than needed is caught.
        QVERIFY(advance(core::scaledFont(font, shrunk.scale + 0.025), longText) > room);

        // A panel two lines high wraps at the designed size; held to one line, it shrinks.
        const FitItem twoLines{longText, font, {room, 2 * oneLine(font)}};
        // The same narrow room as before, but the height for a second line makes wrapping
        // possible, and wrapping is preferred to a smaller size.
        QCOMPARE(core::fitGroup({twoLines}).scale, 1.0);
        QCOMPARE(core::fitGroup({twoLines}).items[0].lines.size(), 2);
        FitItem held = twoLines;
        held.maxLines = 1;
        // The scale equals the one found with the roomy item in the group, so neither that item
        // nor the unused second line of height has any influence on it.
        QCOMPARE(core::fitGroup({held}).scale, shrunk.scale);
    }

    void beyondTheFloorThePanelGrows()
    {
        const QFont font = stepFont();
        const QString longText =
            QStringLiteral("1. Open Your Internet Connection And Use Your Browser.");
        // Half the width would take a scale near 0.5 to stay on one line. The test relies on
        // fitFloor lying above that, so the group stops at the floor and the line has to wrap.
        const qreal room = advance(font, longText) / 2;
        const core::GroupFit fit =
            core::fitGroup({{QStringLiteral("OK"), font, {100, oneLine(font)}},
                            {longText, font, {room, oneLine(font)}}});
        QCOMPARE(fit.scale, core::fitFloor);
        // Scale is shared by the group but growth belongs to each item: the short text shrinks
        // with the other and still needs no extra height.
        QCOMPARE(fit.items[0].growth, 0);
        const QFont floor = core::scaledFont(font, core::fitFloor);
        QVERIFY(fit.items[1].lines.size() >= 2);
        for (const QString &line : fit.items[1].lines)
            QVERIFY(advance(floor, line) <= room);
        // Growth must make up for the missing height. For example, three lines with a spacing of
        // 10 take 30 pixels, so a panel 17 high must grow by at least 13.
        QVERIFY(QFontMetricsF(floor).lineSpacing() *
                    static_cast<qreal>(fit.items[1].lines.size()) <=
                oneLine(font) + fit.items[1].growth);
    }

    void noticesFit_data()
    {
        // The column holds an index into m_notices, not the notice itself, so Notice need not be
        // known to Qt's meta-type system.
        QTest::addColumn<int>("kind");
        netfile::Notice withFolder = netfile::networkNotice(netfile::texts::noTradingDays);
        withFolder.folder = "/home/anna-maria.lindqvist/.local/share/korvane/";
        netfile::Notice oldFile = netfile::networkUpNotice(999999);
        oldFile.folder = withFolder.folder;
        const std::pair<const char *, netfile::Notice> notices[] = {
            {"missing file", netfile::networkNotice()},   {"unusable file, folder", withFolder},
            {"new version", netfile::networkNewNotice()}, {"old file, folder", oldFile},
            {"wrong date", netfile::networkNoNotice()},
        };
        m_notices.clear();
        for (const auto &[name, notice] : notices) {
            // The size is read before the push, so each row gets the index its notice is about to
            // take: 0 for "missing file", 4 for "wrong date".
            QTest::newRow(name) << int(m_notices.size());
            m_notices.push_back(notice);
        }
    }
    void noticesFit()
    {
        QFETCH(int, kind);
        // The dialog is never shown, so its constructor must already have placed and fitted the
        // panels for the checks below.
        const netfile::NoticeDialog dialog(m_notices.at(std::size_t(kind)));
        const QList<const core::FittedLabel *> panels = noticePanels(dialog);
        // Compares the panels found in the widget tree with the dialog's own list, so that none
        // escapes the fit check unnoticed.
        QCOMPARE(panels.size(), qsizetype(dialog.panels().size()));
        const QString problem = testsupport::groupFitProblem(panels);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // bottom() is the last pixel row inside the frame, so the two may touch but not overlap: a
        // frame from 0 with height 200 ends at 199, and a button at 200 passes.
        QVERIFY(dialog.frame()->geometry().bottom() < dialog.okButton()->y());
        QVERIFY(dialog.rect().contains(dialog.okButton()->geometry()));
    }

    void newTrainingFits()
    {
        // The list holds one string with both names in it, so a single entry's width is put to the
        // test.
        const netfile::NewTrainingDialog dialog({QStringLiteral("Net 1  -  Net 2")});
        const QString problem = testsupport::groupFitProblem(noticePanels(dialog));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void stopLinesFit_data()
    {
        QTest::addColumn<WindowKind>("kind");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<double>("daily");
        // Five integer digits, negative, at every level; the daily profit picks which form each
        // again-line takes.
        for (WindowKind kind : instrument::allWindowKinds)
            for (const char *sign : {"BUY", "SELL"})
                for (double daily : {-1000.11, 5000.55})
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1 %2 %3")
                                       .arg(instrument::windowName(kind), QLatin1String(sign))
                                       .arg(daily)))
                        << kind << QString::fromLatin1(sign) << daily;
    }
    void stopLinesFit()
    {
        QFETCH(WindowKind, kind);
        QFETCH(QString, sign);
        QFETCH(double, daily);
        const QByteArray signText = sign.toLatin1();
        // The values follow the order of Levels: close, daily, average profit, average loss, hit
        // ratio. The amounts are small beside the close, so a sum such as -50000.55 - 2000.22 =
        // -52000.77 keeps five integer digits.
        auto session =
            sessionWith({signText.constData(), -50000.55, daily, 3000.33, -2000.22, 0.5});
        // Declared after the session, so the window is destroyed first and does not outlive the
        // data it was built from.
        instrument::InstrumentWindow window(kind, *session, QSize(1000, 700));
        window.resize(1000, 700);
        for (int button = 1; button <= 6; ++button) {
            // Buttons count from 1. The result is dereferenced unchecked, so each window kind
            // needs an instrument behind all six buttons, with an id among the 1 to 24 that
            // sessionWith fills.
            const int id = instrument::instrumentAt(kind, button)->id;
            QVERIFY(window.selectInstrument(id));
            QCOMPARE(window.stopProblem(), QString());
            // fitProblem accepts a blank panel, so this first makes sure that each of the four
            // really shows a negative level with five integer digits.
            for (int panel = 0; panel < 4; ++panel)
                QVERIFY2(window.panelText(panel).count(
                             QRegularExpression(QStringLiteral("-\\d{5}\\.\\d\\d"))) >= 1,
                         qPrintable(window.panelText(panel)));
            const QList<const core::FittedLabel *> panels = stopPanels(window);
            QString problem = testsupport::groupFitProblem(panels);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            // Such levels still fit on one line each, in the panels' designed places.
            for (const core::FittedLabel *panel : panels)
                QCOMPARE(panel->fittedLines().size(), 1);
            // The caption is checked on its own, not with the group, so it may be drawn at a scale
            // different from the stop lines'.
            problem = testsupport::fitProblem(
                window.findChild<core::FittedLabel *>(QStringLiteral("Frame3D5Caption")));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }

    void stopPanelsHoldLevelsOfAnySize()
    {
        // Levels of fifteen integer digits, the largest currency amounts: in DejaVu Sans they
        // do not fit one line at any readable size, so the panels take two lines each and the
        // frame holds them all; the narrow face of the chosen fonts keeps them on one line.
        auto session = sessionWith({"SELL", -900000000000000.0, -1000.11, 3000.33, -2000.22, 0.5});
        instrument::InstrumentWindow window(WindowKind::Nyse1, *session, QSize(1000, 700));
        QVERIFY(window.selectInstrument(instrument::instrumentAt(WindowKind::Nyse1, 1)->id));
        QCOMPARE(window.stopProblem(), QString());
        const QList<const core::FittedLabel *> panels = stopPanels(window);
        const QString problem = testsupport::groupFitProblem(panels);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // QFontInfo names the face really in use after font matching, whereas the family of the
        // QFont itself is only the one requested.
        const bool narrowFace =
            QFontInfo(panels[3]->font()).family() == QLatin1String("Liberation Sans Narrow");
        QCOMPARE(panels[3]->fittedLines().size(), narrowFace ? 1 : 2);
        // Goes from top to bottom: a panel that takes a second line must push down the ones below
        // it.
        for (int i = 1; i < 4; ++i)
            QVERIFY(panels[i]->y() >= panels[i - 1]->geometry().bottom());
        // rect() and geometry() share coordinates only while Frame3D5 is a direct child of
        // Frame3D2; moving it to another parent would make this check meaningless.
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("Frame3D2"))
                    ->rect()
                    .contains(window.findChild<QWidget *>(QStringLiteral("Frame3D5"))->geometry()));
    }

    void boardFitsA1600PixelScreen()
    {
        // The desktop's font and the frame's room on a 1600x1000 screen: every column, the
        // last (New Training) included, is seen without scrolling, each heading whole.
        const QFont desktop = QApplication::font();
        // Application-wide state, set before the board is created so that its widgets start out
        // with this font.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        auto session = sessionWith({"SELL", 6366.08, -1000.11, 3000.33, -2000.22, 0.5});
        QMdiArea area;
        area.resize(1600, 900);
        // The date asked for is one day after the date sessionWith gives the STAT rows.
        instrument::SignalBoardWindow *board = instrument::SignalBoardWindow::open(
            &area, instrument::signalBoard(*session->network, QDate(2026, 12, 11)),
            QDate(2026, 12, 11));
        area.show();
        // Section sizes and the viewport's width are final only once the window is on screen and
        // laid out, so measuring waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QTableView *view = board->view();
        const QAbstractItemView *cells = view; // the table's own is protected
        QHeaderView *header = view->horizontalHeader();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        int width = 0;
        for (int c = 0; c < header->count(); ++c) {
            // A hidden section has size 0 and would fail the width checks below.
            if (header->isSectionHidden(c))
                continue;
            const QString heading = view->model()->headerData(c, Qt::Horizontal).toString();
            // size() honours line breaks, so a heading of several lines counts with its widest
            // one. The margin is added for both sides: a heading 60 wide with a margin of 4 needs
            // a section of 68.
            QVERIFY2(QFontMetrics(header->font()).size(0, heading).width() + 2 * margin <=
                         header->sectionSize(c),
                     qPrintable(heading));
            QVERIFY2(cells->sizeHintForColumn(c) <= header->sectionSize(c), qPrintable(heading));
            width += header->sectionSize(c);
        }
        // Adds up the visible sections only and compares them with the viewport, which excludes
        // the view's frame and vertical header. The scroll bar's range then confirms the result
        // from the view's own layout.
        QVERIFY2(width <= view->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(width).arg(view->viewport()->width())));
        QVERIFY2(view->horizontalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("header %1, viewport %2, last %3")
                                .arg(header->length())
                                .arg(view->viewport()->width())
                                .arg(header->sectionSize(header->count() - 1))));
        QApplication::setFont(desktop);
    }

private:
    // Filled by noticesFit_data and read by noticesFit through the row's index, so entries must
    // not be reordered or removed between the two.
    std::vector<netfile::Notice> m_notices;
};

// Creates the QApplication that the font metrics and widgets need before any test slot runs.
QTEST_MAIN(TextFitTest)
#include "tst_textfit.moc"
