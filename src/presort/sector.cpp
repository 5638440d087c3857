// Sector search: per sector the nearest candidates within range, at most
// MAXPTHOLE from one hole over all sectors, at most ISECTPT per sector.
#include <algorithm>
#include <cmath>

#include "geom/isort.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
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

// The first of list[0..n) not below d (a binary search probing exactly as
// std::lower_bound does, written with selects instead of branches: the
// probe outcome is unpredictable, and this is the search's inner loop).
int first_not_below(const float* list, int n, float d) {
    int first = 0;
    int len = n;
    while (len > 0) {
        const int half = len >> 1;
        const int below = list[first + half] < d ? 1 : 0;
        // below: first + half + 1 and len - half - 1 (half again for odd len)
        first += -below & (half + 1);
        len = half - (below & ~len & 1);
    }
    return first;
}

// The same position for a list that is sorted (no NaN entered): the
// entries below d. Entries past the list's count hold kHuge, above every
// distance that gets this far.
int count_below(const std::array<float, kSectorDepth>& list, float d) {
    int below = 0;
    for (int k = 0; k < kSectorDepth; ++k) below += list[static_cast<std::size_t>(k)] < d ? 1 : 0;
    return below;
}

// Clears the sector lists for a new block.
void reset_sectors(SearchWork& w) {
    for (int s = 0; s < kSectors; ++s) {
        w.SARRAY[s].fill(kHuge);
        w.IARRAY[s].fill(0);
        w.UARRAY[s].fill(true);
    }
    w.NPTSECT.fill(0);
    w.HOLELIST.clear();
}

// Marks all but the MAXPTHOLE nearest entries of every hole over the limit
// (counted over all sectors) unusable. One pass gathers the entries of all
// such holes, each hole's in sector and list order; each hole's entries are
// then ordered by distance with ISORT.
void limit_holes(const Context& ctx, SearchWork& w, int maxpthole) {
    w.slot_hole.clear();
    for (std::int32_t h : w.HOLELIST)
        if (w.HOLEPTS[static_cast<std::size_t>(h)] > maxpthole) {
            w.slot_hole.push_back(h);
            w.hole_slot[static_cast<std::size_t>(h)] = static_cast<std::int32_t>(w.slot_hole.size());
        }
    const std::size_t slots = w.slot_hole.size();
    if (slots == 0) return;
    w.slot_count.assign(slots, 0);
    for (int s = 0; s < kSectors; ++s)
        for (int k = 0; k < w.NPTSECT[s]; ++k) {
            const std::int32_t slot =
                w.hole_slot[static_cast<std::size_t>(ctx.bhole[static_cast<std::size_t>(w.IARRAY[s][k])])];
            if (slot != 0) ++w.slot_count[static_cast<std::size_t>(slot - 1)];
        }
    w.slot_first.resize(slots);
    std::int32_t total = 0;
    for (std::size_t i = 0; i < slots; ++i) {
        w.slot_first[i] = total;
        total += w.slot_count[i];
    }
    const auto ut = static_cast<std::size_t>(total);
    w.MYDIST.resize(ut);
    w.MYSECT.resize(ut);
    w.MYSECTPT.resize(ut);
    w.MYINDEX.resize(ut);
    std::vector<std::int32_t>& fill = w.slot_count;  // reused as the fill position
    std::fill(fill.begin(), fill.end(), 0);
    for (int s = 0; s < kSectors; ++s)
        for (int k = 0; k < w.NPTSECT[s]; ++k) {
            const std::int32_t slot =
                w.hole_slot[static_cast<std::size_t>(ctx.bhole[static_cast<std::size_t>(w.IARRAY[s][k])])];
            if (slot == 0) continue;
            const auto u = static_cast<std::size_t>(slot - 1);
            const auto e = static_cast<std::size_t>(w.slot_first[u] + fill[u]++);
            w.MYDIST[e] = w.SARRAY[s][k];
            w.MYSECT[e] = s;
            w.MYSECTPT[e] = k;
        }
    for (std::size_t i = 0; i < slots; ++i) {
        const std::int32_t h = w.slot_hole[i];
        w.hole_slot[static_cast<std::size_t>(h)] = 0;
        const std::int32_t count = fill[i];
        const auto first = static_cast<std::size_t>(w.slot_first[i]);
        if (count != w.HOLEPTS[static_cast<std::size_t>(h)]) platform::ERRBOX("NBRBL LOGIC ERROR: MYCOUNT");
        const std::span<std::int32_t> index(w.MYINDEX.data() + first, static_cast<std::size_t>(count));
        for (std::int32_t m = 0; m < count; ++m) index[static_cast<std::size_t>(m)] = m + 1;
        geom::ISORT(std::span<const float>(w.MYDIST.data() + first, static_cast<std::size_t>(count)), 1, count,
                    index);
        for (std::int32_t m = std::max(maxpthole, 0); m < count; ++m) {
            const std::size_t e = first + static_cast<std::size_t>(index[static_cast<std::size_t>(m)] - 1);
            w.UARRAY[static_cast<std::size_t>(w.MYSECT[e])][static_cast<std::size_t>(w.MYSECTPT[e])] = false;
        }
    }
}

