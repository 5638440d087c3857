// PENDRAFT on generated plots of 500,000 and 1,000,000 commands (lines of
// a plan: pen-up and pen-down moves, a pen change every 50 commands, a
// text every 100 and a filled rectangle every 200, a frame around them):
// the whole program unattended, in-process, commands per second. Beside it
// the plot-file reader alone taking every command of the same file with its
// operands, nothing translated or written (BM_ReadPlot).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "fortio/files.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "plot/plotread.hpp"
#include "programs/pendraft/pendraft.hpp"
#include "support/answers_builder.hpp"
#include "support/palette_builder.hpp"
#include "support/project_builder.hpp"
#include "support/text_file_builder.hpp"

namespace {

// Generates a plot file with its palette, limits and answers in a project folder, then times two
// readers of it: the whole PENDRAFT program and the bare PlotReader. plot() keeps one Plot for
// each size and makes its folder the working directory, because the files are written and opened
// by relative names. Both benchmarks therefore call plot() before anything else. Both rates use
// the generated command count, leaving out the few fixed commands before and after.
struct Plot {
    int commands;
    std::unique_ptr<support::ProjectFolder> folder;
    explicit Plot(int n) : commands(n) {
        // The folder has to be made before the files below, which carry no path of their own.
        folder = std::make_unique<support::ProjectFolder>(support::grid_project(100, 100, 10));
        std::FILE* f = std::fopen("PLTDATA.DAT", "wb");
        std::fputs("39\r\n0.,0.,100.,5000.,5000.,100.\r\n41\r\n100.\r\n8\r\n12.5\r\n", f);
        for (int i = 0; i < n; ++i) {
            // Positions sweep a grid in steps of 5: x restarts every 1000 commands and y then
            // rises by one step, so i = 2345 gives x = 1725 and y = 10.
            const float x = static_cast<float>(i % 1000) * 5.0f, y = static_cast<float>(i / 1000 % 1000) * 5.0f;
            // The tests never overlap, since multiples of 50 leave neither remainder 1 on 100 nor
            // 3 on 200. Pens cycle through 1 to 16: i = 750 selects pen 16 and i = 800 pen 1
            // again.
            if (i % 50 == 0) {
                std::fprintf(f, "6\r\n%d\r\n", 1 + (i / 50) % 16);
            } else if (i % 100 == 1) {
                std::fprintf(f, "4\r\n%.4f,%.4f\r\n90.\r\nBENCH %d\r\n", x, y, i);
            } else if (i % 200 == 3) {
                std::fprintf(f, "15\r\n%.4f,%.4f\r\n%.4f,%.4f\r\n", x, y, x + 5.0f, y + 5.0f);
            } else {
                // One move in ten, where i ends in 2, gets code 3; the others get code 1.
                std::fprintf(f, "%d\r\n%.4f,%.4f\r\n", i % 10 == 2 ? 3 : 1, x, y);
            }
        }
        // The closing commands end with code 9, where the loop in BM_ReadPlot stops.
        std::fputs("40\r\n10\r\n36\r\n3\r\n0.,0.\r\n1\r\n5000.,0.\r\n2\r\n5000.,5000.\r\n36\r\n9\r\n", f);
        std::fclose(f);
        support::write_lines("PLTMAX.DAT", {"0. 5000. 0. 5000.", "0."});
        std::vector<support::PlotterPen> pens;
        // The first two colour values run in opposite directions and stay within 0 to 255: pen 1
        // has 15 and 240, pen 16 has 240 and 15.
        for (int p = 1; p <= 16; ++p) pens.push_back({p, p * 15, 255 - p * 15, 128});
        support::write_lines("PENS.PAL", support::plotter_palette_lines(pens, {{2, 0.35f}, {5, 0.5f}}), true);
        frame::AnswerRecord a = pendraft::new_answers();
        a.set_text("PALFILE", "PENS.PAL");
        a.set_real("PSCALE", 500.0f);
        support::write_answer_set("PENDRAFT.ANS", {a});
    }
};

Plot& plot(int n) {
    static std::map<int, std::unique_ptr<Plot>> plots;
    auto& p = plots[n];
    if (!p) p = std::make_unique<Plot>(n);
    // Done on each call, not just on creation, because another size may have been used in between.
    std::filesystem::current_path(p->folder->path());
    return *p;
}

void BM_Pendraft(benchmark::State& state) {
    const Plot& p = plot(static_cast<int>(state.range(0)));
    std::string a0 = "pendraft";
    char* argv[] = {a0.data()};
    platform::kit().set_backend(platform::make_unattended_backend());
    for (auto _ : state) {
        // A failed run marks the benchmark as an error and leaves the loop, so no rate is reported
        // for incomplete work.
        if (pendraft::PENDRAFT(1, argv) != 0) {
            state.SkipWithError("pendraft did not complete");
            break;
        }
    }
    state.counters["commands/s"] =
        benchmark::Counter(double(p.commands) * double(state.iterations()), benchmark::Counter::kIsRate);
    // Measures the output file as it stands after the last run, in units of 1,000,000 bytes.
    state.counters["MB out"] = double(std::filesystem::file_size("HP750C.OUT")) / 1e6;
}
BENCHMARK(BM_Pendraft)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every command with its operands as the translation reads them.
void BM_ReadPlot(benchmark::State& state) {
    const Plot& p = plot(static_cast<int>(state.range(0)));
    long long codes = 0;
    std::string text;
    for (auto _ : state) {
        // The file is opened anew in each iteration, so each pass starts at the first command.
        fortio::TextFile in("PLTDATA.DAT", fortio::Status::Old);
        plot::PlotReader r(in);
        std::int32_t code = 0, i = 0;
        float x, y, v[6], a;
        while (r.code(code) == plot::PlotRead::ok && code != 9) {
            ++codes;
            // Operands must be read even though they are not used: the reader moves forward
            // through the file, and an operand left behind would be taken for the next code.
            switch (plot::operands_of(code)) {
                case plot::Operands::point: r.pair(x, y); break;
                // Takes the operands in the order they were written: the position, the single
                // value 90, then the label.
                case plot::Operands::text: r.pair(x, y), r.values({&a}), r.text(text); break;
                case plot::Operands::pen: r.values({&i}); break;
                case plot::Operands::height:
                case plot::Operands::level: r.values({&a}); break;
                case plot::Operands::rectangle: r.pair(x, y), r.pair(x, y); break;
                case plot::Operands::corner: r.values({&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}); break;
                default: break;
            }
        }
    }
    benchmark::DoNotOptimize(codes);
    state.counters["commands/s"] =
        benchmark::Counter(double(p.commands) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadPlot)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
