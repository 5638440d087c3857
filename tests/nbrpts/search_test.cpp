// The point presort's searches: a randomised comparison with a reference
// written step by step from the search rules, and the sector and tie cases
// worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "presort/grid.hpp"
#include "presort/point_presort.hpp"
#include "support/box_recorder.hpp"

namespace {

using presort::PointQuery;
using presort::PointSearchSettings;
using presort::PointStore;
using V = std::vector<std::int32_t>;

// assign copies the numbers, so nothing depends on the span after the call, and it replaces the
// previous entry: an empty one clears got.
struct Collect : presort::EntrySink {
    V got;
    void entry(std::span<const std::int32_t> p) override { got.assign(p.begin(), p.end()); }
};

struct P {
    float x, y, z, v, rock;
    std::int32_t hole;
    std::int16_t cls = 1;
    float u = 0;
};

// A store of the points with the grid over their bounding box widened by
// the range.
std::unique_ptr<PointStore> make_store(const std::vector<P>& pts, float range) {
    std::int32_t holes = 0;
    for (const P& p : pts) holes = std::max(holes, p.hole);
    auto st = std::make_unique<PointStore>(static_cast<std::int32_t>(pts.size()), holes);
    presort::Window w;
    for (const P& p : pts) {
        const float c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            w.lo[a] = std::min(w.lo[a], c[a] - range);
            w.hi[a] = std::max(w.hi[a], c[a] + range);
        }
        st->add(presort::Point{p.x, p.y, p.z, p.u, p.v, p.hole, p.z}, p.rock, p.cls, false);
    }
    st->ctx.window = w;
    st->build_grid(range);
    return st;
}

// ---- the reference ----------------------------------------------------

struct Entry {
    float d2;
    std::int32_t point, hole;
};

// The candidates in the visiting order of the rules: cells by row, column,
// level from the low cell (without + 1) to the high cell, within a cell in
// INDEXPTS order; each with the offsets of the range tests.
template <class Fn>
void visit(const PointStore& st, const PointQuery& q, Fn&& fn) {
    const auto& g = st.ctx.grid;
    const auto& w = st.ctx.window;
    const float c[3] = {q.x, q.y, q.z};
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        // Without + 1 the low cell is one below the cell where the range begins. With cells of 10,
        // an offset of 45 and a RANGE of 30, the range starts at 15, in cell 2, yet lo is 1; hi is
        // 7 + 1 = 8.
        lo[a] = std::max(1, static_cast<int>((c[a] - w.lo[a] - q.RANGE) / g.size[a]));
        hi[a] = std::min(g.count[a], static_cast<int>((c[a] - w.lo[a] + q.RANGE) / g.size[a]) + 1);
        if (lo[a] > g.count[a] || hi[a] <= 0) return;
    }
    // The order of the loops matters for the result, because equal distances are settled by which
    // point was visited first.
    for (int cy = lo[1]; cy <= hi[1]; ++cy)
        for (int cx = lo[0]; cx <= hi[0]; ++cx)
            for (int cz = lo[2]; cz <= hi[2]; ++cz) {
                const int n = g.cell_count(cx, cy, cz);
                for (int k = 0; k < n; ++k) fn(st.ctx.INDEXPTS[static_cast<std::size_t>(g.cell_first(cx, cy, cz) - 1 + k)]);
            }
}

// Source tests a to e; false to drop. d2 the ranking distance.
bool source(const PointStore& st, const PointSearchSettings& s, const PointQuery& q, std::int32_t n, float& d2,
            float& dx, float& dy, float& dz) {
    const presort::Point p = st.ctx.point(n);
    const auto i = static_cast<std::size_t>(n - 1);
    if (s.NCODE != 0) {
        bool m = false;
        // Exact comparison: a rock of 2.4 does not match code 2.
        for (int k = 0; k < s.NCODE; ++k) m = m || st.rock[i] == s.ICODE[static_cast<std::size_t>(k)];
        if (!m) return false;
    }
    if (s.INUSECLASS != 0 && s.INDHCLASS[static_cast<std::size_t>(st.hole_class[i] - 1)] != 1) return false;
    if (q.UKRIGE == q.UKON && std::fabs(p.u - q.u) > q.UKSLIM) return false;
    dx = p.x - q.x;
    dy = p.y - q.y;
    dz = p.z - q.z;
    d2 = dx * dx + dy * dy + dz * dz;
    if (d2 > q.RANGE * q.RANGE) return false;
    // High grade is at or above HICUT with ABOVE 0 and at or below it with ABOVE 1; other values
    // of ABOVE switch the rule off.
    const bool high = s.HICUTRANGE == 1 && ((s.ABOVE == 0 && p.v >= s.HICUT) || (s.ABOVE == 1 && p.v <= s.HICUT));
    if (high) {
        const auto& h = s.HIRANGE;
        if (std::fabs(dx) > h[0] || std::fabs(dy) > h[1] || std::fabs(dz) > h[2]) return false;
        // Stretches dy and dz so that the ellipsoid of HIRANGE becomes a ball of radius h[0]. With
        // 20, 12 and 6 an offset of (0, 6, 3) turns into 10 and 10, so d2 is 200 instead of 45,
        // and its root 14.1 is inside 20. h[1] and h[2] must be above 0 here; NearestCases takes
        // the zero ranges by hand.
        const float a = std::fabs(dy) * h[0] / h[1], b = std::fabs(dz) * h[0] / h[2];
        d2 = dx * dx + a * a + b * b;
        if (std::sqrt(d2) > h[0]) return false;
    }
    return true;
}

