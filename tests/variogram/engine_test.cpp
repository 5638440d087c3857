// The variogram engine on small fixtures whose pairs and lag values can be
// worked out by hand: sort, bound search, direction set-up, window and lag
// tests, the three kinds of lag statistics and the data statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "point_list.hpp"
#include "variogram/engine.hpp"

namespace {

using variogram::Direction;
using variogram::LagSums;
using variogram::Points;
using variogram::SearchSettings;

using variogram::test::make_points;
using variogram::test::P;

// Opens the whole rock table, so that geometry and lag limits alone decide which pairs count. The
// default kind 0 is the ordinary variogram.
SearchSettings all_match(std::int32_t ivtype = 0) {
    SearchSettings s;
    for (auto& row : s.MATCH) row.fill(true);
    s.IVTYPE = ivtype;
    return s;
}

// Direction along local north, horizontal, windows wide open.
Direction north(float cls, std::int32_t klag) {
    Direction d;
    d.ANG = 0;
    d.DIP = 0;
    d.CLASS = cls;
    d.KLAG = klag;
    // 90 lies above the 89.9 limit, so setup_direction replaces slope and band and admits across
    // distances up to L.
    d.XWIN = 90;
    d.ZWIN = 90;
    return d;
}

// Runs direction 1 and returns its lag table.
variogram::LagTable run(Points& pts, Direction dir, const SearchSettings& s) {
    // The sums must be built for the same kind as the search settings, since the kind decides what
    // is accumulated and how lag_results turns it into statistics.
    LagSums sums(s.IVTYPE);
    // Has to run before the search, because it also corrects the direction itself, such as a KLAG
    // above 25. dir is a copy, so the caller's direction stays as it was. The points are passed by
    // reference, and the tests here build a new set for a second run.
    const variogram::Limits lim = variogram::setup_direction(dir);
    EXPECT_EQ(variogram::search_direction(pts, dir, lim, s, sums, 1), variogram::SearchResult::Done);
    return variogram::lag_results(sums, 1);
}

// 10 points 1 apart along local north, value = north coordinate.
std::vector<P> transect(float (*value)(int)) {
    // The even spacing makes the counts easy to derive: a separation of h occurs 10 - h times, and
    // with CLASS 1 it falls into lag h + 1, which is row h of the table.
    std::vector<P> ps;
    for (int i = 0; i < 10; ++i) ps.push_back({0.0f, static_cast<float>(i), 0.0f, value(i)});
    return ps;
}

// Pins down that the sort is not stable. A stable one would give the companions the order 2, 4, 1,
// 3; here the exchange of the outer entries leaves 4, 2, 3, 1.
TEST(Qsortv, EqualKeysKeepTheOrderTheExchangesLeave) {
    // Worked by hand: the first pass exchanges entries 1 and 4 only.
    std::vector<float> key{2, 1, 2, 1};
    std::vector<std::int32_t> c1{1, 2, 3, 4};
    std::vector<float> c2{10, 20, 30, 40}, c3{-1, -2, -3, -4};
    std::vector<std::int32_t> c4{100, 200, 300, 400};
    variogram::QSORTV(key.data(), c1.data(), c2.data(), c3.data(), c4.data(), 4);
    EXPECT_EQ(key, (std::vector<float>{1, 1, 2, 2}));
    EXPECT_EQ(c1, (std::vector<std::int32_t>{4, 2, 3, 1}));
    EXPECT_EQ(c2, (std::vector<float>{40, 20, 30, 10}));
    EXPECT_EQ(c3, (std::vector<float>{-4, -2, -3, -1}));
    EXPECT_EQ(c4, (std::vector<std::int32_t>{400, 200, 300, 100}));
}

TEST(Qsortv, SortsLargeInputsAndCarriesCompanionsAsRawWords) {
    std::mt19937 rng(11);
    // 51 different keys spread over up to 100000 entries give long runs of equals. Multiples of
    // 0.5 are exact in float, so the keys can be compared with ==.
    std::uniform_int_distribution<int> few(0, 50);  // many equal keys
    for (int n : {0, 1, 2, 3, 17, 1000, 100000}) {
        std::vector<float> key(static_cast<std::size_t>(n)), orig;
        std::vector<std::int32_t> id(key.size());
        std::vector<float> nan_words(key.size()), c3(key.size());
        std::vector<std::int32_t> c4(key.size());
        for (int i = 0; i < n; ++i) {
            key[i] = static_cast<float>(few(rng)) * 0.5f;
            id[i] = i;
            // A signalling-NaN bit pattern must come through unchanged.
            std::uint32_t w = 0x7F800001u + static_cast<std::uint32_t>(i);
            // The bits are copied with memcpy because passing a signalling NaN through a float
            // register may quiet it. They are also compared as integers further down, since a NaN
            // is not equal even to itself.
            std::memcpy(&nan_words[i], &w, 4);
            c3[i] = static_cast<float>(i);
            c4[i] = -i;
        }
        orig = key;
        variogram::QSORTV(key.data(), id.data(), nan_words.data(), c3.data(), c4.data(), n);
        for (int i = 1; i < n; ++i) ASSERT_LE(key[i - 1], key[i]) << n;
        // Ordered keys alone would not show a lost or doubled entry. The ids must form a
        // permutation, and each id then tells which original row its key and companions must have
        // come from.
        std::vector<bool> seen(key.size());
        for (int i = 0; i < n; ++i) {
            const int k = id[i];
            ASSERT_FALSE(seen[k]);
            seen[k] = true;
            EXPECT_EQ(key[i], orig[k]);
            std::uint32_t w;
            std::memcpy(&w, &nan_words[i], 4);
            EXPECT_EQ(w, 0x7F800001u + static_cast<std::uint32_t>(k));
            EXPECT_EQ(c3[i], static_cast<float>(k));
            EXPECT_EQ(c4[i], -k);
        }
    }
}

// Ordered input is the classic bad case for a quicksort that takes its pivot from an end: time
// grows with the square of n. The keys are distinct, so one order is correct and checking id is
// enough. Reversed, the smallest key 1 sits at index n - 1 and must arrive at index 0.
TEST(Qsortv, SortedAndReversedInputs) {
    for (bool reversed : {false, true}) {
        const int n = 50000;
        std::vector<float> key(n), a(n), b(n);
        std::vector<std::int32_t> id(n), c(n);
        for (int i = 0; i < n; ++i) {
            key[i] = static_cast<float>(reversed ? n - i : i);
            id[i] = i;
        }
        variogram::QSORTV(key.data(), id.data(), a.data(), b.data(), c.data(), n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(id[i], reversed ? n - 1 - i : i);
    }
}

TEST(Binser, Bounds) {
    const std::vector<float> R{1, 2, 2, 3, 5};
    struct Case {
        std::int32_t I;
        float T;
        std::int32_t K;
    } cases[] = {
        {1, 0.5f, 0},  // R(1) > T
        {2, 1.5f, 0},  // R(2) > T
        {1, 5.0f, 5},  // R(N) <= T
        {3, 9.0f, 5},
        {1, 1.0f, 1},  // the start index itself
        {1, 2.0f, 3},  // the last of equal entries
        {2, 2.5f, 3},
        {1, 4.9f, 4},  // at most N - 1 when R(N) > T
        {4, 3.0f, 4},
        {5, 4.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(variogram::BINSER(R.data(), 5, c.I, c.T), c.K) << c.I << " " << c.T;
    std::vector<float> big(1001);
    // Integer division makes pairs of equal values: 0, 0, 1, 1 and so on up to a single 500.
    for (int i = 0; i < 1001; ++i) big[i] = static_cast<float>(i / 2);
    for (int I = 1; I <= 1001; I += 37)
        for (float T = -1; T < 502; T += 3.5f) {
            // The expected index comes from a plain scan that keeps the last match. For I = 1 and
            // T = 6, entries 13 and 14 hold 6, so the answer is 14; for I = 38 the start value is
            // already 18, so it is 0.
            std::int32_t want = 0;
            if (big[I - 1] > T)
                want = 0;
            else if (big[1000] <= T)
                want = 1001;
            else
                for (int k = I; k <= 1000; ++k)
                    if (big[k - 1] <= T) want = k;
            ASSERT_EQ(variogram::BINSER(big.data(), 1001, I, T), want) << I << " " << T;
        }
}

TEST(DirectionSetup, LimitsWindowsAndDownHoleOverrides) {
    // KLAG 30 exceeds the 25 lags of the table and is cut. L follows from the cut value: 25 x 10 =
    // 250, not 300.
    Direction d = north(10, 30);
    d.XWIN = 90;
    d.XBAND = 3;
    d.ZWIN = 89.9f;
    d.ZBAND = 2;
    variogram::Limits lim = variogram::setup_direction(d);
    EXPECT_EQ(d.KLAG, 25);  // stored back
    EXPECT_FLOAT_EQ(lim.min_distance, 0.1f);
    EXPECT_EQ(lim.L, 250.0f);
    EXPECT_EQ(lim.L2, 62500.0f);
    EXPECT_EQ(lim.x_slope, 1.0e20f);  // above 89.9: the whole width of L
    EXPECT_EQ(lim.x_band, 250.0f);
    EXPECT_EQ(lim.z_slope, std::tan(89.9f * 0.017453292f));  // 89.9 itself keeps its slope and band
    EXPECT_EQ(lim.z_band, 2.0f);
    EXPECT_TRUE(lim.usable);

    Direction h = north(5, 4);
    h.ANG = 45;
    h.DIP = 30;
    h.TILT = 12;
    h.XBAND = 7;
    h.ZBAND = 8;
    // The down-hole flag replaces bearing, plunge, windows and bands but keeps tilt and lag count.
    // What remains is a vertical direction with a very thin cone: at L = 5 x 4 = 20 the slope of
    // tan(0.01 degrees) allows about 0.0035 across.
    h.DOWNHOLE = 1;
    lim = variogram::setup_direction(h);
    EXPECT_EQ(h.ANG, 0.0f);
    EXPECT_EQ(h.DIP, 90.0f);
    EXPECT_EQ(h.TILT, 12.0f);
    EXPECT_EQ(h.XWIN, 0.01f);
    EXPECT_EQ(h.ZWIN, 0.01f);
    EXPECT_EQ(h.XBAND, 0.0f);
    EXPECT_EQ(h.ZBAND, 0.0f);
    EXPECT_EQ(h.KLAG, 4);
    EXPECT_EQ(lim.x_band, 0.0f);
    EXPECT_EQ(lim.x_slope, std::tan(0.01f * 0.017453292f));
}

// VAR[0] is the mean distance, VAR[1] the mean of tail minus head and VAR[2] half the mean squared
// difference. For h = 2 there are 8 pairs, each differing by 2, which gives -2 and 0.5 x 4 = 2.
// The average covers tails and heads: 0 to 7 has mean 3.5 and 2 to 9 has mean 5.5, together 4.5.
TEST(PairSearch, TransectOfLinearValues) {
    Points pts = make_points(transect([](int i) { return static_cast<float>(i); }));
    const variogram::LagTable t = run(pts, north(1, 5), all_match());
    EXPECT_EQ(t[0].ICUM, 0);  // lag 1: closer than 0.5
    for (int k = 2; k <= 5; ++k) {
        const auto& r = t[k - 1];
        const int h = k - 1;
        EXPECT_EQ(r.ICUM, 10 - h) << k;
        EXPECT_FLOAT_EQ(r.VAR[0], static_cast<float>(h));
        EXPECT_FLOAT_EQ(r.VAR[1], static_cast<float>(-h));  // tail minus head, values rise along the direction
        EXPECT_FLOAT_EQ(r.VAR[2], 0.5f * static_cast<float>(h * h));
        EXPECT_FLOAT_EQ(r.VAR[3], 0.5f * static_cast<float>(h * h));
        EXPECT_DOUBLE_EQ(r.average, 4.5);
    }
    EXPECT_EQ(t[5].ICUM, 0);  // beyond KLAG: computed from empty sums
}

// Seen southwards the northern point is the tail, so tail minus head becomes +1. The squared
// difference does not depend on the order and stays 0.5.
TEST(PairSearch, TheOppositeBearingReversesTheDrift) {
    Points pts = make_points(transect([](int i) { return static_cast<float>(i); }));
    Direction d = north(1, 3);
    d.ANG = 180;
    const variogram::LagTable t = run(pts, d, all_match());
    EXPECT_EQ(t[1].ICUM, 9);
    EXPECT_FLOAT_EQ(t[1].VAR[1], 1.0f);
    EXPECT_FLOAT_EQ(t[1].VAR[2], 0.5f);
}

// Points an odd number of steps apart differ by 1, giving 0.5 x 1; points two steps apart are
// equal, giving 0.
TEST(PairSearch, AlternatingValues) {
    Points pts = make_points(transect([](int i) { return static_cast<float>(i % 2); }));
    const variogram::LagTable t = run(pts, north(1, 3), all_match());
    EXPECT_EQ(t[1].ICUM, 9);
    EXPECT_FLOAT_EQ(t[1].VAR[2], 0.5f);
    EXPECT_EQ(t[2].ICUM, 8);
    EXPECT_EQ(t[2].VAR[2], 0.0f);
    EXPECT_EQ(t[2].VAR[3], 0.0f);
}

TEST(PairSearch, LagBoundaries) {
    // CLASS 10, KLAG 5: lag k holds [k - 1.5, k - 0.5) x 10; L = 50.
    struct Case {
        // The lag is the whole part of distance / 10 + 1.5: 14.99 gives 2 and 15 gives 3. 45 gives
        // 6, which is beyond KLAG 5, so the pair is dropped although it lies within L.
        float distance;
        int lag;  // 0: rejected
    } cases[] = {{4.99f, 1}, {5.0f, 2}, {14.99f, 2}, {15.0f, 3}, {44.99f, 5}, {45.0f, 0}, {50.0f, 0}, {50.5f, 0}};
    for (const Case& c : cases) {
        Points pts = make_points({{0, 0, 0, 1}, {0, c.distance, 0, 2}});
        const variogram::LagTable t = run(pts, north(10, 5), all_match());
        // Going through the whole table also catches a pair that lands in a second lag or beyond
        // KLAG.
        for (int k = 1; k <= 25; ++k) EXPECT_EQ(t[k - 1].ICUM, k == c.lag ? 1 : 0) << c.distance << " lag " << k;
    }
}

TEST(PairSearch, PointsWhoseCoordinatesAreNotNumbersFormNoPair) {
    // Such a point passes every window and distance comparison; it must not
    // reach the lag sums (a surface point file comes from outside).
    const float nan = std::nanf("");
    for (int axis = 0; axis < 3; ++axis)
        for (std::int32_t kind : {0, variogram::kRelative, variogram::kCorrelogram}) {
            P bad{0, 0.5f, 0, 7};
            (axis == 0 ? bad.x : axis == 1 ? bad.y : bad.z) = nan;
            // The bad point stands between two good ones, whose single pair at distance 1 must
            // still be found in lag 2. The total over the lags shows that the bad point added
            // nothing elsewhere.
            Points pts = make_points({{0, 0, 0, 1}, bad, {0, 1, 0, 3}});
            const variogram::LagTable t = run(pts, north(1, 5), all_match(kind));
            std::int64_t n = 0;
            for (const auto& r : t) n += r.ICUM;
            EXPECT_EQ(n, 1) << "axis " << axis << " kind " << kind;
            EXPECT_EQ(t[1].ICUM, 1) << "axis " << axis << " kind " << kind;
        }
}

// A distance of 0 is reported as the minimum distance 0.1 and falls into lag 1. The values 1 and 3
// give 0.5 x 4 = 2.
TEST(PairSearch, CoincidentPointsCountAtTheMinimumDistance) {
    Points pts = make_points({{3, 4, 5, 1}, {3, 4, 5, 3}});
    const variogram::LagTable t = run(pts, north(10, 5), all_match());
    EXPECT_EQ(t[0].ICUM, 1);
    EXPECT_FLOAT_EQ(t[0].VAR[0], 0.1f);
    EXPECT_FLOAT_EQ(t[0].VAR[2], 2.0f);
}

TEST(PairSearch, WindowEdgesAndBands) {
    // Primary window of half-angle 0 with band 2: across distance up to 2.
    struct Case {
        float dx, dz;
        bool accepted;
    } cases[] = {{2.0f, 0, true}, {2.001f, 0, false}, {-2.0f, 0, true}, {0, 1.5f, true}, {0, 1.501f, false},
                 {0, -1.5f, true}};
    for (const Case& c : cases) {
        Points pts = make_points({{0, 0, 0, 1}, {c.dx, 10, c.dz, 2}});
        // At 10 along, the distance is 10 to 10.2, which is lag 4 of width 4 and inside KLAG 6. A
        // missing pair can therefore only be due to the window.
        Direction d = north(4, 6);
        d.XWIN = 0;
        d.XBAND = 2;
        d.ZWIN = 0;
        d.ZBAND = 1.5f;
        const variogram::LagTable t = run(pts, d, all_match());
        std::int64_t n = 0;
        for (const auto& r : t) n += r.ICUM;
        EXPECT_EQ(n, c.accepted ? 1 : 0) << c.dx << " " << c.dz;
    }
    // Equal along-direction coordinates still pair, the band alone admitting them.
    Points side = make_points({{0, 5, 0, 1}, {1.5f, 5, 0, 2}, {-4, 5, 0, 3}});
    Direction d = north(1, 10);
    // With no distance along the direction the 45 degree slope contributes nothing. The across
    // distances are 1.5, 4 and 5.5, and the band of 2 admits the first.
    d.XWIN = 45;
    d.XBAND = 2;
    const variogram::LagTable t = run(side, d, all_match());
    std::int64_t n = 0;
    for (const auto& r : t) n += r.ICUM;
    EXPECT_EQ(n, 1);
    EXPECT_EQ(t[2].ICUM, 1);  // 1.5 apart: lag 3 of width 1 ([1.5, 2.5))
}

TEST(PairSearch, OpenWindowAcceptsEveryAcrossDistanceWithinL) {
    Points pts = make_points({{0, 0, 0, 1}, {19.9f, 0.1f, 0, 2}});
    // L is 20, so the window admits both 19.9 and 14.9 across despite the band of 0. The lag
    // decides: 19.9 / 10 + 1.5 is 3.49, past KLAG, and 14.9 gives 2.99, lag 2.
    Direction d = north(10, 2);
    d.XWIN = 90;
    d.XBAND = 0;
    EXPECT_EQ(run(pts, d, all_match())[2].ICUM, 0);  // 19.9 is lag 3 > KLAG 2
    Points pts2 = make_points({{0, 0, 0, 1}, {14.9f, 0.1f, 0, 2}});
    EXPECT_EQ(run(pts2, d, all_match())[1].ICUM, 1);
}

TEST(PairSearch, RockPairsCountInTheTableOrderOnly) {
    SearchSettings s;
    // Rows are tail codes and columns head codes, both counted from 1. The second point set needs
    // tail 5 with head 2, a different entry that is still closed.
    s.MATCH[2 - 1][5 - 1] = true;  // tail 2, head 5
    // Tail is the point earlier along the direction.
    Points fwd = make_points({{0, 0, 0, 1, 2}, {0, 3, 0, 2, 5}});
    EXPECT_EQ(run(fwd, north(1, 5), s)[3].ICUM, 1);
    Points back = make_points({{0, 0, 0, 1, 5}, {0, 3, 0, 2, 2}});
    EXPECT_EQ(run(back, north(1, 5), s)[3].ICUM, 0);
}

TEST(LagStatistics, OrdinaryPairOfOneAndThree) {
    Points pts = make_points({{0, 0, 0, 1}, {0, 2, 0, 3}});
    const auto r = run(pts, north(1, 5), all_match())[2];
    EXPECT_EQ(r.ICUM, 1);
    EXPECT_FLOAT_EQ(r.VAR[1], -2.0f);
    EXPECT_FLOAT_EQ(r.VAR[2], 2.0f);
    EXPECT_DOUBLE_EQ(r.average, 2.0);
}

TEST(LagStatistics, PairwiseRelative) {
    Points pts = make_points({{0, 0, 0, 1}, {0, 2, 0, 3}});
    const auto r = run(pts, north(1, 5), all_match(variogram::kRelative))[2];
    // The divisor is the square of the pair's mean, so values that sum to 0 would divide by zero;
    // this is why the next set loses its (-1, 1) pair.
    EXPECT_FLOAT_EQ(r.VAR[2], 0.5f);  // 4 / 2^2 / 2
    // A pair whose values sum to 0 is left out altogether.
    Points zero = make_points({{0, 0, 0, -1}, {0, 2, 0, 1}, {0, 4, 0, 3}});
    const auto t = run(zero, north(1, 5), all_match(variogram::kRelative));
    EXPECT_EQ(t[2].ICUM, 1);  // only (1, 3)
    EXPECT_EQ(t[4].ICUM, 1);  // (-1, 3)
    // In the ordinary kind the same pair counts.
    Points zero2 = make_points({{0, 0, 0, -1}, {0, 2, 0, 1}, {0, 4, 0, 3}});
    EXPECT_EQ(run(zero2, north(1, 5), all_match())[2].ICUM, 2);
}

// Heads are tails plus a constant, so the correlation in VAR[3] is 1 at every lag tested. Drift,
// VAR[2] and the average are reported as 0 for this kind.
TEST(LagStatistics, Correlogram) {
    Points pts = make_points(transect([](int i) { return static_cast<float>(i); }));
    const auto t = run(pts, north(1, 8), all_match(variogram::kCorrelogram));
    for (int k = 2; k <= 8; ++k) {
        const auto& r = t[k - 1];
        EXPECT_EQ(r.ICUM, 11 - k);
        EXPECT_FLOAT_EQ(r.VAR[0], static_cast<float>(k - 1));
        EXPECT_EQ(r.VAR[1], 0.0f);
        EXPECT_EQ(r.VAR[2], 0.0f);
        EXPECT_FLOAT_EQ(r.VAR[3], 1.0f);
        EXPECT_EQ(r.average, 0.0);
    }
    // Tail values all equal: no spread, the value is 0.
    Points flat = make_points({{0, 0, 0, 5}, {0, 1, 0, 1}, {0, 10, 0, 5}, {0, 11, 0, 7}});
    // Two pairs are 1 apart, (5, 1) and (5, 7). Their tails have zero spread, which would make the
    // correlation a division by zero; the pairs still count.
    const auto r = run(flat, north(1, 2), all_match(variogram::kCorrelogram))[1];
    EXPECT_EQ(r.ICUM, 2);
    EXPECT_EQ(r.VAR[3], 0.0f);
}

TEST(LagStatistics, PairCountsAreNotLimitedTo32Bits) {
    LagSums sums;
    for (int i = 0; i < 3; ++i) sums.add(32, 25, 1.0f, 3.0f, 24.0f);
    const auto t = variogram::lag_results(sums, 32);
    EXPECT_EQ(t[24].ICUM, 3);
    // Checked at compile time, since reaching such a count would take far too long: 100000 points
    // already form 4,999,950,000 pairs, more than 32 bits hold.
    static_assert(sizeof(LagSums::Lag::ICUM) == 8);
}

TEST(PairSearch, ZeroLagWidthLeavesTheLagsEmpty) {
    for (float cls : {0.0f, -2.0f}) {
        Points pts = make_points(transect([](int i) { return static_cast<float>(i); }));
        Direction d = north(cls, 5);
        variogram::Limits lim = variogram::setup_direction(d);
        // A width of 0 or less cannot be divided into lags. The search must then report Done
        // rather than Aborted, and the results must be plain zeros, not the outcome of 0 / 0.
        EXPECT_FALSE(lim.usable);
        LagSums sums;
        EXPECT_EQ(variogram::search_direction(pts, d, lim, all_match(), sums, 1), variogram::SearchResult::Done);
        for (const auto& r : variogram::lag_results(sums, 1)) {
            EXPECT_EQ(r.ICUM, 0);
            for (float v : r.VAR) EXPECT_EQ(v, 0.0f);
        }
    }
}

TEST(PairSearch, ProgressEveryHundredthPointAndAbort) {
    struct Recorder : variogram::Progress {
        std::vector<int> percents;
        int abort_at = -1;
        bool sorted = false, started = false;
        void sorting() override { sorted = true; }
        void search_started() override { started = true; }
        bool step(int percent) override {
            percents.push_back(percent);
            // Returning true asks the search to stop. The test is on the number of calls so far,
            // so the initial -1 lets it run to the end.
            return static_cast<int>(percents.size()) == abort_at;
        }
    };
    std::vector<P> ps;
    for (int i = 0; i < 250; ++i) ps.push_back({0, static_cast<float>(i), 0, 1});
    {
        Points pts = make_points(ps);
        Recorder rec;
        Direction d = north(1, 3);
        LagSums sums;
        EXPECT_EQ(variogram::search_direction(pts, d, variogram::setup_direction(d), all_match(), sums, 1, &rec),
                  variogram::SearchResult::Done);
        EXPECT_TRUE(rec.sorted && rec.started);
        // The last point has no later partner and is not stepped through. Percentages are cut to
        // whole numbers: 4 x 100 / 250 = 1.6 becomes 1, and 248 gives 99.
        ASSERT_EQ(rec.percents.size(), 124u);  // i = 2, 4, ..., 248 (step 250 / 100 = 2)
        EXPECT_EQ(rec.percents.front(), 0);    // 2 x 100 / 250
        EXPECT_EQ(rec.percents[1], 1);
        EXPECT_EQ(rec.percents.back(), 99);
        EXPECT_EQ(variogram::lag_results(sums, 1)[1].ICUM, 249);
    }
    {
        Points pts = make_points(ps);
        Recorder rec;
        rec.abort_at = 3;  // at i = 6
        Direction d = north(1, 3);
        LagSums sums;
        EXPECT_EQ(variogram::search_direction(pts, d, variogram::setup_direction(d), all_match(), sums, 1, &rec),
                  variogram::SearchResult::Aborted);
        EXPECT_EQ(rec.percents.size(), 3u);
        // The step comes before its point is searched, so the abort at point 6 keeps the sums of
        // points 1 to 5, each with one neighbour at distance 1.
        EXPECT_EQ(variogram::lag_results(sums, 1)[1].ICUM, 5);  // i = 1..5 searched
    }
    {
        // Fewer than 100 points: every point.
        Points pts = make_points({{0, 0, 0, 1}, {0, 1, 0, 1}, {0, 2, 0, 1}});
        Recorder rec;
        Direction d = north(1, 3);
        LagSums sums;
        variogram::search_direction(pts, d, variogram::setup_direction(d), all_match(), sums, 1, &rec);
        // Point 1 of 3 gives 33 and point 2 gives 66; the last point reports nothing here either.
        EXPECT_EQ(rec.percents, (std::vector<int>{33, 66}));
    }
}

// The divisor is n - 1: the squared deviations of 1, 2, 3 add up to 2, and 2 / 2 = 1. For 10 and
// 20 they add up to 50, divided by 1; the origin of 1000 shifts the mean from 15 to 1015 and
// leaves the spread alone.
TEST(DataStatistics, MeanAndSampleVariance) {
    const float v[] = {1, 2, 3};
    auto st = variogram::data_statistics(v, 3);
    EXPECT_EQ(st.mean, 2.0f);
    EXPECT_EQ(st.variance, 1.0f);
    // A topography surface: the origin elevation goes onto the mean only.
    const float w[] = {10, 20};
    st = variogram::data_statistics(w, 2, 1000.0);
    EXPECT_EQ(st.mean, 1015.0f);
    EXPECT_EQ(st.variance, 50.0f);
}

TEST(DirectionFrame, BearingPlungeTiltAndRake) {
    // A point 1 unit east and one 1 unit down, turned into a few frames.
    struct Case {
        // Each p has length 1, so a 1 in want means that the point lies exactly on that axis. With
        // bearing 120 and rotation 30 the direction points to 90, which is east.
        float ang, dip, tilt, rotation;
        std::int32_t tilttype;
        float p[3];     // local east, north, elevation
        float want[3];  // across, along, normal
    } cases[] = {
        {90, 0, 0, 0, 1, {1, 0, 0}, {0, 1, 0}},         // bearing east: east is along
        {0, 0, 0, 0, 1, {1, 0, 0}, {1, 0, 0}},
        {0, 90, 0, 0, 1, {0, 0, -1}, {0, 1, 0}},        // plunge 90: down is along
        {0, 30, 0, 0, 1, {0, 0.8660254f, -0.5f}, {0, 1, 0}},
        {120, 0, 0, 30, 1, {1, 0, 0}, {0, 1, 0}},       // the project rotation is taken off the bearing
        {0, 0, 90, 0, 1, {0, 0, 1}, {-1, 0, 0}},        // tilt turns the cross axes about the direction
        {0, 0, 90, 0, 2, {1, 0, 0}, {0, 1, 0}},         // rake turns the direction in its plane
    };
    for (const Case& c : cases) {
        Points pts = make_points({{c.p[0], c.p[1], c.p[2], 0}});
        Direction d;
        d.ANG = c.ang;
        d.DIP = c.dip;
        d.TILT = c.tilt;
        SearchSettings s;
        s.TILTTYPE = c.tilttype;
        s.rotation = c.rotation;
        // Overwrites the coordinates in place: X becomes across, Y along and Z normal to both. The
        // tolerance below absorbs the rounding of the sines and cosines.
        variogram::turn_to_direction(pts, d, s);
        EXPECT_NEAR(pts.X[0], c.want[0], 1e-6) << c.ang << " " << c.dip << " " << c.tilt;
        EXPECT_NEAR(pts.Y[0], c.want[1], 1e-6) << c.ang << " " << c.dip << " " << c.tilt;
        EXPECT_NEAR(pts.Z[0], c.want[2], 1e-6) << c.ang << " " << c.dip << " " << c.tilt;
    }
}

}  // namespace
