// The pair search against the one-by-one form it replaces (every second
// point up to BINSER's bound tested in turn, each accepted pair added in
// that order, the chunks of first points summed apart and added in chunk
// order): the lag sums must agree bit for bit. The data are full of
// boundary cases: points on a lattice of half units, so that distances
// fall exactly on lag edges and across distances on band limits,
// coincident points, values whose sum is 0, rock pairs, points that are not
// numbers or infinite, and coordinates far from the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "frame/workers.hpp"
#include "point_list.hpp"
#include "variogram/engine.hpp"

namespace {

using namespace variogram;

// The one-by-one search of sorted points.
LagSums::Lags one_by_one(const Points& pts, const Direction& dir, const Limits& lim, const SearchSettings& s,
                         std::int32_t IVTYPE) {
    LagSums total(IVTYPE);
    const std::int32_t N = pts.N;
    const float* X = pts.X.data();
    const float* Y = pts.Y.data();
    const float* Z = pts.Z.data();
    const float* V = pts.V.data();
    const std::int32_t* RCK = pts.RCK.data();
    for (std::int32_t first = 1; first <= N - 1; first += kPairChunk) {
        const std::int32_t last = std::min(first + kPairChunk - 1, N - 1);
        LagSums::Lags part{};
        for (std::int32_t i = first; i <= last && lim.usable; ++i) {
            const float yi = Y[i - 1], xi = X[i - 1], zi = Z[i - 1], vi = V[i - 1];
            const std::int32_t K = BINSER(Y, N, i + 1, yi + lim.L);
            for (std::int32_t j = i + 1; j <= K; ++j) {
                if (!s.MATCH[static_cast<std::size_t>(RCK[i - 1] - 1)][static_cast<std::size_t>(RCK[j - 1] - 1)])
                    continue;
                const float dy = Y[j - 1] - yi;
                const float dx = std::fabs(X[j - 1] - xi);
                if (dx > dy * lim.x_slope + lim.x_band) continue;
                const float dz = std::fabs(zi - Z[j - 1]);
                const float hh = dx * dx + dy * dy;
                const float h = std::sqrt(hh);
                if (dz > h * lim.z_slope + lim.z_band) continue;
                const float d2 = dz * dz + hh;
                if (d2 > lim.L2) continue;
                const float vj = V[j - 1];
                if (IVTYPE == kRelative && vi + vj == 0.0f) continue;
                float dist = std::sqrt(d2);
                if (dist < lim.min_distance) dist = lim.min_distance;
                const float lag = dist / dir.CLASS + 1.5f;
                if (!(lag < static_cast<float>(dir.KLAG + 1))) continue;
                LagSums::add_pair(part[static_cast<std::size_t>(static_cast<std::int32_t>(lag) - 1)], IVTYPE, vi,
                                  vj, dist);
            }
        }
        total.add_lags(1, part);
    }
    return total.direction(1);
}

using variogram::test::make_points;
using variogram::test::P;

// A half-unit lattice of (2 width + 1) x 13 x 3 nodes, each node twice,
// and `extra` random points on a quarter-unit lattice of the same box;
// values from -1, 0, 1, 2 (pairs of -1 and 1 sum to 0), rock indexes 1..3.
std::vector<P> lattice(int extra, std::uint32_t seed, int width = 3) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> value(-1, 2), rock(1, 3), qx(0, 4 * width), qy(0, 24), qz(0, 4);
    std::vector<P> ps;
    for (int copy = 0; copy < 2; ++copy)
        for (int a = 0; a <= 2 * width; ++a)
            for (int b = 0; b <= 12; ++b)
                for (int c = 0; c <= 2; ++c)
                    ps.push_back({0.5f * static_cast<float>(a), 0.5f * static_cast<float>(b),
                                  0.5f * static_cast<float>(c), static_cast<float>(value(rng)), rock(rng)});
    for (int e = 0; e < extra; ++e)
        ps.push_back({0.25f * static_cast<float>(qx(rng)), 0.25f * static_cast<float>(qy(rng)),
                      0.25f * static_cast<float>(qz(rng)), static_cast<float>(value(rng)), rock(rng)});
    std::shuffle(ps.begin(), ps.end(), rng);
    return ps;
}

struct NamedDirection {
    const char* name;
    Direction d;
};

std::vector<NamedDirection> directions() {
    std::vector<NamedDirection> out;
    Direction d;
    d.CLASS = 1, d.KLAG = 4, d.XWIN = 0, d.XBAND = 1, d.ZWIN = 0, d.ZBAND = 0.5f;
    out.push_back({"closed windows on lattice bands", d});
    d = Direction{};
    d.CLASS = 0.5f, d.KLAG = 10, d.XWIN = 45, d.XBAND = 0.25f, d.ZWIN = 30, d.ZBAND = 0;
    out.push_back({"45-degree window", d});
    d = Direction{};
    d.CLASS = 1, d.KLAG = 3, d.XWIN = 90, d.ZWIN = 90;
    out.push_back({"open windows", d});
    d = Direction{};
    d.CLASS = 0.5f, d.KLAG = 6, d.DOWNHOLE = 1;
    out.push_back({"down the hole", d});
    d = Direction{};
    d.CLASS = 2, d.KLAG = 25, d.XWIN = 60, d.XBAND = 0, d.ZWIN = 90;
    out.push_back({"lags beyond the data", d});
    d = Direction{};
    d.CLASS = 1, d.KLAG = 1, d.XWIN = -10, d.XBAND = 2, d.ZWIN = 5, d.ZBAND = 1;
    out.push_back({"one lag, negative window", d});
    d = Direction{};
    d.CLASS = 0.5f, d.KLAG = 8, d.XWIN = 89.95f, d.XBAND = 0.5f, d.ZWIN = 0, d.ZBAND = 0.25f;
    out.push_back({"primary window just open", d});
    return out;
}