V ref_nearest(const PointStore& st, const PointSearchSettings& s, const PointQuery& q) {
    std::vector<Entry> list;
    visit(st, q, [&](std::int32_t n) {
        float d2, dx, dy, dz;
        if (!source(st, s, q, n, d2, dx, dy, dz)) return;
        if (static_cast<int>(list.size()) == q.ISECTPT && !(d2 < list.back().d2)) return;
        const std::int32_t h = st.ctx.point(n).hole;
        if (q.NOSAMEDH == 1 && h == q.hole) return;
        // With RANMIN 0 this still drops d2 = 0, which keeps the target itself and points at its
        // place out of the list.
        if (!(d2 > q.RANMIN * q.RANMIN)) return;
        int of_hole = 0;
        float far = 0;
        for (const Entry& e : list)
            if (e.hole == h) ++of_hole, far = std::max(far, e.d2);
        // The hole is full, so the point may only replace the hole's farthest entry. The removal
        // leaves a free place, so the insertion below pushes out no other entry. MAXPTHOLE must be
        // at least 1: with 0, far stays 0 and nothing gets in.
        if (of_hole >= s.MAXPTHOLE) {
            if (!(d2 < far)) return;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->hole == h && it->d2 == far) {
                    list.erase(it);
                    break;
                }
        }
        // Inserts in front of the first entry that is not nearer, so of two equal points the later
        // found stands first.
        auto at = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return !(e.d2 < d2); });
        list.insert(at, Entry{d2, n, h});
        if (static_cast<int>(list.size()) > q.ISECTPT) list.pop_back();
    });
    V out;
    for (const Entry& e : list) out.push_back(e.point);
    return out;
}

// Works as ref_nearest does, but with six lists of ISECTPT places each; the hole limit runs over
// all six together.
V ref_sector(const PointStore& st, const PointSearchSettings& s, const PointQuery& q) {
    std::vector<Entry> sec[6];
    visit(st, q, [&](std::int32_t n) {
        float d2, dx, dy, dz;
        if (!source(st, s, q, n, d2, dx, dy, dz)) return;
        const std::int32_t h = st.ctx.point(n).hole;
        if (q.NOSAMEDH == 1 && h == q.hole) return;
        if (!(d2 > q.RANMIN * q.RANMIN)) return;
        int K;
        // Only a strictly larger vertical part goes to K 4 or 5. For (3, 4, 5) both sides are 25,
        // so it counts as horizontal, and |dy| = 4 over |dx| = 3 gives K 1. At |dx| = |dy| the x
        // sectors win: (2, 2, 0) gets K 0.
        if (dz * dz > dx * dx + dy * dy)
            K = dz >= 0 ? 4 : 5;
        else if (std::fabs(dx) >= std::fabs(dy))
            K = dx >= 0 ? 0 : 2;
        else
            K = dy >= 0 ? 1 : 3;
        if (static_cast<int>(sec[K].size()) == q.ISECTPT && !(d2 < sec[K].back().d2)) return;
        int of_hole = 0;
        float far = 0;
        for (const auto& l : sec)
            for (const Entry& e : l)
                if (e.hole == h) ++of_hole, far = std::max(far, e.d2);
        if (of_hole >= s.MAXPTHOLE) {
            if (!(d2 < far)) return;
            // break leaves just the inner loop; gone keeps the following sectors from losing an
            // entry too.
            bool gone = false;
            for (auto& l : sec)
                for (auto it = l.begin(); it != l.end() && !gone; ++it)
                    if (it->hole == h && it->d2 == far) {
                        l.erase(it);
                        gone = true;
                        break;
                    }
        }
        auto at = std::find_if(sec[K].begin(), sec[K].end(), [&](const Entry& e) { return !(e.d2 < d2); });
        sec[K].insert(at, Entry{d2, n, h});
        if (static_cast<int>(sec[K].size()) > q.ISECTPT) sec[K].pop_back();
    });
    V out;
    // Sectors 1 to 6 in turn, each from near to far.
    for (const auto& l : sec)
        for (const Entry& e : l) out.push_back(e.point);
    return out;
}

