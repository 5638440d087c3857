// The value gap between FLOATLIM's pit and the optimal pit under the same
// cone template: a block model is turned into a seam project, FLOATLIM's
// engine finds its pit, and a maximum closure over the precedence that the
// template gives every block (a block requires every block whose centre
// lies on or above the cone from its own centre) gives the optimum.
//
//   floatlim_gap --section            the hand-checked sections (exit 1 if the
//                                     solver misses a known optimum)
//   floatlim_gap NCOL NROW NLEV SEED  a generated deposit
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "closure.hpp"
#include "programs/floatlim/floatlim_run.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "deposit.hpp"
#include "store/modelfile.hpp"
#include "store/pitlist.hpp"
#include "support/model_builder.hpp"

namespace {

using support::BlockModel;

constexpr int kPitListChannel = 9;

struct Gap {
    double cone_value = 0, optimum = 0;
    double reported = 0;  // FLOATLIM's own total, from its pit list entry
    double cone_blocks = 0;
    long optimum_blocks = 0;
    int violations = 0;
    int cones = 0;
    double solver_seconds = 0;  // the maximum closure alone
};

// Money between the heights lo and hi of a column of the model.
double column_value(const BlockModel& m, int c, int r, double lo, double hi) {
    double v = 0;
    for (int l = 1; l <= m.nlev; ++l) {
        const double bottom = m.size * (l - 1), top = m.size * l;
        const double overlap = std::min(hi, top) - std::max(lo, bottom);
        if (overlap > 0) v += overlap / m.size * m.money(c, r, l);
    }
    return v;
}

Gap measure(const BlockModel& m, float slope) {
    Gap g;
    auto prj = support::block_project(m, support::cone_record(slope, 99, "Floating cone"));
    std::vector<pitlimits::MinedApex> mined;
    // Nobody to answer: the run needs no window of its own.
    platform::kit().set_backend(platform::make_unattended_backend());
    std::string a0 = "floatlim";
    char* argv[] = {a0.data()};
    if (floatlim::MAIN__(1, argv, floatlim::Options{&mined}) != 0) {
        std::fprintf(stderr, "floatlim did not complete\n");
        std::exit(2);
    }
    store::PitEntry entry;
    store::CONEGET(1, entry, kPitListChannel);
    g.reported = static_cast<double>(entry.avg_profit) * entry.ore_blocks;
    const auto start = support::read_model("T200", m.ncol);
    const auto end = support::read_model("T201", m.ncol);
    for (int r = 1; r <= m.nrow; ++r)
        for (int c = 1; c <= m.ncol; ++c) {
            const auto k = static_cast<std::size_t>((r - 1) * m.ncol + (c - 1));
            if (end[k] < start[k]) {
                g.cone_value += column_value(m, c, r, end[k], start[k]);
                g.cone_blocks += (start[k] - end[k]) / m.size;
            }
        }
    g.cones = static_cast<int>(mined.size());
    const pitlimits::ConeTemplate cone(
        m.size, m.size, 0,
        pitlimits::build_slope_table(std::vector<float>{0}, std::vector<float>{slope}, pitlimits::kSlopeDegrees, 0));
    for (const auto& a : mined)
        for (int r = 1; r <= m.nrow; ++r)
            for (int c = 1; c <= m.ncol; ++c) {
                if (std::abs(r - a.row) > pitlimits::kConeRadius || std::abs(c - a.col) > pitlimits::kConeRadius) continue;
                if (end[static_cast<std::size_t>((r - 1) * m.ncol + (c - 1))] >
                    static_cast<float>(a.bottom + cone(r - a.row, c - a.col)))
                    ++g.violations;
            }
    const auto t0 = std::chrono::steady_clock::now();
    const auto best = floatlim_bench::optimal_pit(m, cone);
    g.solver_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    g.optimum = best.value;
    g.optimum_blocks = best.blocks;
    return g;
}

void print(const char* name, const Gap& g) {
    std::printf("%s\n", name);
    std::printf("  floating cone pit value  %14.1f   (%d cones, %.1f blocks)\n", g.cone_value, g.cones, g.cone_blocks);
    std::printf("  reported by FLOATLIM     %14.1f\n", g.reported);
    std::printf("  optimal pit value        %14.1f   (%ld blocks)\n", g.optimum, g.optimum_blocks);
    std::printf("  gap                      %14.1f   (%.2f %% of the optimum)\n", g.optimum - g.cone_value,
                g.optimum != 0 ? 100.0 * (g.optimum - g.cone_value) / g.optimum : 0.0);
    std::printf("  cells above an apex cone %14d\n", g.violations);
}

// Sections of 9 columns (rows 1 and 3 air) and 6 levels of 10, 45 degrees:
// the cone rises one level per column. Levels listed from the top.
BlockModel section(const std::vector<std::vector<float>>& levels) {
    BlockModel m{9, 3, 6, 10, std::vector<float>(9 * 3 * 6, 0.0f)};
    for (int l = 1; l <= 6; ++l)
        for (int c = 1; c <= 9; ++c) m.at(c, 2, l) = levels[static_cast<std::size_t>(6 - l)][static_cast<std::size_t>(c - 1)];
    return m;
}

int sections() {
    const float w = -4;
    struct Known {
        const char* name;
        BlockModel m;
        double optimum;
    };
    // Two ore blocks of 11 on level 5, two columns apart: each cone alone
    // takes three waste blocks of -4 (11 - 12 = -1), together five (the
    // shared one counted once: 22 - 20 = 2). An ore block of 11 beside the
    // air of column 1: its cone takes two waste blocks, the air costs
    // nothing (11 - 8 = 3).
    const std::vector<Known> known = {
        {"one ore block under waste", section({{w, w, w, w, w, w, w, w, w},
                                               {w, w, w, w, 20, w, w, w, w},
                                               {w, w, w, w, w, w, w, w, w},
                                               {w, w, w, w, w, w, w, w, w},
                                               {w, w, w, w, w, w, w, w, w},
                                               {w, w, w, w, w, w, w, w, w}}),
         20.0 - 4 * 3},
        {"two cones, each negative, positive together", section({{w, w, w, w, w, w, w, w, w},
                                                                 {w, w, w, 11, w, 11, w, w, w},
                                                                 {w, w, w, w, w, w, w, w, w},
                                                                 {w, w, w, w, w, w, w, w, w},
                                                                 {w, w, w, w, w, w, w, w, w},
                                                                 {w, w, w, w, w, w, w, w, w}}),
         22.0 - 4 * 5},
        {"ore beside the air border", section({{w, w, w, w, w, w, w, w, w},
                                                {w, 11, w, w, w, w, w, w, w},
                                                {w, w, w, w, w, w, w, w, w},
                                                {w, w, w, w, w, w, w, w, w},
                                                {w, w, w, w, w, w, w, w, w},
                                                {w, w, w, w, w, w, w, w, w}}),
         11.0 - 4 * 2},
    };
    int failed = 0;
    for (const auto& k : known) {
        const Gap g = measure(k.m, 45);
        print(k.name, g);
        if (std::abs(g.optimum - k.optimum) > 1e-6) {
            std::printf("  ERROR: the optimum is %.1f\n", k.optimum);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--section") return sections();
    if (argc != 5) {
        std::fprintf(stderr, "usage: floatlim_gap --section | floatlim_gap NCOL NROW NLEV SEED\n");
        return 2;
    }
    const int ncol = std::atoi(argv[1]), nrow = std::atoi(argv[2]), nlev = std::atoi(argv[3]);
    const auto seed = static_cast<unsigned>(std::atoi(argv[4]));
    const auto t0 = std::chrono::steady_clock::now();
    const BlockModel m = floatlim_bench::deposit(ncol, nrow, nlev, seed, ncol * nrow / 300 + 3);
    const Gap g = measure(m, 45);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::string name = "deposit " + std::to_string(ncol) + " x " + std::to_string(nrow) + " x " +
                             std::to_string(nlev) + ", seed " + std::to_string(seed);
    print(name.c_str(), g);
    std::printf("  time                     %14.1f s   (maximum closure %.1f s)\n", seconds, g.solver_seconds);
    return 0;
}
