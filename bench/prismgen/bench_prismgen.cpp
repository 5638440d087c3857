// PRISMGEN on generated section plots of 500,000 and 1,000,000 filled
// rectangles (cells of a section through a rotated project, a pen change
// every eight cells, the corner record, a vertical-scale record of 1 and
// the frame's commands around them): the whole program headless with OK
// queued on its screen, rectangles per second. Beside it the plot-file
// reader alone taking every command of the same file with its operands,
// nothing converted or written (BM_ReadPlot).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "fortio/files.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "plot/plotread.hpp"
#include "programs/prismgen/prismgen.hpp"
#include "support/answers_builder.hpp"
#include "support/project_builder.hpp"

namespace {

constexpr int kPerLevel = 1000;  // cells along the section line
constexpr float kCell = 5;

struct Plot {
    int rects;
    std::unique_ptr<support::ProjectFolder> folder;
    explicit Plot(int n) : rects(n) {
        store::Project p = support::grid_project(1000, 1000, 1000, kCell, kCell, kCell);
        p.origin_east = 10000, p.origin_north = 20000, p.origin_elev = 500, p.rotation = 30;
        folder = std::make_unique<support::ProjectFolder>(p);
        std::FILE* f = std::fopen("XSECT.PLT", "wb");
        std::fputs("42\r\n1.,1.\r\n39\r\n10000.,20000.,500.,13000.,24000.,5500.\r\n8\r\n2.5\r\n", f);
        for (int i = 0; i < n; ++i) {
            if (i % 8 == 0) std::fprintf(f, "6\r\n%d\r\n", 11 + (i / 8) % 40);
            const float x = static_cast<float>(i % kPerLevel) * kCell, y = static_cast<float>(i / kPerLevel) * kCell;
            std::fprintf(f, "15\r\n%.4f,%.4f\r\n%.4f,%.4f\r\n", x, y, x + kCell, y + kCell);
        }
        std::fputs("40\r\n10\r\n36\r\n3\r\n0.,0.\r\n1\r\n100.,0.\r\n37\r\n9\r\n", f);
        std::fclose(f);
        support::write_answer_set("PRISMGEN.ANS", {prismgen::new_answers()});
    }
};

Plot& plot(int n) {
    static std::map<int, std::unique_ptr<Plot>> plots;
    auto& p = plots[n];
    if (!p) p = std::make_unique<Plot>(n);
    std::filesystem::current_path(p->folder->path());
    return *p;
}

void BM_Prismgen(benchmark::State& state) {
    const Plot& p = plot(static_cast<int>(state.range(0)));
    std::string a0 = "prismgen";
    char* argv[] = {a0.data()};
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<platform::ScriptedBackend>();
        std::string error;
        b->load_script("button 1\n", error);
        platform::kit().set_backend(std::move(b));
        state.ResumeTiming();
        if (prismgen::PRISMGEN(1, argv) != 0) {
            state.SkipWithError("prismgen did not complete");
            break;
        }
    }
    if (std::filesystem::file_size("3DRECT.DAT") != 12u + 60u * static_cast<unsigned>(p.rects))
        state.SkipWithError("wrong rectangle count");
    state.counters["rects/s"] = benchmark::Counter(double(p.rects) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Prismgen)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every command with its operands as the conversion reads them.
void BM_ReadPlot(benchmark::State& state) {
    const Plot& p = plot(static_cast<int>(state.range(0)));
    long long codes = 0;
    for (auto _ : state) {
        fortio::TextFile in("XSECT.PLT", fortio::Status::Old);
        plot::PlotReader r(in);
        std::int32_t code = 0, i = 0;
        double x, y, v[6];
        float a, b;
        while (r.code(code) == plot::PlotRead::ok && code != 9) {
            ++codes;
            switch (plot::operands_of(code)) {
                case plot::Operands::point: r.pair(x, y); break;
                case plot::Operands::pen: r.values({&i}); break;
                case plot::Operands::height: r.values({&a}); break;
                case plot::Operands::rectangle: r.pair(x, y), r.pair(x, y); break;
                case plot::Operands::corner: r.values({&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}); break;
                case plot::Operands::scale: r.values({&a, &b}); break;
                default: break;
            }
        }
    }
    benchmark::DoNotOptimize(codes);
    state.counters["rects/s"] = benchmark::Counter(double(p.rects) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadPlot)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
