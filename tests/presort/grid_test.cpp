#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "presort/grid.hpp"
#include "test_points.hpp"

namespace {

using presort::BucketGrid;
using presort::Window;

Window box(float x0, float x1, float y0, float y1, float z0, float z1) {
    Window w;
    w.lo = {x0, y0, z0};
    w.hi = {x1, y1, z1};
    return w;
}

TEST(BucketGrid, CellSizesAndCounts) {
    struct Case {
        float extent, range;
        float want_size;
        int want_count;
    } cases[] = {
        {0.0f, 100.0f, 25.0f, 1},      // zero extent: one cell of range / 4
        {10000.0f, 100.0f, 250.0f, 40},  // 100 x range: 40 cells of 2.5 x range
        {200.0f, 100.0f, 25.0f, 8},     // twice the range: 8 cells of range / 4
        {999.0f, 100.0f, 25.0f, 40},    // just under ten times the range
        {1000.0f, 0.0f, 25.0f, 40},     // no range: extent / 40
    };
    for (const auto& c : cases) {
        BucketGrid g;
        presort::size_grid(g, box(5.0f, 5.0f + c.extent, 0, c.extent, -3.0f, -3.0f + c.extent), c.range);
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(g.size[a], c.want_size) << c.extent << " " << c.range;
            EXPECT_EQ(g.count[a], c.want_count) << c.extent << " " << c.range;
        }
    }
}

TEST(BucketGrid, ZeroExtentWithZeroRangeStillHasAPositiveCell) {
    BucketGrid g;
    presort::size_grid(g, box(1, 1, 2, 2, 3, 3), 0.0f);
    for (int a = 0; a < 3; ++a) {
        EXPECT_GT(g.size[a], 0.0f);
        EXPECT_EQ(g.count[a], 1);
    }
    presort::Context ctx(10, 1);
    ctx.window = box(1, 1, 2, 2, 3, 3);
    ctx.add_point({1, 2, 3, 0, 1, 1, 3});
    ctx.add_point({1, 2, 3, 0, 1, 1, 3});
    presort::build_grid(ctx, 0.0f);
    EXPECT_EQ(ctx.grid.cell_count(1, 1, 1), 2);
    EXPECT_EQ(ctx.grid.cell_first(1, 1, 1), 1);
}

TEST(BucketGrid, PointCellsOnTheFacesOfTheWindow) {
    BucketGrid g;
    const Window w = box(0, 1000, 0, 1000, 0, 1000);
    presort::size_grid(g, w, 100.0f);  // 40 cells of 25
    EXPECT_EQ(presort::point_cell(g, w, 0, 0.0f), 1);
    EXPECT_EQ(presort::point_cell(g, w, 0, 24.99f), 1);
    EXPECT_EQ(presort::point_cell(g, w, 0, 25.0f), 2);
    EXPECT_EQ(presort::point_cell(g, w, 0, 1000.0f), 40);  // the maximum: last cell
}

TEST(BucketGrid, SgridCountsAndFirstPositions) {
    presort::Context ctx(10, 3);
    ctx.window = box(0, 100, 0, 100, 0, 100);  // range 40: cells of 10, 10 per axis
    // Load order: two points in cell (1,1,1), one in (2,1,1), one in (1,2,1),
    // one in (1,1,2).
    ctx.add_point({55, 5, 5, 0, 1, 1, 0});   // (6,1,1)
    ctx.add_point({5, 5, 15, 0, 1, 1, 0});   // (1,1,2)
    ctx.add_point({5, 15, 5, 0, 1, 2, 0});   // (1,2,1)
    ctx.add_point({1, 1, 1, 0, 1, 3, 0});    // (1,1,1)
    ctx.add_point({2, 2, 2, 0, 1, 3, 0});    // (1,1,1)
    presort::build_grid(ctx, 40.0f);
    EXPECT_EQ(ctx.grid.count[0], 10);
    const std::vector<std::int32_t> want_keys = {
        presort::cell_key(1, 1, 1), presort::cell_key(1, 1, 1), presort::cell_key(6, 1, 1),
        presort::cell_key(1, 2, 1), presort::cell_key(1, 1, 2)};
    EXPECT_EQ(ctx.CELLCODE, want_keys);
    EXPECT_EQ(ctx.grid.cell_count(1, 1, 1), 2);
    EXPECT_EQ(ctx.grid.cell_first(1, 1, 1), 1);
    EXPECT_EQ(ctx.grid.cell_first(6, 1, 1), 3);
    EXPECT_EQ(ctx.grid.cell_first(1, 2, 1), 4);
    EXPECT_EQ(ctx.grid.cell_first(1, 1, 2), 5);
    EXPECT_EQ(ctx.grid.cell_count(2, 1, 1), 0);
    EXPECT_EQ(ctx.grid.cell_first(2, 1, 1), 0);
    // The bucket copies follow INDEXPTS and keep the point numbers.
    for (std::size_t j = 0; j < 5; ++j) {
        const auto p = ctx.point(ctx.INDEXPTS[j]);
        EXPECT_EQ(ctx.bnum[j], ctx.INDEXPTS[j]);
        EXPECT_EQ(ctx.bx[j], p.x);
        EXPECT_EQ(ctx.bhole[j], p.hole);
    }
    EXPECT_EQ(presort::key_cx(presort::cell_key(7, 33, 40)), 7);
    EXPECT_EQ(presort::key_cy(presort::cell_key(7, 33, 40)), 33);
    EXPECT_EQ(presort::key_cz(presort::cell_key(7, 33, 40)), 40);
}

