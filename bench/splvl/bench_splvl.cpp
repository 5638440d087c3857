// SPLVL with 500 contours of 1,000 points over a 2048 x 2048 starting
// surface: the whole program (answers, the surface read, every contour
// through its work file and the polygon test of its window's cells, the
// dump surface written and put in place, the pit list, the report), and
// gdal_rasterize (Debian's gdal-bin) burning the same 500 polygons, read
// from a CSV file with WKT, into a GeoTIFF grid of the same size, in wall
// time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../common/unattended_runs.hpp"
#include "frame/answers.hpp"
#include "platform/process.hpp"
#include "programs/splvl/splvl_answers.hpp"
#include "programs/splvl/splvl_run.hpp"
#include "store/polyline_writer.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/polygon_builder.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr int kGrid = 2048;
constexpr float kCell = 5.0f;
constexpr int kContours = 500;
constexpr int kPoints = 1000;

store::Project surface_project() {
    store::Project p = support::grid_project(kGrid, kGrid, 20, kCell, kCell, 10);
    p.ITYPE = 2;
    p.origin_elev = 1000;
    p.unit = "METERS";
    return p;
}

// Star-shaped benches from 30 to 300 cells across, centred anywhere on the
// grid, each one level higher than the one before every 50 contours.
struct Project {
    support::ProjectFolder folder{surface_project()};
    Project() {
        support::write_surface("T200", kGrid, kGrid, [](int c, int r) { return 0.01f * static_cast<float>(c + r); });
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> centre(0.1 * kGrid * kCell, 0.9 * kGrid * kCell);
        std::uniform_real_distribution<double> size(15 * kCell, 150 * kCell);
        std::string cnt, csv = "WKT,elev\n";
        char num[64];
        for (int k = 0; k < kContours; ++k) {
            const double r = size(rng);
            const auto ring = support::star_polygon(rng, kPoints, centre(rng), centre(rng), 0.8 * r, r);
            const float elev = 1005.0f + 10.0f * static_cast<float>(k / 50);
            store::append_polyline_header(cnt, elev, kPoints);
            csv += "\"POLYGON((";
            for (const auto& p : ring) {
                store::append_polyline_point(cnt, p[0], p[1]);
                std::snprintf(num, sizeof num, "%.3f %.3f,", p[0], p[1]);
                csv += num;
            }
            std::snprintf(num, sizeof num, "%.3f %.3f))\",%g\n", ring[0][0], ring[0][1], static_cast<double>(elev));
            csv += num;
        }
        std::ofstream("DUMP.CNT", std::ios::binary) << cnt;
        std::ofstream("dump.csv", std::ios::binary) << csv;
        frame::AnswerRecord a(splvl::splvl_answers());
        a.set_pointer(1);
        a.set_text("ANSNAME", "Dump volume benchmark");
        a.set_text("POLYFILE", "DUMP.CNT");
        a.set_int("STARTLAB", 0), a.set_int("DUMPLAB", 9);
        support::write_answer_set("SPLVL.ANS", {a});
    }
};

Project& project() {
    static Project p;
    return p;
}

void BM_Splvl(benchmark::State& state) {
    project();
    bench::unattended_runs(state, splvl::SPLVL, "splvl", double(kContours) * kPoints);
    state.counters["contours"] = kContours;
}
BENCHMARK(BM_Splvl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GdalRasterize(benchmark::State& state) {
    project();
    const std::string tool = platform::find_program("gdal_rasterize");
    if (tool.empty()) {
        state.SkipWithError("gdal_rasterize (gdal-bin) is not installed");
        return;
    }
    const std::string extent = std::to_string(kGrid * kCell);
    const std::vector<std::string> argv{tool, "-q", "-l", "dump", "-a", "elev", "-ot", "Float32", "-of", "GTiff",
                                        "-te", "0", "0", extent, extent, "-ts", std::to_string(kGrid),
                                        std::to_string(kGrid), "dump.csv", "dump.tif"};
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove("dump.tif");
        state.ResumeTiming();
        const auto r = platform::run_child(argv);
        if (!r.started || r.status != 0) {
            state.SkipWithError("gdal_rasterize failed");
            return;
        }
    }
    state.counters["contours"] = kContours;
}
BENCHMARK(BM_GdalRasterize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
