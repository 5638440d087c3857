/*
 * Collects the points nearest a block centre by insertion into a short sorted list, then hands
 * their plan offsets to the class rules. CLOSE_PC drives both steps, and the list stays in members
 * that the next search overwrites. The point table's grid must be built before the first search.
 */
#include "confcode/search.hpp"

#include <algorithm>
#include <cmath>

#include "presort/grid.hpp"

namespace confcode {

void Searcher::search(float X, float Y, float Z, int NMAX, float range) {
    NMAX = std::clamp(NMAX, 1, kMaxKept);
    const auto nmax = static_cast<std::size_t>(NMAX);
    // While the list has room its last entry stays at kHuge, so the comparisons with that entry
    // turn away no ordinary distance.
    std::fill_n(SARRAY.begin(), nmax, kHuge);
    std::fill_n(IARRAY.begin(), nmax, 0);
    NFOUND = 0;
    const float R2 = range * range;
    const presort::BucketGrid& g = pts_.grid;
    const presort::CellRange cr = presort::cell_range(g, pts_.box, X, Y, Z, range);
    if (cr.empty) return;
    presort::cell_gaps(g, pts_.box, cr, X, Y, Z, gap2_);
    // A cell whose every point lies beyond the range, or (with a full list)
    // as far as the last kept point, would add nothing: it is passed over
    // (unless it holds a point with a coordinate that is not a number).
    const double R2d = static_cast<double>(R2);

    const float* bu = pts_.bu.data();
    const float* bv = pts_.bv.data();
    const float* bw = pts_.bw.data();
    const std::int32_t* index = pts_.INDEXPTS.data();
    for (int cy = cr.lo[1]; cy <= cr.hi[1]; ++cy) {
        const double ey = gap2_[1][static_cast<std::size_t>(cy)];
        for (int cx = cr.lo[0]; cx <= cr.hi[0]; ++cx) {
            const double exy = ey + gap2_[0][static_cast<std::size_t>(cx)];
            const std::uint64_t odd = g.non_numeric[presort::BucketGrid::column(cx, cy)];
            for (int cz = cr.lo[2]; cz <= cr.hi[2]; ++cz) {
                const std::size_t slot = presort::BucketGrid::slot(1, cx, cy, cz);
                const std::int32_t n = g.SGRID[slot];
                if (n == 0) continue;
                const double near = (exy + gap2_[2][static_cast<std::size_t>(cz)]) * presort::kGapShrink;
                // A distance that is not a number fails both rejections in the point loop, so such
                // a point gets in and its cell cannot be judged by its gap.
                const bool numeric = ((odd >> (cz - 1)) & 1) == 0;
                if (numeric && (near > R2d || near >= static_cast<double>(SARRAY[nmax - 1]))) continue;
                // The entry after the count is the 1-based start of the cell's points in key
                // order.
                const std::int32_t first = g.SGRID[slot + 1] - 1;
                for (std::int32_t j = first; j < first + n; ++j) {
                    const auto q = static_cast<std::size_t>(j);
                    const float du = bu[q] - X, dv = bv[q] - Y, dw = bw[q] - Z;
                    const float d2 = du * du + dv * dv + dw * dw;
                    if (d2 > R2) continue;
                    if (d2 >= SARRAY[nmax - 1]) continue;
                    int pos = 0;
                    while (pos < NFOUND && SARRAY[static_cast<std::size_t>(pos)] < d2) ++pos;
                    if (NFOUND < NMAX) ++NFOUND;
                    // Shifts from the end so that no entry is overwritten before it is copied; in
                    // a full list the last one drops out. With 1, 4, 9 full and a new 4, pos is 1
                    // and the list becomes 1, 4, 4.
                    for (int k = NFOUND - 1; k > pos; --k) {
                        const auto K = static_cast<std::size_t>(k);
                        SARRAY[K] = SARRAY[K - 1];
                        IARRAY[K] = IARRAY[K - 1];
                        pos_[K] = pos_[K - 1];
                    }
                    const auto P = static_cast<std::size_t>(pos);
                    SARRAY[P] = d2;
                    IARRAY[P] = index[q];
                    pos_[P] = j;
                }
            }
        }
    }
}

void Searcher::CLOSE_PC(const Centre& c, int NMAX, float range, const Limits& lim, int& code) {
    search(c.X, c.Y, c.Z, NMAX, range);
    int n = 0;
    for (int t = 0; t < NFOUND; ++t) {
        const auto T = static_cast<std::size_t>(t);
        if (IARRAY[T] == 0) continue;
        const auto q = static_cast<std::size_t>(pos_[T]);
        // The order is that of search distance, so these plan offsets need not grow in length
        // along the list.
        XC[static_cast<std::size_t>(n)] = pts_.bx[q] - c.lx;
        YC[static_cast<std::size_t>(n)] = pts_.by[q] - c.ly;
        ++n;
    }
    if (n == 0) return;
    if (literal_rules)
        assigncat_literal(XC, YC, n, lim, code);
    else
        rules_.ASSIGNCAT(XC, YC, n, lim, code);
}

}  // namespace confcode
