// The briefing page of a file whose figures are worked out by hand: its figures, its dates and
// numbers in two locales, the file's texts escaped, valid HTML5 with nothing to fetch or run,
// colours that read in both schemes, the charts' points, and the file written whole.
#include "briefingfixture.h"
#include "core/filereplace.h"
#include "core/formats.h"
#include "core/widgets/contrast.h"
#include "instrument/briefing/briefing.h"
#include "instrument/briefing/briefingchart.h"
#include "instrument/briefing/briefinghtml.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace korvane;
using namespace korvane::instrument;
using namespace korvane::instrument::briefing;

namespace {

const QDate today(2024, 2, 7); // a Wednesday: the newest rows (Monday) are 2 trading days late

class BriefingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir;
        s_file = netfile::NetworkFile::openFile(
                     testsupport::writeNetworkFile(s_dir->file("KOR.ntw"),
                                                   testsupport::briefingFixture()))
                     .release();
        s_older = netfile::NetworkFile::openFile(
                      testsupport::writeNetworkFile(s_dir->file("OLD.ntw"),
                                                    testsupport::olderBriefingFixture()))
                      .release();
    }
    static void TearDownTestSuite()
    {
        delete s_older;
        delete s_file;
        delete s_dir;
    }
    static QString page(const QLocale &locale = QLocale::c(), const std::vector<int> &ids = {})
    {
        return briefingHtml(briefingOf(*s_file, today, ids), locale);
    }

    static inline testsupport::TempDir *s_dir = nullptr;
    static inline netfile::NetworkFile *s_file = nullptr;
    static inline netfile::NetworkFile *s_older = nullptr;
};

QString tidyPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("tidy"));
}

// What tidy says about a page (exit status 0: no warning, no error).
std::pair<int, QString> tidy(const QString &html)
{
    QProcess p;
    p.start(tidyPath(), {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-utf8")});
    p.write(html.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST_F(BriefingTest, HandWorkedFiguresOnTheBoardAndInTheSections)
{
    const QString html = page();
    // Amounts at the instrument's own places: four for the currency pair, two for the index.
    EXPECT_TRUE(html.contains(QLatin1String("data-label=\"Close\">1.2500</td>")));
    for (const char *stop : {">103.50<", ">103.65<", ">97.25<", ">97.10<"})
        EXPECT_TRUE(html.contains(QLatin1String(stop))) << stop;
    EXPECT_TRUE(html.contains(QLatin1String("<span class=\"late\">2 (late)</span>")));
    EXPECT_TRUE(html.contains(
        QLatin1String("Worst drawdown: 0.0100 deep, 3 rows from the peak on <time "
                      "datetime=\"2024-01-31\">2024-01-31</time> (lowest on <time "
                      "datetime=\"2024-02-01\">2024-02-01</time>), recovered on <time "
                      "datetime=\"2024-02-05\">2024-02-05</time><sup><a href=\"#note-drawdown\"")));
    EXPECT_TRUE(html.contains(QLatin1String("Best month: Feb 2024, 0.0100")));
    // The month table: January 0.0055, February 0.0100 (the largest month, the deepest green),
    // the year 0.0155.
    EXPECT_TRUE(html.contains(QLatin1String("<td style=\"background:#91d291\">0.0055</td>")));
    EXPECT_TRUE(html.contains(QLatin1String("<td style=\"background:#50be50\">0.0100</td>")));
    EXPECT_TRUE(html.contains(
        QLatin1String("<td class=\"total\" style=\"background:#50be50\">0.0155</td>")));
    // Every note a figure names is on the page.
    for (const QRegularExpressionMatch &m :
         QRegularExpression(QStringLiteral("href=\"#(note-[a-z]+)\"")).globalMatch(html))
        EXPECT_TRUE(html.contains(QStringLiteral("<li id=\"%1\">").arg(m.captured(1))))
            << m.captured(1).toStdString();
    EXPECT_TRUE(html.contains(htmlEscaped(trust::drawdownDefinition())));
    // Sections for the instruments with data only; the others are named on the board.
    EXPECT_TRUE(html.contains(QLatin1String("id=\"i1\"")));
    EXPECT_TRUE(html.contains(QLatin1String("id=\"i6\"")));
    EXPECT_FALSE(html.contains(QLatin1String("id=\"i2\"")));
}

TEST_F(BriefingTest, LocalesDifferOnlyInTheirDateAndNumberTexts)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString c = page(QLocale::c());
    const QString us = page(english);
    EXPECT_NE(c, us);
    EXPECT_TRUE(us.contains(QLatin1String("<time datetime=\"2024-01-31\">1/31/2024</time>")));
    // Each <time> holds its date in the page's locale; with those texts and the numbers taken
    // out, the pages are the same.
    const auto normalised = [](QString html, const QLocale &locale) {
        static const QRegularExpression time(
            QStringLiteral("<time datetime=\"([-0-9]+)\">([^<]*)</time>"));
        for (const QRegularExpressionMatch &m : time.globalMatch(html))
            EXPECT_EQ(m.captured(2),
                      core::formatShortDate(QDate::fromString(m.captured(1), Qt::ISODate), locale));
        html.replace(time, QStringLiteral("<time datetime=\"\\1\">D</time>"));
        // Dates where no markup can go (the title, a chart's text alternative), in either form.
        html.replace(
            QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\d|\\d{1,2}/\\d{1,2}/\\d{4}")),
            QStringLiteral("D"));
        html.replace(QRegularExpression(QStringLiteral("-?[0-9][0-9,.]*")), QStringLiteral("N"));
        return html;
    };
    const QString a = normalised(c, QLocale::c()), b = normalised(us, english);
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a.at(at) == b.at(at))
        ++at;
    EXPECT_EQ(at, a.size()) << "C: " << a.mid(at - 60, 120).toStdString()
                            << "\nen_US: " << b.mid(at - 60, 120).toStdString();
    EXPECT_EQ(a.size(), b.size());
}

TEST_F(BriefingTest, TextsFromTheFileAreEscaped)
{
    const QString html = page();
    EXPECT_FALSE(html.contains(QLatin1String("<script")));
    EXPECT_FALSE(html.contains(QLatin1String("<img")));
    EXPECT_FALSE(html.contains(QLatin1String("<b>")));
    EXPECT_TRUE(html.contains(QLatin1String(
        "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &lt;img src=x&gt;")));
    // "%1" in a name stays as it is, and the control character becomes U+FFFD.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&quot;Evil&quot; &amp; &#39;Co&#39; %1 "
                                             "%2\uFFFD&lt;/b&gt;")));
}

