// The class rules: a case table of the coverage test and the class order,
// the shared-distance form against the rules as stated, and ZSORT.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "confcode/rules.hpp"

namespace {

using confcode::Limits;

// With all three classes given the same limits, a point set passes for every class or for none, so
// the rows built with this expect only 1 or 0.
Limits same_limits(float RI, float RE) {
    Limits l;
    l.RINT = {RI, RI, RI};
    l.REXT = {RE, RE, RE};
    return l;
}

// Lets the classes disagree. For a single point at distance 5, REXT {10, 3, 8} gives 3 and {10, 3,
// 4} gives 0: the first entry alone would admit the point, but it does not count while the second
// entry refuses it.
Limits limits(std::array<float, 3> RI, std::array<float, 3> RE) {
    Limits l;
    l.RINT = RI;
    l.REXT = RE;
    return l;
}

// The block centre is the origin of the offsets in p. The triangle rows turn on one length: (10,
// 0) to (-5, 9) is sqrt(306), about 17.49, and so is its mirror, while the third side is 18. RINT
// 20 therefore admits the triangle and 17.8 does not.
struct RuleCase {
    const char* what;
    std::vector<std::array<float, 2>> p;  // plan offsets, kept order
    Limits lim;
    int code;  // from a caller's 0
};

TEST(ConfcodeRules, CaseTable) {
    const std::vector<RuleCase> cases = {
        {"one point at exactly REXT fails", {{6, 8}}, same_limits(100, 10), 0},
        {"one point just inside REXT passes", {{6, 7.99f}}, same_limits(100, 10), 1},
        {"a pair is decided by its first point: far first fails", {{20, 0}, {-1, 0}}, same_limits(100, 10), 0},
        {"a pair is decided by its first point: near first passes", {{1, 0}, {-20, 0}}, same_limits(100, 10), 1},
        {"a close pair on either side of the centre is not tested as a pair", {{11, 0}, {-11, 0}},
         same_limits(100, 10), 0},
        {"a triangle around the centre with sides <= RINT passes", {{10, 0}, {-5, 9}, {-5, -9}},
         same_limits(20, 2), 1},
        {"the same triangle with one side longer than RINT fails", {{10, 0}, {-5, 9}, {-5, -9}},
         same_limits(17.8f, 2), 0},
        {"... unless its first point lies within REXT", {{10, 0}, {-5, 9}, {-5, -9}}, same_limits(17.8f, 10.5f),
         1},
        {"three points on a line through the centre: the side test passes", {{10, 0}, {-10, 0}, {5, 0}},
         same_limits(20, 2), 1},
        {"three points on a line 5 from the centre: area and sides fail", {{10, 5}, {-10, 5}, {5, 5}},
         same_limits(20, 2), 0},
        {"... the side test passes once REXT exceeds the line's distance", {{10, 5}, {-10, 5}, {5, 5}},
         same_limits(20, 6), 1},
        {"side 1-2 at exactly REXT from the centre fails (strict)", {{-10, 2}, {10, 2}, {0, 50}},
         same_limits(100, 2), 0},
        {"side 2-3 at exactly REXT from the centre passes (not strict)", {{0, 50}, {-10, 2}, {10, 2}},
         same_limits(100, 2), 1},
        {"side 1-3 at exactly REXT from the centre passes (not strict)", {{-10, 2}, {0, 50}, {10, 2}},
         same_limits(100, 2), 1},
        {"a side shorter than a distance to its ends fails", {{1, 2}, {0, 50}, {10, 2}}, same_limits(100, 2), 0},
        {"probable tighter than proven: possible gives 3", {{5, 0}}, limits({100, 100, 100}, {10, 3, 8}), 3},
        {"probable tighter than proven: nothing else leaves 0", {{5, 0}}, limits({100, 100, 100}, {10, 3, 4}), 0},
        {"probable without proven gives 2", {{5, 0}}, limits({100, 100, 100}, {3, 10, 10}), 2},
        {"a later triple passing is enough", {{10, 0}, {-5, 9}, {50, 50}, {-5, -9}}, same_limits(20, 2), 1},
        {"a first pair too far apart skips to the next", {{10, 0}, {50, 50}, {-5, 9}, {-5, -9}},
         same_limits(20, 2), 1},
    };
    // One object serves all rows, whose point counts differ, so anything it carried over from one
    // row to the next could show up as a wrong code.
    confcode::Rules fast;
    for (const RuleCase& c : cases) {
        std::vector<float> x, y;
        for (const auto& q : c.p) x.push_back(q[0]), y.push_back(q[1]);
        const int n = static_cast<int>(x.size());
        // Both forms write a code only when a class passes, so these must start at 0 for an
        // expected 0 to mean that nothing passed.
        int literal = 0, shared = 0;
        confcode::assigncat_literal(x, y, n, c.lim, literal);
        fast.ASSIGNCAT(x, y, n, c.lim, shared);
        EXPECT_EQ(literal, c.code) << c.what;
        EXPECT_EQ(shared, c.code) << c.what;
    }
}

// The only point is 50 away against a REXT of 10, and a single point forms neither pair nor
// triangle. The starting 7 is outside the codes 0 to 3, so an assigned code cannot be mistaken for
// an untouched one.
TEST(ConfcodeRules, NoPassLeavesTheCodeAsItCame) {
    const std::vector<float> x{50}, y{0};
    int code = 7;
    confcode::assigncat_literal(x, y, 1, same_limits(10, 10), code);
    EXPECT_EQ(code, 7);
    confcode::Rules fast;
    fast.ASSIGNCAT(x, y, 1, same_limits(10, 10), code);
    EXPECT_EQ(code, 7);
}

class SharedRules : public ::testing::TestWithParam<int> {};

// Random blocks: kept points scattered around the centre, limits drawn so
// that every code occurs; the shared form gives the literal codes.
TEST_P(SharedRules, EqualTheLiteralRulesOnRandomBlocks) {
    const int NMAX = GetParam();
    // The seed depends on the parameter alone, so a block number reported by a failure can be
    // reached again by rerunning the same instance.
    std::mt19937 rng(static_cast<unsigned>(NMAX) * 7919u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::array<int, 4> seen{};
    confcode::Rules fast;
    // Sized once for the largest block and reused. Entries from n on still hold points of earlier
    // blocks, so both forms must go by n and not by the vector size.
    std::vector<float> x(static_cast<std::size_t>(NMAX)), y(static_cast<std::size_t>(NMAX));
    for (int b = 0; b < 100000; ++b) {
        // The factor 0.9999 keeps the product below NMAX even if the draw rounds up to 1, so n
        // stays within 1 to NMAX: for 16 the product is at most 15.998, which gives 16.
        const int n = 1 + static_cast<int>(unit(rng) * static_cast<float>(NMAX) * 0.9999f);
        const float spread = 5.0f + unit(rng) * 95.0f;
        // Some blocks sit off to one side of their points.
        const float shift = unit(rng) < 0.3f ? spread * (unit(rng) + 0.5f) : 0.0f;
        // Some blocks take their points from a few vertical holes (shared
        // plan positions), some from a lattice (equal lengths and distances).
        const float copied = unit(rng) < 0.4f ? 0.8f : 0.0f;
        const bool lattice = unit(rng) < 0.2f;
        for (int k = 0; k < n; ++k) {
            const auto K = static_cast<std::size_t>(k);
            if (k > 0 && unit(rng) < copied) {
                // Picks an index from 0 to k - 1, so the copy comes from a point already set in
                // this block; the first point has none to copy, hence the test on k.
                const auto from = static_cast<std::size_t>(unit(rng) * static_cast<float>(k) * 0.9999f);
                x[K] = x[from], y[K] = y[from];
                continue;
            }
            x[K] = (unit(rng) * 2.0f - 1.0f) * spread + shift;
            y[K] = (unit(rng) * 2.0f - 1.0f) * spread;
            // Rounding to multiples of 5 makes exact ties common, for instance (15, 20) at
            // distance 25.
            if (lattice) x[K] = std::round(x[K] / 5.0f) * 5.0f, y[K] = std::round(y[K] / 5.0f) * 5.0f;
        }
        Limits lim;
        for (std::size_t a = 0; a < 3; ++a) {
            // Each class draws its limits independently, so a later class can be tighter than an
            // earlier one; codes 2 and 3 depend on such disagreement.
            lim.RINT[a] = unit(rng) * spread * 1.5f;
            lim.REXT[a] = unit(rng) * spread * 0.4f;
            // Limits are rounded too, so that lengths can equal them exactly and the strict and
            // non-strict comparisons are both exercised.
            if (lattice) lim.RINT[a] = std::round(lim.RINT[a] / 5.0f) * 5.0f, lim.REXT[a] = std::round(lim.REXT[a]);
        }
        int literal = 0, shared = 0;
        confcode::assigncat_literal(x, y, n, lim, literal);
        fast.ASSIGNCAT(x, y, n, lim, shared);
        ASSERT_EQ(shared, literal) << "block " << b << " n " << n;
        ++seen[static_cast<std::size_t>(literal)];
    }
    // Agreement alone would prove little if nearly all blocks gave the same code, so each code
    // must occur more than 100 times in the 100000 blocks. Changing the spreads or limits above
    // can break this check.
    for (int c = 0; c < 4; ++c) EXPECT_GT(seen[static_cast<std::size_t>(c)], 100) << "code " << c;
}

INSTANTIATE_TEST_SUITE_P(Nmax, SharedRules, ::testing::Values(16, 32, 64));

// LO and HI are 1-based and both bounds are inclusive. With ZC 2 and DZ 1 the window is 1 to 3, so
// LO stays at 1 and HI runs up to 4, the position of value 3. As neither end moves back, a caller
// has to take its centres in ascending order.
TEST(ConfcodeZsort, WindowsMoveForwardOnly) {
    const std::vector<float> Z{1, 2, 2, 3, 5, 8};
    const int N = 6;
    struct Case {
        const char* what;
        float ZC, DZ;
        // A fresh pass starts at LO 1 and HI 0, which is already an empty window; HI below LO
        // means empty on output as well.
        int LO, HI;          // in
        int lo, hi;          // out
    };
    const std::vector<Case> cases = {
        {"first window", 2.0f, 1.0f, 1, 0, 1, 4},
        {"both ends move forward", 5.0f, 1.0f, 1, 4, 5, 5},
        {"a lower centre moves neither end back", 1.0f, 0.5f, 5, 5, 5, 5},
        {"an empty window: HI stays below LO", 6.5f, 0.5f, 5, 5, 6, 5},
        {"the top beyond the values stops HI at N and LO at N + 1", 100.0f, 1.0f, 1, 0, 7, 6},
        {"LO past N stays, HI still moves", 9.0f, 1.0f, 7, 4, 7, 6},
        {"HI at N stays", 9.0f, 1.0f, 6, 6, 6, 6},
    };
    for (const Case& c : cases) {
        // ZSORT updates both ends in place, so it works on copies and the row keeps its inputs.
        int LO = c.LO, HI = c.HI;
        confcode::ZSORT(Z, c.ZC, LO, HI, N, c.DZ);
        EXPECT_EQ(LO, c.lo) << c.what;
        EXPECT_EQ(HI, c.hi) << c.what;
    }
}

}  // namespace
