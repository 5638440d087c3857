// PLJOIN merging 6 and 12 generated plot files of 20 parts and 50,000
// commands each (moves, inch moves and offsets, texts and pen changes,
// a corner record per part) with two annotation files drawn into every
// part: the whole program in-process on the headless backend, an
// interactive run, so every command read is one abort check. Beside it the
// plot-file reader alone taking every command of the same files with its
// operands (BM_ReadPlots), and the abort check by itself (BM_AbortCheck).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "fortio/files.hpp"
#include "frame/run.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "plot/plotread.hpp"
#include "programs/pljoin/pljoin_answers.hpp"
#include "programs/pljoin/pljoin_run.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"

namespace {

// Generates one set of plot files on first use, then times whole merges of them and a bare read of
// the same commands. folder() creates the inputs and makes their directory current, so both file
// benchmarks call it before they open anything by relative name. write_answers() then stores the
// choices for the run, and must come before PLJOIN starts. All twelve plots are written once; the
// benchmark argument only picks how many of them are used. The abort check needs none of these
// files, just a backend and the interactive flag.
constexpr int kFiles = 12;
constexpr int kParts = 20;
constexpr int kCommands = 50000;  // per file, the corner records and part ends included

// Adding 100 and dropping the first digit pads the number to two digits: 1 becomes 101 and then
// P01.PLT, 12 becomes P12.PLT. This holds for 0 to 99. The generator, the answers and the reader
// share this function, so their names agree.
std::string plot_name(int i) { return "P" + std::to_string(100 + i).substr(1) + ".PLT"; }

struct Folder {
    std::unique_ptr<support::ProjectFolder> folder;
    Folder() {
        folder = std::make_unique<support::ProjectFolder>(store::Project());
        for (int i = 1; i <= kFiles; ++i) {
            std::FILE* f = std::fopen(plot_name(i).c_str(), "wb");
            // The corner record and the part end are written outside the inner loop, hence the 2:
            // 50,000 / 20 - 2 = 2,498, and 20 parts of 2,500 give 50,000 again. kCommands must
            // stay a multiple of kParts, or the rates count commands that are not in the files.
            const int per_part = kCommands / kParts - 2;
            for (int p = 1; p <= kParts; ++p) {
                std::fprintf(f, "39\r\n0.,0.,%d.,1000.,1000.,%d.\r\n", 100 + p, 100 + p);
                for (int k = 0; k < per_part; ++k) {
                    // The remainders keep both coordinates within 0 to 999 while jumping about: in
                    // file 1, k = 0, 1, 2 give x = 1, 38, 75. Nothing is random, so each run reads
                    // the same data.
                    const float x = static_cast<float>((k * 37 + i) % 1000), y = static_cast<float>((k * 53 + p) % 1000);
                    switch (k % 10) {
                        case 0: std::fprintf(f, "6\r\n%d\r\n", 1 + k % 7); break;
                        case 1: std::fprintf(f, "3\r\n%.3f,%.3f\r\n", x, y); break;
                        case 5: std::fprintf(f, "21\r\n%.4f,%.4f\r\n", x / 100, y / 100); break;
                        case 6: std::fprintf(f, "31\r\n0.01,0.02\r\n"); break;
                        case 7: std::fprintf(f, "4\r\n%.3f,%.3f\r\n90.\r\nLABEL %d\r\n", x, y, k); break;
                        case 8: std::fprintf(f, "12\r\n1.5,-2.5\r\n"); break;
                        default: std::fprintf(f, "1\r\n%.3f,%.3f\r\n", x + 1, y + 1); break;
                    }
                }
                // Code 7 separates parts and code 9 closes the file after the last one;
                // BM_ReadPlots relies on the 9 to stop.
                std::fputs(p < kParts ? "7\r\n" : "9\r\n", f);
            }
            std::fclose(f);
        }
        std::FILE* s = std::fopen("BASE.SCL", "wb");
        std::fputs(" 0. 1000. 0. 1000.\r\n 0.\r\n", s);
        std::fclose(s);
        for (const char* name : {"TITLE.ANN", "GRID.ANN"}) {
            std::FILE* a = std::fopen(name, "wb");
            std::fputs("! notes drawn into every part\r\nPEN\\3\\\r\nBOX\\0\\1000\\0\\1000\\5\\3\\\r\n", a);
            std::fputs("SETTXT\\0\\C\\M\\\r\nTEXT\\500\\-20\\12\\MERGED PLOT|\\\r\n", a);
            std::fputs("PFILL\\4\\2\\\r\n0 0\r\n10 0\r\n10 10\r\n0 10\r\nLINE\\0\\500\\1000\\500\\\r\n", a);
            std::fclose(a);
        }
    }
};

// The static builds the files on the first call only; the directory is set again on each call, in
// case something else has changed it.
Folder& folder() {
    static Folder f;
    std::filesystem::current_path(f.folder->path());
    return f;
}

void write_answers(int plots) {
    pljoin::Answers a;
    a.ANSNAME = "Merge benchmark";
    a.PSCALE = 50;
    a.NUMPLOTS = plots;
    // Plot numbers start at 1 but the answer slots at 0, so P01.PLT goes into PLOTNAME[0].
    for (int i = 1; i <= plots; ++i) a.PLOTNAME[static_cast<std::size_t>(i - 1)] = plot_name(i);
    a.NUMANNOT = 2;
    a.ANNOTNAME[0] = "TITLE.ANN";
    a.ANNOTNAME[1] = "GRID.ANN";
    a.SCALENAME = "BASE.SCL";
    a.SHOWITEM = {true, true, true, true};
    a.MAINPLOT = 1;
    frame::AnswerRecord r(pljoin::pljoin_answers());
    r.set_pointer(1);
    pljoin::encode_answers(a, r);
    support::write_answer_set("PLJOIN.ANS", {r});
}

void BM_Pljoin(benchmark::State& state) {
    folder();
    const int plots = static_cast<int>(state.range(0));
    write_answers(plots);
    std::string a0 = "pljoin";
    char* argv[] = {a0.data()};
    for (auto _ : state) {
        state.PauseTiming();
        // Each run gets a fresh backend, so no state is carried over from the run before; the swap
        // stays outside the timing.
        platform::kit().set_backend(std::make_unique<platform::ScriptedBackend>());
        state.ResumeTiming();
        if (pljoin::PLJOIN(1, argv) != 0) {
            state.SkipWithError("pljoin did not complete");
            break;
        }
    }
    // Only plot-file commands count, not those of the annotation files: 12 plots make 600,000 per
    // iteration.
    state.counters["commands/s"] =
        benchmark::Counter(double(plots) * kCommands * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pljoin)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every command with its operands as the merge reads them.
void BM_ReadPlots(benchmark::State& state) {
    folder();
    const int plots = static_cast<int>(state.range(0));
    long long codes = 0;
    for (auto _ : state) {
        for (int i = 1; i <= plots; ++i) {
            fortio::TextFile in(plot_name(i), fortio::Status::Old);
            plot::PlotReader r(in);
            std::int32_t code = 0, n = 0;
            double v[6];
            float x, y;
            std::string text;
            // The closing 9 ends the loop before it is counted, so codes grows by 49,999 per
            // complete file. A failed read ends the loop as well.
            while (r.code(code) == plot::PlotRead::ok && code != 9) {
                ++codes;
                switch (plot::operands_of(code)) {
                    case plot::Operands::point: r.pair(x, y); break;
                    // The reads follow the order in the file: position, angle, then the text line.
                    // The angle overwrites x, which is harmless as no operand is used.
                    case plot::Operands::text: r.pair(x, y), r.values({&x}), r.text(text); break;
                    case plot::Operands::pen: r.values({&n}); break;
                    case plot::Operands::corner: r.values({&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}); break;
                    default: break;
                }
            }
        }
    }
    benchmark::DoNotOptimize(codes);
    state.counters["commands/s"] =
        benchmark::Counter(double(plots) * kCommands * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadPlots)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(3);

// The abort check of an interactive run when nothing was pressed.
void BM_AbortCheck(benchmark::State& state) {
    platform::kit().set_backend(std::make_unique<platform::ScriptedBackend>());
    // The flag sits in the shared run state and is not reset afterwards.
    frame::run().interactive = true;
    for (auto _ : state) benchmark::DoNotOptimize(frame::user_aborted());
}
BENCHMARK(BM_AbortCheck);

}  // namespace
