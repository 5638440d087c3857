// Plan polylines clipped to the window and drawn: small polylines with
// their plot commands, a corner where the clip would alternate for ever,
// random segments against a parametric clip, label texts and level titles.
#include <gtest/gtest.h>

#include <algorithm>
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

struct Polyline {
    std::vector<float> x, y;
};

class PolylinePlot : public ::testing::Test {
protected:
    support::ScratchDir dir_;
    lnplan::PolylinePlot lines_;
};

TEST_F(PolylinePlot, DrawsTheVisiblePieces) {
    const lnplan::Window w{0, 10, 0, 10};
    struct Case {
        const char* what;
        std::vector<Polyline> polylines;
        float label_height;  // 0: no labels
        float mark;
        Lines want;
    } const cases[] = {
        {"points on the edges are inside, a segment along an edge is drawn",
         {{{0, 10, 10}, {0, 0, 10}}}, 0, 1, {"3 0.,0.", "1 10.,0.", "1 10.,10."}},
        {"through a corner from outside: a piece of no length there",
         {{{-1, 1}, {9, 11}}}, 0, 1, {"3 0.,10.", "1 0.,10."}},
        {"a clipped piece starting where the last one ended is one draw",
         {{{-5, 5, 5}, {5, 5, 15}}}, 0, 1, {"3 0.,5.", "1 5.,5.", "1 5.,10."}},
        {"each return into the window moves with the pen up",
         {{{5, 15, 15, 5, -5, -5, 5}, {2, 2, 5, 5, 5, 8, 8}}}, 0, 1,
         {"3 5.,2.", "1 10.,2.", "3 10.,5.", "1 5.,5.", "1 0.,5.", "3 0.,8.", "1 5.,8."}},
        {"the next polyline starts with a move where the last one ended",
         {{{1, 2}, {1, 1}}, {{2, 3}, {1, 1}}}, 0, 1, {"3 1.,1.", "1 2.,1.", "3 2.,1.", "1 3.,1."}},
        {"one point: a cross of arms mark / 10, no label",
         {{{5}, {5}}}, 1.25f, 10, {"3 4.,4.", "1 6.,6.", "3 4.,6.", "1 6.,4."}},
        {"one point just outside: the parts of its cross inside, no label",
         {{{-0.25f}, {5}}}, 1.25f, 5, {"3 0.,5.25", "1 0.25,5.5", "3 0.,4.75", "1 0.25,4.5"}},
        {"wholly outside without a shared side: nothing", {{{-2, 1}, {9, 12}}}, 1.25f, 1, {}},
        {"wholly outside on one side: nothing", {{{12, 12, 15}, {0, 10, 5}}}, 1.25f, 1, {}},
        {"no points: nothing", {{{}, {}}}, 1.25f, 1, {}},
        {"a drawn polyline is labelled after its strokes",
         {{{1, 4}, {1, 1}}}, 1.25f, 1, {"3 1.,1.", "1 4.,1.", "4 1.,1. 90. 7", "4 2.,1. 90. .", "4 3.,1. 90. 5"}},
    };
    for (const auto& c : cases) {
        const lnplan::LineStyle style{c.label_height, 100, 1, c.mark};
        EXPECT_EQ(drawn([&](plot::Plot& p) {
                      for (const auto& l : c.polylines) lines_.PLOTCONT_LNPLAN(p, kPlot, l.x, l.y, w, style, 7.5f);
                  }),
                  c.want)
            << c.what;
    }
}

// Rounding makes this segment's end alternate between just above the top
// and just right of the right edge at the upper right corner.
TEST_F(PolylinePlot, AClipThatWouldAlternateIsGivenUp) {
    const lnplan::Window w{0, 0x1.d6bdd4p+1f, 0, 0x1.634c1ep+2f};
    float x1 = -0x1.c0b528p+0f, y1 = -0x1.ea2958p+0f, x2 = 0x1.e49218p+2f, y2 = 0x1.5cf58cp+3f;
    EXPECT_FALSE(lnplan::CLIPIT_LNPLAN(x1, y1, x2, y2, w));
    // Drawn, the segment is left out; the one after it still shows.
    const std::vector<float> x = {-0x1.c0b528p+0f, 0x1.e49218p+2f, 1}, y = {-0x1.ea2958p+0f, 0x1.5cf58cp+3f, 1};
    EXPECT_EQ(drawn([&](plot::Plot& p) { lines_.PLOTCONT_LNPLAN(p, kPlot, x, y, w, {0, 1, 1, 1}, 0); }),
              (Lines{"3 3.677668,5.035999", "1 1.,1."}));
}

// The visible part of a segment by its parameter range, in 8-byte reals.
bool parametric_clip(double& x1, double& y1, double& x2, double& y2, const lnplan::Window& w) {
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - w.left, w.right - x1, y1 - w.bottom, w.top - y1};
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
        } else if (p[i] < 0) {
            t0 = std::max(t0, q[i] / p[i]);
        } else {
            t1 = std::min(t1, q[i] / p[i]);
        }
    }
    if (t0 > t1) return false;
    const double ax = x1, ay = y1;
    x1 = ax + t0 * dx, y1 = ay + t0 * dy, x2 = ax + t1 * dx, y2 = ay + t1 * dy;
    return true;
}

