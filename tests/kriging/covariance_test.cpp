// Covariance model: analytic values of COVPP and COVPPZ, derived values and
// the start-up checks of the model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "support/kriging_builder.hpp"

using namespace kriging;
using kriging_test::cov_at;
using kriging_test::isotropic;
using kriging_test::set_structures;

namespace {

const float kOneMinusInvE = 1.0f - std::exp(-1.0f);

}  // namespace

TEST(Covariance, ZeroSeparationGivesStructuredSillForEveryType) {
    for (int type = 1; type <= 4; ++type) {
        SCOPED_TRACE(type);
        Engine e = isotropic({{type, 2.5f, 40.0f}, {1, 1.5f, 200.0f}}, 0.7f);
        EXPECT_FLOAT_EQ(e.model.S, 4.0f);
        EXPECT_FLOAT_EQ(e.model.C0, 4.7f);
        EXPECT_EQ(e.COVPP(3, -4, 5, 3, -4, 5), 4.0f);  // no nugget
    }
}

TEST(Covariance, StructureValueAtItsRange) {
    struct Case {
        int type;
        float fraction_at_range;  // of the sill
    };
    const Case cases[] = {{Spherical, 1.0f}, {Linear, 1.0f}, {Exponential, kOneMinusInvE},
                          {Gaussian, kOneMinusInvE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Engine e = isotropic({{c.type, 3.0f, 100.0f}}, 0.0f);
        EXPECT_NEAR(cov_at(e, 100.0f), 3.0f - 3.0f * c.fraction_at_range, 1e-6f);
        // Spherical and linear stay at the sill beyond the range; the other
        // two approach it only gradually.
        if (c.type <= Linear) {
            EXPECT_EQ(cov_at(e, 250.0f), 0.0f);
            EXPECT_GT(cov_at(e, 99.0f), 0.0f);
        } else {
            EXPECT_GT(cov_at(e, 250.0f), 0.0f);
        }
    }
}

TEST(Covariance, MidRangeValues) {
    // Spherical at h = a/2: 1.5 * 0.5 - 0.5 * 0.125 = 0.6875 of the sill.
    EXPECT_NEAR(cov_at(isotropic({{Spherical, 1.0f, 100.0f}}, 0.0f), 50.0f), 0.3125f, 1e-6f);
    EXPECT_NEAR(cov_at(isotropic({{Linear, 2.0f, 100.0f}}, 0.0f), 25.0f), 1.5f, 1e-6f);
    EXPECT_NEAR(cov_at(isotropic({{Gaussian, 1.0f, 100.0f}}, 0.0f), 50.0f),
                std::exp(-0.25f), 1e-6f);
    // The exponential has no factor 3 in its range.
    EXPECT_NEAR(cov_at(isotropic({{Exponential, 1.0f, 100.0f}}, 0.0f), 300.0f),
                std::exp(-3.0f), 1e-6f);
}

TEST(Covariance, RangeZeroGivesFullSillAtEverySeparation) {
    for (int type = 1; type <= 4; ++type) {
        SCOPED_TRACE(type);
        Engine e = isotropic({{type, 2.0f, 0.0f}, {Spherical, 1.0f, 100.0f}}, 0.5f);
        const float at0 = cov_at(e, 0.0f);
        EXPECT_TRUE(std::isfinite(at0));
        EXPECT_FLOAT_EQ(at0, 1.0f);  // S 3 minus the range-0 structure's full sill 2
        EXPECT_NEAR(cov_at(e, 50.0f), 0.3125f, 1e-6f);
    }
}

TEST(Covariance, ZonevarStandsForNuggetPlusSills) {
    Engine e = isotropic({{Spherical, 5.0f, 100.0f}}, 2.0f, 10.0f);
    EXPECT_FLOAT_EQ(e.model.S, 8.0f);
    EXPECT_FLOAT_EQ(e.model.C0, 10.0f);
    EXPECT_FLOAT_EQ(cov_at(e, 0.0f), 8.0f);
    EXPECT_FLOAT_EQ(cov_at(e, 100.0f), 3.0f);
    EXPECT_FLOAT_EQ(cov_at(e, 1000.0f), 3.0f);
}

namespace {

// Linear structure of sill 100 and range 1000 on set `set`: the covariance is
// 100 - h / 10 for h below the range, h the set distance.
Engine anisotropic(int numanis, std::array<float, 3> arot, int tilttype,
                   std::initializer_list<kriging_test::Structure> s,
                   std::array<std::array<float, 3>, 2> axes) {
    Engine e;
    set_structures(e.model, s);
    e.model.NUMANIS = numanis;
    e.model.AROT = arot;
    e.model.TILTTYPE = tilttype;
    e.model.AX[0] = axes[0];
    e.model.AX[1] = axes[1];
    EXPECT_EQ(model_error(e.model, 0), "");
    axis_ratios(e.model);
    prepare_model(e.model);
    return e;
}

float set_distance(const Engine& e, float dx, float dy, float dz) {
    return (100.0f - e.COVPP(0, 0, 0, dx, dy, dz)) * 10.0f;
}

}  // namespace

TEST(Covariance, AnisotropyRatiosAlongTheAxes) {
    // Axes 200, 100, 50 give the ratios 1, 0.5, 0.25; azimuth 90 turns the
    // major axis to X, the second to -Y.
    for (int tilttype : {1, 2}) {
        SCOPED_TRACE(tilttype);
        Engine e = anisotropic(1, {90, 0, 0}, tilttype, {{Linear, 100, 1000}},
                               {{{200, 100, 50}, {1, 1, 1}}});
        EXPECT_FLOAT_EQ(e.model.AX[0][0], 1.0f);
        EXPECT_FLOAT_EQ(e.model.AX[0][1], 0.5f);
        EXPECT_FLOAT_EQ(e.model.AX[0][2], 0.25f);
        EXPECT_NEAR(set_distance(e, 10, 0, 0), 10.0f, 1e-3f);
        EXPECT_NEAR(set_distance(e, 0, 10, 0), 20.0f, 1e-3f);
        EXPECT_NEAR(set_distance(e, 0, 0, 10), 40.0f, 1e-3f);
    }
}

TEST(Covariance, DipAndTiltTurnTheAxes) {
    // Azimuth 0, dip 90: the major axis points straight down; the third axis
    // lies along -Y, the second along X.
    Engine e = anisotropic(1, {0, 90, 0}, 1, {{Linear, 100, 1000}}, {{{200, 100, 50}, {1, 1, 1}}});
    EXPECT_NEAR(set_distance(e, 0, 0, 10), 10.0f, 1e-3f);
    EXPECT_NEAR(set_distance(e, 10, 0, 0), 20.0f, 1e-3f);
    EXPECT_NEAR(set_distance(e, 0, 10, 0), 40.0f, 1e-3f);
    // A tilt of 90 about the major axis (azimuth 0, no dip): the second axis
    // becomes vertical and the third horizontal.
    Engine t = anisotropic(1, {0, 0, 90}, 1, {{Linear, 100, 1000}}, {{{200, 100, 50}, {1, 1, 1}}});
    EXPECT_NEAR(set_distance(t, 0, 10, 0), 10.0f, 1e-3f);
    EXPECT_NEAR(set_distance(t, 0, 0, 10), 20.0f, 1e-3f);
    EXPECT_NEAR(set_distance(t, 10, 0, 0), 40.0f, 1e-3f);
}

TEST(Covariance, EachStructureMeasuresInItsOwnSet) {
    // Set 1 stretched along Y (azimuth 0), set 2 isotropic; structure 1 in
    // set 2, structure 2 in set 1.
    Engine e = anisotropic(2, {0, 0, 0}, 1, {{Linear, 50, 1000, 2}, {Linear, 50, 1000, 1}},
                           {{{100, 25, 25}, {10, 10, 10}}});
    // 10 along X: set 1 distance 40, set 2 distance 10.
    const float expected = 100.0f - 50.0f * 10.0f / 1000.0f - 50.0f * 40.0f / 1000.0f;
    EXPECT_NEAR(e.COVPP(0, 0, 0, 10, 0, 0), expected, 1e-5f);
}

TEST(Covariance, UnitRatiosMatchTheIsotropicModel) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ang(0.0f, 90.0f), pos(-80.0f, 80.0f);
    Engine iso = isotropic({{Spherical, 2, 120}, {Exponential, 1, 60}}, 0.3f);
    for (int t = 0; t < 20; ++t) {
        Engine e = anisotropic(1, {4 * ang(rng), ang(rng), ang(rng) - 45}, 1 + t % 2,
                               {{Spherical, 2, 120}, {Exponential, 1, 60}},
                               {{{30, 30, 30}, {1, 1, 1}}});
        const float x = pos(rng), y = pos(rng), z = pos(rng);
        EXPECT_NEAR(e.COVPP(1, 2, 3, x, y, z), iso.COVPP(1, 2, 3, x, y, z), 1e-5f);
    }
}