// Every hole entered in this call back at 0, so that the table is zero
// between searches.
void clear_holes(SearchWork& w) {
    for (std::int32_t h : w.HOLELIST) w.HOLEPTS[static_cast<std::size_t>(h)] = 0;
}

}  // namespace

SearchResult SECT3_NB(const Context& ctx, SearchWork& w, const BlockQuery& q, EntrySink& out) {
    SearchResult res;
    const SearchSettings& set = w.settings;
    const float r2 = q.RANGE * q.RANGE;
    reset_sectors(w);
    CellRange cr;
    float cx, cy, cz;
    if (!detail::start_block(ctx, w, q, out, cr, cx, cy, cz)) return res;

    const std::uint32_t stamp = detail::next_stamp(w);
    bool overflow = false;
    bool ordered = true;  // no NaN distance entered: every list sorted
    for_each_candidate(ctx, cr, [&](std::int32_t jj) {
        if (overflow) return;
        const auto j = static_cast<std::size_t>(jj);
        if (q.UKRIGE == 1 && std::fabs(ctx.bu[j] - q.u) > q.UKSLIM) return;
        float dx, dy, dz;
        detail::offset(ctx, set, j, cx, cy, cz, dx, dy, dz);
        if (set.seam == 1) {
            // Grid-frame levels: the point's and the block's as passed.
            if (std::fabs(ctx.bfz[j] - q.z) > 0.01f) return;
            dz = 0.0f;
        }
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > r2) return;
        if (set.HICUTRANGE == 1 && detail::is_high_grade(set, ctx.bv[j]) &&
            detail::outside_high_range(set, dx, dy, dz))
            return;
        const int s = sector_of(dx, dy, dz) - 1;
        auto& dist = w.SARRAY[s];
        auto& idx = w.IARRAY[s];
        if (d2 >= dist[kSectorDepth - 1]) return;

        const std::int32_t h = ctx.bhole[j];
        const auto uh = static_cast<std::size_t>(h);
        if (w.hole_stamp[uh] != stamp) {
            w.hole_stamp[uh] = stamp;
            w.HOLELIST.push_back(h);
            w.HOLEPTS[uh] = 1;
        } else {
            w.HOLEPTS[uh] += 1;
        }

        int& n = w.NPTSECT[s];
        // The list is sorted: the first entry at d2 or beyond.
        const int pos = ordered ? count_below(dist, d2) : first_not_below(dist.data(), n, d2);
        if (d2 != d2) ordered = false;
        if (pos >= kSectorDepth) {
            platform::ERRBOX("ERROR: Attempt to add point past array limit");
            overflow = true;
            return;
        }
        if (n == kSectorDepth) {
            w.HOLEPTS[static_cast<std::size_t>(ctx.bhole[static_cast<std::size_t>(idx[kSectorDepth - 1])])] -= 1;
        } else {
            ++n;
        }
        std::copy_backward(dist.begin() + pos, dist.begin() + n - 1, dist.begin() + n);
        std::copy_backward(idx.begin() + pos, idx.begin() + n - 1, idx.begin() + n);
        dist[pos] = d2;
        idx[pos] = jj;
    });
    if (overflow) {
        clear_holes(w);
        res.abort = true;
        return res;
    }

    // At most MAXPTHOLE entries of one hole stay usable.
    limit_holes(ctx, w, set.MAXPTHOLE);

    // The sector whose first usable entry is nearest is written first; sector
    // 1 takes its place in the order.
    std::array<int, kSectors> JDX{0, 1, 2, 3, 4, 5};
    int best = 0;
    float nearest = 1e30f;
    for (int s = 0; s < kSectors; ++s)
        for (int k = 0; k < w.NPTSECT[s]; ++k)
            if (w.UARRAY[s][k]) {
                if (w.SARRAY[s][k] < nearest) {
                    nearest = w.SARRAY[s][k];
                    best = s;
                }
                break;
            }
    JDX[0] = best;
    JDX[static_cast<std::size_t>(best)] = 0;

    for (int s : JDX) {
        int taken = 0;
        for (int k = 0; k < w.NPTSECT[s] && taken < q.ISECTPT; ++k) {
            if (!w.UARRAY[s][k]) continue;
            const auto j = static_cast<std::size_t>(w.IARRAY[s][k]);
            w.IWRIT[static_cast<std::size_t>(w.nwrit++)] = ctx.bnum[j];
            ++taken;
            std::int32_t& hp = w.HOLEPTS[static_cast<std::size_t>(ctx.bhole[j])];
            if (hp > 0) {
                ++res.holes;
                hp = 0;
            }
        }
    }
    clear_holes(w);
    res.points = w.nwrit;
    out.entry(w.written());
    return res;
}

}  // namespace presort
