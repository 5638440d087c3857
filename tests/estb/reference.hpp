// An independent estimator for the tests, in 8-byte arithmetic: it reads a
// presort's point file and sort stream itself and estimates every listed
// block by ordinary kriging (points or blocks) or by inverse distance, with
// a plain Gaussian elimination with partial pivoting. ESTB's 4-byte results
// must agree with it block by block within float precision.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/record_layout.hpp"
#include "presort/point_files.hpp"
#include "store/sortstream.hpp"

namespace estb_ref {

// The literal is a 4-byte constant widened to 8 bytes, so it equals a missing value that was
// stored as a float and then widened. An 8-byte -999.99 would differ from it in the last digits.
constexpr double kMissing = -999.99f;

// The range is a divisor in cov, so it must not be 0. It is measured along the major axis when the
// model is anisotropic.
struct Structure {
    int type;  // 1 spherical, 2 linear, 3 exponential, 4 gaussian
    double sill, range;
};

struct Params {
    std::vector<Structure> structures;
    double nugget = 0;
    // One anisotropy set (model-frame azimuth, dip, tilt; ratios of the
    // second and third axes), or isotropic.
    bool anisotropic = false;
    double azimuth = 0, dip = 0, tilt = 0, ratio2 = 1, ratio3 = 1;
    // A block is represented by (iacc + 1) x (iacc + 1) points, so 0 means its centre alone and 2
    // means nine points.
    int iacc = 0;
    double xs = 10, ys = 10, zs = 5;  // block sizes
    int minpt = 1;
    bool kriging = true;
    double power = 2;
    int secondout = 0;  // inverse distance: 1 error, 2 nearest distance
    int nuk = 0;        // U.K. values in the point records (read, not used)
};

// An est still equal to kMissing is the signal that the block was not estimated; compare in the
// test relies on it.
struct Result {
    int level = 0, row = 0, col = 0;
    int n = 0;                 // gathered samples
    double est = kMissing;     // after negative estimates became 0
    double second = kMissing;  // kriging variance, or the inverse-distance output
};

struct Pt {
    double x, y, z, v;
};

class Reference {
public:
    explicit Reference(Params p) : p_(std::move(p)) {
        const double d2r = 3.14159265358979 / 180.0;
        const double a = p_.azimuth * d2r, b = p_.dip * d2r, g = p_.tilt * d2r;
        // With all three angles 0 the rows are the x, y and z axes. The major axis turns clockwise
        // from +y with the azimuth (90 degrees gives +x) and a positive dip points it downward.
        const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sg = std::sin(g),
                     cg = std::cos(g);
        // rows: second axis, major axis (the direction), third axis
        const double R[3][3] = {{ca * cg - sa * sb * sg, -sa * cg - ca * sb * sg, -cb * sg},
                                {sa * cb, ca * cb, -sb},
                                {sa * sb * cg + ca * sg, ca * sb * cg - sa * sg, cb * cg}};
        const double s[3] = {p_.ratio2, 1.0, p_.ratio3};
        // Dividing each row by its ratio stretches separations along the shorter axes into
        // major-axis units. With ratio2 = 0.5, 10 units along the second axis count as 20.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) T_[i][j] = R[i][j] / s[i];
        // The nugget stays out of this total, because cov must not contain it; c0 adds it back.
        for (const auto& st : p_.structures) sill_ += st.sill;
    }

    double distance(double dx, double dy, double dz) const {
        if (!p_.anisotropic) return std::sqrt(dx * dx + dy * dy + dz * dz);
        double u[3];
        for (int i = 0; i < 3; ++i) u[i] = T_[i][0] * dx + T_[i][1] * dy + T_[i][2] * dz;
        return std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    }
    // Covariance without the nugget.
    double cov(double dx, double dy, double dz) const {
        // The structures add up to a variogram g, which is taken from the total sill. One
        // spherical structure of sill 1 and range 80 at h = 40 gives r = 0.5, g = 0.75 - 0.0625 =
        // 0.6875 and a covariance of 0.3125.
        const double h = distance(dx, dy, dz);
        double g = 0;
        for (const auto& s : p_.structures) {
            const double r = h / s.range;
            switch (s.type) {
                // The test against the range is needed because the polynomial peaks at r = 1 and
                // would fall again beyond it.
                case 1: g += h < s.range ? s.sill * (1.5 * r - 0.5 * r * r * r) : s.sill; break;
                case 2: g += h < s.range ? s.sill * r : s.sill; break;
                // The range is a plain scale here and in the gaussian case: at h = range the
                // structure has reached about 63% of its sill, not all of it.
                case 3: g += s.sill * (1 - std::exp(-r)); break;
                default: g += s.sill * (1 - std::exp(-r * r)); break;
            }
        }
        return sill_ - g;
    }
    double c0() const { return p_.nugget + sill_; }

