// CALCST over a 500 x 500 x 40 grade model (10 million blocks): two inputs,
// an intermediate and a final formula, the whole program unattended
// (answers, the report, every row read and written back).
#include <benchmark/benchmark.h>

#include "../common/unattended_runs.hpp"
#include "frame/answers.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "programs/calcst/calcst_run.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr int kCols = 500, kRows = 500, kLevs = 40;

store::Project grade_project() {
    store::Project p = support::grade_project(kCols, kRows, kLevs);
    p.ITYPE = 5;
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU", "CU", "EQ"});
    return p;
}

struct Project {
    support::ProjectFolder folder{grade_project()};
    Project() {
        support::write_model("G101", kCols, kRows, kLevs, [](int c, int r, int l) {
            return (c + r + l) % 17 == 0 ? store::kMissing : 0.01f * c + 0.02f * r + 0.1f * l;
        });
        support::write_model("G102", kCols, kRows, kLevs,
                             [](int c, int r, int l) { return 1 + 0.001f * c * r - 0.01f * l; });
        frame::AnswerRecord a(calcst::calcst_answers());
        a.set_text("ANSNAME", "Formula benchmark");
        a.set_int("NUMVARS", 2), a.set_int("NUMINTVARS", 1);
        a.set_int("LAB", 1, 1), a.set_int("ICODE", 1, 1), a.set_text("VARNAME", "AU", 1);
        a.set_int("LAB", 2, 2), a.set_int("ICODE", 1, 2), a.set_text("VARNAME", "CU", 2);
        a.set_text("NAMEMISSING", "MISS");
        a.set_text("INTVARNAME", "AUEQ", 1), a.set_text("INTFORMULA", "AU * 0.62 + 0.1", 1);
        a.set_text("MAINFORMULA", "CU > 1 ? CU + AUEQ : AUEQ * 2");
        a.set_int("OUTLAB", 3), a.set_int("OUTICODE", 1);
        support::write_answer_set("CALCSTG.ANS", {a});
    }
};

void BM_Calcst(benchmark::State& state) {
    static Project project;
    bench::unattended_runs(state, calcst::CALCST, "calcst", double(kCols) * kRows * kLevs);
}
BENCHMARK(BM_Calcst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