// The searches count points by hole in tables that belong to the store. These must be all zero
// again after a search, or the next target would start with the counts of this one.
bool hole_tables_clear(const PointStore& st) {
    for (std::size_t h = 0; h < st.ctx.HOLEPTS.size(); ++h)
        if (st.ctx.HOLEPTS[h] != 0 || st.ctx.HOLEDIST[h] != 0.0f) return false;
    return true;
}

}  // namespace

TEST(PointSearch, AgreesWithTheReference) {
    // The seed is fixed, but the standard leaves the distributions to each library, so the points
    // may differ between platforms. That does no harm, as the reference works on the same store.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> coord(0.0f, 200.0f), value(0.0f, 10.0f);
    std::uniform_int_distribution<int> hole(1, 150), rock(1, 4), cls(1, 3);
    std::vector<P> pts(2000);
    for (P& p : pts)
        p = P{coord(rng), coord(rng), 0.25f * coord(rng), value(rng), static_cast<float>(rock(rng)), hole(rng),
              static_cast<std::int16_t>(cls(rng)), value(rng)};
    // Points at the same place as another: never a source of it.
    pts[10].x = pts[11].x, pts[10].y = pts[11].y, pts[10].z = pts[11].z;
    const float range = 30.0f;
    auto st = make_store(pts, range);

    std::uniform_int_distribution<int> pick(1, static_cast<int>(pts.size()));
    // The settings change with different periods, so they meet in many mixes; round 51 has codes,
    // classes and the high-grade range on at once, as 51 % 5 = 1, 51 % 7 = 2 and 51 % 6 = 3.
    for (int round = 0; round < 60; ++round) {
        PointSearchSettings s;
        s.MAXPTHOLE = 1 + round % 4;
        if (round % 5 == 1) {
            s.NCODE = 2;
            s.ICODE[0] = 1;
            s.ICODE[1] = 3;
        }
        if (round % 7 == 2) {
            s.INUSECLASS = 1;
            s.INDHCLASS = {1, 0, 1};
        }
        if (round % 6 == 3) {
            s.HICUTRANGE = 1;
            s.HICUT = 7.0f;
            s.ABOVE = round % 2;
            s.HIRANGE = {20.0f, 12.0f, 6.0f};
        }
        for (int t = 0; t < 30; ++t) {
            // The target is one of the stored points, so it is among its own candidates and has to
            // be rejected.
            const std::int32_t n = pick(rng);
            const presort::Point p = st->ctx.point(n);
            PointQuery q;
            q.x = p.x, q.y = p.y, q.z = p.z, q.u = p.u;
            q.hole = p.hole;
            q.RANGE = range;
            q.RANMIN = (round % 3 == 0) ? 0.0f : 2.5f;
            q.NOSAMEDH = round % 2;
            q.UKRIGE = round % 8 == 4 ? 1 : 0;
            q.UKSLIM = 3.0f;
            Collect near, sect;
            q.ISECTPT = 1 + (round * 7 + t) % 32;
            ASSERT_TRUE(presort::CLOSE_NBP(*st, s, q, near));
            EXPECT_EQ(near.got, ref_nearest(*st, s, q)) << "round " << round << " point " << n;
            q.ISECTPT = 1 + (round + t) % 5;
            ASSERT_TRUE(presort::SECT3_NBP(*st, s, q, sect));
            EXPECT_EQ(sect.got, ref_sector(*st, s, q)) << "round " << round << " point " << n;
            ASSERT_TRUE(hole_tables_clear(*st));
            for (std::int32_t m : near.got) EXPECT_NE(m, n);
            for (std::int32_t m : sect.got) EXPECT_NE(m, n);
        }
    }
}

