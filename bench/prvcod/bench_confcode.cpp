// The confidence-code search and rules over 1,000,000 points spread over a
// 2000 x 2000 x 250 model: blocks per second at 16, 32 and 64 kept points,
// with the rules as stated (every triple through INLIMIT) and with the
// shared distances; and the rules alone on kept lists of points scattered
// around the centre, most of which pass late or not at all.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "confcode/points.hpp"
#include "confcode/search.hpp"

namespace {

// Times the confidence-code search with its rules, then the rules alone, each in a literal and a
// shared-distance variant. run() draws random block centres and searches the one point table that
// points() builds on first use, while rules_alone() skips the search and feeds prepared lists
// straight to the rules. Within each pair both variants start from the same seeds and limits, so
// they work through the same input and their rates can be compared.
constexpr float kRange = 60;

const confcode::PointTable& points() {
    // The lambda runs once, on the first call, so later benchmarks reuse the million points and
    // their grid.
    static const confcode::PointTable t = [] {
        confcode::PointTable p;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(0.0f, 2000.0f), z(0.0f, 250.0f);
        for (int i = 0; i < 1'000'000; ++i) {
            const float px = x(rng), py = x(rng), pz = z(rng);
            // The plan position is passed twice, just as run() sets lx and ly equal to X and Y.
            p.add(px, py, pz, px, py);
        }
        presort::Window box;
        // The box reaches one search range beyond the points on each side, so a search around a
        // centre at the model's edge still lies inside it: x runs from -60 to 2,060.
        box.lo = {-kRange, -kRange, -kRange};
        box.hi = {2000 + kRange, 2000 + kRange, 250 + kRange};
        p.build_grid(box, kRange);
        return p;
    }();
    return t;
}

void run(benchmark::State& state, bool literal) {
    const int nmax = static_cast<int>(state.range(0));
    confcode::Searcher s(points());
    s.literal_rules = literal;
    confcode::Limits lim;
    lim.RINT = {25, 40, 80};
    lim.REXT = {3, 6, 10};
    // Reseeding on each call gives both variants the same sequence of centres. The three draws per
    // block are inside the timed loop, so both pay for them equally.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(0.0f, 2000.0f), z(0.0f, 250.0f);
    std::int64_t blocks = 0;
    for (auto _ : state) {
        confcode::Centre c;
        c.X = c.lx = x(rng);
        c.Y = c.ly = x(rng);
        c.Z = z(rng);
        int code = 0;
        s.CLOSE_PC(c, nmax, kRange, lim, code);
        benchmark::DoNotOptimize(code);
        ++blocks;
    }
    state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate);
}

void BM_LiteralRules(benchmark::State& state) { run(state, true); }
void BM_SharedRules(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_LiteralRules)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharedRules)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

void rules_alone(benchmark::State& state, bool literal) {
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> off(-50.0f, 50.0f);
    // The lists are made before timing and used in turn, so the result does not hang on one lucky
    // layout; iteration 65 returns to the first list.
    constexpr int kSets = 64;
    std::vector<std::vector<float>> xs(kSets), ys(kSets);
    for (int k = 0; k < kSets; ++k)
        for (int i = 0; i < n; ++i) xs[k].push_back(off(rng)), ys[k].push_back(off(rng));
    confcode::Limits lim;
    lim.RINT = {10, 15, 20};
    lim.REXT = {1, 2, 3};
    // One object serves all iterations, so anything it keeps between calls is not set up anew for
    // each list.
    confcode::Rules rules;
    std::int64_t blocks = 0;
    for (auto _ : state) {
        const auto k = static_cast<std::size_t>(blocks % kSets);
        int code = 0;
        if (literal)
            confcode::assigncat_literal(xs[k], ys[k], n, lim, code);
        else
            rules.ASSIGNCAT(xs[k], ys[k], n, lim, code);
        benchmark::DoNotOptimize(code);
        ++blocks;
    }
    state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate);
}
void BM_LiteralRulesAlone(benchmark::State& state) { rules_alone(state, true); }
void BM_SharedRulesAlone(benchmark::State& state) { rules_alone(state, false); }
BENCHMARK(BM_LiteralRulesAlone)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharedRulesAlone)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
