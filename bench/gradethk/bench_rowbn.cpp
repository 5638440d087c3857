// ROWBN over 1,000,000 random points on a 2048 x 2048 grid of 1 x 1 cells,
// 16 points (nearest; per octant, lowered to 6), range 3: the whole
// program, grid nodes per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "point_grid.hpp"
#include "programs/rowbn/rowbn_run.hpp"
#include "support/answers_builder.hpp"

namespace {

constexpr int kGrid = 2048;

struct Project {
    support::ProjectFolder folder{bench::thickness_grid(kGrid)};
    Project() { bench::random_points(kGrid, 1'000'000, 3); }
};

void BM_Rowbn(benchmark::State& state) {
    static Project project;
    frame::AnswerRecord a(rowbn::rowbn_answers());
    a.set_pointer(1);
    a.set_int("IOPT", static_cast<int>(state.range(0)));
    a.set_int("ISECTPT", 16);
    a.set_real("RANGE", 3.0f);
    a.set_int("IC1", 1), a.set_int("IC2", kGrid), a.set_int("IR1", 1), a.set_int("IR2", kGrid);
    support::write_answer_set("ROWBN.ANS", {a});
    std::string name = "rowbn";
    std::vector<char*> argv{name.data()};
    for (auto _ : state) benchmark::DoNotOptimize(rowbn::ROWBN(1, argv.data()));
    state.counters["nodes/s"] =
        benchmark::Counter(double(kGrid) * kGrid * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Rowbn)->Arg(1)->Arg(2)->ArgName("IOPT")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
