// The value gap between FLOATLIM's pit and the optimal pit under the same
// cone template: a block model is turned into a seam project, FLOATLIM's
// engine finds its pit, and a maximum closure over the precedence that the
// template gives every block (a block requires every block whose centre
// lies on or above the cone from its own centre) gives the optimum.
//
//   floatlim_gap --section            the hand-checked sections (exit 1 if the
//                                     solver misses a known optimum)
//   floatlim_gap NCOL NROW NLEV SEED  a generated deposit
//   floatlim_gap --project DIR        the seam project FLOATLIM ran in
//
// In a project the blocks are slices of one rounding unit of each column,
// FLOATLIM's own height step: its cones stand on whole units, so every pit
// it can mine is a closure of them. Their money is FLOATLIM's valuation of
// the slice through the seam layers of its packed model, below the starting
// pit surface; its border rows and columns, its excluded cells and the
// slices below its lowest level to mine from are fixed, as its cones leave
// them (an apex limit polygon and the minimum profit are not rules of a
// closure and are left out).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "closure.hpp"
#include "fortio/channels.hpp"
#include "frame/run.hpp"
#include "pitlimits/levels.hpp"
#include "pitlimits/packed_model.hpp"
#include "pitlimits/poison.hpp"
#include "programs/floatlim/floatlim_run.hpp"
#include "platform/backends.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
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

// The report lines of the readers go to a scratch file, deleted on close.
constexpr const char* kScratchReport = "GAP_Temporary_Report.TMP";

// FLOATLIM's pit in the project folder `dir` against the optimum of the
// same slices.
int project(const std::string& dir) {
    const auto t0 = std::chrono::steady_clock::now();
    std::filesystem::current_path(dir);
    platform::kit().set_backend(platform::make_unattended_backend());
    auto& ch = fortio::channels();
    pitlimits::ConeParams p;
    pitlimits::ConeReport report;
    report.channel = floatlim::kReportChannel;
    pitlimits::ExcludedCells excluded;
    pitlimits::PackedModel model;
    pitlimits::Surface start, pit;
    store::PitEntry entry;
    try {
        ch.open_text(report.channel, kScratchReport, fortio::Status::Scratch);
        frame::Run run;
        run.interactive = false;
        floatlim::READANSX(run, p, report);
        excluded.POISONSETX(report);
        p.MAXMEM = p.NSEAM > 0 ? pitlimits::memory_slots(p.NSEAM) : 0;
        pitlimits::ConeParams ending = p;
        ending.IPITST = p.IPITEN;
        if (!model.READMODELX(p, report) || !pitlimits::READTOPOX(p, report, start) ||
            !pitlimits::READTOPOX(ending, report, pit) || !pitlimits::READSEAM(p, model))
            platform::stop_run("the project does not load");
        store::CONEGET(p.IPITEN, entry, kPitListChannel);
    } catch (const platform::ProgramStop& stop) {
        std::fprintf(stderr, "floatlim_gap: %s: %s\n", dir.c_str(), stop.reason.c_str());
        return 2;
    }
    ch.close(kPitListChannel);
    ch.close(pitlimits::kDataChannel);
    ch.close(report.channel);

    // Slice k (from 0) of a column spans the heights k .. k + 1.
    const int ncol = p.NCOL, nrow = p.NROW;
    const int nlev = std::max(1, *std::max_element(start.height.begin(), start.height.end()));
    floatlim_bench::Blocks b{ncol, nrow, nlev, 1.0f, std::vector<double>(static_cast<std::size_t>(ncol) * nrow * nlev),
                             std::vector<std::uint8_t>(static_cast<std::size_t>(ncol) * nrow * nlev, 0)};
    const float fact = 1.0f / static_cast<float>(p.IZBLK);
    const int lowest = p.IZBLK * (p.LOWLEV - 1);
    double cone_value = 0;
    long cone_slices = 0, fixed_mined = 0;
    for (int r = 1; r <= nrow; ++r)
        for (int c = 1; c <= ncol; ++c) {
            const int S = std::abs(model.MINDEXX(r, c));
            const int T = start(r, c), P = pit(r, c);
            const bool edge = r == 1 || c == 1 || r == nrow || c == ncol || excluded.POISONX(c, r);
            for (int k = 0; k < T; ++k) {
                const auto at = static_cast<std::size_t>((k * nrow + (r - 1)) * ncol + (c - 1));
                const pitlimits::LayerValue v = model.GETMOD(k + 1, k, S, fact, c, r);
                b.money[at] = static_cast<double>(v.POSVAL + v.NEGVAL) * p.MONSCL;
                b.fixed[at] = edge || k < lowest;
                if (k >= P) {
                    cone_value += b.money[at];
                    ++cone_slices;
                    fixed_mined += b.fixed[at];
                }
            }
        }
    const pitlimits::ConeTemplate cone(p.XBLK, p.YBLK, p.BOTRDR, p.slopes);
    // Cells of FLOATLIM's pit left above the cone of a mined cell: none
    // when its pit is one of the closures.
    const int reach = std::min(pitlimits::kConeRadius, std::max(ncol, nrow));
    long above = 0;
    for (int r = 1; r <= nrow; ++r)
        for (int c = 1; c <= ncol; ++c) {
            if (pit(r, c) >= start(r, c)) continue;
            for (int i = std::max(1, r - reach); i <= std::min(nrow, r + reach); ++i)
                for (int j = std::max(1, c - reach); j <= std::min(ncol, c + reach); ++j) {
                    const int h = pit(r, c) + cone(i - r, j - c);
                    if (h < start(i, j) && pit(i, j) > h) ++above;
                }
        }
    const auto t1 = std::chrono::steady_clock::now();
    const auto best = floatlim_bench::optimal_pit(b, cone);
    const auto t2 = std::chrono::steady_clock::now();
    long best_slices = 0;
    for (int k = 0; k < nlev; ++k)
        for (int r = 1; r <= nrow; ++r)
            for (int c = 1; c <= ncol; ++c)
                if (k < start(r, c) && best.mined[static_cast<std::size_t>((k * nrow + (r - 1)) * ncol + (c - 1))])
                    ++best_slices;
    const double reported = static_cast<double>(entry.avg_profit) * entry.ore_blocks;
    const double gap = best.value - cone_value;
    std::printf("project %s: pit %d from pit %d, %d x %d columns, %d slices of %g\n", dir.c_str(), p.IPITEN, p.IPITST,
                ncol, nrow, nlev, static_cast<double>(p.TOPRND));
    std::printf("  floating cone pit value  %16.2f   (%ld slices)\n", cone_value, cone_slices);
    std::printf("  reported by FLOATLIM     %16.2f\n", reported);
    std::printf("  optimal pit value        %16.2f   (%ld slices)\n", best.value, best_slices);
    std::printf("  gap                      %16.2f   (%.3f %% of the optimum)\n", gap,
                best.value != 0 ? 100.0 * gap / best.value : 0.0);
    std::printf("  cells above a mined cone %16ld\n", above);
    std::printf("  fixed slices mined       %16ld\n", fixed_mined);
    std::printf("  time                     %16.2f s   (maximum closure %.2f s)\n",
                std::chrono::duration<double>(t2 - t0).count(), std::chrono::duration<double>(t2 - t1).count());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--section") return sections();
    if (argc == 3 && std::string(argv[1]) == "--project") return project(argv[2]);
    if (argc != 5) {
        std::fprintf(stderr, "usage: floatlim_gap --section | floatlim_gap NCOL NROW NLEV SEED | floatlim_gap --project DIR\n");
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
