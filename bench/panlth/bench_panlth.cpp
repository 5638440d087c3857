// 200 section polygons of 5,000 points into a 500 x 500 x 100 model, held
// in memory: the literal test of every centre against the per-level
// crossings, polygons per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "rockmodel/section_fill.hpp"
#include "support/project_builder.hpp"

namespace {

// Compares two ways of filling a block model from section polygons, apply and apply_literal, on
// the same generated shapes. Setup makes the polygons, then run sets up each one as a section,
// holds the rows of its window and fills level by level. Only the fill call and the number of
// polygons differ between the two variants.
constexpr int kPolygons = 200, kPoints = 5000;

struct Setup {
    store::Project p = support::grid_project(500, 500, 100, 10, 10, 5);
    std::vector<std::vector<double>> x, y, z;
    Setup() {
        std::mt19937 rng(9);
        std::uniform_real_distribution<double> at(200, 4800), turn(0, 3.14159), len(500, 3000);
        for (int k = 0; k < kPolygons; ++k) {
            const double x0 = at(rng), y0 = at(rng), a = turn(rng), l = len(rng);
            std::vector<double> xs, ys, zs;
            for (int i = 0; i < kPoints; ++i) {
                // The points of a polygon lie in one vertical plane through (x0, y0) at angle a.
                // The distance s swings between 0.05 and 0.95 of l, and z stays within 250 plus or
                // minus 220, inside the 500 height of the model.
                const double t = 6.283185307179586 * i / kPoints, s = l * (0.5 + 0.45 * std::cos(t));
                xs.push_back(x0 + s * std::cos(a)), ys.push_back(y0 + s * std::sin(a));
                zs.push_back(250 + 200 * std::sin(t) * (1 + 0.1 * std::sin(7 * t)));
            }
            x.push_back(xs), y.push_back(ys), z.push_back(zs);
        }
    }
};

template <bool Fast>
void run(benchmark::State& state) {
    // Each instantiation has its own static Setup, but the fixed seed gives both the same
    // polygons.
    static Setup s;
    rockmodel::SectionPolygon section;
    rockmodel::WindowRows rows;
    const rockmodel::SectionRule rule{7, false, 0};
    for (auto _ : state) {
        for (int k = 0; k < (Fast ? kPolygons : 5); ++k) {
            // Setup receives copies of x and y, so the stored polygons stay as generated for later
            // passes.
            std::vector<double> x = s.x[k], y = s.y[k];
            section.setup(x, y, s.z[k], 30, s.p);
            const rockmodel::BlockWindow& w = section.window();
            rows.hold(s.p.NCOL, w.r1, w.r2, 1);
            for (int l = section.ltop(); l >= section.lbot(); --l) {
                if (Fast)
                    section.apply(l, rows, nullptr, rule, s.p);
                else
                    section.apply_literal(l, rows, nullptr, rule, s.p);
            }
            benchmark::DoNotOptimize(rows.values().data());
        }
    }
    // The count is the number of polygons really filled, 5 or 200, so the two rates can be
    // compared.
    state.counters["polygons/s"] =
        benchmark::Counter(double(Fast ? kPolygons : 5) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// The literal fill runs the first 5 polygons only.
BENCHMARK(run<false>)->Name("BM_Literal")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(run<true>)->Name("BM_Fast")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
