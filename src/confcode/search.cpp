#include "confcode/search.hpp"

#include <algorithm>

#include "presort/grid.hpp"

namespace confcode {

void Searcher::search(float X, float Y, float Z, int NMAX, float range) {
    NMAX = std::clamp(NMAX, 1, kMaxKept);
    const auto nmax = static_cast<std::size_t>(NMAX);
    std::fill_n(SARRAY.begin(), nmax, kHuge);
    std::fill_n(IARRAY.begin(), nmax, 0);
    NFOUND = 0;
    const float R2 = range * range;
    const presort::CellRange cr = presort::cell_range(pts_.grid, pts_.box, X, Y, Z, range);
    const float* bu = pts_.bu.data();
    const float* bv = pts_.bv.data();
    const float* bw = pts_.bw.data();
    const std::int32_t* index = pts_.INDEXPTS.data();
    presort::for_each_candidate(pts_.grid, cr, [&](std::int32_t j) {
        const auto q = static_cast<std::size_t>(j);
        const float du = bu[q] - X, dv = bv[q] - Y, dw = bw[q] - Z;
        const float d2 = du * du + dv * dv + dw * dw;
        if (d2 > R2) return;
        if (d2 >= SARRAY[nmax - 1]) return;
        int pos = 0;
        while (pos < NFOUND && SARRAY[static_cast<std::size_t>(pos)] < d2) ++pos;
        if (NFOUND < NMAX) ++NFOUND;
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
    });
}

void Searcher::CLOSE_PC(const Centre& c, int NMAX, float range, const Limits& lim, int& code) {
    search(c.X, c.Y, c.Z, NMAX, range);
    int n = 0;
    for (int t = 0; t < NFOUND; ++t) {
        const auto T = static_cast<std::size_t>(t);
        if (IARRAY[T] == 0) continue;
        const auto q = static_cast<std::size_t>(pos_[T]);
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
