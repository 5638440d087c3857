// The kriging engine: covariance model, block discretisation, kriging system.
//
// Shared by block estimation (ESTB), point cross-validation (XVALD) and
// grade-thickness kriging (THKKR). Everything is computed in 4-byte reals in
// a fixed order; storage is fixed-size, nothing is allocated per target.
//
// Notation
//   Variogram model (answers; arrays are 0-based, element [i] is structure
//   i + 1, AX[k][a] is axis a + 1 of anisotropy set k + 1):
//     NUMVGMS          number of nested structures, 1..10
//     VMODEL[i]        structure type: 1 spherical, 2 linear, 3 exponential,
//                      4 gaussian
//     ANISO[i]         anisotropy set (1-based) in which structure i measures
//     SILL[i], RANGE[i] sill c and range a of structure i (range along the
//                      major axis of its set)
//     NUGGET           nugget; enters only the diagonal of the system
//     ZONEVAR          user sample variance; > 0 replaces NUGGET + sum of sills
//     NUMANIS          anisotropy sets, 0..5; 0: one isotropic set
//     AROT[3]          azimuth, dip, tilt (TILTTYPE 1) or rake (TILTTYPE 2)
//     AX[k][0..2]      major, second, third axis of set k; after
//                      axis_ratios() the ratios 1, AX2/AX1, AX3/AX1
//   Derived (prepare_model()):
//     S                structured sill: ZONEVAR - NUGGET when ZONEVAR > 0,
//                      else the sum of SILL over the structures
//     C0               point variance NUGGET + S (the system's diagonal)
//     T[k]             set transform of set k (ROTMAT when TILTTYPE is 1,
//                      else ROTMAT2): (u, v, w) = T d, v along the major axis
//   Discretisation: IACC 0 point kriging, 1..5 a grid of n x n points per
//     block in plan (n = IACC + 1) at the block centre's elevation; XSIZE,
//     YSIZE, ZSIZE the block sizes (column, row, level).
//   System of n samples (0-based here; the system's row i + 1):
//     A(i, j)          COVPPZ between samples, C0 on the diagonal; row and
//                      column n the unbiasedness condition (1, and 0 at
//                      A(n, n)); with a drift (mode 1) row and column n + 1
//                      hold the samples' U.K. values
//     B(i)             target-to-sample covariance (PBCOV or COVPPZ); B(n) = 1;
//                      B(n + 1) = u0 with a drift
//     W                solution: W(0..n-1) weights, W(n) the unbiasedness
//                      multiplier, W(n + 1) the drift multiplier
//     mode             NUMUKLAB: 0 none, 1 drift, 2/3/4 substitution of the
//                      X/Y/Z axis of the anisotropy frame by U.K. values
//
// Routines
//   COVPP   covariance of two points           COVPPZ  the same, substituted
//   PBCOV   mean point-block covariance        BLKVAR  block variance
//   KSETUP  fills A and B                      KSOLVE  solves (no pivoting)
//   KRGVAR  kriging variance                   WTMEAN  weighted mean
//   KWTVAR  back-transformed lognormal estimate
//   WTERR   estimation variance of any weight set
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "geom/rotation.hpp"

namespace kriging {

constexpr int kMaxStructures = 10;
constexpr int kMaxSets = 5;
constexpr int kMaxSystem = 34;   // rows and columns of a kriging matrix
constexpr int kMaxSamples = 32;  // samples of one target
constexpr int kMaxIacc = 5;

constexpr float kMissing = -999.99f;
// The message of a singular kriging system.
inline constexpr const char* kSingularMessage = "SINGULAR Matrix Error.  Try non-zero nugget";

enum StructureType : std::int32_t { Spherical = 1, Linear = 2, Exponential = 3, Gaussian = 4 };

// The variogram model with its derived values; read-only once prepared,
// except T[0], which the on-the-fly rotation may replace block by block.
struct VariogramModel {
    std::int32_t NUMVGMS = 1;
    std::array<std::int32_t, kMaxStructures> VMODEL{};
    std::array<std::int32_t, kMaxStructures> ANISO{};
    std::array<float, kMaxStructures> SILL{};
    std::array<float, kMaxStructures> RANGE{};
    float NUGGET = 0.0f;
    float ZONEVAR = 0.0f;
    std::int32_t NUMANIS = 0;
    std::array<float, 3> AROT{};
    std::array<std::array<float, 3>, kMaxSets> AX{};
    std::int32_t TILTTYPE = 1;

