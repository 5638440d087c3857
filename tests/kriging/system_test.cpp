// Kriging system: analytic solutions, the singular-system rule and the sums
// formed from a solution.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/box_recorder.hpp"
#include "support/kriging_builder.hpp"

using namespace kriging;
using kriging_test::cov_at;
using kriging_test::isotropic;

namespace {

// Checks the kriging system in three stages: the matrix and right-hand side that KSETUP builds,
// the status and weights that KSOLVE returns, and the sums formed from those weights. A typical
// test fills a Samples, whose unset coordinates stay 0, calls KSETUP and passes A and B to the
// solve helper, which also collects the error boxes. KSOLVE's last argument is the index of the
// last equation, so n samples pass n without drift and n + 1 with it. Small layouts have expected
// numbers that can be worked out by hand; elsewhere entries are compared with the engine's own
// covariance functions.
struct Samples {
    std::array<float, kMaxSamples> X{}, Y{}, Z{}, U{}, V{};
};

// Solves and returns the status; `box` receives the texts of the error
// boxes shown.
std::int32_t solve(Engine& e, const KMatrix& A, const KVector& B, KVector& W, int N,
                   std::vector<std::string>* box = nullptr) {
    support::BoxRecorder boxes;
    const std::int32_t status = e.KSOLVE(A, B, W, N);
    if (box) *box = boxes.errors();
    return status;
}

}  // namespace

TEST(KrigingSystem, OneSample) {
    Engine e = isotropic({{Spherical, 1.0f, 100.0f}}, 0.2f);
    Samples s;
    s.X[0] = 50;
    KMatrix A;
    KVector B{}, W{};
    e.KSETUP(s.X, s.Y, s.Z, s.U, 0, 0, 0, 0, 1, A, B, 0);
    EXPECT_FLOAT_EQ(B[0], 0.3125f);
    ASSERT_EQ(solve(e, A, B, W, 1), 0);
    EXPECT_FLOAT_EQ(W[0], 1.0f);
    EXPECT_FLOAT_EQ(W[1], -0.8875f);
    EXPECT_FLOAT_EQ(Engine::KRGVAR(W, B, 1, e.run.block_variance), 1.775f);
}

// The samples lie 100 apart, exactly the range, so their covariance is 0. Symmetry gives weights
// of 0.5, the multiplier is 0.3125 - 0.6 = -0.2875, and the variance is 1.2 - (0.3125 - 0.2875) =
// 1.175.
TEST(KrigingSystem, TwoSymmetricSamples) {
    Engine e = isotropic({{Spherical, 1.0f, 100.0f}}, 0.2f);
    Samples s;
    s.X[0] = -50;
    s.X[1] = 50;
    KMatrix A;
    KVector B{}, W{};
    e.KSETUP(s.X, s.Y, s.Z, s.U, 0, 0, 0, 0, 2, A, B, 0);
    EXPECT_EQ(A(0, 1), 0.0f);
    ASSERT_EQ(solve(e, A, B, W, 2), 0);
    EXPECT_FLOAT_EQ(W[0], 0.5f);
    EXPECT_FLOAT_EQ(W[1], 0.5f);
    EXPECT_FLOAT_EQ(W[2], -0.2875f);
    EXPECT_FLOAT_EQ(Engine::KRGVAR(W, B, 2, e.run.block_variance), 1.175f);
}

TEST(KrigingSystem, PureNuggetGivesEqualWeights) {
    // A structure of sill 0 leaves the nugget alone.
    Engine e = isotropic({{Spherical, 0.0f, 10.0f}}, 1.0f);
    for (int n : {1, 2, 3, 7, 16, 33}) {  // 33 samples fill the whole matrix
        SCOPED_TRACE(n);
        KMatrix A;
        KVector B{}, W{};
        std::array<float, 33> X{}, Y{}, Z{}, U{};
        for (int i = 0; i < n; ++i) {
            X[i] = 3.0f * i;
            Y[i] = 7.0f * (i % 5);
        }
        // The target lies away from the samples, whose Y never exceeds 28, so the sample part of B
        // is 0 and that of A is the unit matrix. For n = 2 the weights are 0.5, the multiplier is
        // -0.5 and the variance is 1 + 0.5.
        e.KSETUP(X, Y, Z, U, 40, 40, 0, 0, n, A, B, 0);
        ASSERT_EQ(solve(e, A, B, W, n), 0);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(W[i], 1.0f / n, 1e-6f);
        EXPECT_NEAR(Engine::KRGVAR(W, B, n, e.run.block_variance), 1.0f + 1.0f / n, 1e-6f);
    }
}

