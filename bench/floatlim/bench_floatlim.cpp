// The floating cone on generated deposits of n x n columns and 10 levels
// (one seam per level): the main cone run with the apex chosen by the scan
// of every cell against the priority structure, for n = 50 to 400; and a
// whole FLOATLIM run (packing included) on 2048 x 2048 columns of 10 seams.
//
//   build/bin/bench_floatlim                     wall time
//   bench/floatlim/callgrind.sh                  instruction counts
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "pitlimits/apex_queue.hpp"
#include "programs/floatlim/floatlim_run.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "../common/timed_run.hpp"
#include "deposit.hpp"

namespace {

using support::BlockModel;

constexpr float kSlope = 45;

struct Folder {
    BlockModel model;
    std::unique_ptr<support::SeamProject> prj;
};
Folder& folder(int n) {
    // The channel table outlives the folders, whose removal closes channels.
    fortio::channels();
    static std::map<int, std::unique_ptr<Folder>> folders;
    auto& f = folders[n];
    if (!f) {
        folders.clear();  // one project folder at a time: it is the working directory
        auto made = std::make_unique<Folder>();
        made->model = floatlim_bench::deposit(n, n, 10, 12345u + static_cast<unsigned>(n), n * n / 400 + 3);
        made->prj = support::block_project(made->model, support::cone_record(kSlope, 99, "Floating cone"));
        return *(folders[n] = std::move(made));
    }
    return *f;
}

// One main cone run; `queue` chooses the apexes through the priority structure.
[[gnu::noinline]] int main_run(support::ConeRig& rig, bool queue) {
    auto& e = *rig.engine;
    rig.start_run();
    pitlimits::ApexQueue q(e, rig.model);
    if (queue) q.rebuild();
    int mined = 0;
    for (;;) {
        std::int32_t r = 0, c = 0;
        if (queue) q.top(r, c);
        else e.NEXTAPEXX(r, c);
        if (r == 0) break;
        mined += e.cone(r, c);
        if (queue)
            for (const auto& [i, j] : e.changed()) q.touch(i, j);
    }
    return mined;
}

void BM_MainRun(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool queue = state.range(1) != 0;
    Folder& f = folder(n);
    int mined = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fortio::channels().close_all();
        support::ConeRig rig(f.model, kSlope);
        state.ResumeTiming();
        mined = main_run(rig, queue);
    }
    state.counters["cones"] = mined;
    state.SetLabel(queue ? "priority structure" : "scan");
}
BENCHMARK(BM_MainRun)
    ->ArgsProduct({{50, 100, 200, 400}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_Program2048(benchmark::State& state) {
    Folder& f = folder(2048);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove("G101.CND");
        std::filesystem::remove("G101.CNP");
        // Nobody to answer: the run needs no window of its own (the program
        // takes TF= and stays interactive).
        platform::kit().set_backend(platform::make_unattended_backend());
        state.ResumeTiming();
        bench::timed(+[](int argc, char** argv) { return floatlim::MAIN__(argc, argv); }, "floatlim");
    }
    (void)f;
}
BENCHMARK(BM_Program2048)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
