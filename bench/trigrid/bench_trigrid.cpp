// Triangulation gridding of 1,000,000 random points on a 2048 x 2048 grid
// of 1 x 1 cells: the triangulator tool alone on the node file, and the
// whole pass (node file, tool, element file and the filling of the grid);
// the fill is the difference.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "platform/process.hpp"
#include "store/modelfile.hpp"
#include "support/model_builder.hpp"
#include "support/points2d_builder.hpp"
#include "trigrid/exchange.hpp"

namespace {

constexpr int kGrid = 2048;

struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "strativa-bench-trigrid";
    Folder() {
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(0.0f, static_cast<float>(kGrid));
        std::vector<support::Point2d> pts(1'000'000);
        for (auto& p : pts) {
            const float x = u(rng), y = u(rng);
            p = {x, y, 100.0f + 0.01f * x - 0.02f * y};
        }
        support::write_points2d("POINTS.TMP", pts);
        support::write_constant("GRID", kGrid, kGrid, 1, store::kMissing);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

void pass() {
    auto& ch = fortio::channels();
    ch.open_direct(trigrid::kPointChannel, "POINTS.TMP", fortio::Status::Old, 12);
    ch.open_text(trigrid::kReportChannel, "DELGRD.PRN", fortio::Status::Replace);
    ch.open_direct(trigrid::kGridChannel, "GRID", fortio::Status::Old, kGrid * 4);
    int error = 0;
    trigrid::TRIANGLE_DELGRD({kGrid, kGrid, 1.0f, 1.0f, 1, kGrid, 1, kGrid, 0, 0, 0, 0}, 0, error,
                             {{DELTRI_TOOL, "QXPOINTS"}, 9999});
    ch.close_range(1, 1000);
    if (error != 0) throw std::runtime_error("pass failed");
}

void BM_Pass(benchmark::State& state) {
    folder();
    for (auto _ : state) pass();
}
BENCHMARK(BM_Pass)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Tool(benchmark::State& state) {
    folder();
    pass();  // leaves the node file
    for (auto _ : state) benchmark::DoNotOptimize(platform::run_child({DELTRI_TOOL, "QXPOINTS"}).status);
}
BENCHMARK(BM_Tool)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