SearchSettings all_rocks() {
    SearchSettings s;
    for (auto& row : s.MATCH) row.fill(true);
    return s;
}

SearchSettings some_rocks() {  // rock 1 with 1 and 2, rock 3 with 3
    SearchSettings s;
    s.MATCH[0][0] = s.MATCH[0][1] = s.MATCH[2][2] = true;
    return s;
}

// Both forms on every direction, kind and rock table; the points are taken
// as lying in the direction's frame already.
void compare(const std::vector<P>& ps, const std::string& what) {
    frame::WorkerPool pool(1);
    for (const NamedDirection& nd : directions())
        for (const SearchSettings& s : {all_rocks(), some_rocks()})
            for (std::int32_t ivtype : {0, kRelative, kCorrelogram}) {
                Points pts = make_points(ps);
                Direction dir = nd.d;
                const Limits lim = setup_direction(dir);
                sort_along_direction(pts);
                LagSums sums(ivtype);
                ASSERT_EQ(pair_search(pts, dir, lim, s, sums, 1, nullptr, &pool), SearchResult::Done);
                const LagSums::Lags expected = one_by_one(pts, dir, lim, s, ivtype);
                std::int64_t pairs = 0;
                for (const auto& l : expected) pairs += l.ICUM;
                const std::string where = what + ", " + nd.name + ", kind " + std::to_string(ivtype) +
                                          (s.MATCH[0][2] ? ", every rock pair" : ", listed rock pairs") + ", " +
                                          std::to_string(pairs) + " pairs";
                for (std::size_t k = 0; k < expected.size(); ++k)
                    EXPECT_EQ(std::memcmp(&sums.direction(1)[k], &expected[k], sizeof expected[k]), 0)
                        << where << ", lag " << k + 1;
            }
}

TEST(PairSearchDifferential, LatticeEdgesAndCoincidentPoints) {
    compare(lattice(0, 11), "lattice");
    // Runs longer than the side-by-side run and first points in several chunks.
    compare(lattice(1500, 12), "lattice with quarter-unit points");
    // Wide across the direction: the search goes by strips of the across
    // coordinate in most directions, the strips made in more than one block
    // of points.
    compare(lattice(1000, 15, 20), "wide lattice");
}

TEST(PairSearchDifferential, DistancesStepByStepAroundTheLastLagsEnd) {
    // From the origin, second points whose distance runs in steps of one
    // unit in the last place across the end of the last lag, (KLAG - 0.5) x
    // CLASS, of each direction: along the direction and obliquely.
    std::vector<P> ps = {{0, 0, 0, 1, 1}};
    for (float end : {0.5f, 2.5f, 2.75f, 3.5f, 3.75f, 4.75f, 49.0f}) {
        float y = end;
        for (int k = 0; k < 24; ++k) y = std::nextafter(y, 0.0f);
        for (int k = 0; k < 40; ++k, y = std::nextafter(y, 100.0f)) {
            ps.push_back({0, y, 0, static_cast<float>(k % 3), 1});
            ps.push_back({0.6f * y, 0.8f * y, 0, static_cast<float>(k % 4), 1});
            ps.push_back({0, 0.8f * y, 0.6f * y, static_cast<float>(k % 5), 1});
        }
    }
    compare(ps, "steps around the last lag's end");
}

TEST(PairSearchDifferential, PointsThatAreNotNumbersOrInfinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<P> ps = lattice(300, 13);
    const std::vector<P> odd = {{nan, 1, 0, 1, 1}, {0, nan, 0, 2, 1}, {1, 1, nan, 1, 2}, {inf, 2, 0, 1, 1},
                                {1, inf, 0, 1, 1}, {1, -inf, 0, 1, 3}, {1, 2, -inf, 2, 1}};
    for (std::size_t k = 0; k < odd.size(); ++k) {
        std::vector<P> with = ps;
        with.insert(with.begin() + static_cast<std::ptrdiff_t>(37 * k), odd[k]);
        compare(with, "odd point " + std::to_string(k));
    }
}

TEST(PairSearchDifferential, CoordinatesFarFromTheOrigin) {
    // Far out, yi + L rounds: BINSER's bound decides which pairs are seen.
    std::vector<P> ps = lattice(400, 14, 16);
    for (P& p : ps) {
        p.x += 4.0e5f;
        p.y += 1.0e6f;
        p.z -= 2.0e3f;
    }
    compare(ps, "far from the origin");
}

}  // namespace
