// The briefing page as Chromium (headless) draws it: on a phone and on a desktop, light and dark,
// and printed on A4 with one instrument a page. The file has thirty years of one instrument, so
// that its month table is as long as any.
#include "briefingfixture.h"
#include "instrument/briefing/briefing.h"
#include "tempdir.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>

using namespace korvane;

namespace {

constexpr int shotHeight = 12000;

QString chromium()
{
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

// Runs Chromium headless on the page with a profile of its own; true when it ended well.
bool runChromium(const QStringList &extra, const QString &page, std::string &why)
{
    testsupport::TempDir profile;
    QStringList args = {QStringLiteral("--headless"),
                        QStringLiteral("--no-sandbox"),
                        QStringLiteral("--disable-gpu"),
                        QStringLiteral("--disable-quic"),
                        QStringLiteral("--no-first-run"),
                        QStringLiteral("--disable-background-networking"),
                        QStringLiteral("--disable-component-update"),
                        QStringLiteral("--disable-sync"),
                        QStringLiteral("--hide-scrollbars"),
                        QStringLiteral("--user-data-dir=") +
                            QString::fromStdString(profile.path())};
    args += extra;
    args << QUrl::fromLocalFile(page).toString();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(chromium(), args);
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        why = "chromium did not finish";
        return false;
    }
    why = p.readAll().right(2000).toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class BriefingBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir;
        testsupport::NetworkFixture f = testsupport::briefingFixture();
        // Id 2: thirty years of weekdays, a close wandering around 100.
        std::vector<double> closes;
        for (int i = 0; i < 30 * 261; ++i)
            closes.push_back(100 + 10 * std::sin(i / 40.0) + 5 * std::sin(i / 7.0));
        auto thirty = testsupport::statSeries(2, testsupport::day(1994, 1, 3), closes);
        f.stat->insert(f.stat->end(), thirty.begin(), thirty.end());
        auto file = netfile::NetworkFile::openFile(
            testsupport::writeNetworkFile(s_dir->file("KOR.ntw"), f));
        auto older = netfile::NetworkFile::openFile(testsupport::writeNetworkFile(
            s_dir->file("OLD.ntw"), testsupport::olderBriefingFixture()));
        instrument::briefing::BriefingOptions options;
        options.today = QDate(2024, 2, 7);
        options.locale = QLocale::c();
        s_page = new QString(instrument::briefing::writeBriefing(
            *file, QString::fromStdString(s_dir->file("page")), older.get(), options));
    }
    static void TearDownTestSuite()
    {
        delete s_page;
        delete s_dir;
    }

    static inline testsupport::TempDir *s_dir = nullptr;
    static inline QString *s_page = nullptr;
};

// KORVANE_BRIEFING_SHOTS=DIR keeps the screenshots and the PDF in DIR to look at.
void keep(const QString &file, const QString &name)
{
    const QString dir = qEnvironmentVariable("KORVANE_BRIEFING_SHOTS");
    if (!dir.isEmpty()) {
        QFile::remove(dir + QLatin1Char('/') + name);
        QFile::copy(file, dir + QLatin1Char('/') + name);
    }
}

} // namespace

TEST_F(BriefingBrowserTest, DrawnOnAPhoneAndADesktopLightAndDark)
{
    ASSERT_FALSE(chromium().isEmpty()) << "chromium is needed (scripts/install-deps installs it)";
    struct Case {
        int width;
        bool dark;
        int lowest, highest; // the height the page's content may take
    };
    // On a phone the board becomes one block per instrument and the sections one column, so the
    // page grows much taller than on a desktop. (Measured with the pinned fonts: about 9,500 and
    // 5,200 pixels.)
    const Case cases[] = {
        {400, false, 8000, 11800},
        {1400, false, 4200, 6500},
        {1400, true, 4200, 6500},
    };
    int desktopHeight = 0, phoneHeight = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.dark ? " dark" : " light"));
        const QString shot = QString::fromStdString(s_dir->file("shot.png"));
        QStringList extra = {QStringLiteral("--window-size=%1,%2").arg(c.width).arg(shotHeight),
                             QStringLiteral("--screenshot=") + shot};
        if (c.dark)
            extra << QStringLiteral("--force-dark-mode");
        std::string why;
        ASSERT_TRUE(runChromium(extra, *s_page, why)) << why;
        keep(shot, QStringLiteral("briefing-%1-%2.png")
                       .arg(c.width)
                       .arg(c.dark ? QStringLiteral("dark") : QStringLiteral("light")));
        const QImage image(shot);
        ASSERT_EQ(image.size(), QSize(c.width, shotHeight));
        // The page's background, below its end, is the scheme's.
        const QColor background = image.pixelColor(0, shotHeight - 1);
        if (c.dark)
            EXPECT_LT(background.lightness(), 40);
        else
            EXPECT_EQ(background, QColor(Qt::white));
        int lastRow = 0;
        qint64 inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background.rgb()) {
                    lastRow = y;
                    ++inked;
                }
        EXPECT_GT(inked, qint64(c.width) * 200) << "the page looks blank";
        EXPECT_GE(lastRow, c.lowest);
        EXPECT_LE(lastRow, c.highest);
        (c.width == 400 ? phoneHeight : desktopHeight) = lastRow;
    }
    EXPECT_GT(phoneHeight, desktopHeight * 3 / 2);
}

TEST_F(BriefingBrowserTest, PrintedOnA4WithOneInstrumentAPage)
{
    ASSERT_FALSE(chromium().isEmpty()) << "chromium is needed (scripts/install-deps installs it)";
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    ASSERT_FALSE(pdfinfo.isEmpty()) << "pdfinfo is needed (poppler-utils)";
    const QString pdf = QString::fromStdString(s_dir->file("page.pdf"));
    std::string why;
    ASSERT_TRUE(runChromium(
        {QStringLiteral("--no-pdf-header-footer"), QStringLiteral("--print-to-pdf=") + pdf},
        *s_page, why))
        << why;
    keep(pdf, QStringLiteral("briefing.pdf"));
    QProcess info;
    info.start(pdfinfo, {pdf});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("Page size:\\s+59[45]\\.\\d+ x 841\\.\\d+ pts \\(A4\\)"))))
        << text.toStdString();
    // Each instrument starts a page and ends on it: from the first instrument's page on come
    // exactly the pages of the four instruments (2 with its thirty years of months) and the
    // definitions.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext is needed (poppler-utils)";
    QProcess toText;
    toText.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(toText.waitForFinished(60000));
    const QStringList pages = QString::fromUtf8(toText.readAllStandardOutput())
                                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    qsizetype first = -1;
    int instruments = 0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (!pages[i].contains(QLatin1String("Can it still be trusted?")))
            continue;
        ++instruments;
        if (first < 0)
            first = i;
        EXPECT_EQ(pages[i].count(QLatin1String("Can it still be trusted?")), 1) << i;
        EXPECT_TRUE(pages[i].contains(QLatin1String("Profit per month"))) << i;
    }
    EXPECT_EQ(instruments, 4);
    ASSERT_GE(first, 1);
    EXPECT_EQ(pages.size() - first, 5);
    EXPECT_TRUE(pages.back().contains(QLatin1String("How the figures are worked out")));
}
