// The plot-file renderer of the tests on damaged and extreme records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render.hpp"

namespace {

plt2png::Geometry small_picture() {
    plt2png::ScaleFile scl;
    scl.xmin = 0, scl.xmax = 10, scl.ymin = 0, scl.ymax = 10;
    plt2png::Options opt;
    opt.scale = 1, opt.dpi = 4, opt.pad = 2;
    return plt2png::geometry(scl, opt);
}

TEST(Plt2png, CommandCodesThatAreNoIntegerOfLongNameTheirLine) {
    struct Case {
        const char* plt;
        const char* error;
    };
    for (const Case& c : {Case{"6\n1\n1e30\n", "line 3: not an integer"}, Case{"inf\n", "line 1: not an integer"},
                          Case{"-9.3e18\n", "line 1: not an integer"}, Case{"2.5\n", "line 1: not an integer"},
                          Case{"16\n1e300\n", "line 2: not an integer"}}) {
        std::vector<plt2png::Image> pics;
        std::string error;
        EXPECT_FALSE(plt2png::render(c.plt, small_picture(), {}, pics, error)) << c.plt;
        EXPECT_EQ(error, c.error) << c.plt;
    }
}

TEST(Plt2png, FillsFarBeyondThePictureCoverItWhole) {
    const plt2png::Geometry g = small_picture();
    for (const char* corners : {"-1e300 -1e300\n1e300 1e300\n", "-1e20 -1e20\n1e20 1e200\n"}) {
        std::vector<plt2png::Image> pics;
        std::string error;
        ASSERT_TRUE(plt2png::render(std::string("15\n") + corners + "9\n", g, {}, pics, error)) << error;
        ASSERT_EQ(pics.size(), 1u);
        int white = 0;
        for (int y = 0; y < pics[0].height; ++y)
            for (int x = 0; x < pics[0].width; ++x) white += pics[0].at(x, y) == plt2png::kWhite;
        EXPECT_EQ(white, 0) << corners;
    }
}

}  // namespace
