// EDGPT on 1,000,000 polyline points (1,000 lines of 1,000 points, each
// wandering from a random start in steps of up to two cells, in the
// contour export's layout, about 32 MB) over a 2048 x 2048 topography:
// the whole program (answers, the grid read, every point read, placed on
// the grid and written, the output put in place), in points per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../common/unattended_runs.hpp"
#include "frame/answers.hpp"
#include "programs/edgpt/edgpt_answers.hpp"
#include "programs/edgpt/edgpt_run.hpp"
#include "store/polyline_writer.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr int kGrid = 2048;
constexpr float kCell = 5.0f;
constexpr int kLines = 1000;
constexpr int kPoints = 1000;
constexpr double E0 = 1234000, N0 = 4567000;

store::Project surface_project() {
    store::Project p = support::grid_project(kGrid, kGrid, 20, kCell, kCell, 10);
    p.ITYPE = 2;
    p.origin_east = E0, p.origin_north = N0, p.origin_elev = 1000;
    return p;
}

struct Project {
    support::ProjectFolder folder{surface_project()};
    std::uintmax_t bytes = 0;
    Project() {
        support::write_surface("T200", kGrid, kGrid, [](int c, int r) { return 0.01f * static_cast<float>(c * r % 977); });
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> at(0.1 * kGrid * kCell, 0.9 * kGrid * kCell);
        std::uniform_real_distribution<double> step(-2.0 * kCell, 2.0 * kCell);
        std::string text;
        for (int k = 0; k < kLines; ++k) {
            store::append_polyline_header(text, 1000.0f + static_cast<float>(k), kPoints);
            // A line wandering from a random start in steps of up to two cells.
            double x = at(rng), y = at(rng);
            for (int i = 0; i < kPoints; ++i) {
                store::append_polyline_point(text, E0 + x, N0 + y);
                x += step(rng), y += step(rng);
            }
        }
        std::ofstream("SEAM.CNT", std::ios::binary) << text;
        bytes = std::filesystem::file_size("SEAM.CNT");
        frame::AnswerRecord a(edgpt::edgpt_answers());
        a.set_pointer(1);
        a.set_text("LINEFILE", "SEAM.CNT");
        a.set_text("XYZFILE", "SEAM.XYZ");
        a.set_int("CODEMIN", 0), a.set_int("CODEMAX", 0);
        support::write_answer_set("EDGPT.ANS", {a});
    }
};

void BM_Edgpt(benchmark::State& state) {
    static Project p;
    bench::unattended_runs(state, edgpt::EDGPT, "edgpt", double(kLines) * kPoints);
    state.counters["points/s"] =
        benchmark::Counter(double(kLines) * kPoints * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes_read"] = static_cast<double>(p.bytes);
}
BENCHMARK(BM_Edgpt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
