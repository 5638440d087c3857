// CLPLITH on a 1000 x 1000 x 100 rock model under a rolling topography
// (unattended, TF=NONE): the whole program, blocks per second. The model
// is fitted in place; every run after the first reads and rewrites it all
// the same.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../common/unattended_runs.hpp"
#include "programs/clplith/clplith_run.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr int kSide = 1000;
constexpr int kLevels = 100;

struct Project {
    support::ProjectFolder folder{support::grid_project(kSide, kSide, kLevels)};
    Project() {
        support::write_surface("T200", kSide, kSide, [](int c, int r) {
            return 800.0f + 150.0f * std::sin(static_cast<float>(c) * 0.01f) * std::cos(static_cast<float>(r) * 0.013f);
        });
        support::write_model("R200", kSide, kSide, kLevels,
                             [](int c, int r, int l) { return (c + r + l) % 11 == 0 ? 0.0f : float(1 + l % 4); });
    }
};

void BM_Clplith(benchmark::State& state) {
    static Project project;
    bench::unattended_runs(state, clplith::CLPLITH, "clplith", double(kSide) * kSide * kLevels);
}
BENCHMARK(BM_Clplith)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
