// The nearest-point search against a plain reference, the grid it reads and
// the search box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "confcode/points.hpp"
#include "confcode/search.hpp"
#include "geom/isort.hpp"
#include "geom/rotation.hpp"
#include "presort/grid.hpp"
#include "support/confcode_reference.hpp"

namespace {

using confcode::PointTable;
using confcode::Searcher;

geom::Mat3 search_matrix(float rot, float dip, float twist, float r2, float r3) {
    geom::Mat3 m, back;
    geom::ROTMAT(rot, dip, twist, 1.0f, r2, r3, m, back);
    return m;
}

// Points given in the local frame, turned by M into the table.
void add_local(PointTable& t, const geom::Mat3& M, float x, float y, float z) {
    float u = x, v = y, w = z;
    geom::ROTATE3(M, u, v, w);
    t.add(u, v, w, x, y);
}

presort::Window wide_box() {
    presort::Window b;
    b.lo = {-1e6f, -1e6f, -1e6f};
    b.hi = {1e6f, 1e6f, 1e6f};
    return b;
}

// Every cell of the grid in the search's visiting order, the points of each
// in key order: the candidates of a search with no cell range.
std::vector<std::int32_t> all_cells_order(const PointTable& t) {
    std::vector<std::int32_t> order;
    const auto& g = t.grid;
    for (int cy = 1; cy <= g.count[1]; ++cy)
        for (int cx = 1; cx <= g.count[0]; ++cx)
            for (int cz = 1; cz <= g.count[2]; ++cz)
                for (std::int32_t m = 0; m < g.cell_count(cx, cy, cz); ++m)
                    order.push_back(t.INDEXPTS[static_cast<std::size_t>(g.cell_first(cx, cy, cz) + m - 1)]);
    return order;
}

TEST(ConfcodeSearch, KeptListEqualsThePlainRulesOnRandomRotatedData) {
    std::mt19937 rng(20261219);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 24; ++trial) {
        // Every fourth trial in the local frame itself: lattice points then
        // lie on cell boundaries.
        const geom::Mat3 M = trial % 4 == 0 ? geom::Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1}
                                            : search_matrix(unit(rng) * 360.0f, unit(rng) * 90.0f - 45.0f,
                                                            unit(rng) * 60.0f, 0.3f + unit(rng), 0.2f + unit(rng) * 0.5f);
        PointTable t;
        const int n = 500 + static_cast<int>(unit(rng) * 1500.0f);
        // Coordinates on a coarse lattice give many equal distances.
        const bool lattice = trial % 2 == 0;
        for (int i = 0; i < n; ++i) {
            float x = unit(rng) * 200.0f, y = unit(rng) * 150.0f, z = unit(rng) * 60.0f;
            if (lattice) x = std::floor(x / 10.0f) * 10.0f, y = std::floor(y / 10.0f) * 10.0f, z = std::floor(z / 10.0f) * 10.0f;
            add_local(t, M, x, y, z);
        }
        const float range = trial % 4 == 0 ? 10.0f * static_cast<float>(1 + trial % 3) : 5.0f + unit(rng) * 60.0f;
        t.build_grid(wide_box(), range);
        const std::vector<std::int32_t> order = all_cells_order(t);
        ASSERT_EQ(order.size(), static_cast<std::size_t>(n));
        Searcher s(t);
        for (int b = 0; b < 60; ++b) {
            const int NMAX = 1 + static_cast<int>(unit(rng) * 63.999f);
            float X = unit(rng) * 240.0f - 20.0f, Y = unit(rng) * 190.0f - 20.0f, Z = unit(rng) * 100.0f - 20.0f;
            if (lattice) X = std::floor(X / 10.0f) * 10.0f, Y = std::floor(Y / 10.0f) * 10.0f, Z = std::floor(Z / 10.0f) * 10.0f;
            geom::ROTATE3(M, X, Y, Z);
            s.search(X, Y, Z, NMAX, range);
            const support::RefKept ref = support::ref_keep(t.u, t.v, t.w, order, X, Y, Z, NMAX, range);
            ASSERT_EQ(s.NFOUND, static_cast<int>(ref.d2.size())) << "trial " << trial << " block " << b;
            for (int k = 0; k < s.NFOUND; ++k) {
                EXPECT_EQ(s.SARRAY[static_cast<std::size_t>(k)], ref.d2[static_cast<std::size_t>(k)]);
                EXPECT_EQ(s.IARRAY[static_cast<std::size_t>(k)], ref.point[static_cast<std::size_t>(k)])
                    << "trial " << trial << " block " << b << " entry " << k;
            }
            // Whatever the visiting order, the kept distances are the
            // smallest ones within the range.
            std::vector<float> all;
            for (std::size_t q = 0; q < t.u.size(); ++q) {
                const float a = t.u[q] - X, c = t.v[q] - Y, e = t.w[q] - Z;
                const float d2 = a * a + c * c + e * e;
                if (d2 <= range * range) all.push_back(d2);
            }
            std::sort(all.begin(), all.end());
            all.resize(std::min(all.size(), static_cast<std::size_t>(NMAX)));
            ASSERT_EQ(all, std::vector<float>(s.SARRAY.begin(), s.SARRAY.begin() + s.NFOUND));
        }
    }
}

