// NBRGD over 1,000,000 random points on a 2048 x 2048 grid of 1 x 1 cells,
// 16 points (nearest; per octant, lowered to 6), range 3: the whole program, grid
// nodes per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "programs/nbrgd/nbrgd_answers.hpp"
#include "programs/nbrgd/nbrgd_run.hpp"
#include "support/answers_builder.hpp"
#include "support/points2d_builder.hpp"
#include "support/project_builder.hpp"

namespace {

// Runs NBRGD in-process on a generated project and reports grid nodes per second. The project
// folder and its points are made once and serve both IOPT values, while the answer file is
// rewritten for each before the timed loop.
constexpr int kGrid = 2048;

store::Project surface_project() {
    store::Project p = support::grid_project(kGrid, kGrid, 1, 1, 1, 1);
    p.ITYPE = 2;
    return p;
}

// The folder member is initialised before the constructor body runs, so the project is in place
// when NBRGD.TMP is written. The fixed seed gives the same points on each run, and all of them
// carry the value 100.
struct Project {
    support::ProjectFolder folder{surface_project()};
    Project() {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(0.0f, static_cast<float>(kGrid));
        std::vector<support::Point2d> pts(1'000'000);
        for (auto& p : pts) p = {u(rng), u(rng), 100.0f};
        support::write_points2d("NBRGD.TMP", pts);
    }
};

void BM_Nbrgd(benchmark::State& state) {
    static Project project;
    frame::AnswerRecord a(nbrgd::nbrgd_answers());
    a.set_pointer(1);
    a.set_int("IOPT", static_cast<int>(state.range(0)));
    a.set_int("ISECTPT", 16);  // the octant search takes 6 of them per sector
    a.set_real("RANGE", 3.0f);
    // The window spans columns and rows 1 to 2048, the full grid, which is what the nodes/s
    // counter multiplies out.
    a.set_int("IC1", 1), a.set_int("IC2", kGrid), a.set_int("IR1", 1), a.set_int("IR2", kGrid);
    a.set_int("MODTYPE", 1);
    support::write_answer_set("NBRGD.ANS", {a});
    std::string name = "nbrgd";
    std::vector<char*> argv{name.data()};
    for (auto _ : state) benchmark::DoNotOptimize(nbrgd::NBRGD(1, argv.data()));
    state.counters["nodes/s"] =
        benchmark::Counter(double(kGrid) * kGrid * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Nbrgd)->Arg(1)->Arg(2)->ArgName("IOPT")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
