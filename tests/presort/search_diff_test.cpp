// Both searches against brute-force references that look at every point and
// state the results as the searches define them: per sector the 100 nearest
// candidates, of each hole its MAXPTHOLE nearest entries, the sector with the
// nearest usable entry first; for the nearest search the nearest candidates
// taken in order of distance while their hole has room. On tie-free data the
// results must agree in set and order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "geom/rotation.hpp"
#include "presort/search.hpp"
#include "test_points.hpp"

namespace {

using presort::BlockQuery;
using presort::SearchSettings;
using presort::test::Pt;
using V = std::vector<std::int32_t>;

struct Cand {
    float d2;
    int sector;  // 0..5
    std::int32_t point;
    std::int32_t hole;
};

// Candidates of a block in point order; false when two share a distance.
bool candidates(const std::vector<Pt>& pts, const SearchSettings& s, const BlockQuery& q, bool nearest,
                std::vector<Cand>& out) {
    out.clear();
    float cx = q.x, cy = q.y, cz = q.z;
    if (s.DOONTHEFLY == 1) geom::ROTATE3(s.MYROT, cx, cy, cz);
    const float r = q.RANGE, r2 = r * r;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Pt& p = pts[i];
        if (q.UKRIGE == 1 && std::fabs(p.u - q.u) > q.UKSLIM) continue;
        float px = p.x, py = p.y, pz = p.z;
        if (s.DOONTHEFLY == 1) geom::ROTATE3(s.MYROT, px, py, pz);
        float dx = px - cx, dy = py - cy, dz = pz - cz;
        if (s.seam == 1) {
            if (std::fabs(p.z - cz) > 0.01f) continue;
            if (!nearest) dz = 0.0f;
        }
        const int shape = nearest ? q.SQUARECHECK : 0;
        float d2 = dx * dx + dy * dy + dz * dz;
        if (shape == 0 && d2 > r2) continue;
        if (shape == 1 && (std::fabs(dx) > r || std::fabs(dy) > r || std::fabs(dz) > r)) continue;
        if (shape == 2) {
            d2 = dx * dx + dy * dy;
            if (std::fabs(dz) > r || d2 > r2) continue;
        }
        if (shape == 3 && (std::fabs(dx) > 0.5f * q.xsize || std::fabs(dy) > 0.5f * q.ysize ||
                           std::fabs(dz) > 0.5f * q.zsize))
            continue;
        if (shape == 0 && s.HICUTRANGE == 1) {
            const bool high = (p.v >= s.HICUT && s.ABOVE == 0) || (p.v <= s.HICUT && s.ABOVE == 1);
            const float h1 = s.HIRANGE[0], h2 = s.HIRANGE[1], h3 = s.HIRANGE[2];
            if (high) {
                if (std::fabs(dx) > h1 || std::fabs(dy) > h2 || std::fabs(dz) > h3) continue;
                const float ty = std::fabs(dy) * h1 / h2, tz = std::fabs(dz) * h1 / h3;
                if (std::sqrt(dx * dx + ty * ty + tz * tz) > h1) continue;
            }
        }
        out.push_back({d2, presort::sector_of(dx, dy, dz) - 1, static_cast<std::int32_t>(i + 1), p.hole});
    }
    std::set<float> seen;
    for (const auto& c : out)
        if (!seen.insert(c.d2).second) return false;
    return true;
}

auto by_distance = [](const Cand& a, const Cand& b) { return a.d2 < b.d2; };

V ref_sector(std::vector<Cand> cands, const SearchSettings& s, int isectpt, int& holes) {
    std::vector<Cand> sec[6];
    std::sort(cands.begin(), cands.end(), by_distance);
    for (const auto& c : cands)
        if (sec[c.sector].size() < 100) sec[c.sector].push_back(c);
    std::set<std::int32_t> unusable;  // point numbers
    std::map<std::int32_t, int> per_hole;
    std::vector<Cand> listed;
    for (auto& l : sec) listed.insert(listed.end(), l.begin(), l.end());
    std::sort(listed.begin(), listed.end(), by_distance);
    for (const auto& c : listed)
        if (++per_hole[c.hole] > s.MAXPTHOLE) unusable.insert(c.point);
    int order[6] = {0, 1, 2, 3, 4, 5};
    int best = 0;
    float nearest = 1e30f;
    for (int k = 0; k < 6; ++k)
        for (const auto& c : sec[k])
            if (!unusable.count(c.point)) {
                if (c.d2 < nearest) {
                    nearest = c.d2;
                    best = k;
                }
                break;
            }
    order[0] = best;
    order[best] = 0;
    V out;
    std::set<std::int32_t> hs;
    for (int k : order) {
        int taken = 0;
        for (const auto& c : sec[k])
            if (taken < isectpt && !unusable.count(c.point)) {
                out.push_back(c.point);
                hs.insert(c.hole);
                ++taken;
            }
    }
    holes = static_cast<int>(hs.size());
    return out;
}

