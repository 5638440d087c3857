// TINCUT: 100 row sections through a 2048 x 2048 topography grid, each with
// its profile and the cut of a 200,000-triangle solid, the whole program;
// sections per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "../common/timed_run.hpp"
#include "frame/answers.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "programs/tincut/tincut_answers.hpp"
#include "programs/tincut/tincut_run.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/titblock_builder.hpp"
#include "support/triangle_builder.hpp"

namespace {

// Times complete runs that cut a series of row sections through a grid and a closed solid. The
// static Project writes the surface, the solid, the title block and the answer set before the
// timed loop starts, and the program then finds them by name. The step constants feed both the
// answers and the reported rate, so they have to change together.
constexpr int kSide = 2048;
constexpr int kSections = 100;
constexpr int kStep = kSide / kSections;
// The step is 2048 / 100 = 20 in whole numbers, so the series takes rows 1, 21, ... 2041: (2047 +
// 20) / 20 = 103 sections, a few more than kSections.
constexpr int kCount = (kSide - 1 + kStep) / kStep;  // the series's sections

struct Project {
    support::ProjectFolder folder{support::grid_project(kSide, kSide, 20, 5, 5, 10)};
    Project() {
        support::write_surface("T200", kSide, kSide, [](int c, int r) {
            return 150.0f + 20.0f * std::sin(static_cast<float>(c) * 0.01f) * std::cos(static_cast<float>(r) * 0.013f);
        });
        // The fixed seed gives the same solid on every run, which keeps timings comparable.
        std::mt19937 rng(5);
        // About 200,000 triangles: 2 x 317 x 316 of a closed surface.
        support::write_triangles("ORE.TRI", support::star_solid(7, {5120, 5120, 100}, 4000, 317, 316, rng));
        support::write_titblock({support::sample_titblock()});
        frame::AnswerRecord a(tincut::tincut_answers());
        a.set_pointer(1);
        a.set_text("ANSNAME", "Benchmark sections");
        a.set_real("HALFW", 20), a.set_real("PTOL", 0.5f), a.set_real("CHARFAC", 2);
        a.set_int("IELEV", 1), a.set_real("ELEVINT", 20), a.set_int("IPROF", 1);
        a.set_real("VEXAG", 1);
        for (const char* pen : {"PENTOPO", "PENELEV", "PENCOORD", "PENTITLE", "PENPLAN", "PENLINE", "PENGRID", "PENBOX"})
            a.set_int(pen, 1);
        a.set_int("SECMODE", 2), a.set_int("IDIR", 0), a.set_int("ISTEP", kStep);
        a.set_int("IC1", 1), a.set_int("IC2", kSide), a.set_int("IR1", 1), a.set_int("IR2", kSide);
        a.set_int("IL1", 1), a.set_int("IL2", 20);
        a.set_int("SHOWOUTLINES", 1, 1);
        a.set_text("TRIFILE", "ORE.TRI", 1);
        support::write_answer_set("TINCUT.ANS", {a});
    }
};

void BM_Tincut(benchmark::State& state) {
    static Project project;
    for (auto _ : state) {
        state.PauseTiming();
        // Each run gets a new backend, installed while the clock is stopped so that its set-up is
        // not counted.
        platform::kit().set_backend(platform::make_unattended_backend());
        state.ResumeTiming();
        bench::timed(tincut::TINCUT, "tincut");
    }
    // The rate counts kCount, the sections really in the series, and without UseRealTime it is per
    // second of CPU time.
    state.counters["sections/s"] =
        benchmark::Counter(double(kCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Tincut)->Unit(benchmark::kMillisecond)->Iterations(1);