TEST(Covariance, SubstitutionWithoutSets) {
    Engine e = isotropic({{Spherical, 1.0f, 100.0f}}, 0.1f);
    for (int mode : {0, 1, 7}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(e.COVPPZ(1, 2, 3, 5, 40, -20, 9, 80, mode), e.COVPP(1, 2, 3, 40, -20, 9));
    }
    // Same coordinates, mode 4: the distance is |uk2 - uk1|.
    EXPECT_EQ(e.COVPPZ(5, 5, 5, 10, 5, 5, 5, 60, 4), cov_at(e, 50.0f));
    // The value difference replaces the named axis, the others stay.
    EXPECT_NEAR(e.COVPPZ(0, 0, 0, 0, 30, 99, 40, 0, 3), cov_at(e, 50.0f), 1e-6f);
    EXPECT_NEAR(e.COVPPZ(0, 0, 0, 30, 99, 0, 40, 0, 2), cov_at(e, 50.0f), 1e-6f);
}

TEST(Covariance, SubstitutionInTheAnisotropyFrame) {
    // Azimuth 0 with ratios 1, 0.5, 0.25: X is the second axis, Y the major
    // one, Z the third. The value difference of 10 stands in for a distance
    // along the named axis, scaled by that axis's ratio in set 1.
    Engine e = anisotropic(2, {0, 0, 0}, 1, {{Linear, 100, 1000, 1}},
                           {{{200, 100, 50}, {1, 1, 1}}});
    auto dist = [&](float dx, float dy, float dz, int mode) {
        return (100.0f - e.COVPPZ(0, 0, 0, 0, dx, dy, dz, 10.0f, mode)) * 10.0f;
    };
    EXPECT_NEAR(dist(0, 0, 0, 2), 20.0f, 1e-3f);
    EXPECT_NEAR(dist(0, 0, 0, 3), 10.0f, 1e-3f);
    EXPECT_NEAR(dist(0, 0, 0, 4), 40.0f, 1e-3f);
    // 3 along X (6 in the frame) is replaced, 3 along Y kept.
    EXPECT_NEAR(dist(3, 3, 0, 2), std::sqrt(400.0f + 9.0f), 1e-3f);
    // Set 2 (isotropic) still divides by the ratios of set 1.
    Engine e2 = anisotropic(2, {0, 0, 0}, 1, {{Linear, 100, 1000, 2}},
                            {{{200, 100, 50}, {1, 1, 1}}});
    EXPECT_NEAR((100.0f - e2.COVPPZ(0, 0, 0, 0, 0, 0, 0, 10.0f, 4)) * 10.0f, 40.0f, 1e-3f);
}