    // Discretisation grid of the block centred at (x0, y0, z0).
    std::vector<std::array<double, 3>> grid(double x0, double y0, double z0) const {
        // The points are centres of equal cells in plan, all at height z0. For a 10-unit side and
        // iacc = 1 they lie 2.5 either side of the centre; with iacc = 0 the single point is the
        // centre itself.
        const int k = p_.iacc + 1;
        std::vector<std::array<double, 3>> g;
        for (int i = 1; i <= k; ++i)
            for (int j = 1; j <= k; ++j)
                g.push_back({x0 - p_.xs / 2 + (j - 0.5) * p_.xs / k, y0 - p_.ys / 2 + (i - 0.5) * p_.ys / k, z0});
        return g;
    }
    // Target-to-sample covariance: point or block mean.
    double target_cov(double x0, double y0, double z0, const Pt& s) const {
        // The nugget is left out even when a sample lies exactly on the target.
        if (p_.iacc == 0) return cov(x0 - s.x, y0 - s.y, z0 - s.z);
        double sum = 0;
        const auto g = grid(x0, y0, z0);
        for (const auto& q : g) sum += cov(q[0] - s.x, q[1] - s.y, q[2] - s.z);
        return sum / static_cast<double>(g.size());
    }
    double block_variance() const {
        // The point case carries the nugget, so it can't go through the average below, which would
        // give the sills alone. The average takes every ordered pair, each point with itself
        // included: 81 pairs for iacc = 2.
        if (p_.iacc == 0) return c0();
        const auto g = grid(0, 0, 0);
        double sum = 0;
        for (const auto& a : g)
            for (const auto& b : g) sum += cov(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
        return sum / static_cast<double>(g.size() * g.size());
    }
    double sample_cov(const Pt& a, const Pt& b, bool same) const {
        // Sameness is by index, not by position. Two samples at one place get the covariance
        // without the nugget, which keeps their rows different as long as the nugget is not 0.
        return same ? c0() : cov(a.x - b.x, a.y - b.y, a.z - b.z);
    }

    // Solves A x = b (n x n, row-major) with partial pivoting; false when
    // singular.
    static bool solve(std::vector<double> A, std::vector<double>& b, int n) {
        for (int k = 0; k < n; ++k) {
            int piv = k;
            // Pivoting is required by the kriging system, whose last diagonal element is 0.
            for (int i = k + 1; i < n; ++i)
                if (std::fabs(A[i * n + k]) > std::fabs(A[piv * n + k])) piv = i;
            if (std::fabs(A[piv * n + k]) < 1e-12) return false;
            if (piv != k) {
                for (int j = 0; j < n; ++j) std::swap(A[k * n + j], A[piv * n + j]);
                std::swap(b[k], b[piv]);
            }
            for (int i = k + 1; i < n; ++i) {
                // The factor is taken before the inner loop, whose first step clears the element
                // it is computed from.
                const double f = A[i * n + k] / A[k * n + k];
                for (int j = k; j < n; ++j) A[i * n + j] -= f * A[k * n + j];
                b[i] -= f * b[k];
            }
        }
        for (int k = n - 1; k >= 0; --k) {
            double s = b[k];
            for (int j = k + 1; j < n; ++j) s -= A[k * n + j] * b[j];
            b[k] = s / A[k * n + k];
        }
        return true;
    }

    Result krig(double x0, double y0, double z0, const std::vector<Pt>& s) const {
        Result r;
        const int n = static_cast<int>(s.size());
        r.n = n;
        // The second test covers a minpt of 0 or less, where an empty sample list would otherwise
        // go on to the solver.
        if (n < p_.minpt || n < 1) return r;
        const int m = n + 1;
        std::vector<double> A(static_cast<std::size_t>(m * m), 0.0), b(static_cast<std::size_t>(m), 0.0);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) A[i * m + j] = sample_cov(s[i], s[j], i == j);
            // The extra row and column of ones force the weights to sum to 1; the extra unknown
            // w[n] is the multiplier.
            A[i * m + n] = A[n * m + i] = 1;
            b[i] = target_cov(x0, y0, z0, s[i]);
        }
        b[n] = 1;
        // The right-hand side is kept, since the variance below needs it after solve has
        // overwritten its copy.
        std::vector<double> w = b;
        if (!solve(A, w, m)) return r;
        double est = 0, wb = 0;
        for (int i = 0; i < n; ++i) est += w[i] * s[i].v, wb += w[i] * b[i];
        r.est = std::max(est, 0.0);
        // For one sample at h = 40 with sill 1, range 80 and nugget 0.2, the weight is 1 and the
        // multiplier is 0.3125 - 1.2 = -0.8875, so point kriging gives 1.2 - 0.3125 + 0.8875 =
        // 1.775.
        r.second = block_variance() - wb - w[n];
        return r;
    }

