/*
 * Fits the model in two stages: the pairs of points are first reduced to a mean separation, a mean
 * semivariance and a pair count per lag, then each trial range is solved and scored on those few
 * numbers alone. The work of the pair loop grows with the square of the number of points; that of
 * the trials does not depend on it.
 */
#include "fit.hpp"

#include <cmath>
#include <limits>

namespace example {

namespace {

// Rises from 0 at h = 0 to 1 at the range; h = a / 2 gives 0.75 - 0.0625 = 0.6875.
double spherical(double h, double a) {
    if (h >= a) return 1;
    const double r = h / a;
    return 1.5 * r - 0.5 * r * r * r;
}

// For 0.012345 and 3 digits the scale is 10^4, and 123.45 rounds to 123, giving 0.0123. Zero and
// negative values return before the logarithm.
double round_significant(double v, int digits) {
    if (v <= 0) return 0;
    const double scale = std::pow(10.0, digits - 1 - static_cast<int>(std::floor(std::log10(v))));
    return std::round(v * scale) / scale;
}

}  // namespace

SphericalFit fit_spherical(const std::vector<DataPoint>& pts, double lag, double max_distance, double min_range,
                           double max_range, double step) {
    const int nlags = static_cast<int>(max_distance / lag);
    // Slot 0 stays unused, so lag k is index k.
    std::vector<double> dist(static_cast<std::size_t>(nlags) + 1, 0), gamma(dist.size(), 0), pairs(dist.size(), 0);
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size(); ++j) {
            const double dx = pts[i].x - pts[j].x, dy = pts[i].y - pts[j].y, dz = pts[i].z - pts[j].z;
            const double h = std::sqrt(dx * dx + dy * dy + dz * dz);
            // With lag 10, h = 15 gives 1 and h = 15.1 gives 2; pairs up to 5 m apart give 0 and
            // are skipped.
            const long k = std::lround(std::ceil(h / lag - 0.5));
            if (k < 1 || k > nlags) continue;
            const double dv = pts[i].cu - pts[j].cu;
            dist[static_cast<std::size_t>(k)] += h;
            gamma[static_cast<std::size_t>(k)] += 0.5 * dv * dv;
            pairs[static_cast<std::size_t>(k)] += 1;
        }
    for (int k = 1; k <= nlags; ++k)
        if (pairs[static_cast<std::size_t>(k)] > 0) {
            dist[static_cast<std::size_t>(k)] /= pairs[static_cast<std::size_t>(k)];
            gamma[static_cast<std::size_t>(k)] /= pairs[static_cast<std::size_t>(k)];
        }

    SphericalFit best;
    double best_error = std::numeric_limits<double>::infinity();
    // The small margin keeps max_range itself among the trials despite rounding in the sum.
    for (double a = min_range; a <= max_range + 1e-9; a += step) {
        // Weighted normal equations of gamma = c0 + c s(h).
        double sw = 0, ss = 0, sss = 0, sg = 0, ssg = 0;
        for (int k = 1; k <= nlags; ++k) {
            const double w = pairs[static_cast<std::size_t>(k)];
            if (w == 0) continue;
            const double s = spherical(dist[static_cast<std::size_t>(k)], a), g = gamma[static_cast<std::size_t>(k)];
            sw += w;
            ss += w * s;
            sss += w * s * s;
            sg += w * g;
            ssg += w * s * g;
        }
        const double det = sw * sss - ss * ss;
        double c0 = det != 0 ? (sss * sg - ss * ssg) / det : 0;
        double c = det != 0 ? (sw * ssg - ss * sg) / det : 0;
        // With the nugget fixed at 0, the least-squares sill is ssg / sss.
        if (c0 < 0) {
            c0 = 0;
            c = sss > 0 ? ssg / sss : 0;
        }
        double error = 0;
        for (int k = 1; k <= nlags; ++k) {
            const double w = pairs[static_cast<std::size_t>(k)];
            if (w == 0) continue;
            const double r = gamma[static_cast<std::size_t>(k)] - c0 - c * spherical(dist[static_cast<std::size_t>(k)], a);
            error += w * r * r;
        }
        // Strict, so a tie keeps the shorter range. Without pairs the first trial stays, with
        // nugget and sill 0.
        if (error < best_error) {
            best_error = error;
            best = {c0, c, a};
        }
    }
    best.nugget = round_significant(best.nugget, 3);
    best.sill = round_significant(best.sill, 3);
    best.range = std::round(best.range / step) * step;
    return best;
}

}  // namespace example