TEST(ConfcodeSearch, RangeBoundaryFullListAndEqualDistances) {
    // Identity frame; points on the x axis around the centre (0, 0, 0).
    const geom::Mat3 I{1, 0, 0, 0, 1, 0, 0, 0, 1};
    struct Case {
        const char* what;
        std::vector<float> xs;  // ascending: keys ascend, so the visiting order is the load order
        int NMAX;
        std::vector<std::int32_t> kept;
    };
    const std::vector<Case> cases = {
        {"a point at exactly the range is kept, one beyond is not", {10.0f, 10.5f}, 5, {1}},
        {"a full list refuses a point as far as its last entry", {-2.0f, 1.0f, 2.0f}, 2, {2, 1}},
        {"a new point goes ahead of an equal one inside the list", {-1.0f, 1.0f, 2.0f}, 3, {2, 1, 3}},
        {"a full list drops its last entry for a nearer point", {-3.0f, 1.0f, 2.0f}, 2, {2, 3}},
    };
    for (const Case& c : cases) {
        PointTable t;
        for (float x : c.xs) add_local(t, I, x, 0.0f, 0.0f);
        t.build_grid(wide_box(), 10.0f);
        std::vector<std::int32_t> load(c.xs.size());
        for (std::size_t i = 0; i < load.size(); ++i) load[i] = static_cast<std::int32_t>(i + 1);
        ASSERT_EQ(all_cells_order(t), load) << c.what;
        Searcher s(t);
        s.search(0.0f, 0.0f, 0.0f, c.NMAX, 10.0f);
        EXPECT_EQ(std::vector<std::int32_t>(s.IARRAY.begin(), s.IARRAY.begin() + s.NFOUND), c.kept) << c.what;
    }
}

