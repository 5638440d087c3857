// The worker pool's own cost: 2,000 items of a fixed computation (about
// 100 microseconds each, like a row of a presort), handed out in 20 runs of
// 100 as an estimation's levels are, against the same runs of items taken
// by plain threads, started for each run, from one counter. The two times
// should be close at every thread count; a gap is the pool's hand-over.
//
// The computation is either one chain of dependent steps, which leaves
// most of a core idle, or 64 independent lanes of float steps side by side,
// which keep a core's vector units as busy as a presort's search does. The
// second shows what the machine gives eight such threads at once: a core
// shared with another thread, or a machine shared with other work, makes
// each item slower on eight threads than on one, whatever the pool does.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "frame/workers.hpp"

namespace {

constexpr int kItems = 2000, kRuns = 20, kChainSteps = 60000, kLaneSteps = 20000;

enum Kind { kChain = 0, kLanes = 1 };

double chain() {
    double x = 1;
    for (int i = 0; i < kChainSteps; ++i) x = x * 1.0000001 + 1e-9;
    return x;
}

double lanes() {
    float x[64];
    for (int k = 0; k < 64; ++k) x[k] = 1.0f + static_cast<float>(k) * 1.0e-3f;
    for (int i = 0; i < kLaneSteps; ++i)
        for (float& v : x) v = v * 0.9999f + 1.0e-4f;
    double sum = 0;
    for (const float v : x) sum += v;
    return sum;
}

double compute(int kind) { return kind == kLanes ? lanes() : chain(); }

std::string label(int threads, int kind, const char* how) {
    return std::to_string(threads) + " threads, " + (kind == kLanes ? "64 lanes" : "one chain") + ", " + how;
}

void BM_PoolItems(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0)), kind = static_cast<int>(state.range(1));
    frame::WorkerPool pool(threads);
    std::vector<double> out(kItems);
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            const std::int64_t first = static_cast<std::int64_t>(r) * (kItems / kRuns);
            pool.run(
                kItems / kRuns, [](std::int64_t, int) { return true; },
                [&](std::int64_t i, int, int) { out[static_cast<std::size_t>(first + i)] = compute(kind); },
                [](std::int64_t, int) {});
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(label(threads, kind, "the worker pool"));
}

void BM_PlainThreads(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0)), kind = static_cast<int>(state.range(1));
    std::vector<double> out(kItems);
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            const int first = r * (kItems / kRuns), end = first + kItems / kRuns;
            std::atomic<int> next{first};
            std::vector<std::jthread> pool;
            for (int t = 0; t < threads; ++t)
                pool.emplace_back([&] {
                    for (int i = next++; i < end; i = next++) out[static_cast<std::size_t>(i)] = compute(kind);
                });
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(label(threads, kind, "one counter"));
}

}  // namespace

BENCHMARK(BM_PoolItems)
    ->ArgsProduct({{1, 2, 4, 8}, {kChain, kLanes}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainThreads)
    ->ArgsProduct({{1, 2, 4, 8}, {kChain, kLanes}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
