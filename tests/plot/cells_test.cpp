// The elevation rounding step.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/cells.hpp"

TEST(Intscale, StepsAreFourByteProducts) {
    struct Case {
        int n;
        float v;
        float step;
    };
    const Case cases[] = {
        {0, 10.0f, 0.01f},          // nothing to round: the first step
        {-3, 10.0f, 0.01f},
        {10, 10.0f, 0.01f},         // 200 / 0.01 = 20000
        {100, 15.0f, 0.099999994f}, // 3000 / 0.01 is above 32767
        {40, 15.0f, 0.099999994f},  // the reserve pass: 40 levels of 15 feet
        {1000, 15.0f, 0.99999994f},
        {10000, 15.0f, 9.999999f},
    };
    for (const Case& c : cases) EXPECT_EQ(plot::INTSCALE(c.n, c.v), c.step) << c.n << " x " << c.v;
    EXPECT_NEAR(plot::INTSCALE(40, 15.0f), 0.1f, 1e-7f);
    // Exactly at the bound the step is kept: 2 x 1 x v = 32766.998, and
    // 32766.998 / 0.99999994 is 32767.0 in 4-byte reals.
    const float v = 16383.499f;
    ASSERT_EQ(2.0f * v / 0.99999994f, 32767.0f);
    EXPECT_EQ(plot::INTSCALE(1, v), 0.99999994f);
    EXPECT_EQ(plot::INTSCALE(1, std::nextafter(v, 1e9f)), 9.999999f);
}
