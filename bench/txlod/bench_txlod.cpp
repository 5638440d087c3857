// TXLOD on large inputs:
//  - a direct import of 10,000,000 comma lines (column, row, level and three
//    grade values) into a 500 x 400 x 50 model, lines per second;
//  - a sub-blocked import of 10,000,000 lines with three entries: reading,
//    the sort of the block index and the consolidation, lines per second;
//  - the sort tool alone on a block index of 50,000,000 lines (1.2 GB), to
//    time its external merge.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "platform/cmdline.hpp"
#include "platform/process.hpp"
#include "programs/txlod/txlod_answers.hpp"
#include "programs/txlod/txlod_run.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"
#include "support/txlod_builder.hpp"

namespace {

// Times the import of generated text lines, direct and sub-blocked, and the external sort by
// itself. run_import() does the work for both import forms: it writes the lines and the matching
// answers untimed, then times the program. The flag sub has to reach both write_lines() and
// setup(), since it changes how lines map to blocks and how the last field is read. The grid has
// 500 x 400 x 50 = 10,000,000 blocks, as many as kLines.
constexpr int kNcol = 500, kNrow = 400, kNlev = 50;
constexpr long kLines = 10'000'000;

store::Project project() {
    store::Project p = support::grid_project(kNcol, kNrow, kNlev, 10, 10, 5);
    support::set_labels(p.LABGNAM, p.n_grade_labels, {"AU", "CU", "AG"});
    return p;
}

// Lines in model order, as exports write them: "c,r,l,v1,v2,v3".
void write_lines(const char* name, long lines, bool sub) {
    std::FILE* f = std::fopen(name, "wb");
    char b[128];
    for (long k = 0; k < lines; ++k) {
        // Direct lines fill each block once. Sub-blocked ones put four successive lines in a
        // block, so they reach 2,500,000 blocks, up to the middle of level 13.
        const long block = sub ? k / 4 : k;
        // Column runs fastest, then row, then level, all from 1. Direct line k = 200001 gives
        // column 2, row 1, level 2 and is written as "2,1,2,0.541,5.50,4".
        const int c = static_cast<int>(block % kNcol) + 1, r = static_cast<int>(block / kNcol % kNrow) + 1,
                  l = static_cast<int>(block / (long(kNcol) * kNrow) % kNlev) + 1;
        const int n = std::snprintf(b, sizeof b, "%d,%d,%d,%.3f,%.2f,%d\r\n", c, r, l, 0.001 * double(k % 9973),
                                    0.5 + double(k % 31) * 0.25, int(k % 7));
        std::fwrite(b, 1, static_cast<std::size_t>(n), f);
    }
    std::fclose(f);
}

support::TxlodSetup setup(bool sub) {
    support::TxlodSetup s;
    s.delimiter = 1;
    // Pairs of label and field number: -3, -2 and -1 take column, row and level from fields 1 to
    // 3, the grades come from fields 4 to 6.
    s.entries = {{-3, 1}, {-2, 2}, {-1, 3}, {1, 4}, {2, 5}, {3, 6}};
    if (sub) {
        s.subblocked = 1, s.xsub = 5, s.ysub = 5, s.zsub = 5;
        // Field 6 holds whole numbers from 0 to 6, so it can stand in as a code under label 0
        // instead of the third grade.
        s.entries.back().label = 0, s.entries.back().majority = 1;
    }
    return s;
}

void run_import(benchmark::State& state, bool sub) {
    support::ProjectFolder folder{project()};
    write_lines("IN.TXT", kLines, sub);
    support::write_answer_set("TXLOD.ANS", {setup(sub).record()});
    std::string name = "txlod", tf = "TF=NONE";
    std::vector<char*> argv{name.data(), tf.data()};
    for (auto _ : state) benchmark::DoNotOptimize(txlod::TXLOD(2, argv.data()));
    state.counters["lines/s"] = benchmark::Counter(double(kLines) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_TxlodDirect(benchmark::State& state) { run_import(state, false); }
BENCHMARK(BM_TxlodDirect)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_TxlodSubBlocked(benchmark::State& state) { run_import(state, true); }
BENCHMARK(BM_TxlodSubBlocked)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_CmsortMerge(benchmark::State& state) {
    constexpr long kIndexLines = 50'000'000;
    support::ScratchDir dir;
    {
        std::FILE* f = std::fopen("INDEX.TXT", "wb");
        char b[64];
        for (long k = 0; k < kIndexLines; ++k) {
            // The multiplier shares no factor with the 10,000,000 blocks, so each run of that many
            // lines visits every block once in scattered order, and 50,000,000 lines give each
            // block five times. For k = 1, h is 4435761: column 262, row 72, level 23. The largest
            // product, about 1.3e17, fits in 64 bits.
            const long h = (k * 2654435761L) % (long(kNcol) * kNrow * kNlev);
            const int n = std::snprintf(b, sizeof b, "%4d%4d%4d%12ld\r\n", int(h % kNcol) + 1,
                                        int(h / kNcol % kNrow) + 1, int(h / (long(kNcol) * kNrow)) + 1, k + 1);
            std::fwrite(b, 1, static_cast<std::size_t>(n), f);
        }
        std::fclose(f);
    }
    // Keys are start position and width, and must follow the four-character fields written above:
    // level at 9, row at 5, column at 1. The result is in model order.
    const std::vector<std::string> argv = {"cmsort", "/N=9,4", "/N=5,4", "/N=1,4", "INDEX.TXT", "SORTED.TXT"};
    for (auto _ : state) benchmark::DoNotOptimize(platform::run_child(argv, platform::program_folder()).status);
    state.counters["lines/s"] = benchmark::Counter(double(kIndexLines) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CmsortMerge)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