TEST(KrigingSystem, LayoutOfTheSystem) {
    Engine e = isotropic({{Spherical, 1.0f, 100.0f}}, 0.2f);
    e.run.NUK = 1;
    Samples s;
    const int n = 3;
    for (int i = 0; i < n; ++i) {
        s.X[i] = 10.0f * i;
        s.Y[i] = 5.0f - i;
        s.U[i] = 1.0f + i * i;
    }
    KMatrix A;
    KVector B, W{};
    // The covariances and drift values here stay far below 77, so an entry that still holds 77 was
    // not written by KSETUP.
    A.a.fill(77.0f);
    B.fill(77.0f);
    e.KSETUP(s.X, s.Y, s.Z, s.U, 4, 4, 0, 2.5f, n, A, B, 1);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(A(i, i), e.model.C0);
        EXPECT_EQ(A(i, n), 1.0f);
        EXPECT_EQ(A(n, i), 1.0f);
        EXPECT_EQ(A(i, n + 1), s.U[i]);
        EXPECT_EQ(A(n + 1, i), s.U[i]);
        EXPECT_EQ(B[i], e.COVPP(4, 4, 0, s.X[i], s.Y[i], s.Z[i]));
        for (int j = 0; j < n; ++j)
            if (i != j) {
                EXPECT_EQ(A(i, j), e.COVPP(s.X[j], s.Y[j], s.Z[j], s.X[i], s.Y[i], s.Z[i]));
                EXPECT_EQ(A(i, j), A(j, i));
            }
    }
    EXPECT_EQ(A(n, n), 0.0f);
    EXPECT_EQ(A(n, n + 1), 0.0f);
    EXPECT_EQ(A(n + 1, n), 0.0f);
    EXPECT_EQ(A(n + 1, n + 1), 0.0f);
    EXPECT_EQ(B[n], 1.0f);
    EXPECT_EQ(B[n + 1], 2.5f);
    // Nothing outside the leading 5 x 5 part is touched.
    for (int j = 0; j < kMaxSystem; ++j)
        for (int i = 0; i < kMaxSystem; ++i)
            if (i > n + 1 || j > n + 1) {
                ASSERT_EQ(A(i, j), 77.0f) << i << "," << j;
            }
    for (int i = n + 2; i < kMaxSystem; ++i) EXPECT_EQ(B[i], 77.0f);

    // The drift holds: the weights reproduce the target's U.K. value.
    const KMatrix A0 = A;
    const KVector B0 = B;
    ASSERT_EQ(solve(e, A, B, W, n + 1), 0);
    float sw = 0, swu = 0;
    for (int i = 0; i < n; ++i) {
        sw += W[i];
        swu += W[i] * s.U[i];
    }
    EXPECT_NEAR(sw, 1.0f, 1e-5f);
    EXPECT_NEAR(swu, 2.5f, 1e-5f);
    EXPECT_EQ(A.a, A0.a);  // KSOLVE works on copies
    EXPECT_EQ(B, B0);

    // Without a drift count in the run, mode 1 builds no drift row.
    e.run.NUK = 0;
    // The marker goes back in first, since the earlier build left a real drift value in row n + 1.
    A.a.fill(77.0f);
    e.KSETUP(s.X, s.Y, s.Z, s.U, 4, 4, 0, 2.5f, n, A, B, 1);
    EXPECT_EQ(A(n + 1, 0), 77.0f);
}

TEST(KrigingSystem, BlockRightHandSideAndSubstitution) {
    Engine e = isotropic({{Spherical, 1.0f, 100.0f}}, 0.2f, 0.0f, 2);
    e.XSIZE = 10;
    e.YSIZE = 10;
    e.ZSIZE = 5;
    Samples s;
    s.X[0] = 12;
    s.Y[1] = -20;
    s.U[0] = 3;
    s.U[1] = 40;
    KMatrix A;
    KVector B{};
    e.KSETUP(s.X, s.Y, s.Z, s.U, 1, 2, 3, 9, 2, A, B, 0);
    EXPECT_EQ(B[0], e.PBCOV(1, 2, 3, 12, 0, 0));
    EXPECT_EQ(B[1], e.PBCOV(1, 2, 3, 0, -20, 0));
    // Substitution: every entry, the right-hand side included, uses the
    // substituted distance; the right-hand side is a point covariance.
    e.IACC = 0;
    e.KSETUP(s.X, s.Y, s.Z, s.U, 1, 2, 3, 9, 2, A, B, 4);
    // Mode 4 hands the U values, 3 and 40 for the samples and 9 for the target, to COVPPZ beside
    // the coordinates.
    EXPECT_EQ(A(0, 1), e.COVPPZ(0, -20, 0, 40, 12, 0, 0, 3, 4));
    EXPECT_EQ(B[0], e.COVPPZ(1, 2, 3, 9, 12, 0, 0, 3, 4));
    EXPECT_NE(B[0], e.COVPP(1, 2, 3, 12, 0, 0));
}

