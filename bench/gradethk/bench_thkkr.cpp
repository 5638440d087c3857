// THKKR over a 1000 x 1000 grid with 16 points a node (ROWBN's nearest
// search over 250,000 random points), inverse distance and kriging, IACC 0
// and 2: the estimation program alone, nodes per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "point_grid.hpp"
#include "programs/rowbn/rowbn_run.hpp"
#include "programs/thkkr/thkkr_run.hpp"
#include "support/answers_builder.hpp"

namespace {

// Measures THKKR by itself by having the neighbour search done beforehand. Building Project
// generates the points and runs ROWBN over the whole grid; the folder then serves all four cases.
// Each case rewrites THKKR.ANS with its own INTERPL and IACC and runs the program one time.
constexpr int kGrid = 1000;

struct Project {
    support::ProjectFolder folder{bench::thickness_grid(kGrid)};
    Project() {
        bench::random_points(kGrid, 250'000, 9);
        frame::AnswerRecord a(rowbn::rowbn_answers());
        a.set_pointer(1);
        a.set_int("IOPT", 1), a.set_int("ISECTPT", 16), a.set_real("RANGE", 20.0f);
        a.set_int("IC1", 1), a.set_int("IC2", kGrid), a.set_int("IR1", 1), a.set_int("IR2", kGrid);
        support::write_answer_set("ROWBN.ANS", {a});
        std::string name = "rowbn";
        std::vector<char*> argv{name.data()};
        // Has to follow the points and ROWBN.ANS, and sits in the constructor so that the search
        // does not count in the measured time.
        rowbn::ROWBN(1, argv.data());
    }
};

void BM_Thkkr(benchmark::State& state) {
    static Project project;
    frame::AnswerRecord a(thkkr::thkkr_answers());
    a.set_pointer(1);
    a.set_int("INTERPL", static_cast<int>(state.range(0)));
    a.set_real("POWER", 2);
    // Two structures that both point at anisotropy 1, hence the single set of AX values below.
    // These entries are written for every case, whatever INTERPL is.
    a.set_int("NUMVGMS", 2), a.set_int("NUMANIS", 1);
    a.set_int("ANISO", 1, 1), a.set_int("ANISO", 1, 2), a.set_int("VMODEL", 1, 1), a.set_int("VMODEL", 3, 2);
    a.set_real("SILL", 0.7f, 1), a.set_real("SILL", 0.3f, 2), a.set_real("RANGE", 30, 1), a.set_real("RANGE", 10, 2);
    a.set_real("NUGGET", 0.1f), a.set_real("AROT", 30, 1);
    a.set_real("AX", 30, 1, 1), a.set_real("AX", 15, 2, 1), a.set_real("AX", 10, 3, 1);
    a.set_int("IACC", static_cast<int>(state.range(1)));
    a.set_int("MINPT", 1);
    support::write_answer_set("THKKR.ANS", {a});
    std::string name = "thkkr";
    std::vector<char*> argv{name.data()};
    for (auto _ : state) benchmark::DoNotOptimize(thkkr::THKKR(1, argv.data()));
    // One iteration covers 1000 x 1000 = 1,000,000 nodes, and kIsRate divides the total by the
    // elapsed time.
    state.counters["nodes/s"] =
        benchmark::Counter(double(kGrid) * kGrid * double(state.iterations()), benchmark::Counter::kIsRate);
}
// In each pair the first number arrives as range(0) and the second as range(1).
BENCHMARK(BM_Thkkr)
    ->Args({0, 0})
    ->Args({0, 2})
    ->Args({1, 0})
    ->Args({1, 2})
    ->ArgNames({"INTERPL", "IACC"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
