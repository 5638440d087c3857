// The nearest and sector searches of the point presort.
#include <algorithm>
#include <cmath>

#include "fortio/text.hpp"
#include "platform/boxes.hpp"
#include "presort/grid.hpp"
#include "presort/point_presort.hpp"

namespace presort {

namespace {

constexpr const char* kPastLimit = " Trying to add point past array limit";

// The source tests shared by both searches, up to and including the
// high-grade restriction; `d2` the ranking distance of a candidate that
// passes.
class SourceTest {
public:
    // The range is squared once so that candidates are compared without a root. The object holds
    // references to the store, settings and query, so it must not outlive the search call that
    // builds it.
    SourceTest(const PointStore& st, const PointSearchSettings& s, const PointQuery& q)
        : st_(st), s_(s), q_(q), r2_(q.RANGE * q.RANGE), uk_(q.UKRIGE == q.UKON) {}

    // Leaves at the first failed test, with the table lookups placed before the distance
    // arithmetic. An early exit may leave d2 as the caller set it, so use d2 only when the result
    // is true.
    bool passes(std::size_t j, float& d2) const {
        const Context& c = st_.ctx;
        if (s_.NCODE != 0) {
            // A point above the window is never a source of a listed code.
            if (st_.babove[j]) return false;
            const float code = st_.brock[j];
            bool match = false;
            // Codes match by exact equality of reals: a rock value of 2.5 does not match a listed
            // 2.
            for (int k = 0; k < s_.NCODE && !match; ++k) match = code == s_.ICODE[static_cast<std::size_t>(k)];
            if (!match) return false;
        }
        if (s_.INUSECLASS != 0) {
            const int cls = st_.bclass[j];
            // Class 0 must be turned away before the lookup, because cls - 1 would then index in
            // front of the flags.
            if (cls < 1 || s_.INDHCLASS[static_cast<std::size_t>(cls - 1)] != 1) return false;
        }
        if (uk_ && std::fabs(c.bu[j] - q_.u) > q_.UKSLIM) return false;
        dx = c.bx[j] - q_.x;
        dy = c.by[j] - q_.y;
        dz = c.bz[j] - q_.z;
        d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > r2_) return false;
        if (s_.HICUTRANGE == 1 && high_grade(c.bv[j])) {
            const float h1 = s_.HIRANGE[0], h2 = s_.HIRANGE[1], h3 = s_.HIRANGE[2];
            const float ax = std::fabs(dx), ay = std::fabs(dy), az = std::fabs(dz);
            if (ax > h1 || ay > h2 || az > h3) return false;
            // A zero range leaves its axis out instead of dividing 0 by 0.
            const float ty = h2 == 0.0f ? 0.0f : ay * h1 / h2;
            const float tz = h3 == 0.0f ? 0.0f : az * h1 / h3;
            // The ranking distance becomes the one stretched to the first axis, so a restricted
            // point competes as if it lay farther out. With HIRANGE 100, 50, 20 and the offset 50,
            // 25, 10, ty and tz are both 50 and d2 is 7500 instead of 3225; its root 86.6 is
            // within 100, so the point passes.
            d2 = dx * dx + ty * ty + tz * tz;
            if (std::sqrt(d2) > h1) return false;
        }
        return true;
    }
    // Offset of the last candidate measured, kept unstretched because SECT3_NBP picks the sector
    // from it. Read it only after passes has returned true for that candidate.
    mutable float dx = 0, dy = 0, dz = 0;

private:
    // The cutoff itself counts as restricted on either side. An ABOVE other than 0 or 1 restricts
    // nothing.
    bool high_grade(float v) const { return (s_.ABOVE == 0 && v >= s_.HICUT) || (s_.ABOVE == 1 && v <= s_.HICUT); }
    const PointStore& st_;
    const PointSearchSettings& s_;
    const PointQuery& q_;
    float r2_;
    bool uk_;
};

bool past_limit() {
    platform::ERRBOX(fortio::pad(kPastLimit, 64));
    return false;
}

}  // namespace