V ref_nearest(std::vector<Cand> cands, const SearchSettings& s, int isectpt, int& holes) {
    std::sort(cands.begin(), cands.end(), by_distance);
    std::map<std::int32_t, int> per_hole;
    V out;
    std::set<std::int32_t> hs;
    for (const auto& c : cands) {
        if (static_cast<int>(out.size()) == isectpt) break;
        if (per_hole[c.hole] >= s.MAXPTHOLE) continue;
        ++per_hole[c.hole];
        out.push_back(c.point);
        hs.insert(c.hole);
    }
    holes = static_cast<int>(hs.size());
    return out;
}

// Points along drill holes: each hole a line with small sideways jitter, so
// that holes crowd the lists and the per-hole limits bite.
std::vector<Pt> hole_points(std::mt19937& rng, int n, int holes) {
    std::uniform_real_distribution<float> c(0.0f, 1000.0f), j(-4.0f, 4.0f), g(0.0f, 10.0f);
    std::vector<std::array<float, 2>> collars(static_cast<std::size_t>(holes));
    for (auto& co : collars) co = {c(rng), c(rng)};
    std::uniform_int_distribution<int> h(1, holes);
    std::vector<Pt> pts(static_cast<std::size_t>(n));
    for (auto& p : pts) {
        p.hole = h(rng);
        const auto& co = collars[static_cast<std::size_t>(p.hole - 1)];
        p.x = co[0] + j(rng);
        p.y = co[1] + j(rng);
        p.z = c(rng);
        p.v = g(rng);
        p.u = g(rng);
    }
    return pts;
}

struct Config {
    bool seam, fly, high, uk;
    bool stretch = false;  // on the fly with a ratio above 1: cells visited beyond RANGE
};