double distance_to_segment(double px, double py, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(x1 + t * dx - px, y1 + t * dy - py);
}

TEST(Clip, AgreesWithAParametricClip) {
    const lnplan::Window w{0, 100, 0, 60};
    std::mt19937 gen(99);
    std::uniform_real_distribution<float> coord(-60, 160);
    std::uniform_int_distribution<int> snap(0, 7);
    // A quarter of the coordinates lie on an edge line.
    const auto pick = [&](float lo, float hi) {
        const int s = snap(gen);
        return s == 0 ? lo : s == 1 ? hi : coord(gen);
    };
    int compared = 0, visible = 0;
    for (int i = 0; i < 10000; ++i) {
        float x1 = pick(w.left, w.right), y1 = pick(w.bottom, w.top), x2 = pick(w.left, w.right),
              y2 = pick(w.bottom, w.top);
        double a = x1, b = y1, c = x2, d = y2;
        const bool want = parametric_clip(a, b, c, d, w);
        // A segment that only touches the window at a corner may fall
        // either way.
        const double corners[4][2] = {{w.left, w.bottom}, {w.left, w.top}, {w.right, w.bottom}, {w.right, w.top}};
        bool grazing = false;
        for (const auto& k : corners) grazing = grazing || distance_to_segment(k[0], k[1], x1, y1, x2, y2) < 1e-3;
        if (grazing && (!want || std::hypot(c - a, d - b) < 1e-2)) continue;
        const bool got = lnplan::CLIPIT_LNPLAN(x1, y1, x2, y2, w);
        ++compared;
        ASSERT_EQ(got, want) << i;
        if (!got) continue;
        ++visible;
        EXPECT_NEAR(x1, a, 1e-3) << i;
        EXPECT_NEAR(y1, b, 1e-3) << i;
        EXPECT_NEAR(x2, c, 1e-3) << i;
        EXPECT_NEAR(y2, d, 1e-3) << i;
    }
    EXPECT_GT(compared, 9000);  // about 5 in 100 touch a corner from outside
    EXPECT_GT(visible, 2000);
}

TEST(LabelText, ByFormat) {
    struct Case {
        float value;
        int format;
        const char* want;
    } const cases[] = {
        {-12.7f, -1, "-12     "},
        {-0.5f, -1, "0       "},
        {3.14159f, 2, "3.14    "},
        {1250, 6, "********"},
        {1250, 0, "1250.   "},
        {12.5f, 2, "12.50   "},       // "   12.50" left-justified
        {-1234567.0f, 0, "********"},   // nine characters with its point
        {123456789.0f, -1, "********"},
        {3e12f, -1, "********"},      // far beyond any integer of eight characters
        {1.5f, 9, "1.500000"},        // formats beyond 6 are held at 6
        {7.9f, -4, "7       "},       // and below -1 at -1
    };
    for (const auto& c : cases) EXPECT_EQ(lnplan::label_text(c.value, c.format), c.want) << c.value << " " << c.format;
}

TEST_F(PolylinePlot, AFormatOutOfRangeStillLabelsThisPolyline) {
    const std::vector<float> x = {1, 4}, y = {1, 1};
    drawn([&](plot::Plot& p) {
        lines_.PLOTCONT_LNPLAN(p, kPlot, x, y, {0, 10, 0, 10}, {1.25f, 100, 1, 1}, 3.5f);
        EXPECT_EQ(lines_.NAME(), "3.5     ");
        lines_.PLOTCONT_LNPLAN(p, kPlot, x, y, {0, 10, 0, 10}, {1.25f, 100, 12, 1}, 2.25f);
        EXPECT_EQ(lines_.NAME(), "2.250000");
        // Nothing shows: the label of the last drawn polyline stays.
        lines_.PLOTCONT_LNPLAN(p, kPlot, x, y, {5, 10, 5, 10}, {1.25f, 100, 1, 1}, 9);
        EXPECT_EQ(lines_.NAME(), "2.250000");
    });
}

TEST_F(PolylinePlot, LevelTitle) {
    EXPECT_EQ(lnplan::level_title(12, 1250), "PLAN MAP OF LEVEL 12  (TOE 1250.0)");
    EXPECT_EQ(lnplan::level_title(1000, -7.25f), "PLAN MAP OF LEVEL ***  (TOE -7.3)");
    EXPECT_EQ(drawn([](plot::Plot& p) { lnplan::PLTCLEV_LNPLAN(p, kPlot, 400, 300, 12, 1250); }),
              (Lines{"8 5.", "4 0.,305. 90. PLAN MAP OF LEVEL 12  (TOE 1250.0)"}));
}

}  // namespace