// Keeps one list sorted by insertion while the candidates stream by. Slots from kept onward hold
// kHuge, so dist[want - 1] is the admission limit whether or not the list is full. HOLEPTS and
// HOLEDIST follow the list: the number of kept points of a hole and its largest kept distance.
bool CLOSE_NBP(PointStore& st, const PointSearchSettings& s, const PointQuery& q, EntrySink& out) {
    Context& c = st.ctx;
    const int want = q.ISECTPT;
    if (want < 1 || want > kNearMax) return past_limit();
    auto& dist = st.NSARRAY;
    auto& pos = st.NIARRAY;
    std::fill(dist.begin(), dist.begin() + want, kHuge);
    std::fill(pos.begin(), pos.begin() + want, 0);
    int kept = 0;
    const float m2 = q.RANMIN * q.RANMIN;
    auto hole_of = [&](int k) { return static_cast<std::size_t>(c.bhole[static_cast<std::size_t>(pos[k])]); };
    // Largest distance among the kept entries of hole h.
    auto farthest = [&](std::size_t h) {
        // A hole with no kept entry gets 0, the same state as a hole not yet met.
        float d = 0.0f;
        for (int k = 0; k < kept; ++k)
            if (hole_of(k) == h) d = std::max(d, dist[k]);
        return d;
    };

    const CellRange cr = cell_range(c.grid, c.window, q.x, q.y, q.z, q.RANGE);
    const SourceTest test(st, s, q);
    // The callback returns nothing, so the flag turns the remaining candidates into no-ops and the
    // error is raised after the walk.
    bool overflow = false;
    for_each_candidate(c, cr, [&](std::int32_t jj) {
        if (overflow) return;
        const auto j = static_cast<std::size_t>(jj);
        float d2 = 0;
        if (!test.passes(j, d2)) return;
        if (!(d2 < dist[want - 1])) return;
        const auto h = static_cast<std::size_t>(c.bhole[j]);
        if (q.NOSAMEDH == 1 && c.bhole[j] == q.hole) return;
        // The strict comparison matters when RANMIN is 0: m2 is then 0 and a point at distance 0
        // is still dropped.
        if (!(d2 > m2)) return;
        // A hole at its limit may only trade its farthest point for a nearer one. With MAXPTHOLE
        // 2, kept distances 4 and 9 and a candidate at 6, the 9 leaves, HOLEDIST falls to 4, and
        // the insertion below raises it to 6. With MAXPTHOLE 0 the distance 0 in HOLEDIST turns
        // every candidate away.
        if (c.HOLEPTS[h] >= s.MAXPTHOLE) {
            if (!(d2 < c.HOLEDIST[h])) return;
            for (int k = 0; k < kept; ++k)
                if (hole_of(k) == h && dist[k] == c.HOLEDIST[h]) {
                    for (int m = k; m < kept - 1; ++m) {
                        dist[m] = dist[m + 1];
                        pos[m] = pos[m + 1];
                    }
                    --kept;
                    // The freed slot must go back to kHuge, or the admission limit would stay at
                    // an old distance.
                    dist[kept] = kHuge;
                    pos[kept] = 0;
                    c.HOLEPTS[h] -= 1;
                    break;
                }
            c.HOLEDIST[h] = farthest(h);
        }
        // Stops at the first entry not below d2, so a candidate that ties with a kept entry goes
        // in front of it.
        int at = 0;
        while (at < kept && dist[at] < d2) ++at;
        if (at >= want) {
            overflow = true;
            return;
        }
        if (kept < want) {
            ++kept;
        } else {
            // The list is full, so its last entry gives way, and it may belong to another hole
            // than the candidate. That hole's count and distance are corrected while the position
            // is still readable; the shift below then overwrites the slot.
            const std::size_t g = hole_of(want - 1);
            c.HOLEPTS[g] -= 1;
            --kept;  // the last entry leaves before the hole's distance is taken again
            c.HOLEDIST[g] = farthest(g);
            ++kept;
        }
        for (int m = kept - 1; m > at; --m) {
            dist[m] = dist[m - 1];
            pos[m] = pos[m - 1];
        }
        dist[at] = d2;
        pos[at] = jj;
        c.HOLEPTS[h] += 1;
        c.HOLEDIST[h] = std::max(c.HOLEDIST[h], d2);
    });
    if (overflow) return past_limit();

    // Bucket positions are turned into point numbers for the sink. The hole tables live in the
    // Context and outlast this call, so the kept holes are zeroed for the next target; holes
    // pushed out entirely are already at 0.
    for (int k = 0; k < kept; ++k) {
        st.IWRIT[static_cast<std::size_t>(k)] = c.bnum[static_cast<std::size_t>(pos[k])];
        const std::size_t h = hole_of(k);
        c.HOLEPTS[h] = 0;
        c.HOLEDIST[h] = 0.0f;
    }
    out.entry(std::span<const std::int32_t>(st.IWRIT.data(), static_cast<std::size_t>(kept)));
    return true;
}

