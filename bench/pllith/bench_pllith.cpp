// One plan polygon of 20,000 vertices over a window of 1000 x 1000 blocks
// on 20 levels: the literal INPOLY loop against the row-crossing fill,
// blocks per second. The literal loop runs one level of the window (the
// levels are alike; all 20 take minutes).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "rockmodel/plan_fill.hpp"
#include "store/polygon.hpp"
#include "support/polygon_builder.hpp"

namespace {

constexpr int kSide = 1000, kLevels = 20;
constexpr float kSize = 10;

struct Setup {
    store::PolygonStore store;
    rockmodel::BlockWindow window{1, kSide, 1, kSide};
    Setup() {
        std::mt19937 rng(3);
        const auto ring = support::star_polygon(rng, 20000, 5000, 5000, 2000, 5000);
        std::vector<double> xs, ys;
        for (const auto& v : ring) xs.push_back(v[0]), ys.push_back(v[1]);
        std::array<double, 4> box{};
        store.set_local(xs, ys, box);
    }
};

void BM_Literal(benchmark::State& state) {
    static Setup s;
    rockmodel::WindowRows rows;
    for (auto _ : state) {
        rows.hold(kSide, 1, kSide, 1);
        rockmodel::fill_literal(s.store.polygon(), rows, s.window, kSize, kSize, 7, true);
        benchmark::DoNotOptimize(rows.values().data());
    }
    state.counters["blocks/s"] = benchmark::Counter(double(kSide) * kSide * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Literal)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Fast(benchmark::State& state) {
    static Setup s;
    rockmodel::WindowRows rows;
    rockmodel::PlanFill fill;
    for (auto _ : state) {
        fill.prepare(s.store.polygon(), s.window, kSize);
        for (int l = 1; l <= kLevels; ++l) {
            rows.hold(kSide, 1, kSide, 1);
            fill.apply(s.store.polygon(), rows, kSize, 7, true);
        }
        benchmark::DoNotOptimize(rows.values().data());
    }
    state.counters["blocks/s"] = benchmark::Counter(double(kSide) * kSide * kLevels * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Fast)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
