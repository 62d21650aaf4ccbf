#include "instrument/logic/priceplaces.h"

#include <gtest/gtest.h>
#include <vector>

using korvane::instrument::pricePlaces;

TEST(PricePlaces, FewestPlacesThatShowEveryClose)
{
    const struct {
        std::vector<double> closes;
        int places;
    } cases[] = {
        {{}, 2},                       // nothing to go by: the designed two places
        {{6640.47, 6762.0, 100.0}, 2}, // an index
        {{0.7034, 0.7012, 0.6952}, 4}, // a currency pair to the pip
        {{1.49, 1.4912}, 4},           // one close with four places is enough
        {{105.125}, 3},
        {{0.123456}, 4},          // more than four: four
        {{6640.470000000001}, 2}, // binary noise beyond 15 digits is no place
        {{0.00001}, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pricePlaces(c.closes), c.places) << ::testing::PrintToString(c.closes);
}
