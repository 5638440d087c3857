// HZVU on a smooth terrain of 1,024 x 2,048 and 2,048 x 2,048 nodes seen in
// perspective (azimuth 30, dip 45, no exaggeration, so that most of the mesh
// is drawn) with hidden lines removed and pens by value class: the whole
// program, nodes per second. Beside it, for the
// same grids, what the run cannot do without: reading the grid and writing
// every node's two moves with PLTMOVE alone (BM_ReadAndMoves). The
// counter blocks/s of BM_Hzvu counts nodes.
#include <benchmark/benchmark.h>

#include <cmath>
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
#include "programs/hzvu/hzvu_answers.hpp"
#include "programs/hzvu/hzvu_run.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/titblock_builder.hpp"

namespace {

constexpr int kRows = 2048;
constexpr float kBlock = 5;

// Broad waves and a hill, 200 to 400: a horizon of a few thousand points.
float terrain(int c, int r) {
    const float x = static_cast<float>(c) * kBlock, y = static_cast<float>(r) * kBlock;
    const float dx = x - 5000.0f, dy = y - 6000.0f;
    return 300.0f + 40.0f * std::sin(x / 900.0f) * std::cos(y / 700.0f) +
           60.0f * std::exp(-(dx * dx + dy * dy) / 4.0e6f);
}

struct Project {
    int cols;
    std::unique_ptr<support::ProjectFolder> folder;
    explicit Project(int ncol) : cols(ncol) {
        store::Project p = support::grid_project(ncol, kRows, 1, kBlock, kBlock, 10);
        p.ITYPE = 2;
        folder = std::make_unique<support::ProjectFolder>(p);
        support::write_surface("T200", ncol, kRows, terrain);
        support::write_titblock({support::sample_titblock()});
        hzvu::Answers a;
        a.ANSNAME = "Perspective benchmark";
        a.IPROJ = 2, a.AZIM = 30, a.DIP = 45, a.VEXAG = 1, a.PENINT = 10, a.IHIDE = 1;
        a.IC2 = ncol, a.IR2 = kRows;
        frame::AnswerRecord rec(hzvu::hzvu_answers());
        hzvu::encode_answers(a, rec);
        support::write_answer_set("HZVU.ANS", {rec});
    }
    double nodes() const { return double(cols) * kRows; }
};

Project& project(int ncol) {
    static std::map<int, std::unique_ptr<Project>> projects;
    auto& p = projects[ncol];
    if (!p) p = std::make_unique<Project>(ncol);
    std::filesystem::current_path(p->folder->path());
    store::PROJLOAD();
    return *p;
}

int run_hzvu(int argc, char** argv) { return hzvu::HZVU(argc, argv); }

void BM_Hzvu(benchmark::State& state) {
    const Project& p = project(static_cast<int>(state.range(0)));
    bench::unattended_runs(state, run_hzvu, "hzvu", p.nodes());
    // Moves written (pen-up, pen-down and continued), against the two a
    // node of BM_ReadAndMoves.
    std::ifstream plt("HZVU.PLT");
    double moves = 0;
    for (std::string line; std::getline(plt, line);)
        if (line == "1\r" || line == "2\r" || line == "3\r") ++moves;
    state.counters["moves/node"] = moves / p.nodes();
}
BENCHMARK(BM_Hzvu)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadAndMoves(benchmark::State& state) {
    const Project& p = project(static_cast<int>(state.range(0)));
    std::vector<float> grid(static_cast<std::size_t>(store::kRowWidth) * store::kRowWidth);
    for (auto _ : state) {
        store::DBOPEN(3, 2, 2, 0, 0, static_cast<int>(store::model_recl(p.cols)));
        store::MODREAD(3, grid, p.cols, kRows, 1);
        fortio::channels().close(3);
        plot::Plot plot;
        plot.PLTOPEN(4, "MOVES.PLT");
        // Two moves a node, as the two passes write them.
        for (int pass = 0; pass < 2; ++pass)
            for (int r = 1; r <= kRows; ++r)
                for (int c = 1; c <= p.cols; ++c) {
                    const float z = grid[static_cast<std::size_t>(r - 1) * store::kRowWidth +
                                         static_cast<std::size_t>(c - 1)];
                    plot.PLTMOVE(4, c == 1 ? 3 : 2, static_cast<float>(c) * kBlock, static_cast<float>(r) + z);
                }
        fortio::channels().close(4);
    }
    state.counters["nodes/s"] = benchmark::Counter(p.nodes() * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndMoves)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
