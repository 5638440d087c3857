// The shared rock-model routines: the fast plan fill against a literal
// INPOLY loop, the background code and the initialization rules.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rockmodel/model.hpp"
#include "rockmodel/plan_fill.hpp"
#include "store/polygon.hpp"
#include "support/polygon_builder.hpp"

namespace {

TEST(PlanFill, EqualsTheLiteralLoopOnRandomPolygons) {
    constexpr int NC = 200, NR = 200, NL = 10;
    constexpr float CS = 5, RS = 4;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> centre(-100, 1100);
    std::uniform_int_distribution<int> code(0, 3);
    store::PolygonStore store;
    rockmodel::PlanFill fill;
    for (int p = 0; p < 4; ++p) {
        // Centres on and off the grid, radii up to the whole grid, a third
        // of the vertices on block centres and edges.
        const auto ring = support::star_polygon(rng, 2000, centre(rng) * CS / 5, centre(rng) * RS / 5, 10, 700,
                                                p % 2 == 0 ? CS : 0);
        std::vector<double> xs, ys;
        for (const auto& v : ring) xs.push_back(v[0]), ys.push_back(v[1]);
        std::array<double, 4> box{};
        ASSERT_TRUE(store.set_local(xs, ys, box));
        rockmodel::BlockWindow w{std::max(1, int(box[0] / CS)), std::min(NC, int(box[1] / CS + 1)),
                                 std::max(1, int(box[2] / RS)), std::min(NR, int(box[3] / RS + 1))};
        w.c1 = std::min(w.c1, NC), w.r1 = std::min(w.r1, NR), w.c2 = std::max(w.c2, 1), w.r2 = std::max(w.r2, 1);
        fill.prepare(store.polygon(), w, RS);
        for (int l = 1; l <= NL; ++l) {
            rockmodel::WindowRows fast, literal;
            fast.hold(NC, w.r1, w.r2, 0);
            for (float& v : fast.values()) v = static_cast<float>(code(rng));  // air among the codes
            literal = fast;
            const bool keep_air = l % 2 == 0;
            fill.apply(store.polygon(), fast, CS, 9, keep_air);
            rockmodel::fill_literal(store.polygon(), literal, w, CS, RS, 9, keep_air);
            ASSERT_EQ(std::memcmp(fast.values().data(), literal.values().data(), fast.values().size_bytes()), 0)
                << "polygon " << p << " level " << l;
        }
    }
}

TEST(RockModel, BackgroundAndAirRules) {
    EXPECT_EQ(rockmodel::background_code(0, false), 9999.0f);
    EXPECT_EQ(rockmodel::background_code(0, true), 99.0f);
    EXPECT_EQ(rockmodel::background_code(-3, true), -3.0f);
    // Level 3 of 5-high levels has its bottom at 10.
    const std::vector<float> topo{9.99f, 10.0f, 10.01f};
    std::vector<float> v(3);
    rockmodel::initialize_level(v, topo, 3, 1, 3, 5, 4, rockmodel::AirRule::BottomAtOrAbove);
    EXPECT_EQ(v, (std::vector<float>{0, 0, 4}));
    rockmodel::initialize_level(v, topo, 3, 1, 3, 5, 4, rockmodel::AirRule::BottomAbove);
    EXPECT_EQ(v, (std::vector<float>{0, 4, 4}));
}

}  // namespace