TEST_F(BriefingTest, ValidHtml5WithNothingToFetchOrRun)
{
    ASSERT_FALSE(tidyPath().isEmpty()) << "tidy is needed (scripts/install-deps installs it)";
    for (const bool compared : {false, true}) {
        Briefing b = briefingOf(*s_file, today);
        if (compared)
            compareBriefing(b, compareNetworkFiles(*s_older, *s_file), QStringLiteral("OLD.ntw"));
        const QString html = briefingHtml(b, QLocale::c());
        const auto [status, messages] = tidy(html);
        EXPECT_EQ(status, 0) << messages.toStdString();
        for (const char *outside : {"<script", "url(", "@import", "<link", "<iframe", "<object"})
            EXPECT_FALSE(html.contains(QLatin1String(outside), Qt::CaseInsensitive)) << outside;
        // No attribute names anything beyond the page itself.
        static const QRegularExpression reference(
            QStringLiteral("<[a-z][^>]*\\s(src|href|action|data)=\"(?!#)"));
        EXPECT_FALSE(reference.match(html).hasMatch())
            << reference.match(html).captured().toStdString();
    }
    // tidy does find a fault: the check is not blind.
    EXPECT_NE(tidy(QStringLiteral("<!DOCTYPE html><html lang=\"en\"><head><title>t</title>"
                                  "</head><body><p><b>x</p></body></html>"))
                  .first,
              0);
}

TEST_F(BriefingTest, ChangesSinceTheOlderFile)
{
    Briefing b = briefingOf(*s_file, today);
    compareBriefing(b, compareNetworkFiles(*s_older, *s_file), QStringLiteral("OLD<1>.ntw"));
    const QString html = briefingHtml(b, QLocale::c());
    EXPECT_TRUE(html.contains(QLatin1String("<span class=\"buy flipped\">BUY (was SELL)</span>")));
    // Id 1 kept its BUY: no "was".
    // Id 6 on the board and in its section.
    EXPECT_EQ(html.count(QLatin1String("BUY (was SELL)</span>")), 2);
    EXPECT_TRUE(html.contains(QLatin1String("Changes since OLD&lt;1&gt;.ntw")));
    EXPECT_TRUE(html.contains(
        QLatin1String("<li>DAX 40 (Indx): signal SELL -&gt; BUY; 1 day added from <time "
                      "datetime=\"2024-02-05\">2024-02-05</time></li>")));
}

TEST_F(BriefingTest, OnlyTheInstrumentsNamed)
{
    Briefing b = briefingOf(*s_file, today, {6});
    ASSERT_EQ(b.instruments.size(), 1u);
    compareBriefing(b, compareNetworkFiles(*s_older, *s_file), QStringLiteral("OLD.ntw"));
    const QString html = briefingHtml(b, QLocale::c());
    EXPECT_TRUE(html.contains(QLatin1String("id=\"i6\"")));
    EXPECT_FALSE(html.contains(QLatin1String("US$-DEM")));
    EXPECT_EQ(html.count(QLatin1String("<tr><th scope=\"row\"><a href=\"#i")), 1);
}

