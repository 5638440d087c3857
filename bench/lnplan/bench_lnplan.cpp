// LNPLAN's rock-outline work file from a triangle file of 200,000
// triangles (closed solids of three codes over a 2000 x 2000 x 250 model,
// in random order) cut at 50 levels, after a copy of 100 polylines of 100
// points, beside the level cut alone over the same 50 levels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "programs/lnplan/polyline_source.hpp"
#include "sections/triangle_cut.hpp"
#include "support/polygon_builder.hpp"
#include "support/scratch_dir.hpp"
#include "support/triangle_builder.hpp"

namespace {

// Writes a triangle file and a polyline file into a scratch directory once, then times two jobs
// over them. One is MAKEANRKP, which takes both files; the other calls DOTRIANGINT directly for
// each level. Both report levels per second, so the difference shows what the work around the
// cutting costs.
constexpr int kLevels = 50;
constexpr int kOut = 6, kIn = 3;

struct Files {
    support::ScratchDir dir;
    lnplan::OutlineCut cut;
    Files() {
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::vector<sections::TriangleRec> tris;
        // Whole solids are added until the count is reached, so the last one may overshoot.
        while (tris.size() < 200'000) {
            const auto s = support::star_solid(1 + static_cast<int>(tris.size() % 3),
                                               {200 + 1600 * u(rng), 200 + 1600 * u(rng), 125}, 60 + 140 * u(rng), 50,
                                               100, rng);
            tris.insert(tris.end(), s.begin(), s.end());
        }
        // Trimming before the shuffle takes the surplus from the last solid alone; after it,
        // triangles would go missing at random from many solids.
        tris.resize(200'000);
        std::shuffle(tris.begin(), tris.end(), rng);
        support::write_triangles("BENCH.TRI", tris);

        support::PolygonText t;
        for (int k = 0; k < 100; ++k) {
            const auto ring = support::star_polygon(rng, 100, 1000, 1000, 100, 900);
            // The first two values rise by 2.5 per polygon and stay 10 apart, from 0 and 10 up to
            // 247.5 and 257.5.
            t.polygon(2.5 * k, 2.5 * k + 10, 1 + k % 3, static_cast<long>(ring.size()));
            for (const auto& p : ring) t.point(p[0], p[1]);
        }
        t.write("POLY.RKP");

        cut.SHOWOUTLINES[0] = 1;
        cut.TRIFILE[0] = "BENCH.TRI";
        cut.first_level = 1, cut.last_level = kLevels;
        // 50 levels of bench 5 cover the full height of 250, with the solids centred at 125.
        cut.width = 2000, cut.height = 2000, cut.bench = 5;
    }
};

Files& files() {
    static Files f;
    return f;
}

void BM_MakeOutlines(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        // Reopened in each iteration so that the copy starts from the first record again.
        fortio::channels().open_text(kIn, "POLY.RKP", fortio::Status::Old);
        lnplan::MAKEANRKP(kIn, "POLY.RKP", f.cut, kOut, 1);
        // Frees the channel, which the next iteration and the other benchmark use again.
        fortio::channels().close(kOut);
    }
    state.counters["levels/s"] = benchmark::Counter(kLevels * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LevelCutAlone(benchmark::State& state) {
    const Files& f = files();
    for (auto _ : state) {
        fortio::channels().open_text(kOut, "CUT.TMP", fortio::Status::Scratch);
        for (int j = 1; j <= kLevels; ++j) {
            // The base 0 and height 5 repeat the bench set in Files; change them together or the
            // two benchmarks cut at different heights.
            const float z = lnplan::level_middle(0, 5, j);
            sections::DOTRIANGINT(0.1f, z, kOut, f.cut.width, f.cut.height, 0, 0, 0, "BENCH.TRI", z, z);
        }
        fortio::channels().close(kOut);
    }
    state.counters["levels/s"] = benchmark::Counter(kLevels * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LevelCutAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeOutlines)->Unit(benchmark::kMillisecond);

}  // namespace
