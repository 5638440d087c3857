// The cone engine's parts: ring sides, the apex bench at the grid edge, the
// column profile, the apex choice by scan and by the priority structure
// (compared step by step on random deposits).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "floatlim_fixture.hpp"
#include "fortio/channels.hpp"
#include "pitlimits/apex_queue.hpp"
#include "pitlimits/engine.hpp"
#include "pitlimits/levels.hpp"
#include "support/cone_rig.hpp"
#include "support/project_builder.hpp"

namespace {

using pitlimits::SIDELIMITX;

TEST(Rings, SidesClippedToTheGrid) {
    auto w = SIDELIMITX(2, 1, 5, 3, 10, 10);  // west side, apex in column 3
    EXPECT_EQ(w.c1, 1);
    EXPECT_EQ(w.c2, 1);
    EXPECT_EQ(w.r1, 3);
    EXPECT_EQ(w.r2, 6);
    EXPECT_FALSE(w.inside);
    w = SIDELIMITX(3, 1, 5, 3, 10, 10);
    EXPECT_LT(w.c2, w.c1);  // wholly beyond the grid
    w = SIDELIMITX(1, 2, 5, 5, 10, 10);  // north side of ring 1
    EXPECT_EQ(w.r1, 6);
    EXPECT_EQ(w.r2, 6);
    EXPECT_EQ(w.c1, 4);
    EXPECT_EQ(w.c2, 5);
    EXPECT_TRUE(w.inside);
    EXPECT_TRUE(SIDELIMITX(4, 2, 5, 5, 10, 10).inside);   // row 9
    EXPECT_FALSE(SIDELIMITX(5, 2, 5, 5, 10, 10).inside);  // row 10 is the border
}

TEST(Rings, BenchOfAHeight) {
    EXPECT_EQ(pitlimits::bench_of(30, 10), 3);
    EXPECT_EQ(pitlimits::bench_of(31, 10), 4);
    EXPECT_EQ(pitlimits::bench_of(1, 10), 1);
    EXPECT_EQ(pitlimits::bench_of(0, 10), 0);
    EXPECT_LE(pitlimits::bench_of(-5, 10), 0);
}

// An engine over a block model of one seam per level with an air border.
struct EngineRig {
    std::unique_ptr<support::SeamProject> prj;
    std::unique_ptr<support::ConeRig> rig;
    pitlimits::PackedModel& model;
    std::unique_ptr<pitlimits::ConeEngine>& engine;