TEST(ConfcodeSearch, OffsetsTakenInTheLocalFrameAndABlockOffTheGridKeepsItsCode) {
    // A search frame turned by 90 degrees and squeezed: the offsets are the
    // local plan offsets of the kept point from the local block centre.
    const geom::Mat3 M = search_matrix(90.0f, 0.0f, 0.0f, 0.5f, 1.0f);
    PointTable t;
    add_local(t, M, 103.0f, 204.0f, 10.0f);
    t.build_grid(wide_box(), 50.0f);
    confcode::Centre c;
    c.lx = 100.0f, c.ly = 200.0f;
    c.X = c.lx, c.Y = c.ly, c.Z = 10.0f;
    geom::ROTATE3(M, c.X, c.Y, c.Z);
    confcode::Limits lim;
    lim.REXT = {6.0f, 6.0f, 6.0f};
    Searcher s(t);
    int code = 0;
    s.CLOSE_PC(c, 4, 50.0f, lim, code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(s.XC[0], 3.0f);
    EXPECT_EQ(s.YC[0], 4.0f);

    // Far outside the grid on each axis: no search, the code as it came.
    for (int axis = 0; axis < 3; ++axis) {
        confcode::Centre far = c;
        (axis == 0 ? far.X : axis == 1 ? far.Y : far.Z) += 1000.0f;
        int kept = 7;
        s.CLOSE_PC(far, 4, 50.0f, lim, kept);
        EXPECT_EQ(kept, 7) << "axis " << axis;
        EXPECT_EQ(s.NFOUND, 0);
    }
}

TEST(ConfcodeGrid, CellSizesCountsKeysAndTheSortedOrder) {
    // All points on one x: the box shrinks to zero width there, the cell is
    // a quarter of the range and the axis has one cell.
    {
        const geom::Mat3 I{1, 0, 0, 0, 1, 0, 0, 0, 1};
        PointTable t;
        for (int i = 0; i < 5; ++i) add_local(t, I, 7.0f, static_cast<float>(i) * 30.0f, 0.0f);
        t.build_grid(wide_box(), 20.0f);
        EXPECT_EQ(t.grid.size[0], 5.0f);
        EXPECT_EQ(t.grid.count[0], 1);
        EXPECT_EQ(t.box.lo[0], 7.0f);
        EXPECT_EQ(t.box.hi[0], 7.0f);
        // y: extent 120, cell max(3, 5) = 5, count trunc(0.99999523 + 24) = 24.
        EXPECT_EQ(t.grid.size[1], 5.0f);
        EXPECT_EQ(t.grid.count[1], 24);
    }
    // A range of 0 with all points at one place: the positive floor.
    {
        PointTable t;
        t.add(1, 1, 1, 1, 1);
        t.add(1, 1, 1, 1, 1);
        t.build_grid(wide_box(), 0.0f);
        EXPECT_GT(t.grid.size[0], 0.0f);
        EXPECT_EQ(t.grid.count, (std::array<int, 3>{1, 1, 1}));
    }
    // Twelve points over a box of 0..40 each way with a range of 40: cells
    // of 10 (40 / 40 = 1 is smaller), four per axis.
    const float pts[12][3] = {{0, 0, 0},    {40, 40, 40}, {5, 15, 25},  {15, 5, 35}, {35, 25, 5},  {25, 35, 15},
                              {9.99f, 0, 0}, {10, 0, 0},  {5, 15, 25},  {39, 1, 1}, {1, 39, 1},   {1, 1, 39}};
    PointTable t;
    for (const auto& p : pts) t.add(p[0], p[1], p[2], p[0], p[1]);
    presort::Window box;
    box.lo = {-100, -100, -100};
    box.hi = {100, 100, 100};
    t.build_grid(box, 40.0f);
    EXPECT_EQ(t.box.lo, (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(t.box.hi, (std::array<float, 3>{40, 40, 40}));
    EXPECT_EQ(t.grid.size, (std::array<float, 3>{10, 10, 10}));
    EXPECT_EQ(t.grid.count, (std::array<int, 3>{4, 4, 4}));
    // cell = trunc(c / 10 + 1), at most 4; key = iy * 1000 + ix + iz * 1e6.
    const std::int32_t keys[12] = {1001001, 4004004, 3002001, 4001002, 1003004, 2004003,
                                   1001001, 1001002, 3002001, 1001004, 1004001, 4001001};
    std::vector<std::int32_t> sorted(keys, keys + 12), perm(12);
    for (int i = 0; i < 12; ++i) perm[static_cast<std::size_t>(i)] = i + 1;
    geom::ISORTB(sorted, perm, 12);
    EXPECT_EQ(t.CELLCODE, sorted);
    EXPECT_EQ(t.INDEXPTS, perm);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    // SGRID: count and first sorted position of each occupied cell.
    const struct { int cx, cy, cz, count; } cells[] = {
        {1, 1, 1, 2}, {2, 1, 1, 1}, {4, 1, 1, 1}, {1, 4, 1, 1}, {1, 1, 4, 1}, {1, 2, 3, 2},
        {2, 1, 4, 1}, {4, 3, 1, 1}, {3, 4, 2, 1}, {4, 4, 4, 1},
    };
    int total = 0;
    for (const auto& c : cells) {
        EXPECT_EQ(t.grid.cell_count(c.cx, c.cy, c.cz), c.count) << c.cx << c.cy << c.cz;
        const std::int32_t first = t.grid.cell_first(c.cx, c.cy, c.cz);
        EXPECT_EQ(sorted[static_cast<std::size_t>(first - 1)], presort::cell_key(c.cx, c.cy, c.cz));
        if (first > 1) {
            EXPECT_LT(sorted[static_cast<std::size_t>(first - 2)], presort::cell_key(c.cx, c.cy, c.cz));
        }
        total += c.count;
    }
    EXPECT_EQ(total, 12);
    // The bucket copies follow the sorted point numbers.
    for (std::size_t j = 0; j < 12; ++j) EXPECT_EQ(t.bu[j], pts[t.INDEXPTS[j] - 1][0]);
}

TEST(ConfcodeGrid, SearchBoxSpansTheTurnedCornersPlusRangeAndMargin) {
    const geom::Mat3 M = search_matrix(90.0f, 0.0f, 0.0f, 1.0f, 1.0f);  // x' = -y, y' = x
    const presort::Window b = confcode::search_box(M, {0, 0, 0}, {100, 50, 20}, 10.0f, 1.0f);
    EXPECT_NEAR(b.lo[0], -50.0f - 11.0f, 1e-4f);
    EXPECT_NEAR(b.hi[0], 0.0f + 11.0f, 1e-4f);
    EXPECT_NEAR(b.lo[1], -11.0f, 1e-4f);
    EXPECT_NEAR(b.hi[1], 111.0f, 1e-4f);
    EXPECT_EQ(b.lo[2], -11.0f);
    EXPECT_EQ(b.hi[2], 31.0f);
}

}  // namespace
