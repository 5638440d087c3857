// Labels along the visible runs of polylines: small polylines with their
// text records, walks that must end, the text angles, and random polylines
// against an arc-length walk.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "drawn.hpp"
#include "programs/lnplan/polyline_plot.hpp"
#include "support/scratch_dir.hpp"

namespace {

using lnplan_test::drawn;
using lnplan_test::kPlot;
using Lines = std::vector<std::string>;

// Checks where LABLIN_LNPLAN puts each character of a label that repeats along a polyline. The
// labels helper draws into a fresh plot file through drawn and returns the commands as text, each
// with a code, a position, an angle and one character. Hand-made cases compare that text exactly,
// while the random ones compare positions with a separate walk. One PolylinePlot serves all calls
// within a test, and each test gets a new one.
class LineLabels : public ::testing::Test {
protected:
    // The records of NAME placed along X, Y in the window 0..10 x 0..10.
    Lines labels(const std::vector<float>& x, const std::vector<float>& y, const char* name, float height,
                 float ldist, lnplan::Window w = {0, 10, 0, 10}) {
        return drawn([&](plot::Plot& p) { lines_.LABLIN_LNPLAN(p, kPlot, name, height, ldist, x, y, w); });
    }
    support::ScratchDir dir_;
    lnplan::PolylinePlot lines_;
};

// A label height of 1.25 advances the characters by exactly 1.
TEST_F(LineLabels, Walks) {
    // In the first case the run is 8 long. AB takes 2 and the gap 2, so copies start at x = 1 and
    // 5; the next would start at 9, the end of the run, where nothing is placed. In the vertex
    // case C lies 2 along the line, 0.5 past the corner at 1.5, hence 1.5,0.5 with the angle of
    // the new segment.
    struct Case {
        const char* what;
        std::vector<float> x, y;
        const char* name;
        float ldist;
        Lines want;
    } const cases[] = {
        {"wholly inside: the first copy at point 1, the next LDIST after it",
         {1, 9}, {1, 1}, "AB", 2,
         {"4 1.,1. 90. A", "4 2.,1. 90. B", "4 5.,1. 90. A", "4 6.,1. 90. B"}},
        {"three pieces, each from its entry point",
         {-2, 5, 12, 12, 5, -2, -2, 5, 12}, {2, 2, 2, 5, 5, 5, 8, 8, 8}, "AB", 6,
         {"4 0.,2. 90. A", "4 1.,2. 90. B", "4 8.,2. 90. A", "4 9.,2. 90. B",
          "4 10.,5. -90. A", "4 9.,5. -90. B", "4 2.,5. -90. A", "4 1.,5. -90. B",
          "4 0.,8. 90. A", "4 1.,8. 90. B", "4 8.,8. 90. A", "4 9.,8. 90. B"}},
        {"a segment cutting across from outside to outside is a run",
         {-2, 1, -5, -2, 12, 15}, {9, 12, 12, 3, 3, 12}, "AB", 100, {"4 0.,3. 90. A", "4 1.,3. 90. B"}},
        {"a run shorter than a copy shows what fits",
         {0, 2.5f}, {0, 0}, "ABCD", 0, {"4 0.,0. 90. A", "4 1.,0. 90. B", "4 2.,0. 90. C"}},
        {"over a vertex with the overshoot, at the next segment's angle",
         {0, 1.5f, 1.5f}, {0, 0, 5}, "ABC", 1,
         {"4 0.,0. 90. A", "4 1.,0. 90. B", "4 1.5,0.5 0. C",
          "4 1.5,2.5 0. A", "4 1.5,3.5 0. B", "4 1.5,4.5 0. C"}},
        {"a zero-length segment takes no character",
         {0, 1.5f, 1.5f, 1.5f}, {0, 0, 0, 5}, "ABC", 1,
         {"4 0.,0. 90. A", "4 1.,0. 90. B", "4 1.5,0.5 0. C",
          "4 1.5,2.5 0. A", "4 1.5,3.5 0. B", "4 1.5,4.5 0. C"}},
        {"LDIST 0: copies back to back", {0, 5}, {0, 0}, "AB", 0,
         {"4 0.,0. 90. A", "4 1.,0. 90. B", "4 2.,0. 90. A", "4 3.,0. 90. B", "4 4.,0. 90. A"}},
        {"the gap spans a vertex", {0, 2, 2}, {0, 0, 6}, "AB", 3,
         {"4 0.,0. 90. A", "4 1.,0. 90. B", "4 2.,3. 0. A", "4 2.,4. 0. B"}},
        {"a line along the window's edge is inside", {0, 0}, {10, 7.5f}, "A", 1,
         {"4 0.,10. 180. A", "4 0.,8. 180. A"}},
        {"leaving: the run ends on the edge", {7, 12}, {1, 1}, "ABCD", 0,
         {"4 7.,1. 90. A", "4 8.,1. 90. B", "4 9.,1. 90. C"}},
        {"wholly outside: nothing", {12, 12}, {0, 10}, "AB", 0, {}},
        {"a blank name places nothing", {0, 9}, {1, 1}, "        ", 0, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(labels(c.x, c.y, c.name, 1.25f, c.ldist), c.want) << c.what;
}

// A height that is 0, negative or not a number gives no forward advance, so nothing is drawn. A
// gap of -2 cancels the advance of the two characters of AB, and one copy is drawn before the walk
// stops.
TEST_F(LineLabels, WalksThatWouldNotEnd) {
    const std::vector<float> x = {0, 10}, y = {1, 1};
    EXPECT_EQ(labels(x, y, "AB", 0, 1e-30f), Lines{}) << "height 0";
    EXPECT_EQ(labels(x, y, "AB", -1, 1), Lines{}) << "height below 0";
    EXPECT_EQ(labels(x, y, "AB", std::nanf(""), 1), Lines{}) << "height not a number";
    // Each copy would start again where the one before started.
    EXPECT_EQ(labels(x, y, "AB", 1.25f, -2), (Lines{"4 0.,1. 90. A", "4 1.,1. 90. B"})) << "no progress";
}

// The segment whose clip would alternate at the window's corner: the run
// that leaves through it ends at its last point inside.
TEST_F(LineLabels, ALeavingSegmentTheClipGivesUpOnEndsTheRunBefore) {
    // Hexadecimal literals give the exact bits; the case depends on the segment passing very near
    // the corner, which rounded decimals could miss.
    const lnplan::Window w{0, 0x1.d6bdd4p+1f, 0, 0x1.634c1ep+2f};
    const std::vector<float> x = {0, 0, 0x1.e49218p+2f}, y = {0, 0x1.fb09bp-2f, 0x1.5cf58cp+3f};
    // A height of 0.125 advances by 0.1. The run ends at a y of about 0.495, so five characters
    // fit, the last at 0.4.
    EXPECT_EQ(labels(x, y, "AB", 0.125f, 0, w), (Lines{"4 0.,0. 0. A", "4 0.,0.1 0. B", "4 0.,0.2 0. A",
                                                       "4 0.,0.3 0. B", "4 0.,0.4 0. A"}));
}

// Angles are in degrees, 0 for a line going up and growing clockwise: 90 to the right, -90 to the
// left.
TEST(TextAngle, ByDirection) {
    EXPECT_FLOAT_EQ(lnplan::GSCHUP(1, 0), 90);
    EXPECT_FLOAT_EQ(lnplan::GSCHUP(0, 1), 0);
    EXPECT_FLOAT_EQ(lnplan::GSCHUP(-1, 0), -90);
    // -DX is -0: the arc tangent of -0 over -1 is -pi.
    EXPECT_FLOAT_EQ(lnplan::GSCHUP(0, -1), 180);
    EXPECT_FLOAT_EQ(lnplan::GSCHUP(1, 1), 45);
    EXPECT_EQ(lnplan::GSCHUP(0, 0), 0);
}

// The character positions of random polylines inside the window against a
// walk by arc length in 8-byte reals.
TEST_F(LineLabels, AgreeWithAnArcLengthWalk) {
    std::mt19937 gen(104);
    std::uniform_real_distribution<float> coord(0, 100), height(0.3f, 3), gap(0, 15);
    std::uniform_int_distribution<int> points(2, 25), chars(1, 8);
    int compared = 0;
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<float> x(static_cast<std::size_t>(points(gen))), y(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = coord(gen), y[i] = coord(gen);
        const std::string name = std::string("12345678").substr(0, static_cast<std::size_t>(chars(gen)));
        const float h = height(gen), ldist = gap(gen);
        std::vector<double> at = {0};  // arc length at each point
        for (std::size_t i = 1; i < x.size(); ++i)
            at.push_back(at.back() + std::hypot(double(x[i]) - x[i - 1], double(y[i]) - y[i - 1]));
        const double total = at.back(), advance = 0.8 * h;
        std::vector<double> want_x, want_y;
        bool near_end = false;
        // Each copy starts one label length plus the gap after the one before; the loop ends at
        // the first copy that doesn't fit whole.
        for (double start = 0;; start += name.size() * advance + ldist) {
            std::size_t j = 0;
            for (; j < name.size(); ++j) {
                const double s = start + j * advance;
                // A character this close to the end could fall on either side of it in single
                // precision, so the trial is marked and dropped below.
                near_end = near_end || std::fabs(s - total) < 1e-3;
                if (s >= total) break;
                // Finds the segment with at[k - 1] <= s < at[k]. As s is below total, the search
                // stops in range, and the segment length used as divisor is never 0.
                std::size_t k = 1;
                while (at[k] <= s) ++k;
                const double t = (s - at[k - 1]) / (at[k] - at[k - 1]);
                want_x.push_back(x[k - 1] + t * (double(x[k]) - x[k - 1]));
                want_y.push_back(y[k - 1] + t * (double(y[k]) - y[k - 1]));
            }
            if (j < name.size()) break;
        }
        if (near_end) continue;  // one character more or less at the run's end
        // The window holds every point that can be drawn at random, so the polyline is one run and
        // the arc-length walk needs no clipping.
        const Lines got = labels(x, y, name.c_str(), h, ldist, {0, 100, 0, 100});
        ASSERT_EQ(got.size(), want_x.size()) << trial;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // "4 x,y angle c"
            const std::size_t comma = got[i].find(','), blank = got[i].find(' ', comma);
            EXPECT_NEAR(std::stod(got[i].substr(2, comma - 2)), want_x[i], 1e-3) << trial << " " << i;
            EXPECT_NEAR(std::stod(got[i].substr(comma + 1, blank - comma - 1)), want_y[i], 1e-3) << trial << " " << i;
        }
        compared += static_cast<int>(got.size());
    }
    // Trials can be skipped above, so this count makes sure that enough characters were still
    // compared.
    EXPECT_GT(compared, 3000);
}

}  // namespace
