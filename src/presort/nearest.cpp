// Nearest search: the ISECTPT nearest candidates inside the search shape,
// at most MAXPTHOLE of them from one hole.
#include <algorithm>
#include <cmath>

#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "presort/grid.hpp"
#include "presort/search.hpp"
#include "presort/search_detail.hpp"

namespace presort {

namespace {

// Holes of the kept entries back at 0 (the tables are zero between calls).
void clear_kept(const Context& ctx, SearchWork& w, int kept) {
    for (int k = 0; k < kept; ++k) {
        const auto h = static_cast<std::size_t>(ctx.bhole[static_cast<std::size_t>(w.NIARRAY[k])]);
        w.HOLEPTS[h] = 0;
        w.HOLEDIST[h] = 0.0f;
    }
}

}  // namespace

SearchResult CLOSE_NB(const Context& ctx, SearchWork& w, const BlockQuery& q, EntrySink& out) {
    SearchResult res;
    const SearchSettings& set = w.settings;
    const int want = q.ISECTPT;
    if (want < 1 || want > kNearMax) {
        platform::ERRBOX("ERROR: ISECTPT must be 1 to 64 in S/R CLOSE_NB");
        res.abort = true;
        return res;
    }
    const float range = q.RANGE;
    const float r2 = range * range;
    auto& dist = w.NSARRAY;
    auto& idx = w.NIARRAY;
    std::fill(dist.begin(), dist.begin() + want, kHuge);
    std::fill(idx.begin(), idx.begin() + want, 0);
    int kept = 0;
    w.nwrit = 0;

    const CellRange cr = cell_range(ctx.grid, ctx.window, q.x, q.y, q.z, q.cell_radius());
    if (cr.empty) {
        out.entry(w.written());
        return res;
    }
    float cx = q.x, cy = q.y, cz = q.z;
    if (set.DOONTHEFLY == 1) geom::ROTATE3(set.MYROT, cx, cy, cz);

    const float halfx = 0.5f * q.xsize, halfy = 0.5f * q.ysize, halfz = 0.5f * q.zsize;
    const int shape = q.SQUARECHECK;
    const int maxpthole = set.MAXPTHOLE;
    auto hole_of = [&](int k) { return static_cast<std::size_t>(ctx.bhole[static_cast<std::size_t>(idx[k])]); };
    bool overflow = false;

    // Enters the candidate jj at the squared distance d2, which passed the
    // shape tests and is below the farthest kept distance.
    const auto take = [&](std::int32_t jj, float d2) {
        const auto j = static_cast<std::size_t>(jj);
        const std::int32_t hn = ctx.bhole[j];
        const auto h = static_cast<std::size_t>(hn);
        if (w.HOLEPTS[h] >= maxpthole) {
            if (d2 >= w.HOLEDIST[h]) return;
            // The hole's farthest kept entry makes room.
            const float far = w.HOLEDIST[h];
            w.HOLEDIST[h] = 0.0f;
            bool removed = false;
            int k = 0;
            while (k < kept) {
                if (hole_of(k) == h) {
                    if (!removed && dist[k] == far) {
                        for (int m = k; m < kept - 1; ++m) {
                            dist[m] = dist[m + 1];
                            idx[m] = idx[m + 1];
                        }
                        --kept;
                        dist[kept] = kHuge;
                        idx[kept] = 0;
                        w.HOLEPTS[h] -= 1;
                        removed = true;
                        continue;  // the entry that moved up is examined too
                    }
                    w.HOLEDIST[h] = std::max(w.HOLEDIST[h], dist[k]);
                }
                ++k;
            }
        }

        int pos = 0;
        while (pos < kept && dist[pos] < d2) ++pos;
        if (pos >= want) {
            platform::ERRBOX("INSERT > ISECTPT in S/R CLOSE_NB");
            overflow = true;
            return;
        }
        if (kept < want) {
            ++kept;
        } else {
            const std::size_t hl = hole_of(want - 1);
            w.HOLEPTS[hl] -= 1;
            w.HOLEDIST[hl] = 0.0f;
            if (w.HOLEPTS[hl] > 0)
                for (int m = 0; m < want - 1; ++m)
                    if (hole_of(m) == hl) w.HOLEDIST[hl] = std::max(w.HOLEDIST[hl], dist[m]);
        }
        for (int m = kept - 1; m > pos; --m) {
            dist[m] = dist[m - 1];
            idx[m] = idx[m - 1];
        }
        dist[pos] = d2;
        idx[pos] = jj;
        w.HOLEPTS[h] += 1;
        w.HOLEDIST[h] = std::max(w.HOLEDIST[h], d2);
    };

    const auto candidate = [&](std::int32_t jj) {
        if (overflow) return;
        const auto j = static_cast<std::size_t>(jj);
        if (q.UKRIGE == 1 && std::fabs(ctx.bu[j] - q.u) > q.UKSLIM) return;
        float dx, dy, dz;
        detail::offset(ctx, set, j, cx, cy, cz, dx, dy, dz);
        // The seam test compares grid-frame levels: the block's as passed.
        if (set.seam == 1 && std::fabs(ctx.bfz[j] - q.z) > 0.01f) return;

        float d2;
        switch (shape) {
            case 1:
                if (std::fabs(dx) > range || std::fabs(dy) > range || std::fabs(dz) > range) return;
                d2 = dx * dx + dy * dy + dz * dz;
                break;
            case 2:
                d2 = dx * dx + dy * dy;
                if (std::fabs(dz) > range || d2 > r2) return;
                break;
            case 3:
                if (std::fabs(dx) > halfx || std::fabs(dy) > halfy || std::fabs(dz) > halfz) return;
                d2 = dx * dx + dy * dy + dz * dz;
                break;
            default:
                d2 = dx * dx + dy * dy + dz * dz;
                if (d2 > r2) return;
                if (set.HICUTRANGE == 1 && detail::is_high_grade(set, ctx.bv[j]) &&
                    detail::outside_high_range(set, dx, dy, dz))
                    return;
                break;
        }
        if (d2 >= dist[want - 1]) return;
        take(jj, d2);
    };

    if (q.UKRIGE == 1 || set.DOONTHEFLY == 1 || set.seam == 1 || shape == 1 || shape == 2 || shape == 3) {
        for_each_candidate(ctx, cr, candidate);
    } else {
        // The sphere without a per-block matrix: the squared distances of a
        // run of a cell's candidates side by side, formed as one by one;
        // only those within the range and below the farthest kept distance
        // go on, in their order, to the tests one by one.
        //
        // A cell none of whose candidates can come nearer than the range or
        // than the farthest of a full list is passed over: each of them
        // would be dropped by those two tests, so the list is the same. The
        // cell's box is widened by a margin against the rounding of the
        // cell filing, and its least squared distance is shrunk against the
        // rounding of the candidates' own.
        constexpr std::int32_t kRun = 64;
        alignas(64) float run_d2[kRun];
        const double cq[3] = {cx, cy, cz};
        const auto gap = [&](int axis, int cell) {
            const double size = ctx.grid.size[axis];
            const double margin = 1.0e-3 * size + 1.0e-5 * (std::fabs(static_cast<double>(ctx.window.lo[axis])) +
                                                           std::fabs(static_cast<double>(ctx.window.hi[axis]))) +
                                  1.0e-3;
            const double lo = static_cast<double>(ctx.window.lo[axis]) + (cell - 1) * size - margin;
            const double hi = lo + size + 2.0 * margin;
            // The edge cells also hold points filed in from beyond them.
            if (cell == 1 && cq[axis] < lo) return 0.0;
            if (cell == ctx.grid.count[axis] && cq[axis] > hi) return 0.0;
            return cq[axis] < lo ? lo - cq[axis] : cq[axis] > hi ? cq[axis] - hi : 0.0;
        };
        for_each_cell_at(ctx.grid, cr, [&](std::int32_t first, std::int32_t n, int gx, int gy, int gz) {
            if (w.pass_over_far_cells) {
                const double ex = gap(0, gx), ey = gap(1, gy), ez = gap(2, gz);
                const double least = (ex * ex + ey * ey + ez * ez) * (1.0 - 1.0e-5);
                if (least > static_cast<double>(r2) || least > static_cast<double>(dist[want - 1])) return;
            }
            for (std::int32_t r0 = 0; r0 < n; r0 += kRun) {
                const std::int32_t len = std::min(kRun, n - r0);
                const auto at = static_cast<std::size_t>(first + r0);
                const float* X = ctx.bx.data() + at;
                const float* Y = ctx.by.data() + at;
                const float* Z = ctx.bz.data() + at;
                for (std::int32_t t = 0; t < len; ++t) {
                    const float dx = X[t] - cx, dy = Y[t] - cy, dz = Z[t] - cz;
                    run_d2[t] = dx * dx + dy * dy + dz * dz;
                }
                for (std::int32_t t = 0; t < len; ++t) {
                    const float d2 = run_d2[t];
                    if (d2 > r2 || d2 >= dist[want - 1] || overflow) continue;
                    const std::int32_t jj = first + r0 + t;
                    const auto j = static_cast<std::size_t>(jj);
                    if (set.HICUTRANGE == 1 && detail::is_high_grade(set, ctx.bv[j]) &&
                        detail::outside_high_range(set, X[t] - cx, Y[t] - cy, Z[t] - cz))
                        continue;
                    take(jj, d2);
                }
            }
        });
    }
    if (overflow) {
        clear_kept(ctx, w, kept);
        res.abort = true;
        return res;
    }

    for (int k = 0; k < kept; ++k) {
        w.IWRIT[static_cast<std::size_t>(w.nwrit++)] = ctx.bnum[static_cast<std::size_t>(idx[k])];
        const std::size_t h = hole_of(k);
        if (w.HOLEPTS[h] > 0) {
            ++res.holes;
            w.HOLEPTS[h] = 0;
            w.HOLEDIST[h] = 0.0f;
        }
    }
    res.points = w.nwrit;
    out.entry(w.written());
    return res;
}

}  // namespace presort
