// The nested model, the log-to-relative conversion and the axis scales of
// the display programs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "variogram/model.hpp"

namespace {

using variogram::GAMVAL;
using variogram::NestedModel;

NestedModel model(std::vector<std::tuple<int, float, float>> s, float nugget) {
    NestedModel m;
    m.NVNEST = static_cast<int>(s.size());
    for (std::size_t k = 0; k < s.size(); ++k) {
        m.VXTYPE[k] = std::get<0>(s[k]);
        m.SILL[k] = std::get<1>(s[k]);
        m.RANGE[k] = std::get<2>(s[k]);
    }
    m.nugget = nugget;
    return m;
}

TEST(Gamval, StructuresAndNugget) {
    // Spherical (2, 100) and gaussian (1, 50) with nugget 0.5 at 50.
    EXPECT_NEAR(GAMVAL(50, model({{1, 2, 100}, {4, 1, 50}}, 0.5f)), 2.507f, 0.0005f);
    // Spherical and linear reach their sill at the range itself.
    EXPECT_EQ(GAMVAL(100, model({{1, 2, 100}}, 0)), 2.0f);
    EXPECT_EQ(GAMVAL(100, model({{2, 2, 100}}, 0)), 2.0f);
    EXPECT_EQ(GAMVAL(50, model({{2, 2, 100}}, 0)), 1.0f);
    // The exponential's range is its scale: 63 % of the sill there.
    EXPECT_NEAR(GAMVAL(100, model({{3, 1, 100}}, 0)), 1.0f - std::exp(-1.0f), 1e-6f);
    // At 0 every type gives the nugget; no structures: the nugget.
    EXPECT_EQ(GAMVAL(0, model({{1, 1, 10}, {2, 1, 10}, {3, 1, 10}, {4, 1, 10}}, 0.25f)), 0.25f);
    EXPECT_EQ(GAMVAL(30, model({}, 0.25f)), 0.25f);
    // A range of 0 or less: the full sill at every distance.
    EXPECT_EQ(GAMVAL(0, model({{1, 2, 0}}, 0)), 2.0f);
    EXPECT_EQ(GAMVAL(5, model({{3, 2, -1}}, 0.5f)), 2.5f);
    // Types without a formula add nothing; a structure count above ten uses ten.
    EXPECT_EQ(GAMVAL(5, model({{5, 2, 10}, {6, 2, 10}}, 0.5f)), 0.5f);
    NestedModel many = model({}, 0);
    many.NVNEST = 40;
    for (int k = 0; k < 10; ++k) many.VXTYPE[static_cast<std::size_t>(k)] = 2, many.SILL[static_cast<std::size_t>(k)] = 1, many.RANGE[static_cast<std::size_t>(k)] = 1;
    EXPECT_EQ(GAMVAL(5, many), 10.0f);
    EXPECT_EQ(variogram::model_type_label(3), "  EXPONENTIAL");
    EXPECT_EQ(variogram::model_type_label(6), "  de WIJSIAN ");
    EXPECT_TRUE(variogram::model_type_label(7).empty());
}

TEST(Convvg, LagsWithPairsOnly) {
    variogram::LagTable t{};
    t[0].VAR[3] = 0.5f, t[0].ICUM = 10;
    t[1].VAR[3] = 0.5f, t[1].ICUM = 0;
    t[2].VAR[3] = 0.0f, t[2].ICUM = 3;
    t[3].VAR[3] = 0.5f, t[3].ICUM = 4;  // beyond NLAG
    variogram::CONVVG(3, t, 2.0f);
    EXPECT_EQ(t[0].VAR[3], std::exp(2.0f) - std::exp(2.0f - 0.5f));
    EXPECT_EQ(t[1].VAR[3], 0.5f);
    EXPECT_EQ(t[2].VAR[3], 0.0f);
    EXPECT_EQ(t[3].VAR[3], 0.5f);
}

TEST(Scalit, StepsCaptionsAndFactors) {
    struct Case {
        float top;
        int n;
        float step;
        const char* caption;
        float factor;
    } cases[] = {
        {37, 8, 5, "        ", 1},
        {0.05f, 8, 10, "(x10**3)", 1000},
        {0, 10, 0.01f, "(x10**6)", 1000000},
        {24, 10, 2.5f, "        ", 1},
        {10, 10, 1, "        ", 1},
        {4.0e7f, 8, 5000000, "        ", 1},
        // Beyond the table's last step the decades go on.
        {8.0e7f, 8, 1.0e7f, "        ", 1},
        {3.0e9f, 10, 4.0e8f, "        ", 1},
    };
    for (const Case& c : cases) {
        std::vector<float> v(static_cast<std::size_t>(c.n));
        std::string label;
        float f = 0;
        variogram::SCALIT(c.top, v, label, f);
        EXPECT_EQ(label, c.caption) << c.top;
        EXPECT_EQ(f, c.factor) << c.top;
        for (int k = 1; k <= c.n; ++k) EXPECT_EQ(v[static_cast<std::size_t>(k - 1)], c.step * static_cast<float>(k)) << c.top;
    }
}

TEST(Axis, FixedIntervalsAndTheirFallback) {
    // A fixed interval with the caption its top calls for.
    variogram::Axis a = variogram::make_axis(false, 0.001f, 99, 8, true);
    EXPECT_TRUE(a.fixed);
    EXPECT_EQ(a.caption, "(x10**3)");
    EXPECT_EQ(a.factor, 1000);
    EXPECT_EQ(a.ticks[0], 0.001f * 1.0f * 1000.0f);
    EXPECT_EQ(variogram::make_axis(false, 1e-7f, 99, 8, true).caption, "(x10**6)");
    // Without caption: the ticks as given.
    a = variogram::make_axis(false, 0.001f, 99, 10, false);
    EXPECT_EQ(a.caption, "        ");
    EXPECT_EQ(a.ticks[9], 0.001f * 10.0f);
    // An interval of 0 or less is scaled automatically.
    for (float bad : {0.0f, -5.0f}) {
        a = variogram::make_axis(false, bad, 37, 8, true);
        EXPECT_FALSE(a.fixed);
        EXPECT_EQ(a.ticks[7], 40.0f);
    }
}

}  // namespace