    Result idw(double x0, double y0, double z0, const std::vector<Pt>& s) const {
        Result r;
        const int n = static_cast<int>(s.size());
        r.n = n;
        if (n < p_.minpt || n < 1) return r;
        std::vector<double> a(static_cast<std::size_t>(n), 0.0);
        const auto g = grid(x0, y0, z0);
        for (const auto& q : g) {
            std::vector<double> w(static_cast<std::size_t>(n));
            double sum = 0;
            for (int i = 0; i < n; ++i) {
                const double h = distance(q[0] - s[i].x, q[1] - s[i].y, q[2] - s[i].z);
                // A sample on the grid point gets a large finite weight, which avoids dividing by
                // zero.
                w[i] = h == 0 ? 1e10 : 1.0 / std::pow(h, p_.power);
                sum += w[i];
            }
            // Weights are normalised per grid point before averaging, so a grid point close to a
            // sample counts no more than the others.
            for (int i = 0; i < n; ++i) a[i] += w[i] / sum;
        }
        double est = 0, sa = 0;
        for (int i = 0; i < n; ++i) a[i] /= static_cast<double>(g.size()), est += a[i] * s[i].v, sa += a[i];
        r.est = std::max(est / sa, 0.0);
        // This distance is measured from the block centre without the anisotropy, unlike the
        // weights.
        if (p_.secondout == 2) {
            double best = 1e300;
            for (const auto& p : s)
                best = std::min(best, (x0 - p.x) * (x0 - p.x) + (y0 - p.y) * (y0 - p.y) + (z0 - p.z) * (z0 - p.z));
            r.second = std::sqrt(best);
        } else if (p_.secondout == 1) {
            // This is the estimation variance for given weights. It has no multiplier term,
            // because the weights do not come from a kriging system.
            double v = block_variance();
            for (int i = 0; i < n; ++i) {
                v -= 2 * a[i] * target_cov(x0, y0, z0, s[i]);
                for (int j = 0; j < n; ++j) v += a[i] * a[j] * sample_cov(s[i], s[j], i == j);
            }
            r.second = v;
        }
        return r;
    }

    // Every block entry of the stream with a count of 0 or more.
    std::vector<Result> run(const std::string& point_file, const std::string& stream_file, int ncol, int nrow,
                            double lev_size) const {
        const auto bytes = fortio::read_all_bytes(point_file);
        const std::size_t recl = presort::point_recl(p_.nuk);
        std::vector<Pt> pts;
        // An incomplete record at the end of the file is ignored.
        for (std::size_t off = 0; off + recl <= bytes.size(); off += recl) {
            presort::PointRec rec;
            fortio::layout::decode(fortio::CBytes(bytes.data() + off, recl), rec);
            pts.push_back({rec.x, rec.y, rec.z, rec.v});
        }
        constexpr int kChannel = 198;
        store::SortStream stream;
        if (stream.BUFFINIT(store::SortStream::Read, stream_file, kChannel) != 0)
            throw std::runtime_error("no stream " + stream_file);
        std::vector<Result> out;
        for (;;) {
            // The stream holds a level number, then one entry per block with columns running
            // fastest. A negative value in place of a level number ends it.
            const int L = stream.Sortbuffer();
            if (L < 0) break;
            for (int r = 1; r <= nrow; ++r)
                for (int c = 1; c <= ncol; ++c) {
                    const int m = stream.Sortbuffer();
                    // A negative count has no point numbers after it, so the next value is already
                    // the next block's. A count of 0 still yields a result, with n = 0 and no
                    // estimate.
                    if (m < 0) continue;
                    std::vector<Pt> s;
                    for (int i = 0; i < m; ++i) {
                        const int p = stream.Sortbuffer();
                        // Point numbers start at 1. A number outside the file, 0 included, makes
                        // at() throw.
                        const Pt& q = pts.at(static_cast<std::size_t>(p - 1));
                        if (static_cast<float>(q.v) == static_cast<float>(kMissing)) continue;
                        // Once 32 samples are held the loop keeps reading, because leaving it
                        // early would take leftover point numbers for block counts. Missing values
                        // do not use up any of the 32.
                        if (s.size() < 32) s.push_back(q);
                    }
                    // The model's corner is the origin, so column 3 of 10-unit blocks is centred
                    // at 25. The level height comes from the argument.
                    const double x0 = (c - 0.5) * p_.xs, y0 = (r - 0.5) * p_.ys, z0 = (L - 0.5) * lev_size;
                    Result res = p_.kriging ? krig(x0, y0, z0, s) : idw(x0, y0, z0, s);
                    res.level = L, res.row = r, res.col = c;
                    out.push_back(res);
                }
        }
        fortio::channels().close(kChannel);
        return out;
    }

private:
    Params p_;
    double T_[3][3]{};
    double sill_ = 0;
};

}  // namespace estb_ref
