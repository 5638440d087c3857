// The plot-file renderer of the tests on damaged and extreme records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render.hpp"

namespace {

// Runs the renderer on command texts held in memory, without files: refused command numbers, fills
// far larger than the picture, and the scale text that is parsed before a geometry can be made.
// The rendering tests share this geometry of a 10 by 10 extent.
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
    // An integer is refused for its size or its fraction, wherever it stands: 1e30 is a code after
    // a complete pen command, 1e300 the operand of code 16. -9.3e18 lies just below the lowest
    // 64-bit value, about -9.22e18, so it must be caught before it is converted.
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
    // These corners do not fit an integer, and 1e200 and 1e300 not even a float, so they must be
    // limited to the picture before they become pixel positions.
    for (const char* corners : {"-1e300 -1e300\n1e300 1e300\n", "-1e20 -1e20\n1e20 1e200\n"}) {
        std::vector<plt2png::Image> pics;
        std::string error;
        ASSERT_TRUE(plt2png::render(std::string("15\n") + corners + "9\n", g, {}, pics, error)) << error;
        ASSERT_EQ(pics.size(), 1u);
        // Counts over the whole image, so one unfilled row or column at an edge is enough to fail.
        int white = 0;
        for (int y = 0; y < pics[0].height; ++y)
            for (int x = 0; x < pics[0].width; ++x) white += pics[0].at(x, y) == plt2png::kWhite;
        EXPECT_EQ(white, 0) << corners;
    }
}

}  // namespace

namespace {

// The scale files the renderer takes: extents and allowance, or the
// extents alone as a merged plot's scale file holds them.
TEST(Plt2png, ScaleFileWithOrWithoutItsAllowance) {
    struct Case {
        const char* text;
        bool read;
        double ymax, allowance;
    } cases[] = {
        {" 0 100 -5 50\r\n 2.5\r\n", true, 50, 2.5},
        {"      0.000000       401.0000       0.000000       401.0000    \r\n", true, 401, 0},
        {" 0 100 -5 50\r\n \r\n", true, 50, 0},
        {" 0 100 -5\r\n 50\r\n", false, 0, 0},
        {" 0 100 -5 50\r\n 1 2\r\n", false, 0, 0},
    };
    for (const Case& c : cases) {
        plt2png::ScaleFile s;
        std::string error;
        EXPECT_EQ(plt2png::parse_scale(c.text, s, error), c.read) << c.text;
        // The numbers of a refused case are fillers and are not compared.
        if (!c.read) continue;
        EXPECT_EQ(s.ymax, c.ymax) << c.text;
        EXPECT_EQ(s.allowance, c.allowance) << c.text;
    }
}

}  // namespace
