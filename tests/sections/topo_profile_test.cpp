// The topography along a section: sampling, clipping, clamping, missing
// cells, the in-memory grid and the drawing of flagged runs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "sections/topo_profile.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"
#include "support/model_builder.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"
#include "../plot/plot_test_util.hpp"

namespace {

constexpr double OX = 1000, OY = 2000;  // project origin
constexpr int kGridUnit = 9;

struct Grid {
    int ncol, nrow;
    float size;
};

// A project of ncol x nrow cells of `size`, its topography from `z`.
std::unique_ptr<support::ProjectFolder> topo_project(Grid g, const support::SurfaceFn& z) {
    store::Project p = support::grid_project(g.ncol, g.nrow, 1, g.size, g.size, 10);
    p.origin_east = OX, p.origin_north = OY;
    auto folder = std::make_unique<support::ProjectFolder>(p);
    support::write_surface("T200", g.ncol, g.nrow, z);
    return folder;
}

struct Sampled {
    sections::Profile prof;
    int error = -1;
};
// The profile of the local line (lx1, ly1) - (lx2, ly2).
Sampled profile(Grid g, float lx1, float ly1, float lx2, float ly2, plot::SectionSettings win, double zorig = 0,
            float base = 12) {
    Sampled r;
    sections::PTOPO_TC(OX + lx1, OY + ly1, OX + lx2, OY + ly2, zorig, g.ncol, g.nrow, OX, OY, 0.0f, g.size, g.size,
                       base, win, kGridUnit, 0, r.prof, r.error);
    return r;
}

TEST(TopoProfile, SamplesAlongTheLine) {
    const Grid g{120, 10, 10};
    auto folder = topo_project(g, [](int, int) { return 50.0f; });
    const plot::SectionSettings win{0, 100, 1};

    // Wholly outside the box of cell centres (which starts at 5).
    Sampled out = profile(g, -50, 2, 2000, 2, win);
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.prof.NTP, 0);

    // Entering the grid: the profile starts at the entry distance.
    Sampled entering = profile(g, -15, 50, 85, 50, win);
    ASSERT_EQ(entering.prof.NTP, sections::kTopoPoints);
    EXPECT_FLOAT_EQ(entering.prof.TPX[0], 20.0f);
    EXPECT_FLOAT_EQ(entering.prof.TPX.back(), 100.0f);

    // 10,241 samples whatever the length: 0.1 apart on 1024 units, about
    // 0.001 apart on 10.
    Sampled long_line = profile(g, 10, 50, 1034, 50, win);
    ASSERT_EQ(long_line.prof.NTP, sections::kTopoPoints);
    EXPECT_NEAR(long_line.prof.TPX[1] - long_line.prof.TPX[0], 0.1f, 1e-4f);
    EXPECT_NEAR(long_line.prof.TPX[5000], 500.0f, 1e-3f);  // from the start, not accumulated
    Sampled short_line = profile(g, 10, 50, 20, 50, win);
    EXPECT_NEAR(short_line.prof.TPX[1] - short_line.prof.TPX[0], 10.0f / 10240.0f, 1e-6f);
    EXPECT_FLOAT_EQ(short_line.prof.TPY[7], 50.0f + 12.0f);
}

TEST(TopoProfile, ClampsIntoTheWindow) {
    struct Case {
        float surface;  // grid value; the project's origin elevation 100 is added
        float bottom, top, exag;
        float want;     // plot height above BASE
    } const cases[] = {
        {95, 200, 300, 1, 0},       // bottom - 5 is drawn at BASE
        {250, 200, 300, 1, 100},    // above the top: at the top
        {110, 200, 300, 2, 20},     // 10 above bottom, exaggeration 2
        {150, 200, 300, 0.5f, 25},
    };
    const Grid g{10, 10, 10};
    for (const auto& c : cases) {
        auto folder = topo_project(g, [&](int, int) { return c.surface; });
        Sampled r = profile(g, 10, 50, 60, 50, {c.bottom, c.top, c.exag}, 100, 30);
        ASSERT_EQ(r.prof.NTP, sections::kTopoPoints) << c.surface;
        EXPECT_FLOAT_EQ(r.prof.TPY[100], 30.0f + c.want) << c.surface;
    }
}

