// RELOCT of a 1000 x 1000 x 100 grade model from a project whose origin
// lies 3 columns west, 2 rows south and 1 level below the current one, into
// a new file filled first: the whole program, blocks per second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "../common/unattended_runs.hpp"
#include "frame/answers.hpp"
#include "programs/reloct/reloct_run.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr int kSide = 1000;
constexpr int kLevels = 100;

struct Project {
    support::ProjectFolder folder{support::grid_project(kSide, kSide, kLevels)};
    Project() {
        store::Project old = support::grid_project(kSide, kSide, kLevels);
        old.origin_east = -60, old.origin_north = -40, old.origin_elev = -10;
        std::filesystem::create_directory("old");
        support::write_project(old, "old");
        support::write_model("old/G101", kSide, kSide, kLevels,
                             [](int c, int r, int l) { return static_cast<float>((c * 7 + r * 3 + l) % 97) * 0.01f; });
        frame::AnswerRecord a(reloct::reloct_answers());
        a.set_pointer(1);
        a.set_text("ANSNAME", "Grid move benchmark");
        a.set_text("DIROLD", "old/");
        a.set_text("FILEIN", "G101");
        a.set_text("FILEOUT", "G102");
        a.set_int("IOPTION", 2);
        a.set_real("FILL", 0.0f);
        support::write_answer_set("RELOCT.ANS", {a});
    }
};

void BM_Reloct(benchmark::State& state) {
    static Project project;
    bench::unattended_runs(state, reloct::RELOCT, "reloct", double(kSide) * kSide * kLevels);
}
BENCHMARK(BM_Reloct)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
