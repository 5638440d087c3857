// The drawing primitives of the merged plot: the codes and points they
// write, the text placement by alignment, the hatch count, and the window
// they widen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pljoin_test_util.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"

namespace {

using pljointest::Lines;
using pljointest::written;

// The comparison is exact, so it suits windows whose limits are small whole numbers or were never
// touched; limits that come out of a text width or an angle are checked with EXPECT_NEAR instead.
bool same_window(const pljoin::Window& a, const pljoin::Window& b) {
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

// Codes 11 to 14, 21 to 28 and 31 to 34 lose their tens, as 27 becomes 7 and 34 becomes 4. The
// others in the list, 5, 15, 39, 40 and 43, must pass unchanged, so taking every code modulo ten
// would break 15 and 39.
TEST(PljoinPrimitives, WritecodeWritesTheAbsoluteForm) {
    support::ScratchDir dir;
    pljoin::MergeRun r;
    const Lines out = written(r, [&] {
        for (int code : {12, 27, 33, 5, 15, 39, 11, 14, 21, 28, 31, 34, 40, 43}) r.WRITECODE(r.out, code);
    });
    EXPECT_EQ(out, (Lines{"2", "7", "3", "5", "15", "39", "1", "4", "1", "8", "1", "4", "40", "43"}));
}

TEST(PljoinPrimitives, TooFewPointsWriteNothing) {
    support::ScratchDir dir;
    pljoin::MergeRun r;
    // The points at 50 and 60 lie outside this window, so a call that wrote nothing but still
    // widened it would be caught.
    r.WINSAVE = {0, 10, 0, 10};
    const float x[] = {50, 60}, y[] = {50, 60};
    const Lines out = written(r, [&] {
        r.GPL(1, x, y);
        r.GPLFILL(2, x, y);
        r.GTX(50, 50, 0, "AB", 0, 7);
    });
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(same_window(r.WINSAVE, {0, 10, 0, 10}));
}

// A polyline writes its first point twice, under code 3 and again under code 1, and the later
// points under code 2. A polygon writes code 16, the point count and then the bare points.
TEST(PljoinPrimitives, PolylinesPolygonsAndRectangles) {
    support::ScratchDir dir;
    pljoin::MergeRun r;
    r.WINSAVE = pljointest::empty_window();
    const float x[] = {1, 4, 4}, y[] = {2, 2, -3};
    const Lines out = written(r, [&] {
        r.GPL(3, x, y);
        r.GPLFILL(3, x, y);
        r.RECTA(-5, 0, 0, 8, 3);
    });
    EXPECT_EQ(out, (Lines{"3", "1.,2.", "1", "1.,2.", "2", "4.,2.", "2", "4.,-3.",  // polyline
                          "16", "3", "1.,2.", "4.,2.", "4.,-3.",                    // polygon
                          "6", "3", "15", "-5.,0.", "0.,8."}));                     // rectangle in pen 3
    // Each limit comes from a different point: -5 and 8 from the rectangle, 4 from the shared
    // points and -3 from their last one.
    EXPECT_TRUE(same_window(r.WINSAVE, {-5, 4, -3, 8}));
}

TEST(PljoinPrimitives, TextIsPlacedByItsAlignment) {
    support::ScratchDir dir;
    struct Case {
        const char* what;
        float x, y, angle;
        // Horizontal 1, 2, 3 stands for left, centre, right and vertical 1, 2, 3 for top, middle,
        // bottom.
        int horizontal, vertical;
        Lines expected;
        pljoin::Window window;
    } cases[] = {
        // Width 2 x 7 x 6/7 = 12: the start moves back by half of it and
        // down by half the height; the window takes the baseline from the
        // reference point as if the text were left aligned.
        {"centre middle", 0, 0, 0, 2, 2, {"8", "7.", "4", "-6.,-3.5", "90.", "AB"}, {0, 12, 0, 0}},
        {"right bottom", 0, 0, 0, 3, 3, {"8", "7.", "4", "-12.,0.", "90.", "AB"}, {0, 12, 0, 0}},
        // Upright text: the top sits at the reference point, the baseline
        // one height to its right; the angle is written as 90 - 90.
        {"upright left top", 100, 100, 90, 1, 1, {"8", "7.", "4", "107.,100.", "0.", "AB"}, {100, 100, 100, 112}},
    };
    for (const auto& k : cases) {
        // A new run for each case keeps the window of one case from widening the next.
        pljoin::MergeRun r;
        r.WINSAVE = pljointest::empty_window();
        r.text.horizontal = k.horizontal;
        r.text.vertical = k.vertical;
        const Lines out = written(r, [&] { r.GTX(k.x, k.y, k.angle, "AB", 2, 7); });
        EXPECT_EQ(out, k.expected) << k.what;
        // The width factor 6/7 has no exact binary value, so the limits are compared within a
        // tolerance.
        EXPECT_NEAR(r.WINSAVE.xmin, k.window.xmin, 1e-4) << k.what;
        EXPECT_NEAR(r.WINSAVE.xmax, k.window.xmax, 1e-4) << k.what;
        EXPECT_NEAR(r.WINSAVE.ymin, k.window.ymin, 1e-4) << k.what;
        EXPECT_NEAR(r.WINSAVE.ymax, k.window.ymax, 1e-4) << k.what;
    }
}

TEST(PljoinPrimitives, TextKeepsLeadingBlanksAndDropsTrailingOnes) {
    support::ScratchDir dir;
    pljoin::MergeRun r;
    r.WINSAVE = pljointest::empty_window();
    // The trailing blank is missing from the written text but still counts for the width: 5 x 0.7
    // x 6/7 = 3, not 2.4.
    const Lines out = written(r, [&] { r.GTX(0, 0, 0, " A!B ", 5, 0.7f); });
    EXPECT_EQ(out.back(), " A!B");
    EXPECT_FLOAT_EQ(r.WINSAVE.xmax, 5 * 0.7f * 0.8571429f);  // all five characters counted
}

TEST(PljoinPrimitives, TextBeyondTheBufferIsCutAfterItsMessage) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    pljoin::MergeRun r;
    const std::string long_text = std::string(80, 'A') + "BCDEF";
    // The overflow is reported, yet the text is still written with its first 80 characters; only
    // the tail BCDEF is lost.
    const Lines out = written(r, [&] { r.GTX(0, 0, 0, long_text, 85, 1); });
    EXPECT_EQ(boxes.errors(), (Lines{"ERROR write Strout (pljoin)"}));
    EXPECT_EQ(out.back(), std::string(80, 'A'));
}

// The hatch lines of the 10 x 10 square, side P1-P2 upwards: from (0, k) to
// (10, k).
Lines hatched_square(float step) {
    pljoin::MergeRun r;
    r.WINSAVE = pljointest::empty_window();
    // BFILL closes the outline in the caller's arrays, so they need one slot beyond the corners.
    // The -1 there shows that the closing point (0, 0) was really written, and n comes back as 5.
    float x[5] = {0, 0, 10, 10, -1}, y[5] = {0, 10, 10, 0, -1};
    int n = 4;
    const Lines out = written(r, [&] { r.BFILL(n, x, y, step); });
    EXPECT_EQ(n, 5);
    EXPECT_EQ(x[4], 0.0f);
    EXPECT_EQ(y[4], 0.0f);
    EXPECT_TRUE(same_window(r.WINSAVE, {0, 10, 0, 10}));  // the corners only
    return out;
}

Lines square_outline() {
    return {"3", "0.,0.", "1", "0.,0.", "2", "0.,10.", "2", "10.,10.", "2", "10.,0.", "2", "0.,0."};
}

// The heights are strings because the output is compared as text, with whole numbers written as
// "1." and fractions as "2.5".
Lines hatch(const std::vector<std::string>& heights) {
    Lines out;
    for (const auto& h : heights) out.insert(out.end(), {"3", "0.," + h, "1", "0.," + h, "2", "10.," + h});
    return out;
}

// The count is side / step - 0.501 without its fraction. For step 1 that is 9.499, so nine lines
// at 1 to 9 and none on the far side at 10. A step of zero draws the outline alone.
TEST(PljoinPrimitives, HatchCountKeepsALineOffTheFarSide) {
    support::ScratchDir dir;
    Lines nine = square_outline(), three = square_outline();
    const Lines h9 = hatch({"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8.", "9."});
    const Lines h3 = hatch({"2.5", "5.", "7.5"});
    nine.insert(nine.end(), h9.begin(), h9.end());
    three.insert(three.end(), h3.begin(), h3.end());
    EXPECT_EQ(hatched_square(1.0f), nine);
    EXPECT_EQ(hatched_square(2.5f), three);    // 10 / 2.5 - 0.501 = 3.499
    EXPECT_EQ(hatched_square(0.0f), square_outline());
    EXPECT_EQ(hatched_square(20.0f), square_outline());  // a side shorter than 1.501 steps

    pljoin::MergeRun r;
    float x[5] = {0, 0, 10, 10}, y[5] = {0, 10, 10, 0};
    // With only three corners BFILL draws nothing, not even the outline, and leaves n as it was.
    int n = 3;
    EXPECT_TRUE(written(r, [&] { r.BFILL(n, x, y, 1.0f); }).empty());
    EXPECT_EQ(n, 3);
}

TEST(PljoinPrimitives, ExtentTakesTheBaselineEndOnlyForAWidth) {
    pljoin::MergeRun r;
    r.WINSAVE = pljointest::empty_window();
    r.UPMX(5, 5, 0, 45);
    r.UPMX(5, 5, -3, 45);
    EXPECT_TRUE(same_window(r.WINSAVE, {5, 5, 5, 5}));
    // The baseline end lies 10 units from (0, 0) at 180 degrees, at about (-10, 0). A width of
    // zero or less, as above, adds only the reference point.
    r.UPMX(0, 0, 10, 180);
    EXPECT_NEAR(r.WINSAVE.xmin, -10, 1e-4);
    EXPECT_EQ(r.WINSAVE.xmax, 5);
}

}  // namespace
