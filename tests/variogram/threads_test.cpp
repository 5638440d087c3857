// The pair search gives the same lag sums, bit for bit, on any number of
// threads: 10,000 random points, three directions, every kind, with and
// without listed rock pairs, and a search stopped part way; the sort along
// the direction gives the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "frame/workers.hpp"
#include "variogram/engine.hpp"

namespace {

using namespace variogram;

Points random_points(std::int32_t n) {
    std::mt19937 rng(2712);
    std::uniform_real_distribution<float> xy(0.0f, 1000.0f), z(0.0f, 100.0f), v(0.0f, 5.0f);
    std::uniform_int_distribution<int> rock(1, 3);
    Points p(n);
    for (std::int32_t i = 0; i < n; ++i) {
        p.X[i] = xy(rng);
        p.Y[i] = xy(rng);
        p.Z[i] = z(rng);
        p.V[i] = v(rng);
        p.RCK[i] = rock(rng);
    }
    p.N = n;
    return p;
}

std::vector<Direction> three_directions() {
    Direction a, b, c;
    a.ANG = 0, a.CLASS = 10, a.KLAG = 10, a.XWIN = 22.5f, a.XBAND = 30, a.ZWIN = 10, a.ZBAND = 10;
    b.ANG = 60, b.DIP = 20, b.CLASS = 8, b.KLAG = 12, b.XWIN = 30, b.XBAND = 40, b.ZWIN = 15, b.ZBAND = 5;
    c.ANG = 135, c.TILT = 10, c.CLASS = 10, c.KLAG = 8;  // windows wide open
    return {a, b, c};
}

// Cancels at the `at`-th progress step.
struct StopAt : Progress {
    int at = -1, steps = 0;
    bool step(int) override { return ++steps == at; }
};

struct Outcome {
    std::vector<LagSums::Lags> lags;
    std::vector<SearchResult> results;
};

Outcome search(const Points& src, const SearchSettings& s, std::int32_t ivtype, int threads, int stop_at) {
    frame::WorkerPool pool(threads);
    LagSums sums(ivtype);
    Outcome out;
    int d = 0;
    for (Direction dir : three_directions()) {
        ++d;
        Points pts = src;
        const Limits lim = setup_direction(dir);
        StopAt progress;
        progress.at = stop_at;
        out.results.push_back(search_direction(pts, dir, lim, s, sums, d, &progress, &pool));
        out.lags.push_back(sums.direction(d));
    }
    return out;
}

TEST(PairSearchThreads, SameSumsForAnyThreadCount) {
    const Points pts = random_points(10000);
    SearchSettings every;
    for (auto& row : every.MATCH) row.fill(true);
    SearchSettings listed;  // rock 1 with 1 and 2, rock 3 with 3
    listed.MATCH[0][0] = listed.MATCH[0][1] = listed.MATCH[1][0] = listed.MATCH[2][2] = true;
    for (const SearchSettings* s : {&every, &listed})
        for (std::int32_t ivtype : {0, kRelative, kCorrelogram})
            for (int stop_at : {-1, ivtype == 0 ? 37 : -1}) {
                const Outcome one = search(pts, *s, ivtype, 1, stop_at);
                std::int64_t pairs = 0;
                for (const auto& lags : one.lags)
                    for (const auto& l : lags) pairs += l.ICUM;
                EXPECT_GT(pairs, 10000);
                for (int threads : {2, 7}) {
                    const Outcome t = search(pts, *s, ivtype, threads, stop_at);
                    EXPECT_EQ(t.results, one.results);
                    for (std::size_t d = 0; d < one.lags.size(); ++d)
                        EXPECT_EQ(std::memcmp(&t.lags[d], &one.lags[d], sizeof(LagSums::Lags)), 0)
                            << "direction " << d + 1 << ", kind " << ivtype << ", " << threads << " threads";
                }
            }
}

TEST(PairSearchThreads, TheSortOnThreadsKeepsQsortvOrder) {
    // Many equal keys, so that the order of equal keys shows; the
    // companions carry the original places.
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> key(0, 3000);
    const std::int32_t n = 300000;
    Points a(n);
    for (std::int32_t k = 0; k < n; ++k) {
        a.Y[k] = 0.5f * static_cast<float>(key(rng)) - 700.0f;
        a.X[k] = static_cast<float>(k);
        a.Z[k] = static_cast<float>(-k);
        a.V[k] = static_cast<float>(k % 17);
        a.RCK[k] = k;
    }
    a.N = n;
    Points b = a;
    sort_along_direction(a);
    frame::WorkerPool pool(5);
    sort_along_direction(b, &pool);
    EXPECT_TRUE(std::is_sorted(a.Y.begin(), a.Y.end()));
    EXPECT_EQ(a.Y, b.Y);
    EXPECT_EQ(a.X, b.X);
    EXPECT_EQ(a.Z, b.Z);
    EXPECT_EQ(a.V, b.V);
    EXPECT_EQ(a.RCK, b.RCK);
}

TEST(PairSearchThreads, TheSortOnThreadsKeepsQsortvOrderForEveryRunOfKeys) {
    // Ranges long enough for partitions made by several threads at once;
    // keys all equal, in order, in reverse order, of two values, and
    // falling then rising (a middle key at the far end of a range).
    struct Case {
        const char* name;
        float (*key)(std::int32_t k, std::int32_t n);
    } cases[] = {
        {"all equal", [](std::int32_t, std::int32_t) { return 4.0f; }},
        {"ascending", [](std::int32_t k, std::int32_t) { return static_cast<float>(k); }},
        {"descending", [](std::int32_t k, std::int32_t) { return static_cast<float>(-k); }},
        {"two values", [](std::int32_t k, std::int32_t) { return static_cast<float>((k * 7919) % 3 == 0); }},
        {"valley", [](std::int32_t k, std::int32_t n) { return static_cast<float>(std::abs(2 * k - n)); }},
    };
    const std::int32_t n = 90001;
    for (const Case& c : cases) {
        Points a(n);
        for (std::int32_t k = 0; k < n; ++k) {
            a.Y[k] = c.key(k, n);
            a.X[k] = static_cast<float>(k);
            a.RCK[k] = k;
        }
        a.N = n;
        Points b = a;
        sort_along_direction(a);
        for (int threads : {2, 7}) {
            Points t = b;
            frame::WorkerPool pool(threads);
            sort_along_direction(t, &pool);
            EXPECT_EQ(t.Y, a.Y) << c.name << ", " << threads << " threads";
            EXPECT_EQ(t.X, a.X) << c.name << ", " << threads << " threads";
            EXPECT_EQ(t.RCK, a.RCK) << c.name << ", " << threads << " threads";
        }
    }
}

}  // namespace
