/*
 * Tests contour::SIMFLT, which reduces a polyline to fewer of its own points. Both tests go
 * through thin(), which hands the routine output arrays as long as the input and cuts them to the
 * count it returns. The first test compares fixed lines with exact results and checks that a
 * closed square stays closed. The second matches the output of random lines back to input indices
 * and measures how far the dropped points lie from the chords.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "contour/thin.hpp"

namespace {

struct Line {
    std::vector<double> x, y;
};

Line thin(const Line& in) {
    const int n = static_cast<int>(in.x.size());
    Line out{std::vector<double>(in.x.size()), std::vector<double>(in.y.size())};
    // Starting at -1 makes a call that leaves the count unset fail the check for 0 or more.
    int nout = -1;
    contour::SIMFLT(in.x, in.y, n, out.x, out.y, nout);
    EXPECT_GE(nout, 0);
    EXPECT_LE(nout, n);
    out.x.resize(static_cast<std::size_t>(nout));
    out.y.resize(static_cast<std::size_t>(nout));
    return out;
}

TEST(Simflt, KeepsTheEndsAndThePointsOffTheChord) {
    Line straight;
    for (int k = 0; k < 1000; ++k) straight.x.push_back(0.37 * k), straight.y.push_back(2 * 0.37 * k + 1);
    Line square;  // closed, its first point repeated at the end
    for (int k = 0; k < 40; ++k) {
        // Ten points a side, each corner belonging to the side that starts there: k = 23 gives
        // side 2 and s = 3, so the point (7, 10).
        const double s = k % 10;
        const int side = k / 10;
        square.x.push_back(side == 0 ? s : side == 1 ? 10 : side == 2 ? 10 - s : 0);
        square.y.push_back(side == 0 ? 0 : side == 1 ? s : side == 2 ? 10 : 10 - s);
    }
    square.x.push_back(0), square.y.push_back(0);

    const struct {
        const char* name;
        Line in, out;
    } cases[] = {
        {"no point", {}, {}},
        {"one point", {{3}, {4}}, {{3}, {4}}},
        {"two points", {{3, 3.1}, {4, 4}}, {{3, 3.1}, {4, 4}}},
        {"a straight line gives its ends", straight, {{0, 0.37 * 999}, {1, 2 * 0.37 * 999 + 1}}},
        {"0.25 from the chord is dropped", {{0, 5, 10}, {0, 0.25, 0}}, {{0, 10}, {0, 0}}},
        {"0.2500001 from the chord is kept", {{0, 5, 10}, {0, 0.2500001, 0}}, {{0, 5, 10}, {0, 0.2500001, 0}}},
        {"a chord back onto the anchor counts 9999: the point after the anchor stays",
         {{0, 0.1, 0, 0.2}, {0, 0, 0, 0}},
         {{0, 0.1, 0.2}, {0, 0, 0}}},
        {"near the line behind the anchor is dropped", {{0, -1, 10}, {0, 0.1, 0}}, {{0, 10}, {0, 0}}},
        {"a turn further than 0.25 is kept", {{0, 5, 10, 15}, {0, 0, 1, 2}}, {{0, 5, 15}, {0, 0, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Line got = thin(c.in);
        // Compared exactly, without a tolerance, because retained points must be input points and
        // not recomputed ones.
        EXPECT_EQ(got.x, c.out.x);
        EXPECT_EQ(got.y, c.out.y);
    }

    const Line loop = thin(square);
    // First and last point coincide, so a result of two points would have collapsed the square to
    // nothing.
    ASSERT_GE(loop.x.size(), 3u);
    EXPECT_LT(loop.x.size(), square.x.size());
    EXPECT_EQ(loop.x.front(), loop.x.back());
    EXPECT_EQ(loop.y.front(), loop.y.back());
}

// On wiggly lines: the output is a subsequence of the input with both ends,
// and every dropped point lies within 0.25 of the line through the two
// retained points around it.
TEST(Simflt, DroppedPointsLieNearTheRetainedSegment) {
    std::mt19937 rng(9);
    std::normal_distribution<double> step(0.0, 0.4);
    for (int trial = 0; trial < 50; ++trial) {
        Line in{{0}, {0}};
        // The mean step in x is 0.5 with a spread of 0.4, so the line drifts right but sometimes
        // turns back.
        for (int k = 1; k < 300; ++k) in.x.push_back(in.x.back() + 0.5 + step(rng)), in.y.push_back(in.y.back() + step(rng));
        const Line out = thin(in);
        ASSERT_GE(out.x.size(), 2u);
        std::vector<std::size_t> kept;
        std::size_t k = 0;
        // k is not reset between output points and moves past each match, so the matched indices
        // must strictly increase.
        for (std::size_t o = 0; o < out.x.size(); ++o, ++k) {
            while (k < in.x.size() && (in.x[k] != out.x[o] || in.y[k] != out.y[o])) ++k;
            ASSERT_LT(k, in.x.size()) << "output point " << o << " is not a later input point";
            kept.push_back(k);
        }
        EXPECT_EQ(kept.front(), 0u);
        EXPECT_EQ(kept.back(), in.x.size() - 1);
        for (std::size_t r = 0; r + 1 < kept.size(); ++r) {
            const std::size_t a = kept[r], b = kept[r + 1];
            const double ex = in.x[b] - in.x[a], ey = in.y[b] - in.y[a], L = std::sqrt(ex * ex + ey * ey);
            for (std::size_t m = a + 1; m < b; ++m) {
                // Cross product over chord length gives the signed distance. For a chord (0,0) to
                // (10,0) and the point (5,0.25) it is (5*0 - 10*0.25) / 10 = -0.25, which still
                // passes. Rounding to float first absorbs a double-precision excess far below the
                // 4-byte step.
                const double d = ((in.x[m] - in.x[a]) * ey - ex * (in.y[m] - in.y[a])) / L;
                EXPECT_LE(std::fabs(static_cast<float>(d)), 0.25) << "trial " << trial << " point " << m;
            }
        }
    }
}

}  // namespace
