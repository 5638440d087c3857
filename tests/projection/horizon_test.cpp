// The floating horizon: the first line of a pass, the tests of a line
// against the horizon and back, the merge and its tails, the limit, the
// line writer's pens, and the forward scan against a fresh search.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "projection/horizon.hpp"
#include "support/box_recorder.hpp"
#include "support/scratch_dir.hpp"
#include "../plot/plot_test_util.hpp"

namespace {

using projection::kLowMarker;

// Three parallel arrays, which must have the same length because n() looks at x alone. Pen 0 marks
// a point as invisible; other values are the pen to draw with.
struct Line {
    std::vector<float> x, y;
    std::vector<std::int16_t> pen;
    int n() const { return static_cast<int>(x.size()); }
};

using Points = std::vector<std::pair<float, float>>;
using Pens = std::vector<std::int16_t>;

// A line of visible points (pen 1) at (x, y).
Line line(std::vector<float> x, std::vector<float> y) {
    // The pens are filled in afterwards, when x has its final length.
    Line l{std::move(x), std::move(y), {}};
    l.pen.assign(l.x.size(), 1);
    return l;
}

// The pens given must match the points of the line in number.
Line with_pens(Line l, Pens pens) {
    l.pen = std::move(pens);
    return l;
}

// Feeds one line to the horizon. HIDDEN sets the pens of hidden points to 0 in the line itself and
// returns false when the merged horizon would exceed the limit.
bool step(projection::Horizon& h, Line& l) { return h.HIDDEN(l.x, l.y, l.pen, l.n()); }

// Copies the NH current points as pairs, so that a whole horizon can be compared at once.
std::vector<std::pair<float, float>> horizon(const projection::Horizon& h) {
    std::vector<std::pair<float, float>> out;
    for (int k = 0; k < h.NH(); ++k)
        out.emplace_back(h.XH()[static_cast<std::size_t>(k)], h.YH()[static_cast<std::size_t>(k)]);
    return out;
}

// With no horizon yet, nothing is tested: the pens stay, and even the invisible point at
// kLowMarker goes in. KH tells which of two buffers is current, 1 or 2, and 0 means no horizon.
TEST(Horizon, FirstLineIsDrawnWholeAndBecomesTheHorizon) {
    projection::Horizon h;
    Line first = line({0, 1, 2, 3}, {5, 6, kLowMarker, 2});
    first.pen = {1, 2, 0, 1};
    ASSERT_TRUE(step(h, first));
    EXPECT_EQ(first.pen, (Pens{1, 2, 0, 1}));
    EXPECT_EQ(h.KH(), 1);
    EXPECT_EQ(horizon(h), (Points{{0, 5}, {1, 6}, {2, kLowMarker}, {3, 2}}));
    // The next line goes to the other buffer, and back again after it.
    Line second = line({0, 3}, {9, 9});
    ASSERT_TRUE(step(h, second));
    EXPECT_EQ(h.KH(), 2);
    Line third = line({0, 3}, {10, 10});
    ASSERT_TRUE(step(h, third));
    EXPECT_EQ(h.KH(), 1);
    h.clear();
    EXPECT_EQ(h.KH(), 0);
    EXPECT_EQ(h.NH(), 0);
}

TEST(Horizon, LineAgainstHorizon) {
    // In the first case the horizon is 5 high at x 5, equal to the line, so that point is hidden;
    // at x 10 it is 10 against 12, so the second stays. The merge then holds (10, 12) before the
    // old (10, 10), as the line goes first at equal x. In the last case the horizon at x 6 lies
    // between 60 and 50, at 55, and hides the line's 0.
    struct Case {
        const char* what;
        Line horizon, line;
        Pens pens;        // the line's pens after the step
        Points merged;    // the new horizon
    } const cases[] = {
        {"a line point exactly on the horizon is hidden",
         line({0, 10}, {0, 10}), line({5, 10}, {5, 12}), {0, 1}, {{0, 0}, {10, 12}, {10, 10}}},
        {"a horizon point exactly on the line is dropped",
         line({0, 4, 10}, {0, 7, 0}), line({0, 12}, {7, 7}), {1, 1}, {{0, 7}, {12, 7}}},
        {"line points left and right of the horizon keep their pens",
         line({2, 4}, {9, 9}), line({0, 3, 6}, {0, 0, 0}), {1, 0, 1}, {{0, 0}, {2, 9}, {4, 9}, {6, 0}}},
        {"horizon points left and right of the line keep their flags",
         line({0, 5, 10}, {-1, -1, -1}), line({4, 6}, {0, 0}), {1, 1}, {{0, -1}, {4, 0}, {6, 0}, {10, -1}}},
        {"at equal x the line point enters first",
         line({0, 5}, {0, 10}), line({5, 5, 9}, {20, 0, 0}), {1, 0, 1}, {{0, 0}, {5, 20}, {5, 10}, {9, 0}}},
        {"invisible line points within the horizon are left out, beyond it kept",
         line({0, 10}, {10, 10}), with_pens(line({2, 9, 12, 14}, {1, 1, 1, kLowMarker}), {1, 1, 1, 0}), {0, 0, 1, 0},
         {{0, 10}, {10, 10}, {12, 1}, {14, kLowMarker}}},
        {"horizon points from the line's last x on go in whether dropped or not",
         line({0, 4, 8, 12}, {0, 0, 0, 9}), line({1, 8}, {5, 5}), {1, 1}, {{0, 0}, {1, 5}, {8, 5}, {8, 0}, {12, 9}}},
        {"horizon points within the line's x go in only when kept",
         line({0, 2, 4}, {0, 9, 0}), line({3, 6}, {20, 20}), {1, 1}, {{0, 0}, {2, 9}, {3, 20}, {6, 20}}},
        {"a horizon of one point hides nothing",
         line({5}, {100}), line({0, 5, 10}, {0, 0, 0}), {1, 1, 1}, {{0, 0}, {5, 0}, {5, 100}, {10, 0}}},
        {"two horizon points at equal x hide nothing there",
         line({3, 3, 9}, {50, 60, 50}), line({3, 6}, {0, 0}), {1, 0}, {{3, 0}, {3, 50}, {3, 60}, {9, 50}}},
    };
    for (const auto& c : cases) {
        projection::Horizon h;
        // Copies, because a step changes the pens and the cases are const.
        Line first = c.horizon, next = c.line;
        // The first step only installs the horizon; the second one does the test and the merge.
        ASSERT_TRUE(step(h, first)) << c.what;
        ASSERT_TRUE(step(h, next)) << c.what;
        EXPECT_EQ(next.pen, c.pens) << c.what;
        EXPECT_EQ(horizon(h), c.merged) << c.what;
    }
}

// The limit is 12,000 points. A refused step reports one error and leaves the state from before
// it, whether that is no horizon or an older one.
TEST(Horizon, LimitFailsOnceAndKeepsTheHorizon) {
    {
        // The 12,001st point of the first line.
        support::BoxRecorder boxes;
        projection::Horizon h;
        Line l = line(std::vector<float>(12001, 1), std::vector<float>(12001, 1));
        EXPECT_FALSE(step(h, l));
        EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Too many Horizon Points"}));
        EXPECT_EQ(h.KH(), 0);
    }
    {
        // A merge one point beyond the limit: the old horizon stays current.
        support::BoxRecorder boxes;
        projection::Horizon h;
        std::vector<float> x(12000);
        for (std::size_t k = 0; k < x.size(); ++k) x[k] = static_cast<float>(k);
        Line first = line(x, std::vector<float>(x.size(), 0));
        ASSERT_TRUE(step(h, first));
        // It lies right of the last horizon point at 11999, so no old point is dropped and the
        // merge needs 12,000 + 1 points.
        Line beyond = line({20000}, {0});
        EXPECT_FALSE(step(h, beyond));
        EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"ERROR: Too many Horizon Points"}));
        EXPECT_EQ(h.KH(), 1);
        EXPECT_EQ(h.NH(), 12000);
    }
    {
        // A lower limit for tests holds the same way.
        support::BoxRecorder boxes;
        projection::Horizon h(3);
        Line first = line({0, 1, 2}, {0, 0, 0});
        ASSERT_TRUE(step(h, first));
        // The line covers only the horizon point at x 1. The merge would hold x 0, 0.5, 1.5 and 2,
        // four points against a limit of three.
        Line above = line({0.5f, 1.5f}, {5, 5});
        EXPECT_FALSE(step(h, above));
        EXPECT_EQ(boxes.errors().size(), 1u);
        EXPECT_EQ(horizon(h), (Points{{0, 0}, {1, 0}, {2, 0}}));
    }
}

