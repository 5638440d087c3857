// VRTSUM over a 2048 x 2048 x 50 block model (rock and grade models of
// 800 MB each): the whole program, blocks per second.
#include <benchmark/benchmark.h>

#include "../common/unattended_runs.hpp"
#include "frame/answers.hpp"
#include "programs/vrtsum/vrtsum_run.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

// Prepares one project folder with a surface, a rock model, a grade model and a single answer
// record, then hands VRTSUM to the shared unattended runner. The folder member is set up before
// the constructor body writes the inputs, and the answers refer to those inputs.
constexpr int kGrid = 2048, kLevels = 50;

struct Project {
    support::ProjectFolder folder{[] {
        store::Project p = support::grid_project(kGrid, kGrid, kLevels, 10, 10, 5);
        p.ITYPE = 8;
        return p;
    }()};
    Project() {
        support::write_surface("T200", kGrid, kGrid, [](int c, int r) { return 150.0f + float((c + r) % 100); });
        support::write_model("R200", kGrid, kGrid, kLevels, [](int c, int r, int l) { return float((c + r + l) % 5); });
        // Grades cycle through 0 to 1.8 in steps of 0.3, so the 0.5 cutoff splits them: c=1, l=1
        // gives 0.3, c=1, l=2 gives 0.6.
        support::write_model("G101", kGrid, kGrid, kLevels, [](int c, int, int l) { return float((c * l) % 7) * 0.3f; });
        frame::AnswerRecord a(vrtsum::vrtsum_answers());
        a.set_pointer(1);
        a.set_real("CUTOFF", 0.5f);
        // The last argument is the element, so IROK holds 1 and 3, two entries to agree with
        // NROCK.
        a.set_int("NROCK", 2), a.set_int("IROK", 1, 1), a.set_int("IROK", 3, 2);
        a.set_int("IGRADE", 1), a.set_int("MODNUM", 1);
        support::write_answer_set("VRTSUM.ANS", {a});
    }
};

void BM_Vrtsum(benchmark::State& state) {
    static Project project;
    bench::unattended_runs(state, vrtsum::VRTSUM, "vrtsum", double(kGrid) * kGrid * kLevels);
}
BENCHMARK(BM_Vrtsum)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
