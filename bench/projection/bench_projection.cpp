// Hidden-line removal over a random terrain seen in perspective: 2,048 lines
// (the rows, nearest first) of 2,048 or 4,096 points each, projected once
// before timing. Three measures per size:
//   BM_Horizon         HIDDEN over every line of the pass (the horizon alone)
//   BM_HorizonAndPlot  the same and PLTLIN of each line into a plot file
//   BM_PlotMoves       every point of every line written by PLTMOVE
// The horizon's limit is raised above 12,000 points where the terrain's
// upper outline needs more; its peak and mean over the pass are reported
// (`horizon_peak`, `horizon_mean`): a line costs in proportion to its own
// points plus the horizon's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "fortio/channels.hpp"
#include "projection/horizon.hpp"
#include "projection/view.hpp"

namespace {

constexpr int kLines = 2048;
constexpr int kChannel = 4;

struct Pass {
    int points = 0;
    std::vector<float> x, y;        // kLines x points, line by line
    std::vector<std::int16_t> pen;
    int peak = 0;                   // most points of a horizon in the pass
    double mean = 0;                // mean points of the horizons of the pass

    std::span<const float> xs(int l) const { return std::span(x).subspan(at(l), at(1)); }
    std::span<const float> ys(int l) const { return std::span(y).subspan(at(l), at(1)); }
    std::span<const std::int16_t> pens(int l) const { return std::span(pen).subspan(at(l), at(1)); }
    std::size_t at(int l) const { return static_cast<std::size_t>(l) * static_cast<std::size_t>(points); }
};

// A random terrain 2,000 x 2,000 units, the same surface whatever the
// sampling: waves of random direction, wavelength (40 to 1,000 units) and
// phase, amplitudes growing with the wavelength; sampled with `points`
// nodes a row and seen from the south at a 30-degree dip.
Pass make_pass(int points) {
    Pass p;
    p.points = points;
    const float dx = 2000.0f / static_cast<float>(points), dy = 2000.0f / static_cast<float>(kLines);
    struct Wave {
        float kx, ky, phase, amplitude;
    };
    std::vector<Wave> waves;
    std::uint32_t seed = 102;
    auto uniform = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) * (1.0f / 16777216.0f);
    };
    for (int k = 0; k < 24; ++k) {
        const float length = 40.0f * std::pow(25.0f, uniform()), angle = 6.2831853f * uniform();
        const float wave_number = 6.2831853f / length;
        waves.push_back({wave_number * std::cos(angle), wave_number * std::sin(angle), 6.2831853f * uniform(),
                         0.4f * std::pow(length, 0.8f) * (0.5f + uniform())});
    }
    std::vector<float> cells(static_cast<std::size_t>(points) * kLines);
    for (int r = 0; r < kLines; ++r)
        for (int c = 0; c < points; ++c) {
            const float fx = static_cast<float>(c) * dx, fy = static_cast<float>(r) * dy;
            float z = 300.0f;
            for (const Wave& w : waves) z += w.amplitude * std::sin(w.kx * fx + w.ky * fy + w.phase);
            cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(points) + static_cast<std::size_t>(c)] = z;
        }
    projection::GridWindow grid{cells, points, points, kLines};
    float exag = 0;
    const projection::Relief relief = projection::AVEDIST(grid, dx, dy, exag);
    const projection::Centre centre = projection::view_centre(points, kLines, dx, dy);
    const projection::View view = projection::make_view(0, 0, 30, 0, 2, points, kLines, dx, dy);
    p.x.resize(p.at(kLines));
    p.y.resize(p.at(kLines));
    p.pen.resize(p.at(kLines));
    for (int r = 1; r <= kLines; ++r)
        for (int c = 1; c <= points; ++c) {
            const std::size_t k = p.at(r - 1) + static_cast<std::size_t>(c - 1);
            float depth = 0;
            view.EYEVIEWDV(static_cast<float>(c - 1) * dx - centre.cx, static_cast<float>(r - 1) * dy - centre.cy,
                           grid.at(c, r), p.x[k], p.y[k], depth);
            const float band = (grid.at(c, r) - relief.zmin) / (relief.zmax - relief.zmin);
            p.pen[k] = static_cast<std::int16_t>(1 + static_cast<int>(band * 4.0f));
        }
    // The horizon's peak, with room to spare.
    projection::Horizon h(64 * points);
    std::vector<std::int16_t> it(static_cast<std::size_t>(points));
    for (int l = 0; l < kLines; ++l) {
        std::ranges::copy(p.pens(l), it.begin());
        if (!h.HIDDEN(p.xs(l), p.ys(l), it, points)) break;
        p.peak = std::max(p.peak, h.NH());
        p.mean += h.NH();
    }
    p.mean /= kLines;
    return p;
}

const Pass& pass(int points) {
    static std::map<int, Pass> passes;
    auto found = passes.find(points);
    if (found == passes.end()) found = passes.emplace(points, make_pass(points)).first;
    return found->second;
}

std::string plot_name(int points) {
    return (std::filesystem::temp_directory_path() / ("BENCH_HIDDEN_" + std::to_string(points) + ".PLT")).string();
}

template <class PerLine>
void run_pass(benchmark::State& state, PerLine per_line) {
    const Pass& p = pass(static_cast<int>(state.range(0)));
    projection::Horizon h(std::max(projection::kHorizonLimit, p.peak));
    std::vector<std::int16_t> it(static_cast<std::size_t>(p.points));
    for (auto _ : state) {
        h.clear();
        for (int l = 0; l < kLines; ++l) {
            std::ranges::copy(p.pens(l), it.begin());
            if (!h.HIDDEN(p.xs(l), p.ys(l), it, p.points)) {
                state.SkipWithError("horizon full");
                return;
            }
            per_line(p, l, it);
        }
    }
    state.counters["horizon_peak"] = p.peak;
    state.counters["horizon_mean"] = p.mean;
    state.SetItemsProcessed(state.iterations() * kLines * p.points);
}

void BM_Horizon(benchmark::State& state) {
    run_pass(state, [](const Pass&, int, const std::vector<std::int16_t>& it) { benchmark::DoNotOptimize(it.data()); });
}

void BM_HorizonAndPlot(benchmark::State& state) {
    plot::Plot pl;
    const std::string name = plot_name(static_cast<int>(state.range(0)));
    pl.PLTOPEN(kChannel, name);
    run_pass(state, [&](const Pass& p, int l, const std::vector<std::int16_t>& it) {
        projection::PLTLIN(pl, kChannel, p.xs(l), p.ys(l), it, p.points);
    });
    fortio::channels().close(kChannel, true);
}

void BM_PlotMoves(benchmark::State& state) {
    const Pass& p = pass(static_cast<int>(state.range(0)));
    plot::Plot pl;
    pl.PLTOPEN(kChannel, plot_name(p.points));
    for (auto _ : state)
        for (int l = 0; l < kLines; ++l) {
            const auto x = p.xs(l), y = p.ys(l);
            for (std::size_t k = 0; k < x.size(); ++k) pl.PLTMOVE(kChannel, k == 0 ? 3 : 2, x[k], y[k]);
        }
    fortio::channels().close(kChannel, true);
    state.SetItemsProcessed(state.iterations() * kLines * p.points);
}

BENCHMARK(BM_Horizon)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HorizonAndPlot)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotMoves)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
