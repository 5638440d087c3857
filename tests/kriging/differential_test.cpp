// The side-by-side forms of the engine against the plain forms they
// replace, bit for bit: the solver against one row update after the other,
// the block covariances of many points against PBCOV one point at a time.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "support/box_recorder.hpp"
#include "support/kriging_builder.hpp"

using namespace kriging;
using kriging_test::isotropic;

namespace {

// The elimination as the solver is specified: the lower triangle, one
// column update after the other, no pivoting.
std::int32_t plain_solve(const KMatrix& A, const KVector& B, KVector& W, int N) {
    const int m = N + 1;
    KMatrix w = A;
    for (int i = 0; i < m; ++i) W[i] = B[i];
    for (int k = 0; k < m - 1; ++k) {
        const float p = w(k, k);
        if (!std::isfinite(p) || std::fabs(p) <= 1.0e-6f) return 1;
        const float r = 1.0f / p;
        for (int j = k + 1; j < m; ++j) {
            const float f = w(j, k) * r;
            for (int q = j; q < m; ++q) w(q, j) = w(q, j) - w(q, k) * f;
            W[j] = W[j] - W[k] * f;
        }
    }
    const float last = w(m - 1, m - 1);
    if (!std::isfinite(last) || std::fabs(last) < 1.0e-6f) return 1;
    for (int q = m - 1; q >= 0; --q) {
        W[q] = W[q] / w(q, q);
        for (int j = 0; j < q; ++j) W[j] = W[j] - W[q] * w(q, j);
    }
    return 0;
}

void expect_same_solution(Engine& e, const KMatrix& A, const KVector& B, int N) {
    KVector fast{}, plain{};
    support::BoxRecorder boxes;
    const std::int32_t s = e.KSOLVE(A, B, fast, N);
    ASSERT_EQ(s, plain_solve(A, B, plain, N));
    if (s != 0) return;
    for (int i = 0; i <= N; ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(fast[i]), std::bit_cast<std::uint32_t>(plain[i]))
            << "N " << N << " W(" << i << ") " << fast[i] << " " << plain[i];
}

}  // namespace

// Kriging systems of every size (drift rows included) from points with
// many equal separations and coincident pairs, and plain symmetric
// matrices with zeros of both signs, tiny and huge entries and non-finite
// ones; the working copy keeps stale values of the larger systems before.
TEST(KrigingDifferential, SolveMatchesOneRowUpdateAfterTheOther) {
    std::mt19937 rng(2718);
    std::uniform_int_distribution<int> lattice(-3, 3);
    std::uniform_real_distribution<float> uni(-1.0f, 1.0f);
    Engine e = isotropic({{Spherical, 0.7f, 8.0f}, {Exponential, 0.3f, 3.0f}}, 0.05f);
    e.run.NUK = 1;
    for (int round = 0; round < 4; ++round) {
        for (int n = 33; n >= 1; --n) {
            SCOPED_TRACE(n);
            std::array<float, kMaxSamples + 1> X{}, Y{}, Z{}, U{};
            for (int i = 0; i < n; ++i) {
                X[i] = 2.0f * lattice(rng);
                Y[i] = 2.0f * lattice(rng);
                Z[i] = static_cast<float>(lattice(rng) % 2);
                U[i] = static_cast<float>(lattice(rng));
            }
            KMatrix A;
            KVector B{};
            e.KSETUP(X, Y, Z, U, 1, 1, 0, 0.5f, n, A, B, 0);
            expect_same_solution(e, A, B, n);
            if (n <= kMaxSamples) {
                e.KSETUP(X, Y, Z, U, 1, 1, 0, 0.5f, n, A, B, 1);
                expect_same_solution(e, A, B, n + 1);
            }
        }
    }
    const float special[] = {0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 1.0e30f, 1.0e-6f, 1.0f, -1.0f};
    for (int round = 0; round < 40; ++round) {
        const int m = 1 + round % kMaxSystem;
        KMatrix A;
        KVector B{};
        for (int j = 0; j < m; ++j) {
            B[j] = round % 5 == 0 ? special[static_cast<std::size_t>(j) % 8] : uni(rng);
            for (int i = j; i < m; ++i) {
                float v = uni(rng);
                if (i == j) v = v + (round % 3 == 0 ? 0.0f : 4.0f);
                if ((i + j + round) % 7 == 0) v = special[static_cast<std::size_t>(i * 3 + j + round) % 8];
                A(i, j) = A(j, i) = v;
            }
        }
        if (round % 10 == 9) A(m - 1, 0) = A(0, m - 1) = std::numeric_limits<float>::infinity();
        if (round % 10 == 8) B[0] = std::numeric_limits<float>::quiet_NaN();
        expect_same_solution(e, A, B, m - 1);
    }
}

// Every grid, with and without the log transform, with anisotropy sets,
// for points on grid points, at the block centre, on the block edge and far
// away, more points than a batch of the covariance loop.
TEST(KrigingDifferential, BlockCovariancesOfManyPointsArePbcovBitForBit) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> pos(-30.0f, 30.0f);
    for (int iacc = 1; iacc <= kMaxIacc; ++iacc)
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(iacc * 10 + variant);
            Engine e = isotropic({{Spherical, 0.6f, 25.0f}, {Gaussian, 0.3f, 9.0f}, {Linear, 0.1f, 0.0f}}, 0.1f,
                                 0.0f, iacc);
            if (variant == 2) {
                e.model.NUMANIS = 2;
                e.model.ANISO[1] = 2;
                e.model.AROT = {40.0f, -15.0f, 5.0f};
                e.model.AX[0] = {1.0f, 0.5f, 0.25f};
                e.model.AX[1] = {1.0f, 1.0f, 0.5f};
                prepare_model(e.model);
            }
            e.XSIZE = 12.0f;
            e.YSIZE = 8.0f;
            e.ZSIZE = 4.0f;
            e.run.log_transform = variant == 1;
            const float x0 = 6.0f, y0 = -4.0f, z0 = 2.0f;
            std::array<float, kMaxSystem> X{}, Y{}, Z{}, out{};
            const int n = kMaxSystem;
            for (int t = 0; t < n; ++t) X[t] = pos(rng), Y[t] = pos(rng), Z[t] = pos(rng) / 4.0f;
            const float gx = x0 - e.XSIZE / 2.0f + 0.5f * e.XSIZE / static_cast<float>(iacc + 1);
            const float gy = y0 - e.YSIZE / 2.0f + 0.5f * e.YSIZE / static_cast<float>(iacc + 1);
            X[0] = x0, Y[0] = y0, Z[0] = z0;                // the centre
            X[1] = gx, Y[1] = gy, Z[1] = z0;                // a grid point
            X[2] = x0 + e.XSIZE / 2.0f, Y[2] = y0, Z[2] = z0;  // the edge
            X[3] = 1.0e4f, Y[3] = -1.0e4f, Z[3] = 0.0f;     // beyond every range
            e.PBCOV_to(x0, y0, z0, X.data(), Y.data(), Z.data(), n, out.data());
            for (int t = 0; t < n; ++t) {
                const float want = e.PBCOV(x0, y0, z0, X[t], Y[t], Z[t]);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(out[t]), std::bit_cast<std::uint32_t>(want))
                    << t << ": " << out[t] << " " << want;
            }
        }
}
