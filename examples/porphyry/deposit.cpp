/*
 * Defines a synthetic copper deposit as a function of position: formulas give the ground surface,
 * the leached cap and the stock, and a random field with a spherical variogram varies the grade.
 * The field is built once from a seed when the deposit is constructed and is only read afterwards,
 * so the same point always returns the same value. The formulas ending in _full work in a
 * full-size box of 500 x 500 x 200; the public methods divide coordinates by the grid's scale on
 * the way in and multiply lengths by it on the way out.
 */
#include "deposit.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace example {

// ---------------------------------------------------------------- Rng

std::uint64_t Rng::next() {
    // The state steps by an odd constant and wraps at 64 bits, so it passes through every value
    // before repeating. The shifts and multiplications only scramble the copy that is returned.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, so the result lies in [0, 1) and never
// rounds up to 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * 0x1p-53; }

double Rng::uniform(double a, double b) { return a + (b - a) * uniform(); }

double Rng::normal() {
    // Two uniform draws make two normal values (Box-Muller), and the second waits for the next
    // call. Calls therefore use two draws and none in turn, so adding or reordering draws changes
    // all later numbers of the seed.
    if (have_spare_) {
        have_spare_ = false;
        return spare_;
    }
    // Turning the interval round keeps 0 out of the logarithm.
    const double u1 = 1.0 - uniform();  // (0, 1]
    const double u2 = uniform();
    const double r = std::sqrt(-2.0 * std::log(u1));
    const double t = 2.0 * std::numbers::pi * u2;
    spare_ = r * std::sin(t);
    have_spare_ = true;
    return r * std::cos(t);
}

// ---------------------------------------------------------------- field

namespace {
// Full-size extent of the deposit box.
constexpr double kWidth = 500, kLength = 500, kHeight = 200;
}  // namespace

SphericalField::SphericalField(double range, double points_per_ball, std::uint64_t seed)
    : radius_(range / 2), norm_(1.0 / std::sqrt(points_per_ball)) {
    // Normal weights are scattered at random, and the field at a point is the sum of those within
    // half the range. Two points share weights in proportion to the overlap of their balls, which
    // gives the spherical variogram. The margin of one radius on each side keeps balls at the box
    // edge full.
    const double r = radius_;
    x0_ = -r;
    y0_ = -r;
    z0_ = -r;
    nx_ = static_cast<int>(std::ceil((kWidth + 2 * r) / r));
    ny_ = static_cast<int>(std::ceil((kLength + 2 * r) / r));
    nz_ = static_cast<int>(std::ceil((kHeight + 2 * r) / r));
    const double volume = (nx_ * r) * (ny_ * r) * (nz_ * r);
    const double ball = 4.0 / 3.0 * std::numbers::pi * r * r * r;
    // Fixes the mean density. With a range of 100 the radius is 50, the grid 12 x 12 x 6 cells,
    // and 50 points per ball make 10,313 points.
    const auto n = static_cast<std::size_t>(std::llround(points_per_ball * volume / ball));

    Rng rng(seed);
    std::vector<double> x(n), y(n), z(n), w(n);
    std::vector<std::int32_t> cell(n);
    const std::size_t ncell = static_cast<std::size_t>(nx_) * ny_ * nz_;
    std::vector<std::int32_t> count(ncell + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = x0_ + rng.uniform() * nx_ * r;
        y[i] = y0_ + rng.uniform() * ny_ * r;
        z[i] = z0_ + rng.uniform() * nz_ * r;
        w[i] = rng.normal();
        // The clamp catches a coordinate that rounding has put on the far face, which would index
        // one cell too many.
        const int ix = std::min(nx_ - 1, static_cast<int>((x[i] - x0_) / r));
        const int iy = std::min(ny_ - 1, static_cast<int>((y[i] - y0_) / r));
        const int iz = std::min(nz_ - 1, static_cast<int>((z[i] - z0_) / r));
        cell[i] = (iz * ny_ + iy) * nx_ + ix;
        ++count[static_cast<std::size_t>(cell[i]) + 1];
    }
    first_.assign(ncell + 1, 0);
    // Running totals of the counts: cell c owns the points first_[c] up to but not including
    // first_[c + 1]. Counts of 2, 0 and 3 give 0, 2, 2, 5.
    for (std::size_t c = 0; c < ncell; ++c) first_[c + 1] = first_[c] + count[c + 1];
    std::vector<std::int32_t> fill(first_.begin(), first_.end() - 1);
    px_.resize(n);
    py_.resize(n);
    pz_.resize(n);
    w_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(fill[static_cast<std::size_t>(cell[i])]++);
        px_[k] = x[i];
        py_[k] = y[i];
        pz_[k] = z[i];
        w_[k] = w[i];
    }
}

