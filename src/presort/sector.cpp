// Sector search: per sector the nearest candidates within range, at most
// MAXPTHOLE from one hole over all sectors, at most ISECTPT per sector.
#include <algorithm>
#include <cmath>

#include "frame/boxes.hpp"
#include "frame/isort.hpp"
#include "frame/rotation.hpp"
#include "presort/grid.hpp"
#include "presort/search.hpp"
#include "presort/search_detail.hpp"

namespace presort {

int sector_of(float dx, float dy, float dz) {
    const float dz2 = dz * dz;
    if (dz2 > dx * dx + dy * dy) return dz >= 0.0f ? 5 : 6;
    if (std::fabs(dx) >= std::fabs(dy)) return dx >= 0.0f ? 1 : 3;
    return dy >= 0.0f ? 2 : 4;
}

namespace {

// Clears the sector lists for a new block.
void reset_sectors(Context& ctx) {
    for (int s = 0; s < kSectors; ++s) {
        ctx.SARRAY[s].fill(kHuge);
        ctx.IARRAY[s].fill(0);
        ctx.UARRAY[s].fill(true);
    }
    ctx.NPTSECT.fill(0);
    ctx.HOLELIST.clear();
}

// Marks all but the MAXPTHOLE nearest entries of hole h (over all sectors)
// unusable.
void limit_hole(Context& ctx, std::int32_t h, int maxpthole) {
    ctx.MYDIST.clear();
    ctx.MYSECT.clear();
    ctx.MYSECTPT.clear();
    ctx.MYINDEX.clear();
    for (int s = 0; s < kSectors; ++s)
        for (int k = 0; k < ctx.NPTSECT[s]; ++k)
            if (ctx.bhole[static_cast<std::size_t>(ctx.IARRAY[s][k])] == h) {
                ctx.MYDIST.push_back(ctx.SARRAY[s][k]);
                ctx.MYSECT.push_back(s);
                ctx.MYSECTPT.push_back(k);
                ctx.MYINDEX.push_back(static_cast<std::int32_t>(ctx.MYDIST.size()));
            }
    const auto count = static_cast<std::int32_t>(ctx.MYDIST.size());
    if (count != ctx.HOLEPTS[static_cast<std::size_t>(h)]) frame::ERRBOX("NBRBL LOGIC ERROR: MYCOUNT");
    frame::ISORT(ctx.MYDIST, 1, count, ctx.MYINDEX);
    for (std::int32_t m = std::max(maxpthole, 0); m < count; ++m) {
        const auto e = static_cast<std::size_t>(ctx.MYINDEX[static_cast<std::size_t>(m)] - 1);
        ctx.UARRAY[ctx.MYSECT[e]][ctx.MYSECTPT[e]] = false;
    }
}

// Every hole entered in this call back at 0, so that the table is zero
// between searches.
void clear_holes(Context& ctx) {
    for (std::int32_t h : ctx.HOLELIST) ctx.HOLEPTS[static_cast<std::size_t>(h)] = 0;
}

}  // namespace

SearchResult SECT3_NB(Context& ctx, const BlockQuery& q, EntrySink& out) {
    SearchResult res;
    const SearchSettings& set = ctx.settings;
    const float r2 = q.RANGE * q.RANGE;
    reset_sectors(ctx);
    ctx.nwrit = 0;

    const CellRange cr = cell_range(ctx.grid, ctx.window, q.x, q.y, q.z, q.cell_radius());
    if (cr.empty) {
        out.entry(ctx.written());
        return res;
    }
    float cx = q.x, cy = q.y, cz = q.z;
    if (set.DOONTHEFLY == 1) frame::ROTATE3(set.MYROT, cx, cy, cz);

    const std::uint32_t stamp = detail::next_stamp(ctx);
    bool overflow = false;
    for_each_candidate(ctx, cr, [&](std::int32_t jj) {
        if (overflow) return;
        const auto j = static_cast<std::size_t>(jj);
        if (q.UKRIGE == 1 && std::fabs(ctx.bu[j] - q.u) > q.UKSLIM) return;
        float dx, dy, dz;
        detail::offset(ctx, j, cx, cy, cz, dx, dy, dz);
        if (set.seam == 1) {
            if (std::fabs(ctx.bfz[j] - cz) > 0.01f) return;
            dz = 0.0f;
        }
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > r2) return;
        if (set.HICUTRANGE == 1 && detail::is_high_grade(set, ctx.bv[j]) &&
            detail::outside_high_range(set, dx, dy, dz))
            return;
        const int s = sector_of(dx, dy, dz) - 1;
        auto& dist = ctx.SARRAY[s];
        auto& idx = ctx.IARRAY[s];
        if (d2 >= dist[kSectorDepth - 1]) return;

        const std::int32_t h = ctx.bhole[j];
        const auto uh = static_cast<std::size_t>(h);
        if (ctx.hole_stamp[uh] != stamp) {
            ctx.hole_stamp[uh] = stamp;
            ctx.HOLELIST.push_back(h);
            ctx.HOLEPTS[uh] = 1;
        } else {
            ctx.HOLEPTS[uh] += 1;
        }

        int& n = ctx.NPTSECT[s];
        int pos = 0;
        while (pos < n && dist[pos] < d2) ++pos;
        if (pos >= kSectorDepth) {
            frame::ERRBOX("ERROR: Attempt to add point past array limit");
            overflow = true;
            return;
        }
        if (n == kSectorDepth) {
            ctx.HOLEPTS[static_cast<std::size_t>(ctx.bhole[static_cast<std::size_t>(idx[kSectorDepth - 1])])] -= 1;
        } else {
            ++n;
        }
        for (int k = n - 1; k > pos; --k) {
            dist[k] = dist[k - 1];
            idx[k] = idx[k - 1];
        }
        dist[pos] = d2;
        idx[pos] = jj;
    });
    if (overflow) {
        clear_holes(ctx);
        res.abort = true;
        return res;
    }

    // At most MAXPTHOLE entries of one hole stay usable.
    for (std::int32_t h : ctx.HOLELIST)
        if (ctx.HOLEPTS[static_cast<std::size_t>(h)] > set.MAXPTHOLE) limit_hole(ctx, h, set.MAXPTHOLE);

    // The sector whose first usable entry is nearest is written first; sector
    // 1 takes its place in the order.
    std::array<int, kSectors> JDX{0, 1, 2, 3, 4, 5};
    int best = 0;
    float nearest = 1e30f;
    for (int s = 0; s < kSectors; ++s)
        for (int k = 0; k < ctx.NPTSECT[s]; ++k)
            if (ctx.UARRAY[s][k]) {
                if (ctx.SARRAY[s][k] < nearest) {
                    nearest = ctx.SARRAY[s][k];
                    best = s;
                }
                break;
            }
    JDX[0] = best;
    JDX[static_cast<std::size_t>(best)] = 0;

    for (int s : JDX) {
        int taken = 0;
        for (int k = 0; k < ctx.NPTSECT[s] && taken < q.ISECTPT; ++k) {
            if (!ctx.UARRAY[s][k]) continue;
            const auto j = static_cast<std::size_t>(ctx.IARRAY[s][k]);
            ctx.IWRIT[static_cast<std::size_t>(ctx.nwrit++)] = ctx.bnum[j];
            ++taken;
            std::int32_t& hp = ctx.HOLEPTS[static_cast<std::size_t>(ctx.bhole[j])];
            if (hp > 0) {
                ++res.holes;
                hp = 0;
            }
        }
    }
    clear_holes(ctx);
    res.points = ctx.nwrit;
    out.entry(ctx.written());
    return res;
}

}  // namespace presort
