// The eye view: angle difference, view set-up, projection, relief scaling
// and the skirt.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "projection/horizon.hpp"
#include "projection/view.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"
#include "../plot/plot_test_util.hpp"

namespace {

using projection::View;

TEST(ViewAngles, DifferenceWrapsOnceOnly) {
    struct Case {
        float a, b, want;
    } const cases[] = {{30, 10, 340}, {10, 30, 20}, {0, 400, 400}, {100, -300, -40}, {30, 30, 0}};
    for (const auto& c : cases) {
        float b = c.b;
        projection::ANGDIFF(c.a, b);
        EXPECT_EQ(b, c.want) << c.a << ", " << c.b;
    }
}

TEST(ViewAngles, SetUpMakesTheAzimuthRelativeAndFillsTheEyeDistance) {
    // 100 x 50 window of 10 x 20 blocks: 50 x 20 + 100 x 10.
    const View v = projection::make_view(30, 10, 45, 0, 2, 100, 50, 10, 20);
    EXPECT_EQ(v.azimuth_deg, 340.0f);
    EXPECT_EQ(v.eye_distance, 2000.0f);
    EXPECT_EQ(v.azimuth, 340.0f * 0.01745328f);
    EXPECT_EQ(v.sin_t, std::sin(45.0f * 0.01745328f));
    EXPECT_EQ(projection::make_view(0, 0, 0, -5, 2, 100, 50, 10, 20).eye_distance, 2000.0f);
    EXPECT_EQ(projection::make_view(0, 0, 0, 750, 2, 100, 50, 10, 20).eye_distance, 750.0f);
}

TEST(ViewProjection, PlanAndSideViews) {
    const float d = 500;
    struct Case {
        float azim, dip;
        float x, y, z;
        float xp, yp, depth;
    } const cases[] = {
        {0, 90, 12, -7, 3, 12, -7, d - 3},   // plan view: (x, y, D - z)
        {0, 90, -40, 25, -9, -40, 25, d + 9},
        {90, 0, 12, -7, 3, 7, 3, d + 12},    // side view along +x: (-y, z, D + x)
        {90, 0, -40, 25, -9, -25, -9, d - 40},
    };
    for (const auto& c : cases) {
        const View v = projection::make_view(0, c.azim, c.dip, d, 1, 1, 1, 1, 1);
        float xp = 0, yp = 0, depth = 0;
        v.EYEVIEWDV(c.x, c.y, c.z, xp, yp, depth);
        // 90 degrees by the short radian factor leaves a cosine of about 1e-6.
        EXPECT_NEAR(xp, c.xp, 1e-4) << c.azim;
        EXPECT_NEAR(yp, c.yp, 1e-4) << c.azim;
        EXPECT_NEAR(depth, c.depth, 1e-3) << c.azim;
    }
}

TEST(ViewProjection, PerspectiveScalesByDepth) {
    // Azimuth 0, dip 0: xp = x, yp = z, depth = D + y exactly.
    const float d = 1000;
    const View par = projection::make_view(0, 0, 0, d, 1, 1, 1, 1, 1);
    const View per = projection::make_view(0, 0, 0, d, 2, 1, 1, 1, 1);
    struct Case {
        float x, y, z, scale;
    } const cases[] = {{5, -d, 7, 1000}, {-12, -d, 250, 1000}, {5, 1997, 7, 1}, {-12, 1997, 250, 1}};
    for (const auto& c : cases) {
        float px = 0, py = 0, pd = 0, qx = 0, qy = 0, qd = 0;
        par.EYEVIEWDV(c.x, c.y, c.z, px, py, pd);
        per.EYEVIEWDV(c.x, c.y, c.z, qx, qy, qd);
        EXPECT_EQ(pd, qd);
        if (c.scale == 1000) {  // depth 0
            EXPECT_EQ(qx, px * 1000.0f);
            EXPECT_EQ(qy, py * 1000.0f);
        } else {                // depth 2997
            EXPECT_FLOAT_EQ(qx, px);
            EXPECT_FLOAT_EQ(qy, py);
        }
    }
}

struct Grid {
    std::vector<float> cells;
    projection::GridWindow window;
    Grid(int nc, int nr, int stride, float fill)
        : cells(static_cast<std::size_t>(stride) * static_cast<std::size_t>(nr), fill),
          window{cells, stride, nc, nr} {}
};

TEST(ViewRelief, MeanCountsEveryCellAndExtremesScaleWithIt) {
    Grid g(2, 2, 2048, 0);
    g.window.at(1, 1) = 10;
    g.window.at(2, 1) = 20;
    g.window.at(1, 2) = store::kMissing;
    g.window.at(2, 2) = store::kMissing;
    g.cells[2] = 99;  // beyond the window's columns: not counted
    float exag = 1;
    const projection::Relief r = projection::AVEDIST(g.window, 10, 10, exag);
    EXPECT_EQ(r.mean, 7.5f);
    EXPECT_EQ(r.zmin, 10.0f - 7.5f);
    EXPECT_EQ(r.zmax, 20.0f - 7.5f);
    EXPECT_EQ(exag, 1.0f);
    EXPECT_EQ(g.window.at(1, 1), 2.5f);
    EXPECT_EQ(g.window.at(2, 1), 12.5f);
    EXPECT_EQ(g.window.at(1, 2), store::kMissing);
    EXPECT_EQ(g.window.at(2, 2), store::kMissing);
    EXPECT_EQ(g.cells[2], 99.0f);
}

TEST(ViewRelief, AutomaticExaggeration) {
    struct Case {
        const char* what;
        float low, high;  // values of the window: low everywhere, high in one cell
        bool empty;       // no values at all
        float given, want_exag;
    } const cases[] = {
        {"50..150 on 100 x 100 blocks of 10", 50, 150, false, 0, 10},
        {"a negative answer is automatic too", 50, 150, false, -2, 10},
        {"a given exaggeration stays", 50, 150, false, 3, 3},
        {"all values equal", 80, 80, false, 0, 0},
        {"no value", 0, 0, true, 0, 0},
    };
    for (const auto& c : cases) {
        Grid g(100, 100, 100, c.empty ? store::kMissing : c.low);
        if (!c.empty) g.window.at(37, 61) = c.high;
        float exag = c.given;
        const projection::Relief r = projection::AVEDIST(g.window, 10, 10, exag);
        EXPECT_EQ(exag, c.want_exag) << c.what;
        if (c.low == c.high) {
            EXPECT_EQ(r.zmin, r.zmax) << c.what;
        }
    }
    // Without values the extremes keep their start (seen through a factor 1).
    Grid g(3, 3, 3, store::kMissing);
    float one = 1;
    const projection::Relief r = projection::AVEDIST(g.window, 1, 1, one);
    EXPECT_EQ(r.zmin, 9.536743e13f);
    EXPECT_EQ(r.zmax, -9.536743e13f);
}

TEST(ViewSkirt, CornerTableByAzimuth) {
    using enum projection::CornerId;
    using Row = std::array<projection::CornerId, 3>;
    const Row first{kFirstLast, kFirstFirst, kLastFirst}, second{kLastLast, kFirstLast, kFirstFirst},
        third{kLastFirst, kLastLast, kFirstLast}, fourth{kFirstFirst, kLastFirst, kLastLast};
    struct Case {
        float azim;
        Row want;
    } const cases[] = {{0, first},     {89.99f, first},  {90, second}, {179.9f, second}, {180, third},
                       {269.9f, third}, {270, fourth}, {359.9f, fourth}, {360, fourth}, {-0.5f, fourth}};
    for (const auto& c : cases) EXPECT_EQ(projection::skirt_corners(c.azim), c.want) << c.azim;
}

// Azimuth 0, dip 0, parallel: xp = x and yp = z, so the skirt lines read
// as corner x and height.
std::vector<std::pair<float, float>> points(const projection::SkirtLine& l) {
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < l.n; ++i) {
        EXPECT_EQ(l.pen[static_cast<std::size_t>(i)], 3);
        out.emplace_back(l.x[static_cast<std::size_t>(i)], l.y[static_cast<std::size_t>(i)]);
    }
    return out;
}