// A grid built again over the same points with another range holds only
// the cells of the new build, as a grid built once with that range.
TEST(BucketGrid, BuiltAgainHoldsOnlyTheNewCells) {
    const auto loaded = [] {
        auto ctx = std::make_unique<presort::Context>(10, 3);
        ctx->window = box(0, 100, 0, 100, 0, 100);
        for (const presort::Point& p : {presort::Point{55, 5, 5, 0, 1, 1, 0}, presort::Point{5, 95, 15, 0, 1, 1, 0},
                                        presort::Point{95, 15, 85, 0, 1, 2, 0}, presort::Point{1, 1, 1, 0, 1, 3, 0}})
            ctx->add_point(p);
        return ctx;
    };
    const auto again = loaded(), once = loaded();
    presort::build_grid(*again, 40.0f);  // cells of 10
    EXPECT_EQ(again->grid.cell_count(6, 1, 1), 1);
    presort::build_grid(*again, 200.0f);  // cells of 50
    presort::build_grid(*once, 200.0f);
    EXPECT_EQ(again->grid.count, once->grid.count);
    EXPECT_TRUE(std::equal(again->grid.SGRID.begin(), again->grid.SGRID.end(), once->grid.SGRID.begin(),
                           once->grid.SGRID.end()));
    EXPECT_EQ(again->grid.filled, once->grid.filled);
    EXPECT_EQ(again->grid.cell_count(6, 1, 1), 0);
    EXPECT_EQ(again->CELLCODE, once->CELLCODE);
}

TEST(BucketGrid, CentresFarOutsideTheWindowHaveNoCandidates) {
    BucketGrid g;
    const Window w = box(0, 1000, 0, 1000, 0, 1000);
    presort::size_grid(g, w, 100.0f);  // cells of 25
    // Below the minimum by the range plus one cell: nothing.
    EXPECT_TRUE(presort::cell_range(g, w, -125.0f, 500, 500, 100.0f).empty);
    // A little nearer: the edge cells are still visited.
    auto cr = presort::cell_range(g, w, -110.0f, 500, 500, 100.0f);
    ASSERT_FALSE(cr.empty);
    EXPECT_EQ(cr.lo[0], 1);
    EXPECT_EQ(cr.hi[0], 1);
    // Above the maximum: the lower cell beyond the count.
    EXPECT_TRUE(presort::cell_range(g, w, 500, 1126.0f, 500, 100.0f).empty);
    // Inside: one cell below the cell of centre - range, up to the cell of
    // centre + range.
    cr = presort::cell_range(g, w, 510, 510, 510, 100.0f);
    EXPECT_EQ(cr.lo[2], 16);  // int(410 / 25) = 16, no + 1
    EXPECT_EQ(cr.hi[2], 25);  // int(610 / 25) + 1
    // Huge and non-numeric centres are handled without overflow.
    EXPECT_TRUE(presort::cell_range(g, w, 3e38f, 500, 500, 100.0f).empty);
    EXPECT_TRUE(presort::cell_range(g, w, -3e38f, 500, 500, 100.0f).empty);
}

// The candidate walk against a brute-force walk over all points: the same
// points, Y cells outermost, then X, then Z, each cell's points in key order.
TEST(BucketGrid, EnumerationMatchesBruteForce) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 6; ++trial) {
        const float range = std::uniform_real_distribution<float>(5.0f, 300.0f)(rng);
        auto ctx = presort::test::random_context(rng, 3000, 50, range);
        const auto& g = ctx.grid;
        std::uniform_real_distribution<float> c(-400.0f, 1400.0f);
        for (int q = 0; q < 200; ++q) {
            const float x = c(rng), y = c(rng), z = c(rng);
            std::vector<std::int32_t> got;
            presort::for_each_candidate(ctx, presort::cell_range(g, ctx.window, x, y, z, range),
                                        [&](std::int32_t j) { got.push_back(j); });

            const float cc[3] = {x, y, z};
            int lo[3], hi[3];
            bool none = false;
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::max(1, static_cast<int>((cc[a] - ctx.window.lo[a] - range) / g.size[a]));
                hi[a] = std::min(g.count[a], static_cast<int>((cc[a] - ctx.window.lo[a] + range) / g.size[a]) + 1);
                none = none || lo[a] > g.count[a] || hi[a] <= 0;
            }
            std::vector<std::tuple<int, int, int, std::int32_t>> want;
            if (!none)
                for (std::int32_t j = 0; j < ctx.stored(); ++j) {
                    const float p[3] = {ctx.bx[j], ctx.by[j], ctx.bz[j]};
                    int cell[3];
                    for (int a = 0; a < 3; ++a)
                        cell[a] = std::min(g.count[a],
                                           static_cast<int>((p[a] - ctx.window.lo[a]) / g.size[a] + 1.0f));
                    bool in = true;
                    for (int a = 0; a < 3; ++a) in = in && cell[a] >= lo[a] && cell[a] <= hi[a];
                    if (in) want.emplace_back(cell[1], cell[0], cell[2], j);
                }
            std::sort(want.begin(), want.end());
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], std::get<3>(want[k]));
        }
    }
}

}  // namespace