TEST(Covariance, AxisRatiosWithoutSetsResetSetOneAndAngles) {
    VariogramModel m;
    m.NUMANIS = 0;
    m.AX[0] = {300, 20, 10};
    m.AROT = {45, 10, 5};
    axis_ratios(m);
    EXPECT_EQ(m.AX[0], (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(m.AROT, (std::array<float, 3>{0, 0, 0}));
}

TEST(Covariance, ModelChecksAtStartUp) {
    auto base = [] {
        VariogramModel m;
        set_structures(m, {{Spherical, 1, 100, 1}, {Gaussian, 1, 50, 2}});
        m.NUMANIS = 2;
        m.AX[0] = {100, 50, 20};
        m.AX[1] = {10, 10, 10};
        return m;
    };
    EXPECT_EQ(model_error(base(), 0), "");
    EXPECT_EQ(model_error(base(), 5), "");

    struct Case {
        const char* what;
        void (*change)(VariogramModel&, int&);
        const char* message;
    };
    const Case cases[] = {
        {"no structure", [](VariogramModel& m, int&) { m.NUMVGMS = 0; },
         "ERROR: Number of variogram structures must be 1 to 10"},
        {"11 structures", [](VariogramModel& m, int&) { m.NUMVGMS = 11; },
         "ERROR: Number of variogram structures must be 1 to 10"},
        {"6 sets", [](VariogramModel& m, int&) { m.NUMANIS = 6; },
         "ERROR: Number of anisotropy sets must be 0 to 5"},
        {"type 5", [](VariogramModel& m, int&) { m.VMODEL[1] = 5; },
         "ERROR: Variogram model type of structure 2 must be 1 to 4"},
        {"set above NUMANIS", [](VariogramModel& m, int&) { m.ANISO[1] = 3; },
         "ERROR: Anisotropy set of structure 2 must be 1 to 2"},
        {"set 2 without sets", [](VariogramModel& m, int&) { m.NUMANIS = 0; },
         "ERROR: Anisotropy set of structure 2 must be 1 to 1"},
        {"set 0", [](VariogramModel& m, int&) { m.ANISO[0] = 0; },
         "ERROR: Anisotropy set of structure 1 must be 1 to 2"},
        {"zero axis", [](VariogramModel& m, int&) { m.AX[1][2] = 0; },
         "ERROR: Axis lengths of anisotropy set 2 must be greater than 0"},
        {"zero major axis", [](VariogramModel& m, int&) { m.AX[0][0] = 0; },
         "ERROR: Axis lengths of anisotropy set 1 must be greater than 0"},
        {"IACC 6", [](VariogramModel&, int& iacc) { iacc = 6; }, "ERROR: IACC must be 0 to 5"},
        {"IACC -1", [](VariogramModel&, int& iacc) { iacc = -1; }, "ERROR: IACC must be 0 to 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VariogramModel m = base();
        int iacc = 2;
        c.change(m, iacc);
        EXPECT_EQ(model_error(m, iacc), c.message);
    }
    // Slots beyond NUMVGMS and sets beyond NUMANIS are not looked at; without
    // sets the axes are not used.
    VariogramModel m = base();
    m.VMODEL[5] = 0;
    m.ANISO[5] = 9;
    m.AX[3] = {0, 0, 0};
    EXPECT_EQ(model_error(m, 0), "");
    m.NUMANIS = 0;
    m.ANISO[1] = 1;
    m.AX[0] = {0, 0, 0};
    EXPECT_EQ(model_error(m, 0), "");
}

// The covariances of one point with many, side by side, are COVPP's bit for
// bit: every type, ranges of 0 and beyond the separations, with and
// without anisotropy sets, points at the same place and far away.
TEST(Covariance, ManyAtOnceAreCovppBitForBit) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-150.0f, 150.0f);
    std::vector<Engine> engines;
    for (int type = 1; type <= 4; ++type) {
        engines.push_back(isotropic({{type, 2, 90}, {1 + type % 4, 1, 0}, {Gaussian, 0.5f, 300}}, 0.2f));
        engines.push_back(anisotropic(2, {35, 10, -20}, 1, {{type, 2, 90, 1}, {Exponential, 1, 40, 2}},
                                      {{{100, 60, 20}, {50, 50, 25}}}));
    }
    for (const Engine& e : engines) {
        std::vector<float> X(45), Y(45), Z(45), out(45);
        for (std::size_t t = 0; t < X.size(); ++t) X[t] = pos(rng), Y[t] = pos(rng), Z[t] = pos(rng);
        X[3] = 5, Y[3] = -7, Z[3] = 9;  // the point itself
        e.COVPP_to(5, -7, 9, X.data(), Y.data(), Z.data(), static_cast<int>(X.size()), out.data());
        for (std::size_t t = 0; t < X.size(); ++t) {
            const float want = e.COVPP(X[t], Y[t], Z[t], 5, -7, 9);
            EXPECT_EQ(std::memcmp(&out[t], &want, sizeof(float)), 0) << t << ": " << out[t] << " " << want;
        }
    }
}
