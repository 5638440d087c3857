// ISOPL on a smooth 1024 x 1024 GT20 at 50 levels, every fifth labelled:
// the whole program (answers, grid read, tracing with label gaps, the plot
// and scale files, the title block), and gdal_contour (Debian's gdal-bin)
// on the same grid as an ASCII grid with the same levels, writing its
// lines as CSV, in wall time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/gdal_contour_runs.hpp"
#include "../common/unattended_runs.hpp"
#include "frame/answers.hpp"
#include "platform/process.hpp"
#include "plot/plot.hpp"
#include "programs/isopl/isopl_answers.hpp"
#include "programs/isopl/isopl_run.hpp"
#include "support/answers_builder.hpp"
#include "support/contour_grid_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/titblock_builder.hpp"

namespace {

// Compares ISOPL with gdal_contour on identical data. One shared project computes a grid, derives
// the level list from its range, and writes the grid twice: as the GT20 surface for ISOPL and as
// surface.asc for the peer. ISOPL gets its levels through the interval in the answers, while the
// peer gets the list itself, so the two must be kept in step.
constexpr int kGrid = 1024;
constexpr float kCell = 1.0f;
constexpr int kLevels = 50;

store::Project grade_thickness_project() {
    store::Project p = support::grid_project(kGrid, kGrid, 1, kCell, kCell, 10);
    p.ITYPE = 8;
    return p;
}

struct Project {
    support::ProjectFolder folder{grade_thickness_project()};
    contour::Grid grid = support::smooth_contour_grid(kGrid, kGrid);
    std::vector<float> levels;  // as ISOPL traces them
    Project() {
        // Starting both bounds from a real node gives the true range whatever the sign or size of
        // the values.
        float lo = grid.at(1, 1), hi = lo;
        for (int j = 1; j <= kGrid; ++j)
            for (int i = 1; i <= kGrid; ++i) lo = std::min(lo, grid.at(i, j)), hi = std::max(hi, grid.at(i, j));
        // A fiftieth of the grid's range; the actual number of levels comes from interval_range,
        // which is why the counters use levels.size() and not kLevels.
        const float interval = (hi - lo) / static_cast<float>(kLevels);
        isopl::LevelRange r;
        isopl::interval_range(lo, hi, interval, 0, r);
        for (std::int64_t m = r.first; m <= r.last; ++m) {
            float z = isopl::interval_level(m, interval, 0);
            int nch = 0, iback = 0;
            // The 2 must equal NDEC in the answers below, and the level is stored only after this
            // call, so that the list stays the one ISOPL traces.
            plot::GETCHR(z, nch, iback, 2);
            levels.push_back(z);
        }
        support::write_surface("GT20", kGrid, kGrid, [&](int c, int rr) { return grid.at(c, rr); });
        support::write_aaigrid("surface.asc", grid, kCell);
        support::write_titblock({support::sample_titblock()});
        frame::AnswerRecord a(isopl::isopl_answers());
        a.set_pointer(1);
        a.set_text("ANSNAME", "Contour plot benchmark");
        a.set_real("CONTINT", interval), a.set_real("TEXTHT", 4);
        a.set_int("LABDENS", 6), a.set_int("NDEC", 2);
        a.set_int("IC1", 1), a.set_int("IC2", kGrid), a.set_int("IR1", 1), a.set_int("IR2", kGrid);
        a.set_int("PENMODE", 2), a.set_int("CPEN", 1, 1), a.set_int("CPEN", 2, 2), a.set_int("LABEVERY", 5);
        for (int k = 1; k <= 5; ++k) a.set_int("FRPEN", k, k);
        support::write_answer_set("ISOPL.ANS", {a});
    }
};

// Built on first use and shared, so either benchmark can run alone and the costly setup is done at
// most once per process.
Project& project() {
    static Project p;
    return p;
}

int run_isopl(int argc, char** argv) { return isopl::ISOPL(argc, argv); }

void BM_Isopl(benchmark::State& state) {
    Project& p = project();
    // The work counted is nodes times levels: with 50 levels, 1,048,576 x 50, about 52 million per
    // run.
    bench::unattended_runs(state, run_isopl, "isopl", double(kGrid) * kGrid * double(p.levels.size()));
    state.counters["levels"] = static_cast<double>(p.levels.size());
    // Read after the runs by bare name, so the current directory must still be the one ISOPL wrote
    // into.
    state.counters["bytes_written"] = static_cast<double>(std::filesystem::file_size("ISOPL.PLT"));
}
BENCHMARK(BM_Isopl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GdalContour(benchmark::State& state) { bench::gdal_contour_runs(state, project().levels, "surface.asc"); }
BENCHMARK(BM_GdalContour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