TEST(HtmlEscaped, MarkupQuotesAndWhatHtmlDoesNotAllow)
{
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {QStringLiteral("a < b > c & \"d\" 'e'"),
         QStringLiteral("a &lt; b &gt; c &amp; &quot;d&quot; &#39;e&#39;")},
        {QStringLiteral("tab\tline\ncr\r"), QStringLiteral("tab\tline\ncr\r")},
        {QString(QChar(0)) + QChar(0x1B) + QChar(0x7F) + QChar(0x85),
         QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")},
        {QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00),
         QStringLiteral("\uFFFDx\uFFFD")},                            // lone surrogates
        {QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600")}, // a pair stays
        {QString(QChar(0xFFFE)) + QChar(0xFDD0), QStringLiteral("\uFFFD\uFFFD")},
        {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(htmlEscaped(c.in), c.out) << c.in.toStdString();
}

TEST(BriefingPalette, TheDesignsColoursInTheirReadableShades)
{
    for (const bool dark : {false, true}) {
        const BriefingPalette p = briefingPalette(dark);
        const auto colour = [](const Rgb &c) { return QColor(c.red, c.green, c.blue); };
        const QColor background = colour(p.background);
        EXPECT_EQ(core::isDarkPalette([&] {
                      QPalette palette;
                      palette.setColor(QPalette::Window, background);
                      palette.setColor(QPalette::WindowText, colour(p.text));
                      return palette;
                  }()),
                  dark);
        const std::pair<Rgb, Rgb> designed[] = {
            {rgbBlue, p.buy}, {rgbRed, p.sell}, {rgbOrange, p.late}, {rgbRed, p.stale}};
        for (const auto &[design, shade] : designed)
            EXPECT_EQ(colour(shade).name(), core::readableOn(colour(design), background).name())
                << dark << " " << colour(design).name().toStdString();
        for (const Rgb &text : {p.text, p.muted, p.buy, p.sell, p.late, p.stale})
            EXPECT_GE(core::contrastRatio(colour(text), background), core::readableContrast);
    }
}

TEST(BriefingChart, PointsWorkedOutByHand)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Height 28 less a margin of 4 at each end leaves 20: 10 at the top (4), 0 at the bottom (24).
    EXPECT_EQ(chartPoints({0, 10, none, 5}, 28, ChartStyle::Line),
              QStringLiteral("0.0,24.0 200.0,4.0 600.0,14.0"));
    // An area runs from zero at the top down to the lowest value.
    EXPECT_EQ(chartPoints({0, -2, -1}, 28, ChartStyle::Area),
              QStringLiteral("0.0,4.0 300.0,24.0 600.0,14.0"));
    EXPECT_TRUE(svgChart({0, -2, -1}, 28, ChartStyle::Area, QStringLiteral("a < b"),
                         QStringLiteral("drawdown"))
                    .contains(QLatin1String(
                        "aria-label=\"a &lt; b\"><polygon class=\"area\" points=\"0.0,4.0 "
                        "0.0,4.0 300.0,24.0 600.0,14.0 600.0,4.0\"/></svg>")));
    // A flat series lies across the middle; a series without values draws nothing.
    EXPECT_EQ(chartPoints({3, 3}, 28, ChartStyle::Line), QStringLiteral("0.0,14.0 600.0,14.0"));
    EXPECT_EQ(chartPoints({none, none}, 28, ChartStyle::Line), QString());
    // Thirty years of rows: at most two points per unit of width, the extremes kept.
    std::vector<double> many(8000);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = std::sin(static_cast<double>(i) / 50.0) * 100;
    many[4321] = 1000;
    const QString points = chartPoints(many, 100, ChartStyle::Line);
    EXPECT_LE(points.count(QLatin1Char(' ')) + 1, 2 * chartWidth + 4);
    EXPECT_TRUE(points.contains(QLatin1String(",4.0"))); // the peak reaches the top
}

TEST_F(BriefingTest, WrittenWholeIntoTheFolderMadeForIt)
{
    testsupport::TempDir dir;
    const QString folder = QString::fromStdString(dir.file("a/b"));
    const QString path =
        writeBriefing(*s_file, folder, s_older, {today, {}, QLocale::c(), {}, {}, {}});
    EXPECT_EQ(path, folder + QStringLiteral("/index.html"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(html.startsWith(QLatin1String("<!DOCTYPE html>")));
    EXPECT_TRUE(html.endsWith(QLatin1String("</html>\n")));
    EXPECT_TRUE(html.contains(QLatin1String("compared with OLD.ntw")));
    // Written again: replaced, with nothing left beside it.
    writeBriefing(*s_file, folder, nullptr, {today, {6}, QLocale::c(), {}, {}, {}});
    written.close();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(written.readAll()).contains(QLatin1String("US$-DEM")));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);

    // A folder that is a file, and an index.html that is a folder, are refused.
    QFile plain(QString::fromStdString(dir.file("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_THROW(writeBriefing(*s_file, plain.fileName()), std::runtime_error);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.file("c/index.html"))));
    EXPECT_THROW(writeBriefing(*s_file, QString::fromStdString(dir.file("c"))),
                 core::FileReplaceError);
}
