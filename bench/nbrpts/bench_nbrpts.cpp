// The point presort's engine on 1,000,000 clustered composites in a model of
// 200 x 200 x 50 blocks of 10 x 10 x 5: loading from the drill-hole
// database, the bucket grid with the key sort, and the nearest and sector
// searches around 20,000 of the points as targets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "presort/point_files.hpp"
#include "presort/point_presort.hpp"
#include "../common/clustered_composites.hpp"

namespace {

// Times the stages of the point presort separately. load() fills a PointStore from the generated
// drill-hole database, and loaded() keeps one store with its grid built for the grid and search
// benchmarks to share. The searches take their targets from the stored points themselves and send
// results to a sink that only counts. Search settings are passed beside the store, so one search
// benchmark leaves none behind for the next.
constexpr int kNcol = 200, kNrow = 200, kNlev = 50;
constexpr float kXs = 10, kYs = 10, kZs = 5;
constexpr int kHoles = 10000, kPerHole = 100;  // 1,000,000 composites
constexpr float kRange = 60;
constexpr int kTargets = 20000;

bench::ClusteredComposites& database() {
    static bench::ClusteredComposites db(kHoles, kPerHole);
    return db;
}

std::unique_ptr<presort::PointStore> load() {
    database();
    auto st = std::make_unique<presort::PointStore>(presort::kMaxPoints, kHoles);
    presort::PointLoadInput in;
    in.nlabels = 1;
    in.hole_count = kHoles;
    in.model.lo = {0, 0, 0};
    in.model.hi = {kNcol * kXs, kNrow * kYs, kNlev * kZs};
    // The extents reach one unit further than the search range on each side of the model, so x
    // runs from -61 to 2061 and z from -61 to 311. They become the window of the context before
    // the load starts.
    for (int a = 0; a < 3; ++a) {
        in.extents.lo[a] = in.model.lo[a] - kRange - 1.0f;
        in.extents.hi[a] = in.model.hi[a] + kRange + 1.0f;
    }
    st->ctx.window = in.extents;
    auto& ch = fortio::channels();
    ch.open_direct(7, "NBRPTS401.TMP", fortio::Status::Replace, presort::validation_point_recl(0));
    ch.open_direct(13, "NBRPTS401_DH.TMP", fortio::Status::Replace, presort::ValidationHoleRec::kSize);
    const auto r = presort::PREP3D_NBP(*st, in);
    // A short load would make the rates wrong, since they are worked out from the constants and
    // not from this count.
    if (r.count != kHoles * kPerHole) std::abort();
    // Units 3 and 4 are closed together with the two opened above, leaving all four free for the
    // next load.
    for (int u : {3, 4, 7, 13}) ch.close(u);
    return st;
}

// Loads and grids the store on the first call only; callers do this before their timed loop.
presort::PointStore& loaded() {
    static std::unique_ptr<presort::PointStore> st = [] {
        auto s = load();
        s->build_grid(kRange);
        return s;
    }();
    return *st;
}

// Adds the length of each entry plus one, so an entry of 24 adds 25 and an empty one adds 1.
struct CountingSink : presort::EntrySink {
    std::int64_t values = 0;
    void entry(std::span<const std::int32_t> p) override { values += 1 + static_cast<std::int64_t>(p.size()); }
};

void BM_Load(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(load());
    state.SetItemsProcessed(state.iterations() * kHoles * kPerHole);
}

void BM_GridAndKeySort(benchmark::State& state) {
    presort::PointStore& st = loaded();
    for (auto _ : state) st.build_grid(kRange);
    state.SetItemsProcessed(state.iterations() * st.stored());
}

// Every 50th point as a target, its own hole left out.
void search(benchmark::State& state, bool nearest) {
    presort::PointStore& st = loaded();
    presort::PointSearchSettings s;
    s.MAXPTHOLE = 4;
    CountingSink sink;
    presort::PointQuery q;
    q.RANGE = kRange;
    q.ISECTPT = nearest ? 24 : 4;
    q.NOSAMEDH = 1;
    for (auto _ : state)
        for (int t = 0; t < kTargets; ++t) {
            // Point numbers start at 1, so the targets are 1, 51, 101 and so on up to 1 + 50 *
            // 19999 = 999951, inside the 1,000,000 loaded.
            const presort::Point p = st.ctx.point(1 + 50 * t);
            q.x = p.x, q.y = p.y, q.z = p.z, q.hole = p.hole;
            benchmark::DoNotOptimize(nearest ? presort::CLOSE_NBP(st, s, q, sink) : presort::SECT3_NBP(st, s, q, sink));
        }
    state.SetItemsProcessed(state.iterations() * kTargets);
    // The tally runs over all iterations; dividing gives the values for one round of targets.
    state.counters["values"] = static_cast<double>(sink.values) / static_cast<double>(state.iterations());
}

void BM_NearestSearch(benchmark::State& state) { search(state, true); }
void BM_SectorSearch(benchmark::State& state) { search(state, false); }

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GridAndKeySort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectorSearch)->Unit(benchmark::kMillisecond);

}  // namespace