// The sector rules on points around a target at the origin (point 1).
TEST(PointSearch, SectorCases) {
    struct Case {
        const char* what;
        std::vector<P> others;
        int ISECTPT, MAXPTHOLE;
        V want;
    };
    // Numbers in want count the target as 1, so others begin at 2. In the hole case points 2 and 3
    // share hole 2 with a limit of 1: point 3 has d2 = 9 against 25, so point 2 leaves sector 1
    // although point 3 goes to sector 2. A limit of 99 is never reached.
    const Case cases[] = {
        {"straight up to sector 5, down to 6", {{0, 0, 4, 1, 1, 2}, {0, 0, -3, 1, 1, 3}}, 2, 99, {2, 3}},
        {"dz^2 = dx^2 + dy^2 with dx > 0 to sector 1", {{3, 4, 5, 1, 1, 2}, {0, 0, 1, 1, 1, 3}}, 2, 99, {2, 3}},
        {"dx = dy to sector 1, dy < 0 to sector 4", {{0, -2, 0, 1, 1, 3}, {2, 2, 0, 1, 1, 2}}, 2, 99, {3, 2}},
        {"equal distances: the later found first", {{3, 0, 0, 1, 1, 2}, {3, 0, 0, 1, 1, 3}}, 2, 99, {3, 2}},
        {"one slot: the first found keeps it", {{3, 0, 0, 1, 1, 2}, {3, 0, 0, 1, 1, 3}}, 1, 99, {2}},
        {"one point a hole: the nearer evicts across sectors", {{5, 0, 0, 1, 1, 2}, {0, 3, 0, 1, 1, 2}}, 2, 1, {3}},
        {"the target's position is never a source", {{0, 0, 0, 1, 1, 2}, {1, 0, 0, 1, 1, 3}}, 2, 99, {3}},
        {"a point at exactly the range stays", {{10, 0, 0, 1, 1, 2}, {10.5f, 0, 0, 1, 1, 3}}, 2, 99, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<P> pts{{0, 0, 0, 1, 1, 1}};
        pts.insert(pts.end(), c.others.begin(), c.others.end());
        auto st = make_store(pts, 10.0f);
        PointSearchSettings s;
        s.MAXPTHOLE = c.MAXPTHOLE;
        PointQuery q;
        q.hole = 1;
        q.RANGE = 10.0f;
        q.ISECTPT = c.ISECTPT;
        Collect out;
        ASSERT_TRUE(presort::SECT3_NBP(*st, s, q, out));
        EXPECT_EQ(out.got, c.want);
        EXPECT_TRUE(hole_tables_clear(*st));
    }
}

TEST(PointSearch, NearestCases) {
    // Hole 2 gives three points at 1, 2, 3 and later a fourth at 0.5; with
    // two a hole the fourth replaces the farthest kept.
    std::vector<P> pts{{0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 2}, {2, 0, 0, 1, 1, 2},
                       {3, 0, 0, 1, 1, 2}, {0, 0.5f, 0, 1, 1, 2}, {2.5f, 0, 0, 1, 2.4f, 3}};
    auto st = make_store(pts, 10.0f);
    PointSearchSettings s;
    s.MAXPTHOLE = 2;
    PointQuery q;
    q.hole = 1;
    q.RANGE = 10.0f;
    q.ISECTPT = 4;
    Collect out;
    ASSERT_TRUE(presort::CLOSE_NBP(*st, s, q, out));
    // Hole 2 keeps point 5 at 0.5 and point 2 at 1; point 6 at 2.5 is from hole 3. Points 3 and 4,
    // at 2 and 3, lose to the limit of two, so three of the four places are used.
    EXPECT_EQ(out.got, (V{5, 2, 6}));
    // A rock code of 2.4 is no source of code 2; NOSAMEDH leaves hole 1 out.
    s.NCODE = 1;
    s.ICODE[0] = 2.0f;
    ASSERT_TRUE(presort::CLOSE_NBP(*st, s, q, out));
    EXPECT_EQ(out.got, V{});
    // A zero high-grade range takes its axis out of the distance instead of
    // making it 0/0.
    s = PointSearchSettings{};
    s.HICUTRANGE = 1;
    s.HICUT = 0.0f;
    s.HIRANGE = {2.2f, 0.0f, 0.0f};
    ASSERT_TRUE(presort::CLOSE_NBP(*st, s, q, out));
    // Point 5 has dy = 0.5 against a range of 0, and points 4 and 6, at 3 and 2.5, lie past 2.2 in
    // x.
    EXPECT_EQ(out.got, (V{2, 3}));
}
