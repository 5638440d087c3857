// The block presort's engine on 1,000,000 clustered composites and a model
// of 200 x 200 x 50 blocks of 10 x 10 x 5: point load from the drill-hole
// database, bucket grid with the key sort, and the sector and nearest
// searches over one level of 40,000 blocks. Then whole `nbrbl` runs, in this
// process, on the project of 100 x 100 x 20 blocks with 8,000 composites
// (nearest 24) that the estimation benchmark presorts, with 1, 2, 4 and 8
// threads: blocks per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "frame/workers.hpp"
#include "presort/grid.hpp"
#include "presort/loader.hpp"
#include "presort/point_files.hpp"
#include "presort/search.hpp"
#include "programs/nbrbl/nbrbl_driver.hpp"
#include "../common/clustered_composites.hpp"
#include "../common/presort_project.hpp"
#include "../common/timed_run.hpp"

namespace {

// Times the block presort in stages, then as a whole program. load() fills a Context through two
// direct-access files, and loaded() keeps one such context with its grid built, which the grid,
// single-thread and threaded search benchmarks share. The searches report through CountingSink,
// which tallies output instead of keeping it. As the shared context also holds search settings,
// the search benchmarks set MAXPTHOLE on it before their timed loops. The whole-program benchmark
// works from a project folder on disk and leaves the shared context alone.
constexpr int kNcol = 200, kNrow = 200, kNlev = 50;
constexpr float kXs = 10, kYs = 10, kZs = 5;
constexpr int kHoles = 10000, kPerHole = 100;  // 1,000,000 composites
constexpr float kRange = 60;

bench::ClusteredComposites& database() {
    static bench::ClusteredComposites db(kHoles, kPerHole);
    return db;
}

// The model box is widened by the search range on all sides, so the window takes in composites
// outside the model that edge blocks can still reach. In x it runs from -60 to 200 * 10 + 60 =
// 2060, in z from -60 to 50 * 5 + 60 = 310.
presort::Window model_window() {
    presort::Window w;
    w.lo = {-kRange, -kRange, -kRange};
    w.hi = {kNcol * kXs + kRange, kNrow * kYs + kRange, kNlev * kZs + kRange};
    return w;
}

// The database has to exist before PREP3D_NB runs, hence the call whose result is dropped. Units 7
// and 13 are opened here for the point and hole records. Units 3 and 4 are closed along with them,
// so a repeated load starts with all four free.
std::unique_ptr<presort::Context> load() {
    database();
    auto ctx = std::make_unique<presort::Context>(presort::kMaxPoints, kHoles);
    ctx->window = model_window();
    auto& ch = fortio::channels();
    ch.open_direct(7, "NBRBL401.TMP", fortio::Status::Replace, presort::point_recl(0));
    ch.open_direct(13, "NBRBL401_DH.TMP", fortio::Status::Replace, presort::HoleRec::kSize);
    presort::LoadInput in;
    in.nlabels = 1;
    in.hole_count = kHoles;
    in.IL2 = kNlev;
    const auto r = presort::PREP3D_NB(*ctx, in);
    // The rates are computed from kHoles * kPerHole, not from the count returned, so a load that
    // kept fewer points would report a false speed.
    if (r.NPTS != kHoles * kPerHole) std::abort();
    ch.close(7);
    ch.close(13);
    ch.close(3);
    ch.close(4);
    return ctx;
}

// The static initialiser runs once, in whichever benchmark asks first. Callers fetch the context
// ahead of their timed loop, so this cost stays out of their figures. The grid is built for
// kRange, the same range the queries use.
presort::Context& loaded() {
    static std::unique_ptr<presort::Context> ctx = [] {
        auto c = load();
        presort::build_grid(*c, kRange);
        return c;
    }();
    return *ctx;
}

// An entry counts as its length plus one: a span of 16 adds 17, and an empty one still adds 1.
struct CountingSink : presort::EntrySink {
    std::int64_t values = 0;
    void entry(std::span<const std::int32_t> p) override { values += 1 + static_cast<std::int64_t>(p.size()); }
};

void BM_Load(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(load());
    state.SetItemsProcessed(state.iterations() * kHoles * kPerHole);
}

void BM_GridAndKeySort(benchmark::State& state) {
    presort::Context& ctx = loaded();
    // The range is the one loaded() used, so the searches can still run on this context
    // afterwards.
    for (auto _ : state) presort::build_grid(ctx, kRange);
    state.SetItemsProcessed(state.iterations() * ctx.stored());
}

// One level (25 of 50) of the model, every block searched.
void search_level(benchmark::State& state, bool nearest) {
    presort::Context& ctx = loaded();
    ctx.settings.MAXPTHOLE = 4;
    CountingSink sink;
    presort::BlockQuery q;
    q.RANGE = kRange;
    // One field carries the point limit for both searches: 16 for the nearest search, 4 for the
    // sector search.
    q.ISECTPT = nearest ? 16 : 4;
    q.xsize = kXs;
    q.ysize = kYs;
    q.zsize = kZs;
    for (auto _ : state) {
        for (int r = 1; r <= kNrow; ++r)
            for (int c = 1; c <= kNcol; ++c) {
                // Queries sit at block centres, with columns and rows counted from 1: column 1
                // gives x = 5, column 200 gives 1995, and level 25 gives z = 122.5.
                q.x = (static_cast<float>(c) - 0.5f) * kXs;
                q.y = (static_cast<float>(r) - 0.5f) * kYs;
                q.z = (25.0f - 0.5f) * kZs;
                benchmark::DoNotOptimize(nearest ? presort::CLOSE_NB(ctx, q, sink) : presort::SECT3_NB(ctx, q, sink));
            }
    }
    state.SetItemsProcessed(state.iterations() * kNrow * kNcol);
    // The sink keeps adding over all iterations, so the division gives the values for one pass
    // over the level.
    state.counters["values"] = static_cast<double>(sink.values) / static_cast<double>(state.iterations());
}

void BM_SectorSearchLevel(benchmark::State& state) { search_level(state, false); }
void BM_NearestSearchLevel(benchmark::State& state) { search_level(state, true); }

// The same level, nearest 24, its rows searched on the worker pool with
// 1, 2, 4 and 8 threads, each with its own search tables: blocks per second.
void BM_NearestSearchLevelThreads(benchmark::State& state) {
    presort::Context& ctx = loaded();
    ctx.settings.MAXPTHOLE = 4;
    frame::WorkerPool pool(static_cast<int>(state.range(0)));
    // The context converts to one SearchWork, which the vector copies for each thread. The worker
    // number w picks both the tables and the sink, so threads share the context but not what they
    // write to.
    std::vector<presort::SearchWork> work(static_cast<std::size_t>(pool.threads()), ctx);
    std::vector<CountingSink> sinks(static_cast<std::size_t>(pool.threads()));
    presort::BlockQuery q;
    q.RANGE = kRange;
    q.ISECTPT = 24;
    for (auto _ : state) {
        pool.run(
            kNrow, [](std::int64_t, int) { return true; },
            [&](std::int64_t i, int, int w) {
                // Each row takes its own copy of the query, because the coordinates are
                // overwritten per block and a shared q would be a data race.
                presort::BlockQuery bq = q;
                for (int c = 1; c <= kNcol; ++c) {
                    bq.x = (static_cast<float>(c) - 0.5f) * kXs;
                    // The row index starts at 0 here, hence + 0.5 where the columns use - 0.5: i =
                    // 0 gives y = 5, the same as row 1 in search_level.
                    bq.y = (static_cast<float>(i) + 0.5f) * kYs;
                    bq.z = (25.0f - 0.5f) * kZs;
                    benchmark::DoNotOptimize(presort::CLOSE_NB(ctx, work[static_cast<std::size_t>(w)], bq,
                                                               sinks[static_cast<std::size_t>(w)]));
                }
            },
            [](std::int64_t, int) {});
    }
    state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kNrow * kNcol,
                                                    benchmark::Counter::kIsRate);
}

// Whole presort runs on the estimation benchmark's project, in a folder of
// their own, with STRATIVA_THREADS set to the argument.
void BM_PresortProgram(benchmark::State& state) {
    namespace fs = std::filesystem;
    // The working directory belongs to the whole process, so it is remembered here and put back
    // after the runs.
    const fs::path back = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / "strativa-bench-nbrbl-project";
    fs::create_directories(dir);
    fs::current_path(dir);
    // Written once, for the first thread count; later ones reuse the files. The directory change
    // above must come first so that the project lands in dir.
    static const bool written = [] {
        bench::write_presort_project();
        return true;
    }();
    (void)written;
    ::setenv("STRATIVA_THREADS", std::to_string(state.range(0)).c_str(), 1);
    for (auto _ : state) bench::timed(nbrbl::NBRBL, "nbrbl");
    ::unsetenv("STRATIVA_THREADS");
    fs::current_path(back);
    state.counters["blocks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * bench::kProjectBlocks, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GridAndKeySort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SectorSearchLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestSearchLevel)->Unit(benchmark::kMillisecond);
// Wall time is used because the work is done on pool threads, which the main thread's CPU time
// would not include.
BENCHMARK(BM_NearestSearchLevelThreads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PresortProgram)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