void run(bool nearest, std::uint32_t seed) {
    std::mt19937 rng(seed);
    const int holes = 300;
    int compared = 0, nonempty = 0;
    for (const Config cfg : {Config{false, false, false, false}, Config{false, false, true, false},
                             Config{false, true, false, true}, Config{true, false, true, false},
                             Config{false, true, true, false, true}}) {
        for (int layout = 0; layout < 2; ++layout) {
            auto pts = layout == 0 ? presort::test::random_points(rng, 10000, holes) : hole_points(rng, 10000, holes);
            if (cfg.seam)
                for (auto& p : pts) p.z = (std::floor(p.z / 250.0f) + 0.5f) * 250.0f;
            std::uniform_real_distribution<float> u01(0.0f, 1.0f);
            // The grid is built for the largest range used with it.
            const float grid_range = cfg.stretch ? 480.0f : 300.0f;
            auto ctx = presort::test::make_context(pts, grid_range, holes);
            SearchSettings& s = ctx.settings;
            s.seam = cfg.seam ? 1 : 0;
            if (cfg.fly) {
                geom::Mat3 b;
                // Ratios at most 1: the search frame only stretches, so every
                // point in range lies within the range in the grid frame too;
                // a ratio of 1.6 needs cells up to 1.6 x RANGE.
                if (cfg.stretch)
                    geom::ROTMAT(-70.0f, 35.0f, 10.0f, 1.0f, 1.6f, 0.7f, s.MYROT, b);
                else
                    geom::ROTMAT(37.0f, 20.0f, -15.0f, 1.0f, 0.7f, 0.4f, s.MYROT, b);
                s.DOONTHEFLY = 1;
            }
            presort::test::VectorSink out;
            std::vector<Cand> cands;
            for (int qn = 0; qn < 150; ++qn) {
                BlockQuery q;
                q.x = u01(rng) * 1100.0f - 50.0f;
                q.y = u01(rng) * 1100.0f - 50.0f;
                q.z = cfg.seam ? (std::floor(u01(rng) * 4.0f) + 0.5f) * 250.0f : u01(rng) * 1100.0f - 50.0f;
                q.RANGE = 20.0f + u01(rng) * 280.0f;
                q.ISECTPT = nearest ? 1 + static_cast<int>(u01(rng) * 64.0f) : 1 + static_cast<int>(u01(rng) * 5.0f);
                q.ISECTPT = std::min(q.ISECTPT, nearest ? 64 : 5);
                s.MAXPTHOLE = u01(rng) < 0.3f ? 99 : 1 + static_cast<int>(u01(rng) * 6.0f);
                if (nearest && !cfg.fly) {
                    q.SQUARECHECK = static_cast<int>(u01(rng) * 4.0f) % 4;
                    if (q.SQUARECHECK == 3) {
                        q.xsize = 20.0f + u01(rng) * 180.0f;
                        q.ysize = 20.0f + u01(rng) * 180.0f;
                        q.zsize = 10.0f + u01(rng) * 90.0f;
                        q.RANGE = std::max({q.xsize, q.ysize, q.zsize}) * 0.5f * 1.4142135f;
                    }
                }
                if (cfg.stretch) q.reach = q.RANGE * 1.6f;
                s.HICUTRANGE = cfg.high ? 1 : 0;
                s.HICUT = 5.0f;
                s.ABOVE = qn % 2;
                s.HIRANGE = {q.RANGE * 0.6f, q.RANGE * 0.5f, q.RANGE * 0.3f};
                if (cfg.uk) {
                    q.UKRIGE = 1;
                    q.u = u01(rng) * 10.0f;
                    q.UKSLIM = 1.0f + u01(rng) * 3.0f;
                }
                if (!candidates(pts, s, q, nearest, cands)) continue;  // a tie: order not comparable
                int want_holes = 0;
                const V want = nearest ? ref_nearest(cands, s, q.ISECTPT, want_holes)
                                       : ref_sector(cands, s, q.ISECTPT, want_holes);
                const auto r = nearest ? presort::CLOSE_NB(ctx, q, out) : presort::SECT3_NB(ctx, q, out);
                ASSERT_FALSE(r.abort);
                ASSERT_EQ(out.last(), want) << "seed " << seed << " query " << qn << " range " << q.RANGE
                                            << " isectpt " << q.ISECTPT << " maxpthole " << s.MAXPTHOLE
                                            << " shape " << q.SQUARECHECK;
                ASSERT_EQ(r.points, static_cast<int>(want.size()));
                ASSERT_EQ(r.holes, want_holes);
                for (std::size_t h = 0; h < ctx.HOLEPTS.size(); ++h) {
                    ASSERT_EQ(ctx.HOLEPTS[h], 0);
                    ASSERT_EQ(ctx.HOLEDIST[h], 0.0f);
                }
                ++compared;
                nonempty += want.empty() ? 0 : 1;
            }
        }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(nonempty, compared / 2);
}

TEST(SearchDifferential, SectorSearch) { run(false, 101); }
TEST(SearchDifferential, NearestSearch) { run(true, 202); }

// The fast nearest search (cells passed over when they cannot improve the
// list, holes kept beside the entries, places found by halving) keeps every
// list exactly as the written-out form, ties included: points on a coarse
// lattice (many equal distances, repeated positions), few holes so that
// their limits bite, blocks on and off the lattice; once more with points
// whose height is not a number, which upset the order of the list.
TEST(SearchDifferential, NearestFastFormKeepsTheWrittenOutLists) {
    // On a lattice nearly every call has equal distances; scattered points
    // have none but where a point is repeated for another hole, so that the
    // calls that rank all their candidates at once meet some too.
    enum class Data { lattice, non_numeric, scattered };
    for (const Data data : {Data::lattice, Data::non_numeric, Data::scattered}) {
        SCOPED_TRACE(data == Data::lattice ? "lattice" : data == Data::non_numeric ? "with non-numeric heights" : "scattered");
        std::mt19937 rng(404);
        std::vector<Pt> pts;
        std::uniform_int_distribution<int> lattice(0, 40), hole(1, 30);
        if (data == Data::scattered) {
            std::uniform_real_distribution<float> xy(0.0f, 200.0f), z(0.0f, 100.0f);
            for (int k = 0; k < 3000; ++k) pts.push_back({xy(rng), xy(rng), z(rng), hole(rng)});
            for (int k = 0; k < 3000; k += 41) {
                Pt twin = pts[static_cast<std::size_t>(k)];
                twin.hole = twin.hole % 30 + 1;
                pts.push_back(twin);
            }
        } else {
            for (int k = 0; k < 20000; ++k)
                pts.push_back({5.0f * static_cast<float>(lattice(rng)), 5.0f * static_cast<float>(lattice(rng)),
                               2.5f * static_cast<float>(lattice(rng)), hole(rng)});
        }
        if (data == Data::non_numeric)
            for (int k = 0; k < 20000; k += 97) pts[static_cast<std::size_t>(k)].z = std::nanf("");
        presort::Context ctx = presort::test::make_context(pts, 30.0f, 30);
        presort::SearchWork full(30);
        full.fast_nearest = false;
        presort::test::VectorSink a, b;
        std::uniform_real_distribution<float> at(-10.0f, 210.0f);
        int compared = 0;
        for (int qn = 0; qn < 3000; ++qn) {
            BlockQuery q;
            q.RANGE = 10.0f + static_cast<float>(qn % 4) * 10.0f;
            q.ISECTPT = 1 + qn % 64;
            q.x = qn % 3 == 0 ? 5.0f * static_cast<float>(qn % 41) : at(rng);
            q.y = at(rng);
            q.z = at(rng) * 0.5f;
            ctx.settings.MAXPTHOLE = 1 + qn % 7;
            full.settings = ctx.settings;
            ctx.pooled_rest = qn % 5 == 4 ? 1 : 0;  // most calls try ranking their candidates at once
            const auto r1 = presort::CLOSE_NB(ctx, q, a);
            const auto r2 = presort::CLOSE_NB(ctx, full, q, b);
            ASSERT_EQ(a.last(), b.last()) << "query " << qn;
            ASSERT_EQ(r1.points, r2.points);
            ASSERT_EQ(r1.holes, r2.holes);
            compared += a.last().empty() ? 0 : 1;
        }
        EXPECT_GT(compared, 2000);
    }
}

}  // namespace
