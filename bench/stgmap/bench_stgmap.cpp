// STGMAP over a print window of exactly 1,000,000 blocks (100 x 100 x 100)
// with 20 phase pits, plan maps of every level coded by ore and waste: the
// whole program, blocks per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "../common/unattended_runs.hpp"
#include "frame/answers.hpp"
#include "programs/stgmap/stgmap_answers.hpp"
#include "programs/stgmap/stgmap_run.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr int kSide = 100;
constexpr int kPits = 20;

struct Project {
    support::ProjectFolder folder{support::grade_project(kSide, kSide, kSide)};
    Project() {
        support::write_surface("T200", kSide, kSide, [](int, int) { return 995.0f; });
        // Nested cones, each 40 below the one before at the centre.
        for (int e = 1; e <= kPits; ++e)
            support::write_surface(store::DBNAME(2, 2, e, 0), kSide, kSide, [e](int c, int r) {
                const float d = std::hypot(static_cast<float>(c - 50), static_cast<float>(r - 50));
                return 995.0f - 40.0f * static_cast<float>(e) + 8.0f * d;
            });
        support::write_model(store::DBNAME(5, 1, 1, 0), kSide, kSide, kSide,
                             [](int c, int r, int l) { return static_cast<float>((c + r + l) % 7) * 0.3f; });
    }
};

void BM_Stgmap(benchmark::State& state) {
    static Project project;
    frame::AnswerRecord a(stgmap::stgmap_answers());
    a.set_pointer(1);
    a.set_text("ANSNAME", "Phase map benchmark");
    a.set_int("ICOL1", 1), a.set_int("ICOL2", kSide);
    a.set_int("IROW1", 1), a.set_int("IROW2", kSide);
    a.set_int("ILEV1", 1), a.set_int("ILEV2", kSide);
    a.set_int("ICHOICE", 1), a.set_int("MODTYP", 1), a.set_int("LABGRD", 1);
    a.set_real("ORECUT", 0.5f);
    a.set_int("IDIR", 1), a.set_int("LEVSTEP", 1), a.set_int("ROWSTEP", 1), a.set_int("COLSTEP", 1);
    a.set_int("NPHASE", kPits);
    for (int e = 1; e <= kPits; ++e) a.set_int("PHS", e, e);
    support::write_answer_set("STGMAP.ANS", {a});
    // Nobody to answer: the run needs no window of its own (the program
    // takes TF= and stays interactive).
    bench::unattended_runs(state, stgmap::STGMAP, "stgmap", 1.0e6);
}
BENCHMARK(BM_Stgmap)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
