// The worker pool's own cost: 2,000 items of a fixed computation (about
// 100 microseconds each, like a row of a presort), handed out in 20 runs of
// 100 as an estimation's levels are, against the same runs of items taken
// by plain threads, started for each run, from one counter. The two times
// should be close at every thread count; a gap is the pool's hand-over.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "frame/workers.hpp"

namespace {

constexpr int kItems = 2000, kRuns = 20, kSteps = 60000;

double compute(int steps) {
    double x = 1;
    for (int i = 0; i < steps; ++i) x = x * 1.0000001 + 1e-9;
    return x;
}

void BM_PoolItems(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    frame::WorkerPool pool(threads);
    std::vector<double> out(kItems);
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            const std::int64_t first = static_cast<std::int64_t>(r) * (kItems / kRuns);
            pool.run(
                kItems / kRuns, [](std::int64_t, int) { return true; },
                [&](std::int64_t i, int, int) { out[static_cast<std::size_t>(first + i)] = compute(kSteps); },
                [](std::int64_t, int) {});
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::to_string(threads) + " threads, the worker pool");
}

void BM_PlainThreads(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    std::vector<double> out(kItems);
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            const int first = r * (kItems / kRuns), end = first + kItems / kRuns;
            std::atomic<int> next{first};
            std::vector<std::jthread> pool;
            for (int t = 0; t < threads; ++t)
                pool.emplace_back([&] {
                    for (int i = next++; i < end; i = next++) out[static_cast<std::size_t>(i)] = compute(kSteps);
                });
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::to_string(threads) + " threads, one counter");
}

}  // namespace

BENCHMARK(BM_PoolItems)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainThreads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
