// The elevation rounding step, the cell rectangle, the open-limit mark,
// the counted copy and the closing of the colour classes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plot/cells.hpp"
#include "plot/numtext.hpp"
#include "plot_test_util.hpp"
#include "support/scratch_dir.hpp"

using plottest::Lines;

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

TEST(CellRectangle, WrittenOnlyWhenItHasWidth) {
    support::ScratchDir dir;
    plot::Plot p;
    const Lines l = plottest::drawn(
        [](plot::Plot& q) {
            plot::PLOTRECT(q, 1, 5, 3, 2, 2, 7);   // y2 below y1: corners as passed
            plot::PLOTRECT(q, 4, 0, 4, 9, 2, 8);   // no width
            plot::PLOTRECT(q, 6, 0, 5, 9, 2, 8);   // reversed
            plot::PLOTRECT(q, 0, 0, 0.5f, 1, 2, 7);  // the pen again, though unchanged
        },
        p);
    EXPECT_EQ(l, (Lines{"6", "7", "15", "1.,5.", "3.,2.", "6", "7", "15", "0.,0.", "0.5,1."}));
    // The rectangles leave the running extent alone.
    EXPECT_EQ(p.extent.xmin, 1.0e30f);
    EXPECT_EQ(p.extent.xmax, -1.0e30f);
}

TEST(OpenLimitMark, SignAndTwoLetters) {
    support::ScratchDir dir;
    plot::Plot p;
    p.text_height = 2;
    const auto texts = [&](int sign) {
        return plottest::commands(plottest::drawn([&](plot::Plot& q) { plot::INFINIT(q, 2, 10, 20, 2, sign); }, p));
    };
    const std::vector<plottest::Cmd> minus = texts(-1);
    ASSERT_EQ(minus.size(), 3u);
    const float xo = 10.0f + (2.0f * 2.0f) * plot::CHRRAT, yo = 20.0f + 2.0f * 0.2f;
    const float xo2 = xo + (2.0f * 5.0f) / 7.0f;
    const std::vector<Lines> want = {{"10.,20.", "90.", "-"},
                                     {plot::number_text(xo) + "," + plot::number_text(yo), "90.", "o"},
                                     {plot::number_text(xo2) + "," + plot::number_text(yo), "90.", "o"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(minus[i].code, 4);
        EXPECT_EQ(minus[i].ops, want[i]) << i;
    }
    EXPECT_EQ(texts(1)[0].ops[2], "+");
    EXPECT_TRUE(texts(0).empty());  // no other sign is drawn
}

TEST(CountedCopy, CopiesTheFirstCharacters) {
    struct Case {
        int n;
        const char* want;
    } const cases[] = {{0, "abcdef"}, {-2, "abcdef"}, {3, "XYZdef"}, {6, "XYZUVW"}, {9, "XYZUVW"}};
    for (const auto& c : cases) {
        std::string dst = "abcdef";
        plot::CHCOPYN(dst, "XYZUVWQ", c.n);
        EXPECT_EQ(dst, c.want) << c.n;
    }
    std::string dst = "abcdef";
    plot::CHCOPYN(dst, "XY", 5);  // never past the end of the source
    EXPECT_EQ(dst, "XYcdef");
}

TEST(ColourClasses, ClosedAfterTheThresholdsInUse) {
    plot::ColourClasses c;
    for (auto& set : c.thresholds) set.fill(7);
    // Items 1 to 4: 3 in use, none, all 100, and a count out of range
    // taken as 0 (never another item's thresholds or pens).
    const std::int32_t numcuts[] = {3, 0, 100, -5};
    plot::close_colour_classes(c, numcuts);
    EXPECT_EQ(c.thresholds[0][3], plot::kLastThreshold);
    EXPECT_EQ(c.thresholds[0][2], 7.0f);
    EXPECT_EQ(c.thresholds[1][0], plot::kLastThreshold);
    for (float t : c.thresholds[2]) EXPECT_EQ(t, 7.0f);
    EXPECT_EQ(c.thresholds[3][0], plot::kLastThreshold);
    for (float t : c.thresholds[4]) EXPECT_EQ(t, 7.0f);  // items not named stay
    const std::int32_t many[] = {250};
    plot::close_colour_classes(c, many);  // above 100: nothing
    EXPECT_EQ(c.thresholds[0][99], 7.0f);
}