// Two samples at one place give two equal rows, and elimination leaves a pivot of 0. With the
// nugget the diagonal stands above the entry beside it, so the rows differ and symmetry splits the
// weight evenly.
TEST(KrigingSystem, CoincidentSamplesWithoutNuggetAreSingular) {
    for (float nugget : {0.0f, 0.5f}) {
        SCOPED_TRACE(nugget);
        Engine e = isotropic({{Spherical, 1.0f, 100.0f}}, nugget);
        Samples s;
        s.X[0] = s.X[1] = 20;
        KMatrix A;
        KVector B{}, W{};
        e.KSETUP(s.X, s.Y, s.Z, s.U, 0, 0, 0, 0, 2, A, B, 0);
        std::vector<std::string> box;
        const std::int32_t status = solve(e, A, B, W, 2, &box);
        if (nugget == 0.0f) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(box, std::vector<std::string>{kSingularMessage});
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(box.empty());
            EXPECT_FLOAT_EQ(W[0], 0.5f);
        }
    }
}

// The drift row repeats the unit row when both samples have U = 1. The samples lie 500 apart,
// beyond the range, so the covariance part is diagonal and the repeated row alone makes the system
// singular.
TEST(KrigingSystem, ConstantDriftIsSingular) {
    Engine e = isotropic({{Spherical, 1.0f, 100.0f}}, 0.0f);
    e.run.NUK = 1;
    Samples s;
    s.X[1] = 500;
    s.U[0] = s.U[1] = 1;
    KMatrix A;
    KVector B{}, W{};
    e.KSETUP(s.X, s.Y, s.Z, s.U, 250, 0, 0, 1, 2, A, B, 1);
    EXPECT_EQ(solve(e, A, B, W, 3), 1);
}

TEST(KrigingSystem, PivotThreshold) {
    const float at = 1.0e-6f;
    const float above = std::nextafter(at, 1.0f);
    const float below = std::nextafter(at, 0.0f);
    struct Case {
        const char* what;
        int N;
        float a11, a22;  // a21 = 0, so the pivots stay as given
        std::int32_t status;
    };
    // An inner pivot fails at 1e-6 and below, while the last pivot fails only when its size is
    // below 1e-6: -1e-6 passes there but fails as an inner one. With N = 0 the sole pivot counts
    // as the last.
    const Case cases[] = {
        {"inner pivot exactly 1e-6", 1, at, 1.0f, 1},
        {"inner pivot just above", 1, above, 1.0f, 0},
        {"last pivot exactly 1e-6", 1, 1.0f, at, 0},
        {"last pivot just below", 1, 1.0f, below, 1},
        {"single equation exactly 1e-6", 0, at, 0.0f, 0},
        {"single equation just below", 0, below, 0.0f, 1},
        {"negative inner pivot", 1, -at, 1.0f, 1},
        {"negative last pivot", 1, 1.0f, -at, 0},
    };
    Engine e = isotropic({{Spherical, 1.0f, 100.0f}}, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KMatrix A;
        A.a.fill(123.0f);  // stale entries beyond the system
        A(0, 0) = c.a11;
        A(1, 0) = A(0, 1) = 0.0f;
        A(1, 1) = c.a22;
        KVector B{}, W{};
        B[0] = 2e-6f;
        B[1] = 3e-6f;
        std::vector<std::string> box;
        ASSERT_EQ(solve(e, A, B, W, c.N, &box), c.status);
        EXPECT_EQ(box.size(), std::size_t(c.status));  // one box per singular system
        if (c.status == 0) {
            EXPECT_FLOAT_EQ(W[0], 2e-6f / c.a11);
        }
    }
}

TEST(KrigingSystem, NonFinitePivotIsSingular) {
    Engine e = isotropic({{Spherical, 1.0f, 100.0f}}, 0.0f);
    // NaN makes every ordered comparison false and infinity lies above any threshold, so a plain
    // test for a pivot that is too small would accept both.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        for (int where : {0, 1}) {
            SCOPED_TRACE(where);
            KMatrix A;
            A(0, 0) = A(1, 1) = 1.0f;
            A(0, 1) = A(1, 0) = 0.0f;
            (where == 0 ? A(0, 0) : A(1, 1)) = bad;
            KVector B{1.0f, 1.0f}, W{};
            EXPECT_EQ(solve(e, A, B, W, 1), 1);
        }
    }
}

