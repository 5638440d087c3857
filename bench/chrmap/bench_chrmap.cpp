// CHRMAP on grade models of 1,024 x 2,048 x 10 and 2,048 x 2,048 x 10
// blocks, the class range taken from the data (every level read twice) and
// 51 classes: the whole program, blocks per second. Beside it, for the same
// models, what the run cannot do without: every level read twice with
// MODREAD and a text file of the report's size written line by line
// (BM_ReadTwiceAndWrite).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../common/unattended_runs.hpp"
#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "programs/chrmap/chrmap_answers.hpp"
#include "programs/chrmap/chrmap_run.hpp"
#include "store/modelfile.hpp"
#include "support/answers_builder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr int kRows = 2048, kLevels = 10;

// Copper in broad waves, with a missing block now and then.
float copper(int c, int r, int l) {
    if ((c * 7 + r * 13 + l) % 97 == 0) return store::kMissing;
    return 0.6f + 0.4f * std::sin(static_cast<float>(c) / 90.0f) * std::cos(static_cast<float>(r) / 70.0f) +
           0.02f * static_cast<float>(l);
}

struct Project {
    int cols;
    std::unique_ptr<support::ProjectFolder> folder;
    explicit Project(int ncol) : cols(ncol) {
        folder = std::make_unique<support::ProjectFolder>(support::grade_project(ncol, kRows, kLevels));
        support::write_model(store::DBNAME(5, 1, 2, 0), ncol, kRows, kLevels, copper);
        chrmap::Answers a;
        a.ANSNAME = "Character map benchmark";
        a.IRANGE = 0, a.NCLASS = 51;
        a.LEV1 = 1, a.LEV2 = kLevels;
        a.ICOL1 = 1, a.ICOL2 = ncol, a.IROW1 = 1, a.IROW2 = kRows;
        a.KIND = 1, a.LABEL = 2;
        frame::AnswerRecord rec(chrmap::chrmap_answers());
        chrmap::encode_answers(a, rec);
        support::write_answer_set("CHRMAP.ANS", {rec});
    }
    double blocks() const { return double(cols) * kRows * kLevels; }
};

Project& project(int ncol) {
    static std::map<int, std::unique_ptr<Project>> projects;
    auto& p = projects[ncol];
    if (!p) p = std::make_unique<Project>(ncol);
    std::filesystem::current_path(p->folder->path());
    store::PROJLOAD();
    return *p;
}

int run_chrmap(int argc, char** argv) { return chrmap::CHRMAP(argc, argv); }

void BM_Chrmap(benchmark::State& state) {
    const Project& p = project(static_cast<int>(state.range(0)));
    bench::unattended_runs(state, run_chrmap, "chrmap", p.blocks());
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size("CHRMAP.PRN")) / 1e6;
}
BENCHMARK(BM_Chrmap)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadTwiceAndWrite(benchmark::State& state) {
    const Project& p = project(static_cast<int>(state.range(0)));
    std::vector<float> grid(static_cast<std::size_t>(store::kRowWidth) * kRows);
    // A line of the report's grid lines: row number and one character a block.
    const std::string line(static_cast<std::size_t>(6 + p.cols), 'A');
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size("CHRMAP.PRN"));
    for (auto _ : state) {
        store::DBOPEN(3, 5, 1, 2, 0, static_cast<int>(store::model_recl(p.cols)));
        for (int pass = 0; pass < 2; ++pass)
            for (int l = 1; l <= kLevels; ++l) store::MODREAD(3, grid, p.cols, kRows, l);
        fortio::channels().close(3);
        fortio::TextFile& out = fortio::channels().open_text(4, "PLAIN.PRN", fortio::Status::Replace);
        for (std::int64_t written = 0; written < bytes; written += static_cast<std::int64_t>(line.size()) + 2)
            out.write_line(line);
        fortio::channels().close(4);
        benchmark::DoNotOptimize(grid.data());
    }
    state.counters["blocks/s"] =
        benchmark::Counter(p.blocks() * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadTwiceAndWrite)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
