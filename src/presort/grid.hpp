// Bucket grid and key sort of the presort.
//
// Every loaded point is filed into a grid of at most 40 x 40 x 40 cells laid
// over the search window; the points are sorted by cell key so that each
// cell's points lie together, and a search visits only the cells its range
// reaches, in a fixed order (Y cells outermost, then X, then Z) on which the
// searches' tie-breaks depend.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "presort/context.hpp"

namespace presort {

// Sorts keys(1..n) ascending in place and applies every exchange to
// companions(1..n) (non-recursive quicksort, middle pivot, equal keys never
// exchanged; not stable). The same routine as the library's ISORTB.
void QSORT2_NB(std::span<std::int32_t> keys, std::span<std::int32_t> companions, std::int32_t n);

// Key of the cell (cx, cy, cz), each 1..40.
constexpr std::int32_t cell_key(int cx, int cy, int cz) { return cy * 1000 + cx + cz * 1'000'000; }
constexpr int key_cx(std::int32_t key) { return key % 1000; }
constexpr int key_cy(std::int32_t key) { return (key % 1'000'000) / 1000; }
constexpr int key_cz(std::int32_t key) { return key / 1'000'000; }

// Cell sizes and counts for the window and range (no points needed).
void size_grid(BucketGrid& grid, const Window& window, float range);
// The cell (1..count) of a search-frame coordinate on one axis.
int point_cell(const BucketGrid& grid, const Window& window, int axis, float c);

// Lays the grid over `window` for the n = x.size() points (x, y, z), point
// p at index p-1: sizes and counts, CELLCODE(1..n), INDEXPTS(1..n) started
// from 1..n and sorted with the keys, and SGRID. CELLCODE and INDEXPTS hold
// n entries each.
void bucket_points(BucketGrid& grid, const Window& window, float range, std::span<const float> x,
                   std::span<const float> y, std::span<const float> z, std::span<std::int32_t> CELLCODE,
                   std::span<std::int32_t> INDEXPTS);

// Builds the grid over ctx.window for the stored points: sizes and counts,
// CELLCODE, the key sort of CELLCODE with INDEXPTS, SGRID, and the points
// copied into key order.
void build_grid(Context& ctx, float range);

// The cells a search around (x, y, z) with this range visits, per axis
// lo..hi (1-based); empty when no cell can hold a candidate.
struct CellRange {
    std::array<int, 3> lo{1, 1, 1};
    std::array<int, 3> hi{0, 0, 0};
    bool empty = true;
};
CellRange cell_range(const BucketGrid& grid, const Window& window, float x, float y, float z, float range);

// The squared gaps (8-byte) from the point (x, y, z) to the slabs of the
// cells of the range along each axis, gap2[axis][cell]: each slab widened on
// both sides by far more than the rounding of the cell filing and of the
// distances, the outer cells reaching to infinity (they also hold points
// filed in from beyond). A sum of gaps shrunk by kGapShrink is below the
// squared distance of every point of the cells it covers, whatever the
// rounding of that distance.
using CellGaps = std::array<std::array<double, kCells + 1>, 3>;
inline constexpr double kGapShrink = 1.0 - 1.0e-5;
void cell_gaps(const BucketGrid& grid, const Window& window, const CellRange& cells, float x, float y, float z,
               CellGaps& gap2);

// Calls fn(first, n) for every cell of the cell range that holds points,
// in the visiting order: its candidates are the bucket positions (0-based
// indexes into the bucket arrays) first .. first + n - 1.
// The same with the cell: fn(first, n, cx, cy, cz).
template <class Fn>
void for_each_cell_at(const BucketGrid& g, const CellRange& cr, Fn&& fn) {
    if (cr.empty) return;
    for (int cy = cr.lo[1]; cy <= cr.hi[1]; ++cy)
        for (int cx = cr.lo[0]; cx <= cr.hi[0]; ++cx)
            for (int cz = cr.lo[2]; cz <= cr.hi[2]; ++cz) {
                const std::size_t s = BucketGrid::slot(1, cx, cy, cz);
                const std::int32_t n = g.SGRID[s];
                if (n == 0) continue;
                fn(g.SGRID[s + 1] - 1, n, cx, cy, cz);
            }
}
template <class Fn>
void for_each_cell(const BucketGrid& g, const CellRange& cr, Fn&& fn) {
    for_each_cell_at(g, cr, [&fn](std::int32_t first, std::int32_t n, int, int, int) { fn(first, n); });
}
template <class Fn>
void for_each_cell(const Context& ctx, const CellRange& cr, Fn&& fn) {
    for_each_cell(ctx.grid, cr, std::forward<Fn>(fn));
}

// Calls fn(j) for the bucket position j of every candidate of the cell
// range, in the visiting order.
template <class Fn>
void for_each_candidate(const BucketGrid& g, const CellRange& cr, Fn&& fn) {
    for_each_cell(g, cr, [&fn](std::int32_t first, std::int32_t n) {
        for (std::int32_t k = 0; k < n; ++k) fn(first + k);
    });
}
template <class Fn>
void for_each_candidate(const Context& ctx, const CellRange& cr, Fn&& fn) {
    for_each_candidate(ctx.grid, cr, std::forward<Fn>(fn));
}

}  // namespace presort