// Works like CLOSE_NBP with one sorted list per sector, each admitting up to want points. The hole
// limit counts over all sectors together, so a candidate for one sector can push a point out of
// another.
bool SECT3_NBP(PointStore& st, const PointSearchSettings& s, const PointQuery& q, EntrySink& out) {
    Context& c = st.ctx;
    const int want = q.ISECTPT;
    if (want < 1 || want > kPointSectorDepth) return past_limit();
    for (int k = 0; k < kSectors; ++k) {
        std::fill(st.SARRAY[k].begin(), st.SARRAY[k].begin() + want, kHuge);
        std::fill(st.IARRAY[k].begin(), st.IARRAY[k].begin() + want, 0);
        st.NPTSECT[k] = 0;
    }
    const float m2 = q.RANMIN * q.RANMIN;
    auto hole_at = [&](int k, int slot) {
        return static_cast<std::size_t>(c.bhole[static_cast<std::size_t>(st.IARRAY[k][slot])]);
    };
    auto farthest = [&](std::size_t h) {
        float d = 0.0f;
        for (int k = 0; k < kSectors; ++k)
            for (int m = 0; m < st.NPTSECT[k]; ++m)
                if (hole_at(k, m) == h) d = std::max(d, st.SARRAY[k][m]);
        return d;
    };
    // Takes slot `slot` out of sector k.
    auto remove = [&](int k, int slot) {
        auto& sd = st.SARRAY[k];
        auto& si = st.IARRAY[k];
        const int n = st.NPTSECT[k];
        for (int m = slot; m < n - 1; ++m) {
            sd[m] = sd[m + 1];
            si[m] = si[m + 1];
        }
        sd[n - 1] = kHuge;
        si[n - 1] = 0;
        st.NPTSECT[k] = n - 1;
    };

    const CellRange cr = cell_range(c.grid, c.window, q.x, q.y, q.z, q.RANGE);
    const SourceTest test(st, s, q);
    bool overflow = false;
    for_each_candidate(c, cr, [&](std::int32_t jj) {
        if (overflow) return;
        const auto j = static_cast<std::size_t>(jj);
        float d2 = 0;
        if (!test.passes(j, d2)) return;
        const auto h = static_cast<std::size_t>(c.bhole[j]);
        if (q.NOSAMEDH == 1 && c.bhole[j] == q.hole) return;
        if (!(d2 > m2)) return;
        // sector_of numbers the sectors from 1, the tables from 0.
        const int K = sector_of(test.dx, test.dy, test.dz) - 1;
        auto& sd = st.SARRAY[K];
        auto& si = st.IARRAY[K];
        if (!(d2 < sd[want - 1])) return;
        if (c.HOLEPTS[h] >= s.MAXPTHOLE) {
            if (!(d2 < c.HOLEDIST[h])) return;
            bool removed = false;
            // Looks through every sector for the hole's farthest point. Equality is exact because
            // HOLEDIST is a copy of a stored distance. With MAXPTHOLE 1, a point kept at 25 in the
            // upper sector leaves when the same hole offers 16 in the +X sector.
            for (int k = 0; k < kSectors && !removed; ++k)
                for (int m = 0; m < st.NPTSECT[k]; ++m)
                    if (hole_at(k, m) == h && st.SARRAY[k][m] == c.HOLEDIST[h]) {
                        remove(k, m);
                        c.HOLEPTS[h] -= 1;
                        removed = true;
                        break;
                    }
            c.HOLEDIST[h] = farthest(h);
        }
        const int n = st.NPTSECT[K];
        int at = 0;
        while (at < n && sd[at] < d2) ++at;
        if (at >= want) {
            overflow = true;
            return;
        }
        if (n < want) {
            st.NPTSECT[K] = n + 1;
        } else {
            const std::size_t g = hole_at(K, want - 1);
            c.HOLEPTS[g] -= 1;
            // Lowering the count hides the leaving entry from farthest, which reads only the
            // counted slots.
            st.NPTSECT[K] = want - 1;  // the farthest leaves before the hole's distance is taken again
            c.HOLEDIST[g] = farthest(g);
            st.NPTSECT[K] = want;
        }
        for (int m = st.NPTSECT[K] - 1; m > at; --m) {
            sd[m] = sd[m - 1];
            si[m] = si[m - 1];
        }
        sd[at] = d2;
        si[at] = jj;
        c.HOLEPTS[h] += 1;
        c.HOLEDIST[h] = std::max(c.HOLEDIST[h], d2);
    });
    if (overflow) return past_limit();

    // The entry runs through the sectors in fixed order, nearest first within each. A target
    // without sources still gets an entry, an empty one.
    std::size_t n = 0;
    for (int k = 0; k < kSectors; ++k)
        for (int m = 0; m < st.NPTSECT[k]; ++m) {
            st.IWRIT[n++] = c.bnum[static_cast<std::size_t>(st.IARRAY[k][m])];
            const std::size_t h = hole_at(k, m);
            c.HOLEPTS[h] = 0;
            c.HOLEDIST[h] = 0.0f;
        }
    out.entry(std::span<const std::int32_t>(st.IWRIT.data(), n));
    return true;
}

}  // namespace presort
