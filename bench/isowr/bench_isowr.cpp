// ISOWR on a smooth 2048 x 2048 topography at 200 levels: the whole
// program (answers, grid read, tracing, thinning, the polyline file), and
// gdal_contour (Debian's gdal-bin) on the same grid as an ASCII grid with
// the same levels, writing its lines as CSV, in wall time. ISOWR thins
// every line as well, which the peer does not. The same run with a map of
// the sibling mapping product as its target adds the scratch file's
// transfer into the map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/gdal_contour_runs.hpp"
#include "../common/unattended_runs.hpp"
#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "platform/process.hpp"
#include "plot/plot.hpp"
#include "programs/isowr/isowr_map.hpp"
#include "programs/isowr/isowr_run.hpp"
#include "support/answers_builder.hpp"
#include "support/contour_grid_builder.hpp"
#include "support/map_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr int kGrid = 2048;
constexpr float kCell = 1.0f;
constexpr int kLevels = 200;

struct Project {
    support::ProjectFolder folder{support::grid_project(kGrid, kGrid, 1, kCell, kCell, 10)};
    contour::Grid grid = support::smooth_contour_grid(kGrid, kGrid);
    float interval = 0;
    std::vector<float> levels;  // as ISOWR traces them
    Project() {
        float lo = grid.at(1, 1), hi = lo;
        for (int j = 1; j <= kGrid; ++j)
            for (int i = 1; i <= kGrid; ++i) lo = std::min(lo, grid.at(i, j)), hi = std::max(hi, grid.at(i, j));
        interval = (hi - lo) / static_cast<float>(kLevels);
        isowr::IndexRange r;
        isowr::interval_indices(lo, hi, 0, interval, 0, r);
        for (std::int64_t k = r.first; k <= r.last; ++k) {
            float z = isowr::interval_level(k, interval, 0, 0);
            int nch = 0, iback = 0;
            plot::GETCHR(z, nch, iback, 2);
            levels.push_back(z);
        }
        support::write_surface("T200", kGrid, kGrid, [&](int c, int rr) { return grid.at(c, rr); });
        support::write_aaigrid("surface.asc", grid, kCell);
        std::filesystem::create_directory("MAPS");
        support::write_map_names("MAPS", {"Roads", "Topo"});
        answers("POLY.CNT");
    }
    // ISOWR.ANS with the output DIGFILE.
    void answers(const char* DIGFILE) const {
        frame::AnswerRecord a(isowr::isowr_answers());
        a.set_pointer(1);
        a.set_text("ANSNAME", "Contour benchmark");
        a.set_real("CONTINT", interval);
        a.set_int("IC1", 1), a.set_int("IC2", kGrid), a.set_int("IR1", 1), a.set_int("IR2", kGrid);
        a.set_text("DIGFILE", DIGFILE);
        support::write_answer_set("ISOWR.ANS", {a});
    }
};

Project& project() {
    static Project p;
    return p;
}

int run_isowr(int argc, char** argv) { return isowr::ISOWR(argc, argv); }

void BM_Isowr(benchmark::State& state) {
    Project& p = project();
    bench::unattended_runs(state, run_isowr, "isowr", double(kGrid) * kGrid * double(p.levels.size()));
    state.counters["levels"] = static_cast<double>(p.levels.size());
    state.counters["bytes_written"] = static_cast<double>(std::filesystem::file_size("POLY.CNT"));
}
BENCHMARK(BM_Isowr)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_IsowrMap(benchmark::State& state) {
    Project& p = project();
    p.answers("@MAPS@TOPO");
    bench::unattended_runs(state, run_isowr, "isowr", double(kGrid) * kGrid * double(p.levels.size()));
    p.answers("POLY.CNT");
    state.counters["map_bytes"] = static_cast<double>(std::filesystem::file_size("MAPS/TSRX0002.TR1") +
                                                      std::filesystem::file_size("MAPS/TSRX0002.TR2"));
}
BENCHMARK(BM_IsowrMap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The transfer alone: the polyline file of BM_Isowr's run copied into the
// map.
void BM_IsowrMapTransfer(benchmark::State& state) {
    project();
    if (!std::filesystem::exists("POLY.CNT")) {
        state.SkipWithError("POLY.CNT is written by BM_Isowr");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file("POLY.CNT", "SCRATCH.CNT", std::filesystem::copy_options::overwrite_existing);
        fortio::channels().open_text(14, "SCRATCH.CNT", fortio::Status::Old);
        isowr::MapTarget target;
        isowr::TSMPOPEN("@MAPS@TOPO", target);
        state.ResumeTiming();
        isowr::TSMPOUT(14, target);
    }
    state.counters["map_bytes"] = static_cast<double>(std::filesystem::file_size("MAPS/TSRX0002.TR1") +
                                                      std::filesystem::file_size("MAPS/TSRX0002.TR2"));
}
BENCHMARK(BM_IsowrMapTransfer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GdalContour(benchmark::State& state) { bench::gdal_contour_runs(state, project().levels, "surface.asc"); }
BENCHMARK(BM_GdalContour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
