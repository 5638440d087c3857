// Time of one direction of a variogram run: the turn into the direction's
// frame, the sort along it and the pair search with the lag sums, for
// 10,000 and 100,000 points at the same density (1,000 x 1,000 x 100 units
// per 10,000 points), in a horizontal and an inclined direction, and the
// pairs found per second by the 100,000-point search on 1 to 8 threads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "frame/workers.hpp"
#include "variogram/engine.hpp"

namespace {

void direction_search(benchmark::State& state, std::int32_t n, bool inclined, int threads) {
    const float side = 1000.0f * std::sqrt(static_cast<float>(n) / 10000.0f);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xy(0.0f, side), z(0.0f, 100.0f), v(0.0f, 5.0f);
    variogram::Points src(n), pts(n);
    for (std::int32_t i = 0; i < n; ++i) {
        src.X[i] = xy(rng);
        src.Y[i] = xy(rng);
        src.Z[i] = z(rng);
        src.V[i] = v(rng);
        src.RCK[i] = 1;
    }
    src.N = n;

    variogram::SearchSettings s;
    for (auto& row : s.MATCH) row.fill(true);
    s.rotation = 15.0f;
    variogram::Direction dir;
    dir.ANG = 35.0f;
    dir.DIP = inclined ? 30.0f : 0.0f;
    dir.TILT = 0.0f;
    dir.CLASS = 10.0f;
    dir.KLAG = 10;
    dir.XWIN = 22.5f;
    dir.XBAND = 20.0f;
    dir.ZWIN = 10.0f;
    dir.ZBAND = 5.0f;
    const variogram::Limits lim = variogram::setup_direction(dir);
    variogram::LagSums sums;
    frame::WorkerPool pool(threads);
    variogram::SearchBuffers buffers;
    std::int64_t pairs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pts = src;  // the run restores the points before every direction
        sums.clear();
        state.ResumeTiming();
        variogram::search_direction(pts, dir, lim, s, sums, 1, nullptr, &pool, &buffers);
        benchmark::ClobberMemory();
        pairs = 0;
        for (int k = 1; k <= variogram::kMaxLags; ++k) pairs += sums.lag(1, k).ICUM;
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["pairs/s"] =
        benchmark::Counter(static_cast<double>(pairs) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(n) + (inclined ? " points, inclined, " : " points, horizontal, ") +
                   std::to_string(threads) + (threads == 1 ? " thread" : " threads"));
}

void BM_DirectionPairSearch(benchmark::State& state) {
    direction_search(state, static_cast<std::int32_t>(state.range(0)), state.range(1) != 0, 1);
}

void BM_PairSearchThreads(benchmark::State& state) {
    direction_search(state, 100000, false, static_cast<int>(state.range(0)));
}

}  // namespace

BENCHMARK(BM_DirectionPairSearch)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairSearchThreads)->DenseRange(1, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
