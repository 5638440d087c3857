#include <cmath>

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

SearchResult pair_search(const Points& pts, const Direction& dir, const Limits& lim, const SearchSettings& s,
                         LagSums& sums, int d, Progress* progress) {
    const std::int32_t N = pts.N;
    const float* X = pts.X.data();
    const float* Y = pts.Y.data();
    const float* Z = pts.Z.data();
    const float* V = pts.V.data();
    const std::int32_t* RCK = pts.RCK.data();
    const bool relative = s.IVTYPE == kRelative;
    const float CLASS = dir.CLASS;
    const std::int32_t KLAG = dir.KLAG;
    // Held locally: the lag sums are stores the compiler could not tell from
    // these limits.
    const float L = lim.L, L2 = lim.L2, min_distance = lim.min_distance;
    const float x_slope = lim.x_slope, x_band = lim.x_band, z_slope = lim.z_slope, z_band = lim.z_band;

    if (progress) progress->search_started();
    const std::int32_t step = N / 100 >= 1 ? N / 100 : 1;
    for (std::int32_t i = 1; i <= N - 1; ++i) {
        if (i % step == 0 && progress) {
            const int percent = static_cast<int>(static_cast<std::int64_t>(i) * 100 / N);
            if (progress->step(percent)) return SearchResult::Aborted;
        }
        if (!lim.usable) continue;
        const float yi = Y[i - 1], xi = X[i - 1], zi = Z[i - 1], vi = V[i - 1];
        const auto& match_row = s.MATCH[static_cast<std::size_t>(RCK[i - 1] - 1)];
        const std::int32_t K = BINSER(Y, N, i + 1, yi + L);
        for (std::int32_t j = i + 1; j <= K; ++j) {
            if (!match_row[static_cast<std::size_t>(RCK[j - 1] - 1)]) continue;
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
            sums.add(d, k, vi, vj, dist);
        }
    }
    return SearchResult::Done;
}

SearchResult search_direction(Points& pts, const Direction& dir, const Limits& lim, const SearchSettings& s,
                              LagSums& sums, int d, Progress* progress) {
    turn_to_direction(pts, dir, s);
    if (progress) progress->sorting();
    sort_along_direction(pts);
    return pair_search(pts, dir, lim, s, sums, d, progress);
}

}  // namespace variogram
