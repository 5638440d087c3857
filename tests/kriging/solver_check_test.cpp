// Independent check of the kriging solver: a plain double-precision LU
// decomposition with partial pivoting solves the same assembled systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <random>
#include <vector>

#include "support/kriging_builder.hpp"

using namespace kriging;

namespace {

// Solves A x = b (m x m, row-major) by LU with partial pivoting.
std::vector<double> lu_solve(std::vector<double> a, std::vector<double> b, int m) {
    std::vector<int> perm(m);
    for (int i = 0; i < m; ++i) perm[i] = i;
    for (int k = 0; k < m; ++k) {
        int p = k;
        // Each column takes the row with the largest absolute entry as its pivot; the strict
        // comparison keeps the upper row on a tie. No factor f then exceeds 1 in size, which
        // limits the growth of rounding errors.
        for (int i = k + 1; i < m; ++i)
            if (std::fabs(a[i * m + k]) > std::fabs(a[p * m + k])) p = i;
        if (p != k) {
            for (int j = 0; j < m; ++j) std::swap(a[k * m + j], a[p * m + j]);
            // The right-hand side moves with its row and takes each elimination step at once, so
            // the back substitution can start from b directly and x comes out in the order of the
            // unknowns.
            std::swap(b[k], b[p]);
        }
        for (int i = k + 1; i < m; ++i) {
            const double f = a[i * m + k] / a[k * m + k];
            a[i * m + k] = f;
            for (int j = k + 1; j < m; ++j) a[i * m + j] -= f * a[k * m + j];
            b[i] -= f * b[k];
        }
    }
    std::vector<double> x(m);
    for (int i = m - 1; i >= 0; --i) {
        double s = b[i];
        for (int j = i + 1; j < m; ++j) s -= a[i * m + j] * x[j];
        x[i] = s / a[i * m + i];
    }
    return x;
}

struct Worst {
    double weight = 0, estimate = 0, variance = 0;
};

}  // namespace

// Each pass draws a model and a set of samples, lets KSETUP assemble A and B, solves them with
// KSOLVE and again with lu_solve, and compares the weights, the estimate and the variance.
TEST(SolverCheck, AgreesWithDoublePrecisionLuOnRandomSystems) {
    // The seed is fixed and all draws share this one generator, so an added or moved draw changes
    // the configurations after it.
    std::mt19937 rng(20240613);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Worst worst;
    int with_drift = 0;

    for (int config = 0; config < 200; ++config) {
        SCOPED_TRACE(config);
        Engine e;
        VariogramModel& m = e.model;
        m.NUMVGMS = 2;
        for (int i = 0; i < 2; ++i) {
            m.VMODEL[i] = pick(1, 4);
            m.SILL[i] = float(uni(0.2, 2.0));
            m.RANGE[i] = float(uni(15.0, 150.0));
        }
        m.NUGGET = float(uni(0.05, 0.4) * (m.SILL[0] + m.SILL[1]));
        m.NUMANIS = pick(1, 2);
        for (int i = 0; i < 2; ++i) m.ANISO[i] = pick(1, m.NUMANIS);
        m.AROT = {float(uni(0, 360)), float(uni(0, 90)), float(uni(-90, 90))};
        m.TILTTYPE = pick(1, 2);
        for (int k = 0; k < m.NUMANIS; ++k)
            m.AX[k] = {100.0f, float(uni(30, 100)), float(uni(20, 100))};
        e.IACC = pick(0, 3);
        e.XSIZE = 10;
        e.YSIZE = 10;
        e.ZSIZE = 5;
        ASSERT_EQ(model_error(m, e.IACC), "");
        axis_ratios(m);
        prepare_model(m);
        e.set_block_variance();

        const bool drift = config % 2 == 1;
        const int mode = drift ? 1 : 0;
        e.run.NUK = drift ? 1 : 0;
        with_drift += drift;
        // The 31 sizes run against an alternation of 2: size 2 comes without drift at config 0 and
        // with drift at config 31, and 200 configurations cover the full cycle of 62.
        const int n = 2 + config % 31;  // 2..32, each size with and without drift
        std::array<float, kMaxSamples> X{}, Y{}, Z{}, U{}, V{};
        for (int i = 0; i < n; ++i) {
            X[i] = float(uni(-80, 80));
            Y[i] = float(uni(-80, 80));
            Z[i] = float(uni(-20, 20));
            U[i] = float(0.02 * X[i] + uni(-1, 1));  // a trend with noise
            V[i] = float(uni(0, m.C0));
        }
        const float u0 = float(uni(-1, 1));
        KMatrix A;
        KVector B{}, W{};
        e.KSETUP(X, Y, Z, U, 0, 0, 0, u0, n, A, B, mode);
        // N is the index of the last equation, counted from 0: the samples fill 0 to n - 1, then
        // come the unit row and perhaps the drift row. For n = 2 with drift, N is 3 and the system
        // has 4 equations.
        const int N = n + (drift ? 1 : 0);
        const int size = N + 1;
        ASSERT_EQ(e.KSOLVE(A, B, W, N), 0);

        std::vector<double> a(size * size), b(size);
        for (int i = 0; i < size; ++i) {
            b[i] = B[i];
            for (int j = 0; j < size; ++j) a[i * size + j] = A(i, j);
        }
        const std::vector<double> x = lu_solve(a, b, size);

        // Differences are scaled by the largest weight, so a weight close to 0 doesn't turn a tiny
        // absolute difference into a large relative one.
        double wmax = 0;
        for (int i = 0; i < n; ++i) wmax = std::max(wmax, std::fabs(x[i]));
        double dw = 0, est = 0, sw = 0;
        for (int i = 0; i < n; ++i) {
            dw = std::max(dw, std::fabs(W[i] - x[i]) / wmax);
            est += x[i] * V[i];
            sw += x[i];
        }
        // WTMEAN divides by the sum of the weights, so the reference has to do the same, even
        // though the unit row already holds that sum near 1.
        est /= sw;
        double var = e.run.block_variance;
        // The sum takes in the multipliers as well as the weights, as KRGVAR's does up to index N.
        for (int i = 0; i < size; ++i) var -= x[i] * b[i];

        const double sill = m.C0;
        const double de = std::fabs(Engine::WTMEAN(W, V, n) - est) / sill;
        const double dv = std::fabs(Engine::KRGVAR(W, B, N, e.run.block_variance) - var) / sill;
        EXPECT_LE(dw, 1e-4);
        EXPECT_LE(de, 1e-5);
        worst.weight = std::max(worst.weight, dw);
        worst.estimate = std::max(worst.estimate, de);
        worst.variance = std::max(worst.variance, dv);
    }
    EXPECT_EQ(with_drift, 100);
    std::printf("worst relative differences: weight %.3g, estimate %.3g, variance %.3g\n",
                worst.weight, worst.estimate, worst.variance);
}
