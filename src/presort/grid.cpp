/*
 * Sorts points into a grid of cells over the search window and works out, for a search centre,
 * which cells matter and how far off they lie. build_grid runs bucket_points, which sizes the
 * grid, keys each point by its cell, sorts the keys with the point numbers and records where each
 * cell's run starts; the points are then copied in that order. cell_range and cell_gaps read the
 * cell sizes and counts left by size_grid, so they must be given the window the grid was laid
 * over.
 */
#include "presort/grid.hpp"

#include <algorithm>
#include <cmath>

#include "geom/isort.hpp"

namespace presort {

namespace {

// Integer part of t (toward zero) with t first kept inside [lo, hi] in
// floating point, so that huge or non-numeric values never reach the
// conversion; lo and hi lie beyond every bound the callers test.
int trunc_clamped(float t, float lo, float hi) {
    if (!(t >= lo)) return static_cast<int>(lo);  // also NaN
    if (t > hi) return static_cast<int>(hi);
    return static_cast<int>(t);
}

// A cell size must be positive; a window of zero extent searched with a
// zero range would otherwise divide by zero.
constexpr float kCellFloor = 1.0f;

}  // namespace

void QSORT2_NB(std::span<std::int32_t> keys, std::span<std::int32_t> companions, std::int32_t n) {
    geom::ISORTB(keys, companions, n);
}

void size_grid(BucketGrid& grid, const Window& window, float range) {
    for (int a = 0; a < 3; ++a) {
        const float extent = window.hi[a] - window.lo[a];
        float size = extent / 40.0f;
        const float quarter = range * 0.25f;
        if (quarter > size) size = quarter;
        if (!(size > 0.0f)) size = kCellFloor;
        grid.size[a] = size;
        // Rounds up by adding slightly less than 1, so that an exact multiple gets no extra cell:
        // 400 / 10 gives 40, not 41.
        int n = trunc_clamped(extent / size + 0.99999523f, 0.0f, 41.0f);
        if (n < 1) n = 1;
        if (n > kCells) n = kCells;
        grid.count[a] = n;
    }
}

int point_cell(const BucketGrid& grid, const Window& window, int axis, float c) {
    // A point on a boundary goes to the upper cell: 45 above the origin with size 15 gives cell 4.
    // One on the window's upper face can come out past the last cell and is pulled back.
    int cell = trunc_clamped((c - window.lo[axis]) / grid.size[axis] + 1.0f, 0.0f, 41.0f);
    if (cell > grid.count[axis]) cell = grid.count[axis];
    // Stored points lie inside the window, so their cell is at least 1.
    if (cell < 1) cell = 1;
    return cell;
}

void bucket_points(BucketGrid& g, const Window& window, float range, std::span<const float> x,
                   std::span<const float> y, std::span<const float> z, std::span<std::int32_t> CELLCODE,
                   std::span<std::int32_t> INDEXPTS) {
    size_grid(g, window, range);
    if (!g.zero) std::fill(g.SGRID.begin(), g.SGRID.end(), 0);
    g.zero = false;
    std::fill(g.filled.begin(), g.filled.end(), 0);
    std::fill(g.non_numeric.begin(), g.non_numeric.end(), 0);

    const auto n = static_cast<std::int32_t>(x.size());
    // The sort starts from the load order (a grid built before left it
    // permuted).
    for (std::int32_t i = 0; i < n; ++i) INDEXPTS[static_cast<std::size_t>(i)] = i + 1;
    for (std::int32_t i = 0; i < n; ++i) {
        const auto q = static_cast<std::size_t>(i);
        const int cx = point_cell(g, window, 0, x[q]), cy = point_cell(g, window, 1, y[q]),
                  cz = point_cell(g, window, 2, z[q]);
        CELLCODE[q] = cell_key(cx, cy, cz);
        // A NaN coordinate lands in cell 1 of its axis, which says nothing about its distance; the
        // bit stops the nearest search from passing over that cell.
        if (std::isnan(x[q]) || std::isnan(y[q]) || std::isnan(z[q]))
            g.non_numeric[BucketGrid::column(cx, cy)] |= std::uint64_t{1} << (cz - 1);
    }
    if (n >= 1) QSORT2_NB(CELLCODE, INDEXPTS, n);

    // No key is below 1001001, so -1 makes the first point open a run. Sorted keys 1001001,
    // 1001001, 1001002 give cell (1,1,1) count 2, first 1, and cell (2,1,1) count 1, first 3.
    std::int32_t previous = -1;
    for (std::int32_t j = 1; j <= n; ++j) {
        const std::int32_t key = CELLCODE[static_cast<std::size_t>(j - 1)];
        const std::size_t s = BucketGrid::slot(1, key_cx(key), key_cy(key), key_cz(key));
        if (key != previous) {
            g.SGRID[s + 1] = j;
            g.filled[BucketGrid::column(key_cx(key), key_cy(key))] |= std::uint64_t{1} << (key_cz(key) - 1);
        }
        g.SGRID[s] += 1;
        previous = key;
    }
}

void build_grid(Context& ctx, float range) {
    BucketGrid& g = ctx.grid;
    const std::int32_t n = ctx.stored();
    ctx.CELLCODE.resize(static_cast<std::size_t>(n));
    ctx.INDEXPTS.resize(static_cast<std::size_t>(n));
    bucket_points(g, ctx.window, range, ctx.px_, ctx.py_, ctx.pz_, ctx.CELLCODE, ctx.INDEXPTS);

    // The searches walk the points cell by cell: keep them in key order.
    const auto un = static_cast<std::size_t>(n);
    ctx.bx.resize(un);
    ctx.by.resize(un);
    ctx.bz.resize(un);
    ctx.bu.resize(un);
    ctx.bv.resize(un);
    ctx.bfz.resize(un);
    ctx.bhole.resize(un);
    ctx.bnum.resize(un);
    for (std::size_t j = 0; j < un; ++j) {
        // Point numbers are 1-based: with INDEXPTS 3, 1, 2 the first bucket position takes its
        // values from index 2.
        const std::int32_t p = ctx.INDEXPTS[j];
        const auto q = static_cast<std::size_t>(p - 1);
        ctx.bx[j] = ctx.px_[q];
        ctx.by[j] = ctx.py_[q];
        ctx.bz[j] = ctx.pz_[q];
        ctx.bu[j] = ctx.pu_[q];
        ctx.bv[j] = ctx.pv_[q];
        ctx.bfz[j] = ctx.pfz_[q];
        ctx.bhole[j] = ctx.phole_[q];
        ctx.bnum[j] = p;
    }
}

void cell_gaps(const BucketGrid& g, const Window& window, const CellRange& cells, float x, float y, float z,
               CellGaps& gap2) {
    const float centre[3] = {x, y, z};
    for (std::size_t a = 0; a < 3; ++a) {
        const double size = g.size[a];
        const double origin = window.lo[a];
        const double c = centre[a];
        const double slack = 1e-5 * (std::fabs(origin) + std::fabs(c) + 42.0 * size) + 1e-30;
        for (int k = cells.lo[a]; k <= cells.hi[a]; ++k) {
            // The end cells also hold points clamped into them, so their outer side has no limit
            // and gives no gap there.
            const double from = k == 1 ? -HUGE_VAL : origin + (k - 1) * size - slack;
            const double to = k == g.count[a] ? HUGE_VAL : origin + k * size + slack;
            const double gap = c < from ? from - c : c > to ? c - to : 0.0;
            gap2[a][static_cast<std::size_t>(k)] = gap * gap;
        }
    }
}

CellRange cell_range(const BucketGrid& g, const Window& w, float x, float y, float z, float range) {
    CellRange cr;
    const float c[3] = {x, y, z};
    for (int a = 0; a < 3; ++a) {
        const float rel = c[a] - w.lo[a];
        // Without the + 1 of point_cell this starts one cell early, a margin against rounding:
        // with origin 0, size 15, range 60 and centre 200, lo is 9 although a point at 140 is
        // filed in cell 10; hi is 18.
        int lo = trunc_clamped((rel - range) / g.size[a], -2.0f, 42.0f);
        if (lo <= 0) lo = 1;
        int hi = trunc_clamped((rel + range) / g.size[a], -2.0f, 42.0f) + 1;
        if (hi > g.count[a]) hi = g.count[a];
        // Returns with empty still true, though earlier axes may already be filled in, so callers
        // must test empty first.
        if (lo > g.count[a] || hi <= 0) return cr;
        cr.lo[a] = lo;
        cr.hi[a] = hi;
    }
    cr.empty = false;
    return cr;
}

}  // namespace presort
