// The porphyry copper deposit of the example project.
//
// A vertical, slightly plunging porphyry stock (rock 3) intrudes andesitic
// host rock (rock 2); the top 17-31 m below a gently rising topography are
// leached cap (rock 1), air above it is rock 0. Copper (%) is a point field:
//
//   CU(p) = trend(p) * exp(SIGMA * Y(p) - SIGMA^2 / 2) * (0.2 in the cap)
//
// where the trend falls off radially from the stock's axis (0.9 % on the
// axis, 0.1 % far away) and Y is a standard Gaussian field with a spherical
// covariance of range 120 m: the normalised sum of independent N(0, 1)
// weights of a fixed Poisson set of points within 60 m (half the range) of
// p. The covariance of such a sum is the overlap volume of two balls, which
// is the spherical model.
//
// Everything is defined in the coordinates of the full-size deposit (grid
// frame, metres: x along columns 0-500, y along rows 0-500, z up from the
// model bottom 0-200). The small deposit is the same body at half scale: a
// point p of it is evaluated at p / scale, so its variogram range is 60 m.
// Randomness comes from one fixed seed through our own generator, so the
// deposit is the same on every machine and every run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace example {

// 64-bit generator (SplitMix64) with our own uniform and normal draws, so
// that no standard-library distribution decides the numbers.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform();                      // [0, 1)
    double uniform(double a, double b);    // [a, b)
    double normal();                       // N(0, 1), Box-Muller

private:
    std::uint64_t state_;
    bool have_spare_ = false;
    double spare_ = 0;
};

// Rock codes of the rock model R200 and of the drill-hole intervals.
enum Rock : int { Air = 0, LeachedCap = 1, Host = 2, Intrusive = 3 };

struct Grid {
    int ncol = 50, nrow = 50, nlev = 20;
    double block = 10;  // column, row and level size (m)
    double origin_east = 10000, origin_north = 20000, origin_elev = 1000;
    double scale = 1;   // size of this deposit relative to the full one
    double width() const { return ncol * block; }
    double length() const { return nrow * block; }
    double height() const { return nlev * block; }
};

// The spherical Gaussian field Y (full-size coordinates).
class SphericalField {
public:
    SphericalField(double range, double points_per_ball, std::uint64_t seed);
    double operator()(double x, double y, double z) const;
    double range() const { return 2 * radius_; }

private:
    double radius_, norm_;
    // Poisson points of a box around the deposit, bucketed in cubes of one
    // radius: cell c holds points first_[c] .. first_[c + 1] - 1.
    double x0_, y0_, z0_;
    int nx_, ny_, nz_;
    std::vector<std::int32_t> first_;
    std::vector<double> px_, py_, pz_, w_;
};

class Deposit {
public:
    static constexpr double kSigma = 0.6;        // log standard deviation of the field part
    static constexpr double kRange = 120;         // variogram range of Y, full size (m)
    static constexpr std::uint64_t kSeed = 20120708;

    explicit Deposit(bool small);

    const Grid& grid() const { return grid_; }
    // Variogram range of Y in this deposit's metres.
    double range() const { return kRange * grid_.scale; }

    // Point functions at grid-frame coordinates in this deposit's metres.
    double topography(double x, double y) const;  // z of the surface
    int rock(double x, double y, double z) const;
    double grade(double x, double y, double z) const;  // CU %, air included

    // Block (column, row, level; 1-based): rock code at the centre, and the
    // true grade, the mean of the point grade over 3 x 3 x 3 points.
    int block_rock(int col, int row, int lev) const;
    double block_grade(int col, int row, int lev) const;
    // The outline of the stock (rock 3) at height z: n points on its
    // boundary, counter-clockwise at equal angles about its axis (grid
    // frame). Above the surface or in the cap the rock is not the stock's,
    // whatever the outline says.
    std::vector<std::array<double, 2>> stock_outline(double z, int n) const;
    // Block centre in the grid frame.
    double centre_x(int col) const { return (col - 0.5) * grid_.block; }
    double centre_y(int row) const { return (row - 0.5) * grid_.block; }
    double centre_z(int lev) const { return (lev - 0.5) * grid_.block; }

private:
    // The same in full-size coordinates.
    static double topo_full(double x, double y);
    static double cap_full(double x, double y);
    static void axis_full(double z, double& ax, double& ay);
    static double stock_radius_full(double z, double theta);
    int rock_full(double x, double y, double z) const;

    Grid grid_;
    SphericalField field_;
};

}  // namespace example
