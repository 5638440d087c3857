#include <algorithm>
#include <cmath>
#include <memory>

#include "geom/rotation.hpp"
#include "variogram/engine.hpp"

namespace variogram {

Points::Points(std::int32_t capacity)
    : X(static_cast<std::size_t>(capacity)),
      Y(static_cast<std::size_t>(capacity)),
      Z(static_cast<std::size_t>(capacity)),
      V(static_cast<std::size_t>(capacity)),
      RCK(static_cast<std::size_t>(capacity)),
      DHD(static_cast<std::size_t>(capacity)),
      DHCOLX(static_cast<std::size_t>(capacity)),
      DHCOLY(static_cast<std::size_t>(capacity)) {}

std::int32_t BINSER(const float* R, std::int32_t N, std::int32_t I, float T) {
    if (R[I - 1] > T) return 0;
    if (R[N - 1] <= T) return N;
    // R(lo) <= T < R(hi)
    std::int32_t lo = I, hi = N;
    while (hi - lo > 1) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (R[mid - 1] <= T)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

namespace {

// Slope and band of one window.
void window(float angle, float band, float L, float& slope, float& out_band) {
    if (angle > 89.9f) {
        slope = 1.0e20f;
        out_band = L;
    } else {
        slope = std::tan(angle * 0.017453292f);
        out_band = band;
    }
}

}  // namespace

Limits setup_direction(Direction& dir) {
    Limits lim;
    lim.min_distance = 0.01f * dir.CLASS;
    if (dir.KLAG > kMaxLags) dir.KLAG = kMaxLags;
    lim.L = dir.CLASS * static_cast<float>(dir.KLAG);
    lim.L2 = lim.L * lim.L;
    if (dir.DOWNHOLE == 1) {
        dir.XWIN = 0.01f;
        dir.ZWIN = 0.01f;
        dir.XBAND = 0.0f;
        dir.ZBAND = 0.0f;
        dir.ANG = 0.0f;
        dir.DIP = 90.0f;
    }
    window(dir.XWIN, dir.XBAND, lim.L, lim.x_slope, lim.x_band);
    window(dir.ZWIN, dir.ZBAND, lim.L, lim.z_slope, lim.z_band);
    // A lag width of 0 or less gives no lag a meaning: such a direction is
    // reported with empty lags.
    lim.usable = dir.CLASS > 0.0f;
    return lim;
}

void turn_to_direction(Points& pts, const Direction& dir, const SearchSettings& s) {
    float a = dir.ANG - s.rotation;
    if (a < 0.0f) a = a + 360.0f;
    geom::Mat3 T{}, TI{};
    if (s.TILTTYPE == 1)
        geom::ROTMAT(a, dir.DIP, dir.TILT, 1.0f, 1.0f, 1.0f, T, TI);
    else
        geom::ROTMAT2(a, dir.DIP, dir.TILT, 1.0f, 1.0f, 1.0f, T, TI);
    float* X = pts.X.data();
    float* Y = pts.Y.data();
    float* Z = pts.Z.data();
    for (std::int32_t i = 0; i < pts.N; ++i) geom::ROTATE3(T, X[i], Y[i], Z[i]);
}

void sort_along_direction(Points& pts) {
    QSORTV(pts.Y.data(), pts.X.data(), pts.Z.data(), pts.V.data(), pts.RCK.data(), pts.N);
}

namespace {

// The pair search of the first points i0..i1 (1-based), summed into `out`.
// `all_match`: every rock index pairs with every other, so no pair needs
// the test.
template <bool all_match>
void search_points(const Points& pts, const Direction& dir, const Limits& lim, const SearchSettings& s,
                   std::int32_t i0, std::int32_t i1, LagSums::Lags& out, std::int32_t IVTYPE) {
    const std::int32_t N = pts.N;
    const float* X = pts.X.data();
    const float* Y = pts.Y.data();
    const float* Z = pts.Z.data();
    const float* V = pts.V.data();
    const std::int32_t* RCK = pts.RCK.data();
    const bool relative = IVTYPE == kRelative;
    const float CLASS = dir.CLASS;
    const std::int32_t KLAG = dir.KLAG;
    // Held locally: the lag sums are stores the compiler could not tell from
    // these limits.
    const float L = lim.L, L2 = lim.L2, min_distance = lim.min_distance;
    const float x_slope = lim.x_slope, x_band = lim.x_band, z_slope = lim.z_slope, z_band = lim.z_band;

    for (std::int32_t i = i0; i <= i1; ++i) {
        const float yi = Y[i - 1], xi = X[i - 1], zi = Z[i - 1], vi = V[i - 1];
        const auto& match_row = s.MATCH[static_cast<std::size_t>(all_match ? 0 : RCK[i - 1] - 1)];
        const std::int32_t K = BINSER(Y, N, i + 1, yi + L);
        for (std::int32_t j = i + 1; j <= K; ++j) {
            if (!all_match && !match_row[static_cast<std::size_t>(RCK[j - 1] - 1)]) continue;
            const float dy = Y[j - 1] - yi;
            const float dx = std::fabs(X[j - 1] - xi);
            if (dx > dy * x_slope + x_band) continue;
            const float dz = std::fabs(zi - Z[j - 1]);
            const float hh = dx * dx + dy * dy;
            const float h = std::sqrt(hh);
            if (dz > h * z_slope + z_band) continue;
            const float d2 = dz * dz + hh;
            if (d2 > L2) continue;
            const float vj = V[j - 1];
            if (relative && vi + vj == 0.0f) continue;
            float dist = std::sqrt(d2);
            if (dist < min_distance) dist = min_distance;
            // Lag number: the integer part of dist / CLASS + 1.5, rejected
            // above KLAG. Tested on the real value, which rejects the same
            // pairs and also a distance that is not a number (a point whose
            // coordinates are not numbers passes every comparison above).
            const float lag = dist / CLASS + 1.5f;
            if (!(lag < static_cast<float>(KLAG + 1))) continue;
            const auto k = static_cast<std::int32_t>(lag);
            LagSums::add_pair(out[static_cast<std::size_t>(k - 1)], IVTYPE, vi, vj, dist);
        }
    }
}

bool every_pair_matches(const SearchSettings& s) {
    for (const auto& row : s.MATCH)
        for (bool m : row)
            if (!m) return false;
    return true;
}

}  // namespace

void LagSums::add_lags(int d, const Lags& part) {
    Lags& to = direction(d);
    for (std::size_t k = 0; k < to.size(); ++k) {
        Lag& a = to[k];
        const Lag& b = part[k];
        a.ICUM += b.ICUM;
        a.D += b.D;
        a.Q += b.Q;
        a.Q2 += b.Q2;
        a.DXQ2 += b.DXQ2;
        a.AVGGRADE += b.AVGGRADE;
        a.TM += b.TM;
        a.HM += b.HM;
        a.TV += b.TV;
        a.HV += b.HV;
        a.GAM += b.GAM;
    }
}

SearchResult pair_search(const Points& pts, const Direction& dir, const Limits& lim, const SearchSettings& s,
                         LagSums& sums, int d, Progress* progress, frame::WorkerPool* pool) {
    std::unique_ptr<frame::WorkerPool> own;
    if (pool == nullptr) {
        own = std::make_unique<frame::WorkerPool>();
        pool = own.get();
    }
    const std::int32_t N = pts.N;
    const bool all_match = every_pair_matches(s);
    const std::int32_t IVTYPE = sums.IVTYPE();

    if (progress) progress->search_started();
    const std::int32_t step = N / 100 >= 1 ? N / 100 : 1;
    // Chunk c holds the first points c * kPairChunk + 1 .. (c + 1) * kPairChunk, up to N - 1.
    const std::int64_t chunks = (static_cast<std::int64_t>(N - 1) + kPairChunk - 1) / kPairChunk;
    struct Chunk {
        LagSums::Lags lags;
        std::int32_t first = 0, last = 0;  // the first points searched
        bool aborted = false;
    };
    std::vector<Chunk> slot(static_cast<std::size_t>(pool->slots()));
    bool aborted = false;
    pool->run(
        chunks,
        [&](std::int64_t c, int si) {
            Chunk& ch = slot[static_cast<std::size_t>(si)];
            ch.lags = LagSums::Lags{};
            ch.first = static_cast<std::int32_t>(c * kPairChunk + 1);
            ch.last = static_cast<std::int32_t>(std::min<std::int64_t>((c + 1) * kPairChunk, N - 1));
            ch.aborted = false;
            // The progress steps of the chunk's first points, before any of
            // them is searched.
            if (progress)
                for (std::int32_t i = ch.first; i <= ch.last; ++i) {
                    if (i % step != 0) continue;
                    const int percent = static_cast<int>(static_cast<std::int64_t>(i) * 100 / N);
                    if (progress->step(percent)) {
                        ch.aborted = true;
                        ch.last = i - 1;
                        return false;
                    }
                }
            return true;
        },
        [&](std::int64_t, int si, int) {
            Chunk& ch = slot[static_cast<std::size_t>(si)];
            if (!lim.usable || ch.last < ch.first) return;
            if (all_match)
                search_points<true>(pts, dir, lim, s, ch.first, ch.last, ch.lags, IVTYPE);
            else
                search_points<false>(pts, dir, lim, s, ch.first, ch.last, ch.lags, IVTYPE);
        },
        [&](std::int64_t, int si) {
            Chunk& ch = slot[static_cast<std::size_t>(si)];
            sums.add_lags(d, ch.lags);
            aborted = aborted || ch.aborted;
        });
    return aborted ? SearchResult::Aborted : SearchResult::Done;
}

SearchResult search_direction(Points& pts, const Direction& dir, const Limits& lim, const SearchSettings& s,
                              LagSums& sums, int d, Progress* progress, frame::WorkerPool* pool) {
    turn_to_direction(pts, dir, s);
    if (progress) progress->sorting();
    sort_along_direction(pts);
    return pair_search(pts, dir, lim, s, sums, d, progress, pool);
}

}  // namespace variogram