// Shortens the drawn commands to strings: a pen change (code 6) with its pen number, any other
// command as its bare code.
std::vector<std::string> written(const Line& l) {
    std::vector<std::string> out;
    for (const auto& c : plottest::commands(plottest::drawn(
             [&](plot::Plot& p) { projection::PLTLIN(p, 2, l.x, l.y, l.pen, l.n()); })))
        out.push_back(c.code == 6 ? "pen " + c.ops[0] : std::to_string(c.code));
    return out;
}

// Code 3 moves to a visible point that has no visible point before it; code 1 draws the first
// segment after a move and 2 the one that follows. A segment takes the pen of its end point, so
// with 21, 22, 22 the change to 22 comes before the first segment. With two points without value
// in the middle, the two ends give two moves and no line.
TEST(LineWriter, PensAndMoves) {
    support::ScratchDir dir;
    support::BoxRecorder boxes;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    using W = std::vector<std::string>;
    struct Case {
        Pens pens;
        std::vector<float> y;
        W want;
    } const cases[] = {
        {{1, 1, 0, 1, 1}, {0, 0, 0, 0, 0}, {"pen 1", "3", "1", "3", "1"}},
        {{21, 22, 22}, {0, 0, 0}, {"pen 21", "3", "pen 22", "1", "2"}},
        {{0, 0, 0}, {0, 0, 0}, {}},
        // A projection without value is invisible: no value reaches the file.
        {{1, 1, 1, 1}, {0, inf, nan, 0}, {"pen 1", "3", "3"}},
        {{5, 5}, {inf, -inf}, {}},
    };
    for (const auto& c : cases) {
        Line l;
        l.pen = c.pens;
        l.y = c.y;
        // Visibility depends on pens and heights here, so one x serves for all points.
        l.x.assign(c.pens.size(), 1);
        EXPECT_EQ(written(l), c.want);
    }
    EXPECT_TRUE(boxes.errors().empty());
}