// The sum of products is divided by the sum of the weights used: (2 + 6) / 4 = 2, and with one
// sample 0.25 * 4 / 0.25 = 4, the sample's own value.
TEST(KrigingSystem, WeightedMean) {
    std::array<float, 2> w{2, 2}, v{1, 3};
    EXPECT_EQ(Engine::WTMEAN(w, v, 2), 2.0f);
    std::array<float, 3> w3{0.25f, 0.5f, 0.25f}, v3{4, 8, 2};
    EXPECT_EQ(Engine::WTMEAN(w3, v3, 3), 5.5f);
    EXPECT_EQ(Engine::WTMEAN(w3, v3, 1), 4.0f);
}

// KRGVAR's third argument is the last index included: -1 subtracts nothing, and 0 subtracts the
// single product 5 * 5.
TEST(KrigingSystem, KrigingVarianceOfNoEquation) {
    KVector W{}, B{};
    W[0] = 5;
    B[0] = 5;
    EXPECT_EQ(Engine::KRGVAR(W, B, -1, 3.5f), 3.5f);
    EXPECT_EQ(Engine::KRGVAR(W, B, 0, 3.5f), 3.5f - 25.0f);
}

TEST(KrigingSystem, EstimationVarianceOfKrigingWeightsIsTheKrigingVariance) {
    for (int iacc : {0, 1, 3}) {
        SCOPED_TRACE(iacc);
        Engine e = isotropic({{Spherical, 1.5f, 60.0f}, {Gaussian, 0.5f, 20.0f}}, 0.3f, 0.0f, iacc);
        e.XSIZE = 10;
        e.YSIZE = 8;
        e.ZSIZE = 5;
        e.set_block_variance();
        Samples s;
        const float xs[] = {-12, 3, 20, 7, -4, 15};
        const float ys[] = {5, -18, 2, 11, -6, 9};
        const int n = 6;
        for (int i = 0; i < n; ++i) {
            s.X[i] = xs[i];
            s.Y[i] = ys[i];
            s.Z[i] = float(i % 3);
        }
        KMatrix A;
        KVector B{}, W{};
        e.KSETUP(s.X, s.Y, s.Z, s.U, 0, 0, 0, 0, n, A, B, 0);
        ASSERT_EQ(solve(e, A, B, W, n), 0);
        const float kv = Engine::KRGVAR(W, B, n, e.run.block_variance);
        // For weights that solve the system, block variance - 2 w.B + w.A.w reduces to the kriging
        // variance. With the numbers of TwoSymmetricSamples that is 1.2 - 0.625 + 0.6 = 1.175, the
        // value expected there.
        EXPECT_NEAR(e.WTERR(W, B, n, e.run.block_variance, A), kv, 2e-6f);
        // Equal weights are worse than the kriging weights.
        std::array<float, n> eq;
        eq.fill(1.0f / n);
        EXPECT_GT(e.WTERR(eq, B, n, e.run.block_variance, A), kv);
    }
}

TEST(KrigingSystem, LognormalBackTransform) {
    Engine e = isotropic({{Spherical, 1.0f, 100.0f}}, 0.2f);
    e.run.log_transform = true;
    e.run.log_constant = 0.5f;
    KMatrix A;
    A(0, 1) = 0.3f;
    A(1, 0) = -9.0f;  // the lower triangle is not read
    std::array<float, 3> W{0.7f, 0.3f, -0.1f}, V{1.0f, 2.0f, 0.0f};
    // One weight of 1: the quadratic form is C0.
    std::array<float, 1> one{1.0f}, v1{1.5f};
    EXPECT_FLOAT_EQ(e.KWTVAR(one, v1, 1, 1, A), std::exp(1.5f) - 0.5f);
    // The squares give 1.2 * 0.58 = 0.696 and the doubled cross term 0.126, so Q = 0.822. The mean
    // is 0.7 * 1 + 0.3 * 2 = 1.3, and the result is exp(1.3 + 0.189) - 0.5; the third weight,
    // -0.1, doesn't enter.
    const float Q = 1.2f * (0.49f + 0.09f) + 2.0f * 0.7f * 0.3f * 0.3f;
    EXPECT_FLOAT_EQ(e.KWTVAR(W, V, 2, 2, A), std::exp(1.3f + (1.2f - Q) / 2.0f) - 0.5f);
}