TEST(TopoProfile, UnestimatedCellsAreLeftOut) {
    const Grid g{10, 10, 10};
    // Cell (5, 5), centre (45, 45), unestimated: every sample whose four
    // corner cells include it is missing, from x 35 to 55 on the row y 45.
    auto folder = topo_project(g, [](int c, int r) { return c == 5 && r == 5 ? store::kMissing : 40.0f; });
    Sampled r = profile(g, 5, 45, 95, 45, {0, 100, 1});
    ASSERT_GT(r.prof.NTP, 0);
    ASSERT_LT(r.prof.NTP, sections::kTopoPoints);
    int gaps = 0;
    for (int k = 1; k < r.prof.NTP; ++k) {
        const float jump = r.prof.TPX[static_cast<std::size_t>(k)] - r.prof.TPX[static_cast<std::size_t>(k - 1)];
        if (jump > 1.0f) {
            ++gaps;
            EXPECT_LE(r.prof.TPX[static_cast<std::size_t>(k - 1)], 30.0f + 1e-3f);
            EXPECT_GE(r.prof.TPX[static_cast<std::size_t>(k)], 50.0f - 1e-3f);
        }
    }
    EXPECT_EQ(gaps, 1);
}

TEST(TopoProfile, GridThatFailsItsCheck) {
    support::BoxRecorder boxes;
    const Grid g{10, 10, 10};
    auto folder = topo_project(g, [](int, int) { return 1.0f; });
    support::write_bytes("T200", 17);  // not the size of the grid
    Sampled r = profile(g, 10, 50, 60, 50, {0, 100, 1});
    EXPECT_EQ(r.error, 1);
    EXPECT_EQ(r.prof.NTP, 0);
    EXPECT_EQ(boxes.errors().size(), 1u);
    EXPECT_FALSE(fortio::channels().direct_if(kGridUnit));
}

TEST(TopoProfile, InMemoryGridGivesTheFileSamples) {
    const Grid g{23, 17, 7.5f};
    std::mt19937 gen(11);
    std::vector<float> cells(static_cast<std::size_t>(g.ncol * g.nrow));
    for (auto& v : cells) v = gen() % 9 == 0 ? store::kMissing : static_cast<float>(gen() % 10000) * 0.01f;
    auto folder = topo_project(g, [&](int c, int r) { return cells[static_cast<std::size_t>((r - 1) * g.ncol + c - 1)]; });
    store::DBOPEN(kGridUnit, 2, 2, 0, 0, g.ncol * 4);
    store::SurfaceGrid grid;
    grid.load(kGridUnit, g.ncol, g.nrow);
    std::uniform_real_distribution<float> px(-20.0f, g.ncol * g.size + 20.0f), py(-20.0f, g.nrow * g.size + 20.0f);
    int compared = 0;
    for (int line = 0; line < 40; ++line) {
        const float x1 = px(gen), y1 = py(gen), x2 = px(gen), y2 = py(gen);
        for (int i = 0; i <= 500; ++i) {
            const float t = static_cast<float>(i) / 500.0f;
            const float x = x1 + t * (x2 - x1), y = y1 + t * (y2 - y1);
            float za = -1, zb = -1;
            int na = -1, nb = -1, ea = -1, eb = -1;
            store::TOPOZ(za, x, y, na, ea, g.ncol, g.nrow, g.size, g.size, 1000.0, kGridUnit);
            store::TOPOZ(zb, x, y, nb, eb, grid, g.size, g.size, 1000.0);
            ASSERT_EQ(na, nb) << x << "," << y;
            ASSERT_EQ(ea, eb);
            if (na == 0) {
                ASSERT_EQ(za, zb) << x << "," << y;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 1000);
    fortio::channels().close(kGridUnit);
}

// The pen moves of TPOUT for n points with the given segment flags.
std::vector<std::string> runs(int n, std::vector<char> use) {
    std::vector<float> x, y;
    for (int i = 1; i <= n; ++i) {
        x.push_back(static_cast<float>(i));
        y.push_back(0.0f);
    }
    std::vector<std::string> codes;
    for (const auto& c : plottest::commands(plottest::drawn([&](plot::Plot& p) { sections::TPOUT(p, x, y, use, n, 2); })))
        codes.push_back(std::to_string(c.code) + "@" + c.ops[0]);
    return codes;
}

TEST(TopoProfile, FlaggedRunsAreDrawnAsPolylines) {
    support::ScratchDir dir;
    EXPECT_TRUE(runs(1, {1}).empty());
    EXPECT_EQ(runs(4, {1, 1, 1}), (std::vector<std::string>{"3@1.,0.", "1@2.,0.", "1@3.,0.", "1@4.,0."}));
    // Segment 3 (points 3 to 4) not flagged among six points: 1-3 and 4-6.
    EXPECT_EQ(runs(6, {1, 1, 0, 1, 1}),
              (std::vector<std::string>{"3@1.,0.", "1@2.,0.", "1@3.,0.", "3@4.,0.", "1@5.,0.", "1@6.,0."}));
    EXPECT_EQ(runs(5, {0, 1, 0, 0}), (std::vector<std::string>{"3@2.,0.", "1@3.,0."}));
    EXPECT_TRUE(runs(3, {0, 0}).empty());
}

}  // namespace