// Random x-ascending polylines; ties are frequent when `coarse`.
Line random_line(std::mt19937& gen, int n, bool coarse) {
    // Pens run from 1 to 3, so a 0 found later was set by the code under test. Coarse steps are 0,
    // 1 or 2, which often repeats an x; fine steps are 0.003 to 3 and do not. Starts between -10
    // and 9 leave some points outside the other line.
    Line l;
    float x = static_cast<float>(gen() % 20) - 10.0f;
    for (int k = 0; k < n; ++k) {
        l.x.push_back(x);
        l.y.push_back(static_cast<float>(gen() % 2000) * 0.01f - 10.0f);
        l.pen.push_back(static_cast<std::int16_t>(1 + gen() % 3));
        x += coarse ? static_cast<float>(gen() % 3) : static_cast<float>(1 + gen() % 1000) * 0.003f;
    }
    return l;
}

// Height of the reference at x by a search from its first segment: the
// first segment that holds x; none (false) outside the reference.
bool height_at(const Line& ref, float x, float& y) {
    // Both ends of a segment count, so an x shared by two segments belongs to the earlier one. A
    // reference of one point has no segment and gives no height.
    for (int k = 0; k + 1 < ref.n(); ++k) {
        const auto a = static_cast<std::size_t>(k), b = a + 1;
        if (ref.x[a] <= x && x <= ref.x[b]) {
            y = projection::LINTRP(ref.x[a], ref.y[a], ref.x[b], ref.y[b], x);
            return true;
        }
    }
    return false;
}

TEST(HorizonReference, ForwardScanMatchesAFreshSearch) {
    // A fixed seed, with remainders instead of library distributions, gives the same lines on each
    // platform.
    std::mt19937 gen(102);
    for (int terrain = 0; terrain < 200; ++terrain) {
        const bool coarse = terrain % 2 == 0;
        Line p = random_line(gen, 1 + static_cast<int>(gen() % 300), coarse);
        const Line r = random_line(gen, 1 + static_cast<int>(gen() % 300), coarse);
        // Copied before TESTTOP changes the pens in place.
        Pens want = p.pen;
        for (int j = 0; j < p.n(); ++j) {
            const auto a = static_cast<std::size_t>(j);
            float yr = 0;
            // A point at the same height as the reference is hidden too.
            if (height_at(r, p.x[a], yr) && yr >= p.y[a]) want[a] = 0;
        }
        projection::TESTTOP(p.x, p.y, p.pen, p.n(), r.x, r.y, r.n());
        ASSERT_EQ(p.pen, want) << "terrain " << terrain;
    }
}

TEST(HorizonReference, VisiblePointsLieAboveThePreviousHorizon) {
    std::mt19937 gen(7);
    for (int terrain = 0; terrain < 200; ++terrain) {
        projection::Horizon h;
        int checked = 0;
        for (int k = 0; k < 12; ++k) {
            Line l = random_line(gen, 50 + static_cast<int>(gen() % 100), false);
            for (float& y : l.y) y += static_cast<float>(k);  // farther lines rise a little
            // HIDDEN replaces the horizon, so the one that the line was tested against is copied
            // first.
            const Line before{{h.XH().begin(), h.XH().end()}, {h.YH().begin(), h.YH().end()}, {}};
            ASSERT_TRUE(step(h, l));
            // The first line has no horizon before it to compare with.
            if (k == 0) continue;
            for (int j = 0; j < l.n(); ++j) {
                const auto a = static_cast<std::size_t>(j);
                float yr = 0;
                if (l.pen[a] == 0 || !height_at(before, l.x[a], yr)) continue;
                // Strictly below, since a point level with the horizon is hidden.
                ASSERT_LT(yr, l.y[a]) << "terrain " << terrain << " line " << k << " point " << j;
                ++checked;
            }
        }
        // Without this the test would pass even if no point had been compared.
        EXPECT_GT(checked, 0);
    }
}

}  // namespace