TEST(ViewSkirt, LinesUnderTheNearSides) {
    Grid g(3, 2, 3, 0);
    g.window.at(1, 1) = 4;
    g.window.at(3, 1) = 6;
    g.window.at(1, 2) = store::kMissing;  // P1 at azimuth 0
    g.window.at(3, 2) = 8;
    const auto corners = projection::window_corners(g.window, -10, 10, -5, 5);
    const View v = projection::make_view(0, 0, 0, 100, 1, 3, 2, 10, 10);
    // ZMIN -2, ZMAX 18: the base 1 below ZMIN.
    const auto lines = projection::skirt_lines(v, corners, -2, 18);
    using P = std::vector<std::pair<float, float>>;
    EXPECT_EQ(points(lines[0]), (P{{-10, -3}, {-10, -3}, {-10, -3}, {-10, 4}}));  // missing P1: an edge of length 0
    EXPECT_EQ(points(lines[1]), (P{{-10, -3}, {10, -3}, {10, 6}}));
}

TEST(ViewSkirt, PointAtTheEyeIsNotWritten) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    // Perspective along +y with the eye distance 100: the corner row at
    // y = -103 lies at depth -3, where the projection has no value.
    Grid g(2, 2, 2, 5);
    const auto corners = projection::window_corners(g.window, -10, 10, -103, 50);
    const View v = projection::make_view(0, 0, 0, 100, 2, 2, 2, 10, 10);
    const auto lines = projection::skirt_lines(v, corners, 0, 10);
    EXPECT_FALSE(std::isfinite(lines[0].x[2]));
    const auto written = plottest::commands(plottest::drawn([&](plot::Plot& p) {
        projection::SKIRT(v, corners, 0, 10, [&](auto x, auto y, auto it, int n) { projection::PLTLIN(p, 2, x, y, it, n); });
    }));
    // Line A: P1 (1, NR) at its top and base, then P2 (1, 1) at its base
    // and top, both behind the eye; line B from P2 (not written) to P3 (2, 1),
    // also at depth -3. Only P1 remains.
    std::vector<std::string> got;
    for (const auto& c : written) got.push_back(std::to_string(c.code) + "@" + c.ops[0]);
    EXPECT_EQ(got, (std::vector<std::string>{"6@3", "3@-196.0784,98.0392", "1@-196.0784,-9.803922"}));
    EXPECT_TRUE(boxes.errors().empty());
}

}  // namespace