double SphericalField::operator()(double x, double y, double z) const {
    const double r = radius_, r2 = r * r;
    // A cell is as wide as the radius, so the ball lies within the cell and its direct neighbours.
    // Floor, unlike a cast, keeps points below the origin out of cell 0.
    const int cx = static_cast<int>(std::floor((x - x0_) / r));
    const int cy = static_cast<int>(std::floor((y - y0_) / r));
    const int cz = static_cast<int>(std::floor((z - z0_) / r));
    double sum = 0;
    for (int iz = std::max(cz - 1, 0); iz <= std::min(cz + 1, nz_ - 1); ++iz)
        for (int iy = std::max(cy - 1, 0); iy <= std::min(cy + 1, ny_ - 1); ++iy)
            for (int ix = std::max(cx - 1, 0); ix <= std::min(cx + 1, nx_ - 1); ++ix) {
                const auto c = static_cast<std::size_t>((iz * ny_ + iy) * nx_ + ix);
                for (std::int32_t k = first_[c]; k < first_[c + 1]; ++k) {
                    const double dx = px_[static_cast<std::size_t>(k)] - x;
                    const double dy = py_[static_cast<std::size_t>(k)] - y;
                    const double dz = pz_[static_cast<std::size_t>(k)] - z;
                    if (dx * dx + dy * dy + dz * dz < r2) sum += w_[static_cast<std::size_t>(k)];
                }
            }
    // The sum has a variance near the mean number of points per ball; the factor brings it to
    // about 1, which grade relies on.
    return sum * norm_;
}

// ---------------------------------------------------------------- deposit

Deposit::Deposit(bool small) : field_(kRange, 50, kSeed) {
    // Only the block counts and the scale change. The field keeps its full size and seed, so the
    // small model is the same deposit shrunk to half.
    if (small) {
        grid_.ncol = 25;
        grid_.nrow = 25;
        grid_.nlev = 10;
        grid_.scale = 0.5;
    }
}

double Deposit::topo_full(double x, double y) {
    return 181 + 0.018 * (x + y) + 1.2 * std::sin(x / 70) * std::cos(y / 90);
}

double Deposit::cap_full(double x, double y) { return 24 + 7 * std::sin(x / 90 + 0.5) * std::cos(y / 70); }

void Deposit::axis_full(double z, double& ax, double& ay) {
    ax = 255 + 0.12 * (z - 100);
    ay = 245 - 0.08 * (z - 100);
}

int Deposit::rock_full(double x, double y, double z) const {
    const double top = topo_full(x, y);
    // The order of the tests matters: above ground the depth is negative and would pass as cap,
    // and the cap lies over stock and host alike.
    if (z > top) return Air;
    if (top - z < cap_full(x, y)) return LeachedCap;
    double ax, ay;
    axis_full(z, ax, ay);
    const double dx = x - ax, dy = y - ay;
    const double radius = stock_radius_full(z, std::atan2(dy, dx));
    return dx * dx + dy * dy < radius * radius ? Intrusive : Host;
}

double Deposit::stock_radius_full(double z, double theta) {
    // The radius grows from 70 at the top of the box to 100 at its base, bent by at most 18
    // percent. Whole multiples of theta close the outline after a full turn.
    return (70 + 0.15 * (kHeight - z)) * (1 + 0.12 * std::cos(3 * theta + 0.8) + 0.06 * std::sin(5 * theta + 2.1));
}

std::vector<std::array<double, 2>> Deposit::stock_outline(double z, int n) const {
    const double s = grid_.scale;
    double ax, ay;
    axis_full(z / s, ax, ay);
    std::vector<std::array<double, 2>> ring;
    for (int k = 0; k < n; ++k) {
        const double theta = 2 * std::numbers::pi * k / n;
        const double r = stock_radius_full(z / s, theta);
        // The ring runs anticlockwise from east, and its first point is not repeated at the end.
        ring.push_back({s * (ax + r * std::cos(theta)), s * (ay + r * std::sin(theta))});
    }
    return ring;
}

double Deposit::topography(double x, double y) const {
    const double s = grid_.scale;
    return s * topo_full(x / s, y / s);
}

int Deposit::rock(double x, double y, double z) const {
    const double s = grid_.scale;
    return rock_full(x / s, y / s, z / s);
}

double Deposit::grade(double x, double y, double z) const {
    const double s = grid_.scale;
    const double fx = x / s, fy = y / s, fz = z / s;
    double ax, ay;
    axis_full(fz, ax, ay);
    const double d2 = (fx - ax) * (fx - ax) + (fy - ay) * (fy - ay);
    // The trend is 0.90 on the axis and about 0.41 at 180 from it. Subtracting half the variance
    // keeps the mean of the lognormal factor near 1. Points in air get a grade too, so callers
    // must check the rock.
    const double trend = 0.12 + 0.78 * std::exp(-d2 / (180.0 * 180.0));
    const double g = trend * std::exp(kSigma * field_(fx, fy, fz) - kSigma * kSigma / 2);
    return rock_full(fx, fy, fz) == LeachedCap ? 0.2 * g : g;
}

int Deposit::block_rock(int col, int row, int lev) const { return rock(centre_x(col), centre_y(row), centre_z(lev)); }

double Deposit::block_grade(int col, int row, int lev) const {
    const double b = grid_.block;
    double sum = 0;
    // Averages the centres of 27 equal sub-cubes, at offsets of a third of the block size, which
    // also serves as its height. The cap factor applies point by point, so a block across the
    // cap's base gets a blend, while block_rock looks at the centre alone.
    for (int k = -1; k <= 1; ++k)
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                sum += grade(centre_x(col) + i * b / 3, centre_y(row) + j * b / 3, centre_z(lev) + k * b / 3);
    return sum / 27;
}

}  // namespace example
