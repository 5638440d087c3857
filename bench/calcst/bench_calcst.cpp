// CALCST over a 500 x 500 x 40 grade model (10 million blocks): two inputs,
// an intermediate and a final formula, the whole program unattended
// (answers, the report, every row read and written back); without limits,
// and limited to a polygon of 2,000 vertices.
#include <benchmark/benchmark.h>

#include <random>

#include "../common/unattended_runs.hpp"
#include "frame/answers.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "programs/calcst/calcst_run.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/polygon_builder.hpp"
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
        // Stars of 2,000 vertices around the grid's centre: one over about a
        // third of the blocks, one around every block.
        std::mt19937 rng(2000);
        auto star = [&](const char* file, double rmin, double rmax) {
            support::PolygonText t;
            t.line("Benchmark outline");
            for (const auto& v : support::star_polygon(rng, 2000, kCols * 10.0, kRows * 10.0, rmin, rmax))
                t.point(v[0], v[1]);
            t.write(file);
        };
        star("OUTLINE.PLY", 1500, 4800);
        star("AROUND.PLY", 7100, 7500);
    }
    // The answers of a run limited to `polygon`, or without limits.
    void answers(const char* polygon = nullptr) const {
        frame::AnswerRecord a(calcst::calcst_answers());
        a.set_text("ANSNAME", "Formula benchmark");
        a.set_int("NUMVARS", 2), a.set_int("NUMINTVARS", 1);
        a.set_int("LAB", 1, 1), a.set_int("ICODE", 1, 1), a.set_text("VARNAME", "AU", 1);
        a.set_int("LAB", 2, 2), a.set_int("ICODE", 1, 2), a.set_text("VARNAME", "CU", 2);
        a.set_text("NAMEMISSING", "MISS");
        a.set_text("INTVARNAME", "AUEQ", 1), a.set_text("INTFORMULA", "AU * 0.62 + 0.1", 1);
        a.set_text("MAINFORMULA", "CU > 1 ? CU + AUEQ : AUEQ * 2");
        a.set_int("OUTLAB", 3), a.set_int("OUTICODE", 1);
        if (polygon) a.set_int("USEPOLYLIMIT", 1), a.set_text("POLYFILENAME", polygon);
        support::write_answer_set("CALCSTG.ANS", {a});
    }
};

// One project folder for both runs.
const Project& project() {
    static const Project p;
    return p;
}

void BM_Calcst(benchmark::State& state) {
    project().answers();
    bench::unattended_runs(state, calcst::CALCST, "calcst", double(kCols) * kRows * kLevs);
}
BENCHMARK(BM_Calcst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The polygon limit: the plan mask is made once for the run, each block
// looks its column and row up. Over a third of the blocks, and around every
// block (each block tested and evaluated).
void BM_CalcstPolygon(benchmark::State& state) {
    project().answers(state.range(0) == 0 ? "OUTLINE.PLY" : "AROUND.PLY");
    bench::unattended_runs(state, calcst::CALCST, "calcst", double(kCols) * kRows * kLevs);
}
BENCHMARK(BM_CalcstPolygon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
