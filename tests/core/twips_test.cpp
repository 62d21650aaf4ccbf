/*
 * Checks conversion at 15 twips a pixel, rounded to nearest: 7 gives 0, 8 gives 1, and negatives
 * mirror this.
 */
#include "core/twips.h"

#include <gtest/gtest.h>

using namespace korvane::core;

TEST(Twips, RoundsToTheNearestPixelSymmetrically)
{
    EXPECT_EQ(twips(0), 0);
    EXPECT_EQ(twips(7), 0);
    EXPECT_EQ(twips(8), 1);
    EXPECT_EQ(twips(120), 8);
    EXPECT_EQ(twips(4485), 299);
    EXPECT_EQ(twips(-7), 0);
    EXPECT_EQ(twips(-8), -1);
    EXPECT_EQ(twipsRect(120, 840, 4455, 1935), QRect(8, 56, 297, 129));
}