    // Derived values.
    float S = 0.0f;
    float C0 = 0.0f;
    std::array<geom::Mat3, kMaxSets> T{};
};

// Checks the answers that would otherwise make the engine read outside its
// tables or divide by zero: NUMVGMS 1..10, NUMANIS 0..5, VMODEL 1..4 and
// ANISO 1..max(NUMANIS, 1) for every structure in use, axis lengths > 0 for
// every set in use, IACC 0..5. Call before axis_ratios(). Returns the message
// to show, empty when the model can be used.
std::string model_error(const VariogramModel& m, std::int32_t IACC);

// Axis ratios: with sets, AX(2) and AX(3) divided by AX(1) and AX(1) = 1 for
// every set; without sets, set 1 gets ratios 1, 1, 1 and all angles 0.
void axis_ratios(VariogramModel& m);

// Structured sill S, point variance C0 and the set transforms from the
// angles in force (ROTMAT2 may add 360 to a negative azimuth in AROT[0]).
void prepare_model(VariogramModel& m);

// Kriging matrix: 34 x 34 4-byte reals, column by column (34 entries a
// column); A(i, j) is row i, column j, both from 0.
struct KMatrix {
    std::array<float, kMaxSystem * kMaxSystem> a{};
    float& operator()(int i, int j) { return a[static_cast<std::size_t>(j) * kMaxSystem + i]; }
    float operator()(int i, int j) const { return a[static_cast<std::size_t>(j) * kMaxSystem + i]; }
};
using KVector = std::array<float, kMaxSystem>;

// The engine's run data: one set per run, shared by the run and the
// estimators.
struct RunData {
    bool log_transform = false;   // data values are ln(value + log_constant)
    float log_constant = 0.0f;    // t, subtracted again by KWTVAR
    std::int32_t NUK = 0;         // U.K. values per point (0 or 1); drift rows
    bool known_mean = false;      // kriging with a known mean (off in ESTB)
    float mean = 0.0f;            // that mean
    float block_variance = 0.0f;  // BLKVAR, or C0 for point kriging
    std::int32_t target = 0;      // target number printed on detail lines
    float weighted_cov = 0.0f;    // sum of weight x right-hand side of the last target
};

class Engine {
public:
    VariogramModel model;
    std::int32_t IACC = 0;
    float XSIZE = 1.0f, YSIZE = 1.0f, ZSIZE = 1.0f;
    RunData run;

    // Covariance between point 1 and point 2 (S minus the structures'
    // variogram values; no nugget).
    float COVPP(float x1, float y1, float z1, float x2, float y2, float z2) const;
    // As COVPP with one axis replaced by uk2 - uk1: mode 2 X, 3 Y, 4 Z (the
    // second, major and third axis of the anisotropy frame); other modes
    // give COVPP's result.
    float COVPPZ(float x1, float y1, float z1, float uk1, float x2, float y2, float z2,
                 float uk2, std::int32_t mode) const;
    // out[t] = COVPP(X1[t], Y1[t], Z1[t], x2, y2, z2) for t < n, bit for bit,
    // the points side by side.
    void COVPP_to(float x2, float y2, float z2, const float* X1, const float* Y1, const float* Z1, int n,
                  float* out) const;

    // Mean covariance between the point and the discretisation grid of the
    // block centred at (x0, y0, z0); log-adjusted with the log transform.
    float PBCOV(float x0, float y0, float z0, float px, float py, float pz) const;
    // out[t] = PBCOV(x0, y0, z0, PX[t], PY[t], PZ[t]) for t < n (n <= 34),
    // bit for bit, the points side by side.
    void PBCOV_to(float x0, float y0, float z0, const float* PX, const float* PY, const float* PZ, int n,
                  float* out) const;
    // Mean covariance within one block; log-adjusted with the log transform.
    float BLKVAR() const;
    // run.block_variance = C0 for IACC 0, else BLKVAR().
    void set_block_variance();

    // Fills A and B for n samples (1..33, 1..32 with a drift) and the target.
    void KSETUP(std::span<const float> X, std::span<const float> Y, std::span<const float> Z,
                std::span<const float> U, float x0, float y0, float z0, float u0, int n,
                KMatrix& A, KVector& B, std::int32_t mode) const;
    // The part of KSETUP beyond the covariances between distinct samples:
    // the diagonal, the right-hand side, the unbiasedness and drift rows.
    // KSETUP is those covariances followed by this.
    void KSETUP_border(std::span<const float> X, std::span<const float> Y, std::span<const float> Z,
                       std::span<const float> U, float x0, float y0, float z0, float u0, int n, KMatrix& A,
                       KVector& B, std::int32_t mode) const;
    // Solves the leading system of size N + 1 into W(0..N); A and B unchanged.
    // Returns 0 when solved, 1 when singular (after the error box; W is left
    // as it was).
    std::int32_t KSOLVE(const KMatrix& A, const KVector& B, KVector& W, int N);

    // V - (W(0) B(0) + ... + W(N) B(N)); V when N + 1 < 1.
    static float KRGVAR(const KVector& W, const KVector& B, int N, float V);
    // Weighted mean of V(0..N-1), normalised by the sum of the weights.
    static float WTMEAN(std::span<const float> W, std::span<const float> V, int N);
    // exp(WTMEAN(W, V, NV) + (C0 - Q) / 2) - t, Q the variance of the
    // weighted sum of the first NQ samples (upper triangle of A).
    float KWTVAR(std::span<const float> W, std::span<const float> V, int NV, int NQ,
                 const KMatrix& A) const;
    // Estimation variance of the weights W(0..N-1) against the system A, B
    // that KSETUP built (lower triangle of A), V the block variance.
    float WTERR(std::span<const float> W, const KVector& B, int N, float V,
                const KMatrix& A) const;

private:
    // Set distances of a separation, one per set (h[0] only without sets).
    void set_distances(float dx, float dy, float dz, std::array<float, kMaxSets>& h) const;
    float sum_structures(const std::array<float, kMaxSets>& h) const;

    // KSOLVE's working copy of the system: kWorkRows columns of kWorkRows
    // entries, so that every column starts on a 16-byte boundary and its
    // rows can be updated four at a time, four columns side by side; rows and
    // columns beyond the system are zero.
    static constexpr int kWorkRows = (kMaxSystem + 3) / 4 * 4;
    struct alignas(16) Work {
        std::array<float, kWorkRows * kWorkRows> a{};
        std::array<float, kWorkRows> W{}, f{};
        float* col(int j) { return a.data() + static_cast<std::size_t>(j) * kWorkRows; }
    };
    Work work_;
};

}  // namespace kriging
