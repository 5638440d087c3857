// Triangulation gridding of 1,000,000 random points on a 2048 x 2048 grid
// of 1 x 1 cells: the triangulator tool alone on the node file, and the
// whole pass (node file, tool, element file and the filling of the grid);
// the fill is the difference. And DELGRD as a whole on a 1000 x 1000
// surface project with 500,000 points.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../common/unattended_runs.hpp"
#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "platform/process.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/points2d_builder.hpp"
#include "support/project_builder.hpp"
#include "trigrid/answers.hpp"
#include "trigrid/exchange.hpp"
#include "trigrid/run.hpp"

namespace {

// Times the gridding at three depths: the triangulator as a child process, the pass around it, and
// the complete program. The first two share a folder with a point file and an empty grid, the
// third has a project of its own. As each benchmark may find another's folder current, each sets
// its own before it works.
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
            // Separate declarations fix the order of the draws, x before y, so the seed gives the
            // same points with any compiler using the same library; as arguments of one call the
            // order would be open.
            const float x = u(rng), y = u(rng);
            p = {x, y, 100.0f + 0.01f * x - 0.02f * y};
        }
        support::write_points2d("POINTS.TMP", pts);
        support::write_constant("GRID", kGrid, kGrid, 1, store::kMissing);
    }
};

Folder& folder() {
    static Folder f;
    // Set on every call, not just the first, because BM_Delgrd moves to its own project folder.
    std::filesystem::current_path(f.path);
    return f;
}

void pass() {
    auto& ch = fortio::channels();
    // A record is one point: three four-byte values, 12 bytes.
    ch.open_direct(trigrid::kPointChannel, "POINTS.TMP", fortio::Status::Old, 12);
    ch.open_text(trigrid::kReportChannel, "DELGRD.PRN", fortio::Status::Replace);
    ch.open_direct(trigrid::kGridChannel, "GRID", fortio::Status::Old, kGrid * 4);
    int error = 0;
    trigrid::TRIANGLE_DELGRD({kGrid, kGrid, 1.0f, 1.0f, 1, kGrid, 1, kGrid, 0, 0, 0, 0}, 0, error,
                             {{DELTRI_TOOL, "QXPOINTS"}, 9999});
    // Channels are closed before the error is looked at, so a failed pass leaves none of them open
    // when it throws.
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
// The tool's work happens in a child process, so compare wall times here; the CPU column covers
// this process alone.
BENCHMARK(BM_Tool)->Unit(benchmark::kMillisecond)->Iterations(2);

struct SurfaceProject {
    // The lambda sets ITYPE before the folder receives the project; in the constructor body it
    // would come too late, as members are initialised first.
    support::ProjectFolder folder{[] {
        store::Project p = support::grid_project(1000, 1000, 1, 1, 1, 1);
        p.ITYPE = 2;
        return p;
    }()};
    SurfaceProject() {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> u(0.0f, 1000.0f);
        std::vector<support::Point2d> pts(500'000);
        for (auto& p : pts) {
            const float x = u(rng), y = u(rng);
            // A sloping plane from 300 at the origin to 370 at the far corner.
            p = {x, y, 300.0f + 0.05f * x + 0.02f * y};
        }
        support::write_points2d("NBRGD.TMP", pts);
        frame::AnswerRecord a(trigrid::delgrd_answers());
        a.set_pointer(1);
        a.set_int("IC1", 1), a.set_int("IC2", 1000), a.set_int("IR1", 1), a.set_int("IR2", 1000);
        a.set_int("MODTYPE", 1), a.set_int("MODLABEL", 0);
        support::write_answer_set("DELGRD.ANS", {a});
    }
};

void BM_Delgrd(benchmark::State& state) {
    static SurfaceProject project;
    std::filesystem::current_path(project.folder.path());
    // The unary plus turns the lambda, which captures nothing, into a plain function pointer.
    bench::unattended_runs(state, +[](int argc, char** argv) { return trigrid::DELGRD(argc, argv); }, "delgrd",
                           1000.0 * 1000);
}
BENCHMARK(BM_Delgrd)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