    EngineRig(int ncol, int nrow, int nlev, const support::ModelFn& value)
        : prj(support::block_project(blocks(ncol, nrow, nlev, value), support::cone_record())),
          rig(std::make_unique<support::ConeRig>(blocks(ncol, nrow, nlev, value))), model(rig->model),
          engine(rig->engine) {
        rig->start_run();
    }
    static support::BlockModel blocks(int ncol, int nrow, int nlev, const support::ModelFn& value) {
        support::BlockModel m{ncol, nrow, nlev, 10, std::vector<float>(static_cast<std::size_t>(ncol * nrow * nlev))};
        for (int l = 1; l <= nlev; ++l)
            for (int r = 1; r <= nrow; ++r)
                for (int c = 1; c <= ncol; ++c) m.at(c, r, l) = value(c, r, l);
        return m;
    }
    std::size_t key(int r, int c) const { return rig->key(r, c); }
};

TEST(ColumnProfile, EqualProfitsKeepTheShallowerBench) {
    // Column (3, 3): ore 10 in level 4, waste -10 in level 3, ore 10 in
    // level 2: down to level 2 pays 10 as well, so level 4 stays.
    support::BoxRecorder boxes;
    EngineRig rig(5, 5, 4, [](int c, int r, int l) {
        if (c == 3 && r == 3) return l == 4 ? 10.0f : l == 3 ? -10.0f : l == 2 ? 10.0f : -1.0f;
        return -1.0f;
    });
    const auto k = rig.key(3, 3);
    EXPECT_EQ(rig.engine->LEVMAX[k], 4);
    EXPECT_EQ(rig.engine->MAXPRF[k], std::lround(10.0f / rig.rig->p.MONSCL));
    // A waste column has no profit.
    EXPECT_EQ(rig.engine->MAXPRF[rig.key(2, 2)], 0);
}

TEST(ApexChoice, BenchFirstThenScoreThenScanOrder) {
    support::BoxRecorder boxes;
    EngineRig rig(6, 6, 3, [](int c, int r, int) { return static_cast<float>(c + r); });  // all ore
    auto& e = *rig.engine;
    for (auto& u : e.USED) u = 1;
    auto set = [&](int r, int c, int level, int profit) {
        const auto k = rig.key(r, c);
        e.USED[k] = 0;
        e.LEVMAX[k] = level;
        e.MAXPRF[k] = profit;
    };
    auto choice = [&] {
        std::int32_t r = 0, c = 0;
        e.NEXTAPEXX(r, c);
        std::int32_t qr = 0, qc = 0;
        pitlimits::ApexQueue q(e, rig.model);
        q.rebuild();
        q.top(qr, qc);
        EXPECT_EQ(qr, r);
        EXPECT_EQ(qc, c);
        return std::pair{r, c};
    };
    for (auto& m : e.MAXPRF) m = 0;
    EXPECT_EQ(choice(), (std::pair{0, 0}));  // no profit anywhere
    set(2, 2, 7, 10);
    set(4, 4, 8, 1);
    // (4, 4) scores 1 less its neighbours' quarters; profits of -7 give -1.
    set(4, 3, 1, -7);
    set(3, 4, 1, -200);
    e.USED[rig.key(4, 3)] = 1;
    e.USED[rig.key(3, 4)] = 1;
    EXPECT_EQ(choice(), (std::pair{4, 4}));  // bench 8 with score -50 beats bench 7 with 10
    set(4, 4, 7, 9);
    EXPECT_EQ(choice(), (std::pair{2, 2}));
    set(4, 4, 7, 10 + 1 + 50);  // 61 - 1 - 50 = 10: equal scores, the first in the scan stays
    EXPECT_EQ(choice(), (std::pair{2, 2}));
    set(4, 4, 7, 62);
    EXPECT_EQ(choice(), (std::pair{4, 4}));
}

// The priority structure chooses exactly what the scan chooses, apex after
// apex, on random deposits through main and scour runs.
TEST(ApexChoice, PriorityStructureEqualsTheScan) {
    support::BoxRecorder boxes;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        unsigned x = seed * 747796405u + 2891336453u;
        std::vector<float> v(14 * 12 * 5);
        for (float& f : v) {
            x = x * 1664525u + 1013904223u;
            const int u = static_cast<int>((x >> 12) % 100);
            f = u < 20 ? static_cast<float>(10 + u * 4) : -static_cast<float>(1 + u % 7);
        }
        EngineRig rig(14, 12, 5,
                      [&v](int c, int r, int l) { return v[static_cast<std::size_t>(((l - 1) * 12 + (r - 1)) * 14 + (c - 1))]; });
        auto& e = *rig.engine;
        int steps = 0, mined = 0;
        for (int run = 0; run < 3; ++run) {
            if (run > 0) rig.rig->start_run();
            pitlimits::ApexQueue q(e, rig.model);
            q.rebuild();
            for (;;) {
                std::int32_t r = 0, c = 0, qr = 0, qc = 0;
                e.NEXTAPEXX(r, c);
                q.top(qr, qc);
                ASSERT_EQ(std::pair(qr, qc), std::pair(r, c)) << "seed " << seed << " step " << steps;
                if (r == 0) break;
                ++steps;
                mined += e.cone(r, c);
                for (const auto& [i, j] : e.changed()) q.touch(i, j);
            }
        }
        EXPECT_GT(steps, 0) << seed;
        EXPECT_GT(mined, 0) << seed;
    }
}

}  // namespace
