// LNPLAN end to end in level mode over 40 levels of a generated contour
// file of 20,000 polylines of 50 points (random walks over a 2000 x 2000
// model, each on the middle of one level), beside loading the file once and
// one WLD2LOC pass over all its points per level in a plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "../common/timed_run.hpp"
#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "geom/rotation.hpp"
#include "programs/lnplan/lnplan_answers.hpp"
#include "programs/lnplan/lnplan_run.hpp"
#include "programs/lnplan/polyline_source.hpp"
#include "store/modelfile.hpp"
#include "store/polygon_file.hpp"
#include "support/answers_builder.hpp"
#include "support/polygon_builder.hpp"
#include "support/project_builder.hpp"
#include "support/titblock_builder.hpp"

namespace {

// Measures LNPLAN against a floor made of the least work it could do. The project writes the
// polylines, title block and answers; load_and_transform then reads the same polyline file and
// converts its points for each level. The best times of both are divided, so run_over_base says
// how many times the floor a full run costs. The project must exist before either is called, since
// both depend on its files.
constexpr int kLevels = 40, kLines = 20'000, kPoints = 50;
constexpr double kEast = 10000, kNorth = 20000, kBase = 500;

store::Project contour_project() {
    store::Project p = support::grid_project(200, 200, kLevels, 10, 10, 10);
    p.ITYPE = 2;
    p.origin_east = kEast, p.origin_north = kNorth, p.origin_elev = kBase;
    return p;
}

struct Project {
    support::ProjectFolder folder{contour_project()};
    Project() {
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        support::PolygonText t;
        for (int k = 0; k < kLines; ++k) {
            // Levels are dealt out in turn, 500 lines each: k=0 goes to level 1, k=39 to level 40,
            // k=40 back to level 1.
            const int level = 1 + k % kLevels;
            t.polygon(lnplan::level_middle(kBase, 10, level), 0, 0, kPoints);
            double x = 2000 * u(rng), y = 2000 * u(rng);
            for (int i = 0; i < kPoints; ++i) {
                // The walk is kept in model coordinates; the origin is added only here, to write
                // world coordinates.
                t.point(kEast + x, kNorth + y);
                // Each step is at most 20 either way, and the limits reach 50 beyond the model, so
                // some lines cross its edge.
                x = std::clamp(x + 40 * (u(rng) - 0.5), -50.0, 2050.0);
                y = std::clamp(y + 40 * (u(rng) - 0.5), -50.0, 2050.0);
            }
        }
        t.write("POLY.CNT");
        support::write_titblock({support::sample_titblock()});

        lnplan::Answers a;
        a.ANSNAME = std::string(64, ' ');
        a.LSIZE = 0.5f, a.ANNSIZE = 0.5f;
        a.IFRAME = 2, a.ICGRID = 2, a.GRIDSP = 500;
        a.IC1 = 1, a.IC2 = 200, a.IR1 = 1, a.IR2 = 200;
        a.LABDEC = 1;
        a.FRPENS = {1, 2, 3, 4, 5};
        a.MINLEV = 1, a.MAXLEV = kLevels;
        a.LDIST = 400;
        a.BYLEVEL = 1;
        // Lines lie on level middles 10 apart, so a tolerance of 0.5 cannot reach a neighbouring
        // level.
        a.ENABLE[0] = 1, a.LINEPEN[0] = 3, a.ZTOL = 0.5f;
        a.PLOTDIG = 1;
        frame::AnswerRecord r(lnplan::lnplan_answers());
        lnplan::encode_answers(a, r);
        support::write_answer_set("LNPLAN.ANS", {r});
    }
};

// The file loaded once, then every point turned into window coordinates
// once per level.
double load_and_transform() {
    const auto t0 = std::chrono::steady_clock::now();
    store::PolylineSet set;
    store::read_polylines(fortio::channels().open_text(3, "POLY.CNT", fortio::Status::Old), "POLY.CNT", set);
    fortio::channels().close(3);
    std::vector<float> xs(set.x.size()), ys(set.y.size());
    for (int level = 1; level <= kLevels; ++level)
        for (std::size_t j = 0; j < set.x.size(); ++j) {
            // WLD2LOC changes its arguments in place, so it works on copies; the set must keep
            // world coordinates for the next level. In all, 40 passes over 1,000,000 points.
            double x = set.x[j], y = set.y[j], z = 0;
            geom::WLD2LOC(kEast, kNorth, kBase, 0.0f, x, y, z);
            xs[j] = static_cast<float>(x), ys[j] = static_cast<float>(y);
        }
    // Without these the compiler could discard the conversions, as nothing reads the results.
    benchmark::DoNotOptimize(xs.data());
    benchmark::DoNotOptimize(ys.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Lnplan(benchmark::State& state) {
    static Project project;
    double base = load_and_transform();
    // Two more tries make three, as many as the LNPLAN iterations, so both minima come from equal
    // numbers of attempts.
    for (int k = 0; k < 2; ++k) base = std::min(base, load_and_transform());
    double best = 1e30;
    for (auto _ : state) {
        const double s = bench::timed(lnplan::LNPLAN, "lnplan");
        best = std::min(best, s);
        // UseManualTime takes the reported time from here, so each iteration has to set it, in
        // seconds.
        state.SetIterationTime(s);
    }
    state.counters["load_and_transform_s"] = base;
    state.counters["best_run_s"] = best;
    // Best against best: a run of 3 s over a base of 1.5 s gives 2.
    state.counters["run_over_base"] = best / base;
    state.counters["plot_MB"] = static_cast<double>(store::FILESIZE(lnplan::kPlotFile)) / 1e6;
}
BENCHMARK(BM_Lnplan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
