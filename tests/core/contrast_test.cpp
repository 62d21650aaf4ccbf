#include "core/widgets/contrast.h"

#include <gtest/gtest.h>

using namespace korvane::core;

TEST(Contrast, RatiosOfTheGuidelines)
{
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    // Symmetric, and known figures: pure blue on white 8.59, pure red on white 4.00.
    EXPECT_NEAR(contrastRatio(Qt::blue, Qt::white), 8.59, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::red), 4.00, 0.01);
}

TEST(Contrast, ReadableShadeKeepsTheHue)
{
    const QColor darkWindow(0x2a, 0x2a, 0x2a), lightGrey(0xc0, 0xc0, 0xc0);
    const struct {
        QColor wanted, background;
    } cases[] = {
        {Qt::blue, darkWindow}, // the BUY blue on a dark desktop: lighter
        {Qt::red, darkWindow},
        {Qt::red, lightGrey}, // red on the designed grey: darker
        {QColor(255, 140, 0), Qt::white},
        {Qt::yellow, Qt::white},
    };
    for (const auto &c : cases) {
        const QColor shade = readableOn(c.wanted, c.background);
        EXPECT_GE(contrastRatio(shade, c.background), readableContrast)
            << shade.name().toStdString();
        EXPECT_NEAR(shade.hsvHue(), c.wanted.hsvHue(), 1) << shade.name().toStdString();
    }
    // What reads already stays as it is.
    EXPECT_EQ(readableOn(Qt::blue, Qt::white), QColor(Qt::blue));
}

TEST(Contrast, TellsADarkPalette)
{
    QPalette light(Qt::black, Qt::white);
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    EXPECT_FALSE(isDarkPalette(light));
    EXPECT_TRUE(isDarkPalette(dark));
}
