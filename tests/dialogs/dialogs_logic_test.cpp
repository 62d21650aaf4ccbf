/*
 * Checks the window placement and the fixed texts of the download and about dialogs without
 * opening a window. Placement is plain arithmetic on sizes and rectangles, held inside the top
 * left corner of the area. The text functions take the web address as an argument and return lines
 * with their boxes, so the tests can compare wording and layout exactly.
 */
#include "dialogs/abouttexts.h"
#include "dialogs/downloadtexts.h"
#include "dialogs/placement.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace korvane::dialogs;

// The window's middle, not its top, lies at a third of the height. Halves are cut to whole pixels:
// 409 / 2 is 204 and 317 / 2 is 158.
TEST(Placement, DownloadSitsCentredAtAThirdOfTheFrame)
{
    // 1200 x 900 frame, 409 x 317 window: middle at 300 from the top.
    EXPECT_EQ(placeAtUpperThird({1200, 900}, {409, 317}), QPoint(600 - 204, 300 - 158));
    EXPECT_EQ(placeAtUpperThird({409, 317 * 3}, {409, 317}), QPoint(0, 317 - 158));
}

TEST(Placement, NeverAboveOrLeftOfTheArea)
{
    EXPECT_EQ(placeAtUpperThird({300, 300}, {409, 317}), QPoint(0, 0));
    // The window is larger than the area, so centring would give 52 and -102; the result is held
    // at the area's own corner, not at 0, 0.
    EXPECT_EQ(placeCentred(QRect(100, 50, 200, 200), QSize(296, 505)), QPoint(100, 50));
}

TEST(Placement, AboutIsCentredOnItsScreen)
{
    EXPECT_EQ(placeCentred(QRect(0, 0, 1600, 1000), QSize(296, 505)), QPoint(800 - 148, 500 - 252));
    // A second screen to the right keeps its own origin.
    EXPECT_EQ(placeCentred(QRect(1920, 0, 1280, 1024), QSize(296, 505)),
              QPoint(1920 + 640 - 148, 512 - 252));
}

TEST(DownloadTexts, LinesAreExactAndInPlace)
{
    EXPECT_EQ(download::titleLine().text.toStdString(), "4 Easy Steps for Connection to Download.");
    EXPECT_EQ(download::titleLine().box.top, 600);
    EXPECT_EQ(download::titleLine().box.height, 375);

    const auto steps = download::stepLines(QStringLiteral("http://www.korvane.example/"));
    // The blanks at the end of step 1 and inside the quotes of step 4 are part of the expected
    // text and must not be tidied away.
    const char *texts[] = {
        "1. Open Your Internet Connection And Use Your Browser. ",
        "2. Connect to http://www.korvane.example/",
        "3. Go to the Download Area 'Download KOR.NTW'.",
        "4. Download the newest File named ' KORmmddyy.ZIP ' where mmddyy is the date for the "
        "file. After download to your computer, unzip the file and copy it to the directory where "
        "you have installed KORVANE. You are now ready to run KORVANE with the updated Networks "
        "and data.",
    };
    const int tops[] = {1080, 1560, 2040, 2520};
    // The last step is a long paragraph, so its box is more than three times as high as the
    // others.
    const int heights[] = {375, 375, 375, 1215};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].text.toStdString(), texts[i]);
        EXPECT_EQ(steps[i].box.top, tops[i]);
        EXPECT_EQ(steps[i].box.height, heights[i]);
        EXPECT_EQ(steps[i].box.left, 240);
        EXPECT_EQ(steps[i].box.width, 5175);
    }
    EXPECT_STREQ(download::caption, "Down Load from KORVANE Website");
}

TEST(AboutTexts, SeventeenContactLinesInFourBlocks)
{
    const auto lines = about::contactLines(QStringLiteral("http://www.korvane.example/"));
    // An ASSERT, because the loop and the fixed indexes below would read past the end of a shorter
    // list.
    ASSERT_EQ(lines.size(), 17);

    // Lines within a block are 240 apart, and a new block starts 480 below the last line, which
    // leaves one line blank: 3360 is followed by 3840.
    const int tops[] = {2160, 2400, 2640, 2880, 3120, 3360, // block one
                        3840, 4080, 4320,                   // block two
                        4800, 5040, 5280,                   // block three
                        5760, 6000, 6240, 6480, 6720};      // block four
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].box.top, tops[i]);
        EXPECT_EQ(lines[i].box.left, 480);
        EXPECT_EQ(lines[i].box.width, 3495);
        EXPECT_EQ(lines[i].box.height, 255);
        EXPECT_FALSE(lines[i].text.trimmed().isEmpty());
    }

    EXPECT_EQ(lines[3].text.toStdString(), "URL: http://www.korvane.example/");
    // placeholder
    for (int i : {4, 5, 8})
        EXPECT_TRUE(lines[i].text.startsWith(QLatin1String("E-mail: "))) << i;
    for (int i : {11, 16})
        EXPECT_TRUE(lines[i].text.contains(QLatin1Char('@'))) << i;
    EXPECT_TRUE(lines[14].text.startsWith(QLatin1String("Phone: "))) << "phone";
    EXPECT_TRUE(lines[15].text.startsWith(QLatin1String("Fax: "))) << "fax";
    // Plainly fictitious: reserved example domains and 555 numbers only.
    for (const auto &line : lines) {
        const std::string text = line.text.toStdString();
        if (line.text.contains(QLatin1Char('@')) || line.text.contains(QLatin1String("http"))) {
            EXPECT_TRUE(line.text.contains(QLatin1String(".example"))) << text;
        }
        if (line.text.startsWith(QLatin1String("Phone")) ||
            line.text.startsWith(QLatin1String("Fax"))) {
            EXPECT_TRUE(line.text.contains(QLatin1String("555-01"))) << text;
        }
    }
}
