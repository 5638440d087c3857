// ENVLOP on a 500 x 500 x 100 rock model: a conical pit design under a
// flat topography, the whole program, blocks per second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../common/unattended_runs.hpp"
#include "frame/answers.hpp"
#include "programs/envlop/envlop_run.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr int kSide = 500;
constexpr int kLevels = 100;

store::Project design_project() {
    store::Project p = support::grid_project(kSide, kSide, kLevels);
    p.ITYPE = 6;
    return p;
}

struct Project {
    support::ProjectFolder folder{design_project()};
    Project() {
        support::write_surface("T200", kSide, kSide, [](int, int) { return 995.0f; });
        // Mined inside a cone whose floor is level 20 at the centre.
        support::write_model("R200", kSide, kSide, kLevels, [](int c, int r, int l) {
            const float d = std::hypot(static_cast<float>(c - kSide / 2), static_cast<float>(r - kSide / 2));
            return static_cast<float>(l) > 20.0f + 0.4f * d ? -1.0f : 7.0f;
        });
        frame::AnswerRecord a(envlop::envlop_answers());
        a.set_pointer(1);
        a.set_text("PIT_TITLE", "Pit design benchmark");
        a.set_int("ICONE", 5);
        support::write_answer_set("ENVLOP.ANS", {a});
    }
};

void BM_Envlop(benchmark::State& state) {
    static Project project;
    bench::unattended_runs(state, envlop::ENVLOP, "envlop", double(kSide) * kSide * kLevels);
}
BENCHMARK(BM_Envlop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
