// A triangle file of 200,000 triangles (closed solids of three codes over a
// 2000 x 2000 x 250 model) cut at 50 levels: reading and cutting the file,
// and chaining the segments with the plain scan and with the index of ends
// (triangles in random order, as drawings give them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "sections/triangle_cut.hpp"
#include "support/scratch_dir.hpp"
#include "support/triangle_builder.hpp"

namespace {

constexpr int kLevels = 50;

struct Cuts {
    support::ScratchDir dir;
    std::vector<std::vector<sections::Segment>> levels;
    Cuts() {
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::vector<sections::TriangleRec> tris;
        while (tris.size() < 200'000) {
            const auto s = support::star_solid(1 + static_cast<int>(tris.size() % 3),
                                               {200 + 1600 * u(rng), 200 + 1600 * u(rng), 125}, 60 + 140 * u(rng), 50,
                                               100, rng);
            tris.insert(tris.end(), s.begin(), s.end());
        }
        tris.resize(200'000);
        // Files written from drawings hold their triangles in no mesh order.
        std::shuffle(tris.begin(), tris.end(), rng);
        support::write_triangles("BENCH.TRI", tris);
        for (int l = 0; l < kLevels; ++l) {
            const double z = 2.5 + 5.0 * l;
            levels.emplace_back();
            sections::cut_triangles("BENCH.TRI", {0, 0, z}, {0, 2000, z}, {2000, 2000, z}, {2000, 0, z},
                                    levels.back());
        }
    }
};

Cuts& cuts() {
    static Cuts c;
    return c;
}

void BM_CutFile(benchmark::State& state) {
    cuts();
    std::vector<sections::Segment> segs;
    for (auto _ : state)
        sections::cut_triangles("BENCH.TRI", {0, 0, 125}, {0, 2000, 125}, {2000, 2000, 125}, {2000, 0, 125}, segs);
    state.counters["triangles/s"] = benchmark::Counter(200'000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void chain(benchmark::State& state, bool scan) {
    const Cuts& c = cuts();
    double segments = 0;
    for (auto _ : state)
        for (const auto& segs : c.levels) {
            benchmark::DoNotOptimize(scan ? sections::chain_segments_scan(segs, 0.25f)
                                          : sections::chain_segments(segs, 0.25f));
            segments += static_cast<double>(segs.size());
        }
    state.counters["segments/s"] = benchmark::Counter(segments, benchmark::Counter::kIsRate);
}
void BM_ChainScan(benchmark::State& state) { chain(state, true); }
void BM_ChainIndexed(benchmark::State& state) { chain(state, false); }

BENCHMARK(BM_CutFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ChainIndexed)->Unit(benchmark::kMillisecond);

}  // namespace
