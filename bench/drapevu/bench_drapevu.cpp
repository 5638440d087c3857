// DRAPEVU over a surface of 1,000 x 1,000 cells with polyline files of
// 100,000 and 200,000 points (polylines of 200 points, wandering rings over
// the whole grid, a few leaving it) seen in perspective: the whole program,
// points per second; with an empty file (the grid, its box and the frame
// alone). Beside it the reading of the file with every point transformed
// as the run does, nothing written (BM_ReadAndProject), and the plot writer
// alone writing as many moves with PLTMOVE (BM_Moves).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../common/unattended_runs.hpp"
#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "plot/plot.hpp"
#include "projection/view.hpp"
#include "programs/drapevu/drape.hpp"
#include "programs/drapevu/drapevu_answers.hpp"
#include "programs/drapevu/drapevu_run.hpp"
#include "store/modelfile.hpp"
#include "store/polygon_file.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/titblock_builder.hpp"

namespace {

constexpr int kCells = 1000;
constexpr float kBlock = 5;
constexpr int kPointsPerLine = 200;

// Heights stay within 300 +/- 40, which is why BM_ReadAndProject sets its mean to 300; change both
// together.
float terrain(int c, int r) {
    const float x = static_cast<float>(c) * kBlock, y = static_cast<float>(r) * kBlock;
    return 300.0f + 40.0f * std::sin(x / 900.0f) * std::cos(y / 700.0f);
}

struct Project {
    int points;
    std::unique_ptr<support::ProjectFolder> folder;
    // The files below are written by bare name, so the project folder has to be made before them.
    explicit Project(int n) : points(n) {
        store::Project p = support::grid_project(kCells, kCells, 1, kBlock, kBlock, 10);
        p.ITYPE = 2;
        folder = std::make_unique<support::ProjectFolder>(p);
        support::write_surface("T200", kCells, kCells, terrain);
        support::write_titblock({support::sample_titblock()});
        std::ofstream out("POLY.CNT");
        char buf[96];
        const double size = kCells * kBlock;
        // 100,000 points give 500 polylines; 0 gives none, but POLY.CNT is still created, empty.
        for (int l = 0; l < n / kPointsPerLine; ++l) {
            // The fractional parts scatter the centres over 500 to 4500 without a random
            // generator: l = 1 gives cx = 5000 * (0.1 + 0.8 * 0.618034), about 2972. With radii of
            // 50 to 649, a ring centred near 500 can cross the edge of the grid.
            const double cx = size * (0.1 + 0.8 * std::fmod(l * 0.618034, 1.0));
            const double cy = size * (0.1 + 0.8 * std::fmod(l * 0.414214, 1.0));
            const double radius = 50 + std::fmod(l * 37.0, 600.0);
            std::snprintf(buf, sizeof buf, "%8.1f 0.0  0.0  %5d\n", 280.0 + std::fmod(l, 60.0), kPointsPerLine);
            out << buf;
            for (int i = 0; i < kPointsPerLine; ++i) {
                // Dividing by one less than the count brings the last point round to the first,
                // which closes the ring.
                const double a = 6.283185307 * i / (kPointsPerLine - 1);
                std::snprintf(buf, sizeof buf, "%.6f %.6f\n", cx + radius * std::cos(a), cy + radius * std::sin(a));
                out << buf;
            }
        }
        drapevu::Answers a;
        a.ANSNAME = "Polyline benchmark";
        // BM_ReadAndProject passes the same 2, 30 and 45 to make_view; keep them in step, or the
        // two benchmarks project differently.
        a.IPROJ = 2, a.AZIM = 30, a.DIP = 45;
        a.IC2 = kCells, a.IR2 = kCells;
        frame::AnswerRecord rec(drapevu::drapevu_answers());
        drapevu::encode_answers(a, rec);
        support::write_answer_set("DRAPEVU.ANS", {rec});
    }
};

// Each size is built once and kept. The working folder and the loaded project are shared by the
// whole process, so both are set again on every call, the folder first; call this before opening a
// file by bare name.
Project& project(int n) {
    static std::map<int, std::unique_ptr<Project>> projects;
    auto& p = projects[n];
    if (!p) p = std::make_unique<Project>(n);
    std::filesystem::current_path(p->folder->path());
    store::PROJLOAD();
    return *p;
}

int run_drapevu(int argc, char** argv) { return drapevu::DRAPEVU(argc, argv); }

void BM_Drapevu(benchmark::State& state) {
    const Project& p = project(static_cast<int>(state.range(0)));
    // Points stand in for blocks here, so the counter blocks/s shows points per second. The empty
    // file passes 1, which makes it runs per second instead of a constant zero.
    bench::unattended_runs(state, run_drapevu, "drapevu", p.points > 0 ? p.points : 1);
}
BENCHMARK(BM_Drapevu)->Arg(0)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadAndProject(benchmark::State& state) {
    const Project& p = project(static_cast<int>(state.range(0)));
    const projection::View view = projection::make_view(0, 30, 45, 0, 2, kCells, kCells, kBlock, kBlock);
    drapevu::PointFrame f;
    // The frame holds only a pointer, so view must outlive it.
    f.view = &view;
    f.set_limits(kCells, kCells, kBlock, kBlock);
    f.centre = projection::view_centre(kCells, kCells, kBlock, kBlock);
    f.mean = 300, f.exaggeration = 1;
    // Room for one polyline, overwritten by the next; the loop below indexes by the header's
    // count, so no polyline in the file may exceed kPointsPerLine.
    std::vector<float> xt(kPointsPerLine), yt(kPointsPerLine);
    std::vector<std::int16_t> it(kPointsPerLine);
    double sum = 0;
    for (auto _ : state) {
        fortio::TextFile& in = fortio::channels().open_text(3, "POLY.CNT", fortio::Status::Old);
        store::PolygonHeader h;
        while (store::read_polygon_header(in, h) == store::PolygonRead::Read) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(h.points); ++i) {
                double x = 0, y = 0;
                if (store::read_polygon_values(in, {&x, &y}) != store::PolygonRead::Read) break;
                f.transform(x, y, h.first, xt[i], yt[i], it[i]);
            }
            // Carrying one result per polyline out of the loop keeps the transforms from being
            // optimised away.
            sum += static_cast<double>(xt[0]);
        }
        fortio::channels().close(3);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["points/s"] =
        benchmark::Counter(double(p.points) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndProject)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Moves(benchmark::State& state) {
    // Called for its side effect: MOVES.PLT then lands in the empty project's folder.
    project(0);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        plot::Plot plot;
        plot.PLTOPEN(5, "MOVES.PLT");
        // Pen code 3 opens each group of 200 moves and 2 continues it, the same rhythm as the
        // polylines. As 977 and 613 are both prime, a coordinate pair would repeat only after
        // 598,901 moves, beyond the 200,000 made here.
        for (int i = 0; i < n; ++i)
            plot.PLTMOVE(5, i % kPointsPerLine == 0 ? 3 : 2, 100.0f + static_cast<float>(i % 977) * 0.37f,
                         -50.0f + static_cast<float>(i % 613) * 0.91f);
        // Closed inside the timed loop, so finishing the file counts towards the moves, and
        // channel 5 is free for the next iteration.
        fortio::channels().close(5);
    }
    state.counters["moves/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Moves)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
