// Pieces shared by the sector and the nearest search (internal).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geom/rotation.hpp"
#include "presort/context.hpp"
#include "presort/grid.hpp"
#include "presort/search.hpp"

namespace presort::detail {

// Starts a new search call for the hole-membership stamps.
inline std::uint32_t next_stamp(SearchWork& w) {
    if (++w.stamp == 0) {
        std::fill(w.hole_stamp.begin(), w.hole_stamp.end(), 0u);
        w.stamp = 1;
    }
    return w.stamp;
}

// True when the grade v lies in the band of the shorter high-grade search.
inline bool is_high_grade(const SearchSettings& s, float v) {
    return (v >= s.HICUT && s.ABOVE == 0) || (v <= s.HICUT && s.ABOVE == 1);
}

// True when an offset lies outside the high-grade box or ellipsoid.
inline bool outside_high_range(const SearchSettings& s, float dx, float dy, float dz) {
    const float h1 = s.HIRANGE[0], h2 = s.HIRANGE[1], h3 = s.HIRANGE[2];
    const float ax = std::fabs(dx), ay = std::fabs(dy), az = std::fabs(dz);
    if (ax > h1 || ay > h2 || az > h3) return true;
    const float ty = ay * h1 / h2;
    const float tz = az * h1 / h3;
    return std::sqrt(dx * dx + ty * ty + tz * tz) > h1;
}

// The start of a block's search: no entry kept yet, the cells in reach
// and the centre (turned on the fly like the points). False, with the
// block's empty entry written, where no cell is in reach.
inline bool start_block(const Context& ctx, SearchWork& w, const BlockQuery& q, EntrySink& out, CellRange& cells,
                        float& cx, float& cy, float& cz) {
    w.nwrit = 0;
    cells = cell_range(ctx.grid, ctx.window, q.x, q.y, q.z, q.cell_radius());
    if (cells.empty) {
        out.entry(w.written());
        return false;
    }
    cx = q.x, cy = q.y, cz = q.z;
    if (w.settings.DOONTHEFLY == 1) geom::ROTATE3(w.settings.MYROT, cx, cy, cz);
    return true;
}

// Offset of the bucket point j from the centre (already turned on the fly).
inline void offset(const Context& ctx, const SearchSettings& set, std::size_t j, float cx, float cy, float cz, float& dx, float& dy,
                   float& dz) {
    if (set.DOONTHEFLY == 1) {
        float px = ctx.bx[j], py = ctx.by[j], pz = ctx.bz[j];
        geom::ROTATE3(set.MYROT, px, py, pz);
        dx = px - cx;
        dy = py - cy;
        dz = pz - cz;
    } else {
        dx = ctx.bx[j] - cx;
        dy = ctx.by[j] - cy;
        dz = ctx.bz[j] - cz;
    }
}

}  // namespace presort::detail
