// Contour tracing of a smooth 2048 x 2048 surface at 100 levels: the engine
// (flag pass, border starts, interior scan and the sides no line passed, the
// points counted by a sink that keeps nothing), and gdal_contour (Debian's
// gdal-bin) on the same grid as an ASCII grid with the same levels, writing
// its lines as CSV. Both in wall time; the peer's includes reading the
// grid. And the thinning of a straight line of 20,000 points, the longest
// a traced line can be held, which tries every chord from its first point.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "contour/thin.hpp"
#include "contour/trace.hpp"
#include "platform/process.hpp"
#include "support/contour_grid_builder.hpp"

namespace {

constexpr int kGrid = 2048;
constexpr float kCell = 1.0f;

std::vector<float> levels() {
    std::vector<float> out;
    for (int k = 0; k < 100; ++k) out.push_back(270.0f + 7.5f * static_cast<float>(k));
    return out;
}

struct Surface {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "strativa-bench-contour";
    contour::Grid grid = support::smooth_contour_grid(kGrid, kGrid);
    Surface() {
        std::filesystem::create_directories(folder);
        support::write_aaigrid((folder / "surface.asc").string(), grid, kCell);
    }
};

Surface& surface() {
    static Surface s;
    return s;
}

class Counter : public contour::PointSink {
public:
    long long points = 0;
    void point(int, int, float, float, float, float, int& pen, float, int&) override {
        pen = pen == 3 ? 1 : 2;
        ++points;
    }
};

void BM_Engine(benchmark::State& state) {
    Surface& s = surface();
    long long points = 0;
    for (auto _ : state) {
        Counter sink;
        for (const float level : levels()) contour::contour_level(contour::kWriteFollower, s.grid, level, kCell, kCell, sink);
        points += sink.points;
        state.counters["points_per_run"] = static_cast<double>(sink.points);
    }
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_GdalContour(benchmark::State& state) {
    const std::string tool = platform::find_program("gdal_contour");
    if (tool.empty()) {
        state.SkipWithError("gdal_contour (gdal-bin) is not installed");
        return;
    }
    Surface& s = surface();
    std::vector<std::string> argv{tool, "-q", "-f", "CSV", "-lco", "GEOMETRY=AS_WKT", "-a", "elev", "-fl"};
    char num[32];
    for (const float level : levels()) {
        std::snprintf(num, sizeof num, "%.9g", static_cast<double>(level));
        argv.emplace_back(num);
    }
    const std::string out = (s.folder / "lines.csv").string();
    argv.insert(argv.end(), {(s.folder / "surface.asc").string(), out});
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(out);
        state.ResumeTiming();
        const auto r = platform::run_child(argv);
        if (!r.started || r.status != 0) {
            state.SkipWithError("gdal_contour failed");
            return;
        }
    }
}
BENCHMARK(BM_GdalContour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SimfltStraight(benchmark::State& state) {
    const int n = 20000;
    std::vector<double> x(n), y(n), xo(n), yo(n);
    for (int k = 0; k < n; ++k) x[static_cast<std::size_t>(k)] = 0.5 * k, y[static_cast<std::size_t>(k)] = 0.25 * k + 3;
    for (auto _ : state) {
        int nout = 0;
        contour::SIMFLT(x, y, n, xo, yo, nout);
        if (nout != 2) state.SkipWithError("a straight line should keep its two ends");
        benchmark::DoNotOptimize(xo.data());
    }
    state.SetItemsProcessed(state.iterations() * (static_cast<long long>(n) * (n - 1) / 2));  // distances
}
BENCHMARK(BM_SimfltStraight)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
