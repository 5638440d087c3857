// The plan polygon set of ARAMRK: 10,000 polygons of 500 points over a
// 20 km square, asked for 100,000 interval centres, by the grid index and
// by testing every row (the same answers); points per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

#include "fortio/channels.hpp"
#include "programs/aramrk/plan_polygons.hpp"
#include "support/polygon_builder.hpp"

namespace {

// Polygons go out as text and come back through the program's own load, so the queries work on
// rows read from a file. The seed is fixed, so a rebuilt set draws the same random sequence.
struct Set {
    aramrk::PlanPolygons polygons;
    std::vector<std::array<double, 3>> points;
    Set() {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> at(0, 20000), size(50, 400), z(0, 400);
        support::PolygonText t;
        for (int p = 0; p < 10000; ++p) {
            const auto ring = support::star_polygon(rng, 500, at(rng), at(rng), size(rng) * 0.5, size(rng));
            // The count in the header comes from the ring itself, so it agrees with the points
            // that follow; the third value runs from 0 to 89 and starts again.
            t.polygon(z(rng), z(rng), static_cast<double>(p % 90), static_cast<long>(ring.size()));
            for (const auto& q : ring) t.point(q[0], q[1]);
        }
        const auto file = std::filesystem::temp_directory_path() / "BENCH_ARAMRK.RKP";
        t.write(file.string());
        geom::Mat3 m{}, minv{};
        geom::ROTMAT(0, 0, 0, 1, 1, 1, m, minv);
        polygons.load(fortio::channels().open_text(23, file.string(), fortio::Status::Old), "BENCH", 0, 0, 0, m);
        fortio::channels().close(23, true);
        // Drawn from the same generator after the polygons, so a change to their number or size
        // moves the query points too.
        for (int k = 0; k < 100000; ++k) points.push_back({at(rng), at(rng), z(rng)});
    }
};
// Built on first use, before the caller's timed loop, then shared, so both benchmarks answer the
// same points.
Set& set() {
    static Set s;
    return s;
}

void BM_Indexed(benchmark::State& state) {
    Set& s = set();
    for (auto _ : state)
        for (const auto& p : s.points) benchmark::DoNotOptimize(s.polygons.query(p[0], p[1], p[2]));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.points.size()));
}

void BM_EveryRow(benchmark::State& state) {
    Set& s = set();
    for (auto _ : state)
        for (const auto& p : s.points) benchmark::DoNotOptimize(s.polygons.query_every_row(p[0], p[1], p[2]));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.points.size()));
}

}  // namespace

BENCHMARK(BM_Indexed)->Unit(benchmark::kMillisecond);
// One iteration is already 100,000 points against 10,000 polygons, up to 1,000,000,000 row tests.
BENCHMARK(BM_EveryRow)->Unit(benchmark::kMillisecond)->Iterations(1);
