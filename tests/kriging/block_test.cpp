// Block discretisation: PBCOV and BLKVAR against direct sums.
#include <gtest/gtest.h>

#include <cmath>

#include "support/kriging_builder.hpp"

using namespace kriging;
using kriging_test::cov_at;
using kriging_test::isotropic;

namespace {

// A 10 x 10 x 5 block with an isotropic two-structure model.
Engine block_engine(int iacc, bool log = false, float sill_scale = 1.0f) {
    Engine e = isotropic({{Spherical, 0.6f * sill_scale, 30.0f}, {Exponential, 0.4f * sill_scale, 12.0f}},
                         0.2f, 0.0f, iacc);
    e.XSIZE = 10.0f;
    e.YSIZE = 10.0f;
    e.ZSIZE = 5.0f;
    e.run.log_transform = log;
    return e;
}

// The grid of the block centred at (x0, y0, z0), computed in double.
template <class F>
void for_grid(const Engine& e, double x0, double y0, double z0, F f) {
    const int n = e.IACC + 1;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            f(x0 - e.XSIZE / 2.0 + (j - 0.5) * e.XSIZE / n, y0 - e.YSIZE / 2.0 + (i - 0.5) * e.YSIZE / n,
              z0);
}

}  // namespace

TEST(BlockCovariance, TwoByTwoGridAtQuarterOffsets) {
    Engine e = block_engine(1);
    // Every grid point lies sqrt(2.5^2 + 2.5^2) from the centre.
    EXPECT_NEAR(e.PBCOV(50, 50, 7, 50, 50, 7), cov_at(e, std::sqrt(12.5f)), 1e-6f);
    // A point on the grid: distances 0, 5, 5 and sqrt(50).
    const float expected =
        (cov_at(e, 0) + 2 * cov_at(e, 5) + cov_at(e, std::sqrt(50.0f))) / 4.0f;
    EXPECT_NEAR(e.PBCOV(50, 50, 7, 47.5f, 47.5f, 7), expected, 1e-6f);
    EXPECT_NEAR(e.BLKVAR(), expected, 1e-6f);
}

TEST(BlockCovariance, LevelSizeDoesNotMatterAtTheSameElevation) {
    Engine e = block_engine(3);
    const float p = e.PBCOV(0, 0, 12, 7, -3, 12);
    const float b = e.BLKVAR();
    e.ZSIZE = 40.0f;
    EXPECT_EQ(e.PBCOV(0, 0, 12, 7, -3, 12), p);
    EXPECT_EQ(e.BLKVAR(), b);
}

TEST(BlockCovariance, MatchesDirectSumsForEveryGrid) {
    for (int iacc = 1; iacc <= 5; ++iacc) {
        SCOPED_TRACE(iacc);
        Engine e = block_engine(iacc);
        double pb = 0.0;
        int count = 0;
        for_grid(e, 20, 30, 4, [&](double x, double y, double z) {
            pb += e.COVPP(float(x), float(y), float(z), 24, 26, 9);
            ++count;
        });
        EXPECT_NEAR(e.PBCOV(20, 30, 4, 24, 26, 9), pb / count, 2e-6);
        // The block variance is the mean over all ordered pairs of grid points.
        double bv = 0.0;
        int pairs = 0;
        for_grid(e, 5, 5, 2.5, [&](double x1, double y1, double z1) {
            for_grid(e, 5, 5, 2.5, [&](double x2, double y2, double z2) {
                bv += e.COVPP(float(x1), float(y1), float(z1), float(x2), float(y2), float(z2));
                ++pairs;
            });
        });
        EXPECT_EQ(pairs, (iacc + 1) * (iacc + 1) * (iacc + 1) * (iacc + 1));
        EXPECT_NEAR(e.BLKVAR(), bv / pairs, 2e-6);
    }
}

TEST(BlockCovariance, FarPointGivesTheLongRangeCovariance) {
    Engine plain = block_engine(2);
    EXPECT_EQ(plain.PBCOV(0, 0, 0, 5000, 0, 0), 0.0f);
    Engine logged = block_engine(2, true);
    EXPECT_NEAR(logged.PBCOV(0, 0, 0, 5000, 0, 0), 0.0f, 1e-6f);
    // With ZONEVAR the long-range covariance is S minus the sills.
    Engine z = isotropic({{Spherical, 1.0f, 10.0f}}, 0.5f, 4.0f, 2);
    z.run.log_transform = true;
    EXPECT_NEAR(z.PBCOV(0, 0, 0, 5000, 0, 0), 2.5f, 1e-6f);
}

TEST(BlockCovariance, LogTransformAveragesOnTheLognormalScale) {
    for (float scale : {0.3f, 1.0f, 4.0f}) {
        SCOPED_TRACE(scale);
        Engine e = block_engine(2, true, scale);
        double pb = 0.0;
        int count = 0;
        for_grid(e, 0, 0, 0, [&](double x, double y, double z) {
            pb += std::exp(double(e.COVPP(float(x), float(y), float(z), 3, 1, 0)));
            ++count;
        });
        EXPECT_NEAR(e.PBCOV(0, 0, 0, 3, 1, 0), std::log(pb / count), 2e-6 * scale);

        // Block variance: ln of the mean of exp(covariance) over all pairs,
        // which is also ln of the mean of exp(PBCOV) over the grid. It stays
        // positive even for a structured sill below 1.
        double bv = 0.0;
        int pairs = 0;
        for_grid(e, 5, 5, 2.5, [&](double x1, double y1, double z1) {
            for_grid(e, 5, 5, 2.5, [&](double x2, double y2, double z2) {
                bv += std::exp(double(
                    e.COVPP(float(x1), float(y1), float(z1), float(x2), float(y2), float(z2))));
                ++pairs;
            });
        });
        const float blkvar = e.BLKVAR();
        EXPECT_NEAR(blkvar, std::log(bv / pairs), 4e-6 * scale);
        EXPECT_GT(blkvar, 0.0f);
    }
}

TEST(BlockCovariance, PointKrigingUsesThePointVariance) {
    Engine e = block_engine(0, true);
    e.set_block_variance();
    EXPECT_EQ(e.run.block_variance, e.model.C0);
    Engine b = block_engine(1);
    b.set_block_variance();
    EXPECT_EQ(b.run.block_variance, b.BLKVAR());
}
