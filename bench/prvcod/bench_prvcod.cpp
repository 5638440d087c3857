// PRVCOD on a 200 x 200 x 50 model of 10 x 10 x 5 blocks with 1,000,000
// composites (10,000 vertical holes of 100 intervals around 40 clusters):
// the whole program, blocks per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "programs/prvcod/prvcod_answers.hpp"
#include "programs/prvcod/prvcod_run.hpp"
#include "store/project.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "../common/clustered_composites.hpp"

namespace {

// Prepares a complete project on disk and times one PRVCOD run over all 200 x 200 x 50 = 2,000,000
// blocks. The Project constructor writes the composites, project, model and answers; the benchmark
// holds it in a static, so this happens once and outside the timed loop. The sizes feed both the
// files and the answers, and so have to change together here.
constexpr int kNcol = 200, kNrow = 200, kNlev = 50, kHoles = 10000, kPerHole = 100;

struct Project {
    // As a member it is built before the constructor body runs, so the composites come before the
    // project and model files.
    bench::ClusteredComposites db{kHoles, kPerHole};
    Project() {
        store::Project p = support::grid_project(kNcol, kNrow, kNlev, 10, 10, 5);
        support::set_labels(p.LABCNAM, p.n_composite_labels, {"GRADE"});
        p.composite_holes = kHoles;
        support::write_project(p);
        // The values cycle through 1, 2 and 3 along each axis; block (1, 1, 1) holds 1 + 3 % 3 =
        // 1.
        support::write_model("R200", kNcol, kNrow, kNlev, [](int c, int r, int l) { return float(1 + (c + r + l) % 3); });
        frame::AnswerRecord a(prvcod::prvcod_answers());
        a.set_pointer(1);
        a.set_real("RANGE", 60);
        for (int i = 1; i <= 3; ++i) a.set_real("AX", 1, i);
        a.set_int("LABEL", 1);
        a.set_int("ISEARCH", 1);
        a.set_int("MAXPTS", 32);
        a.set_int("IC1", 1), a.set_int("IC2", kNcol), a.set_int("IR1", 1), a.set_int("IR2", kNrow);
        a.set_int("IL1", 1), a.set_int("IL2", kNlev);
        const float ri[3] = {25, 40, 80}, re[3] = {3, 6, 10};
        // Answer elements count from 1, the arrays from 0.
        for (int i = 1; i <= 3; ++i) a.set_real("RINT", ri[i - 1], i), a.set_real("REXT", re[i - 1], i);
        a.set_int("LABOUT", 1), a.set_int("MODTYPE", 1);
        support::write_answer_set("PRVCOD.ANS", {a});
    }
};

void BM_Prvcod(benchmark::State& state) {
    static Project project;
    std::string name = "prvcod";
    std::vector<char*> argv{name.data()};
    for (auto _ : state) {
        if (prvcod::PRVCOD(1, argv.data()) != 0) state.SkipWithError("PRVCOD did not complete");
    }
    state.counters["blocks/s"] = benchmark::Counter(double(kNcol) * kNrow * kNlev * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
// Wall-clock time is the base of the rate, so work done on other threads is measured too.
BENCHMARK(BM_Prvcod)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
