// The pit outline of 50 sections through a generated pit design of 2,000
// contours of 500 points (nested rings, 1,000,000 points, as the contour
// writer writes them): the file loaded once and TPOSEC run for every
// section, with toe faces, against loading the file once and turning every
// point into section coordinates for each section in a plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "plot/plot.hpp"
#include "programs/shlcut/pit_outline.hpp"
#include "store/polygon_file.hpp"
#include "support/scratch_dir.hpp"

namespace {

constexpr int kContours = 2000, kPoints = 500, kSections = 50;
constexpr double kEast = 512000, kNorth = 7034000;

struct Design {
    support::ScratchDir dir;
    std::vector<shlcut::OutlineSection> sections;
    Design() {
        // Rings 1 unit apart around the pit's centre, 0.5 elevation units
        // apart, a little out of round so that no two are alike.
        std::FILE* f = std::fopen("POLY.PIT", "wb");
        char line[64];
        for (int k = 0; k < kContours; ++k) {
            const double r = 50.0 + k, z = 1000.0 + 0.5 * k;
            std::snprintf(line, sizeof line, "%10.2f  0  0  %5d\r\n", z, kPoints);
            std::fputs(line, f);
            for (int i = 0; i < kPoints; ++i) {
                const double a = 6.283185307179586 * i / kPoints;
                const double rr = r * (1.0 + 0.05 * std::sin(3 * a + 0.001 * k));
                std::snprintf(line, sizeof line, "%15.3f%15.3f\r\n", kEast + rr * std::cos(a), kNorth + rr * std::sin(a));
                std::fputs(line, f);
            }
        }
        std::fclose(f);
        // Lines across the pit at random bearings, near its centre.
        std::mt19937 rng(15);
        std::uniform_real_distribution<double> bearing(0, 3.141592653589793), offset(-300, 300);
        for (int s = 0; s < kSections; ++s) {
            const double b = bearing(rng), cx = kEast + offset(rng), cy = kNorth + offset(rng);
            shlcut::OutlineSection o;
            o.x1 = cx - 2400 * std::cos(b), o.y1 = cy - 2400 * std::sin(b);
            o.x2 = cx + 2400 * std::cos(b), o.y2 = cy + 2400 * std::sin(b);
            o.base = 50;
            o.sections = kSections;
            sections.push_back(o);
        }
    }
};
Design& design() {
    static Design d;
    return d;
}

void load(store::PolylineSet& set) {
    fortio::channels().open_text(7, "POLY.PIT", fortio::Status::Old);
    shlcut::load_contours(7, "POLY.PIT", set);
}

void BM_Load(benchmark::State& state) {
    design();
    store::PolylineSet set;
    for (auto _ : state) load(set);
    state.counters["points"] = static_cast<double>(set.x.size());
}

void BM_LoadAndTurn(benchmark::State& state) {
    Design& d = design();
    store::PolylineSet set;
    double left = 0;
    for (auto _ : state) {
        load(set);
        for (const auto& s : d.sections) {
            const shlcut::SectionAxes ax = shlcut::section_axes(s);
            for (std::size_t i = 0; i < set.x.size(); ++i) {
                const float de = static_cast<float>(set.x[i] - s.x1), dn = static_cast<float>(set.y[i] - s.y1);
                const float a = de * ax.c + dn * ax.s, b = dn * ax.c - de * ax.s;
                left += b > 0.0f ? a : 0.0f;
            }
        }
    }
    benchmark::DoNotOptimize(left);
    state.counters["points"] = static_cast<double>(set.x.size());
}

void BM_TPOSEC(benchmark::State& state) {
    Design& d = design();
    store::PolylineSet set;
    shlcut::OutlineAnswers a;
    a.FACEANG = 60, a.BENCHHT = 10, a.ITOES = 1;
    shlcut::PitOutline outline;
    plot::Plot p;
    p.section = {900, 2100, 1};
    int flags = 0;
    for (auto _ : state) {
        load(set);
        p.PLTOPEN(3, "SHLCUT.PLT");
        for (const auto& s : d.sections) flags += outline.TPOSEC(p, 3, set, a, s, {});
        fortio::channels().close(3);
    }
    state.counters["reported"] = flags / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadAndTurn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TPOSEC)->Unit(benchmark::kMillisecond)->Iterations(3);
