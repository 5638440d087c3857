// Slope tables from the answer pairs, azimuths and slopes by offset, and the
// cone template.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pitlimits/slopes.hpp"

namespace {

using pitlimits::build_slope_table;
using pitlimits::kSlopeDegrees;
using pitlimits::kSlopeRunRise;

// Turns a slope angle into run per rise, the cotangent of the angle: 45 degrees gives 1, 40 about
// 1.19 and 50 about 0.84, so flatter slopes have larger values.
float run_rise(float degrees) { return std::tan((90.0f - degrees) / 57.29578f); }

// dir and slp are the whole expected table, including the entries at 0 and 360 that close the
// circle.
struct TableCase {
    const char* what;
    std::vector<float> az, sl;
    std::int32_t mode;
    float rotation;
    std::vector<float> dir, slp;
};

// With two pairs the values at 0 and 360 come from interpolating across north, in degrees before
// the conversion: 50 at 270 and 40 at 90 meet at 45, whose run is 1, while averaging the two runs
// would give about 1.015. In the sorted case the gap from 200 round to 100 is 260 degrees and
// north lies 160 into it; the first of the two equal azimuths supplies the far value 1.
TEST(SlopeTable, Cases) {
    const std::vector<TableCase> cases = {
        {"one pair", {45}, {45}, kSlopeDegrees, 0, {0, 45, 360}, {run_rise(45), run_rise(45), run_rise(45)}},
        {"two pairs", {90, 270}, {40, 50}, kSlopeDegrees, 0, {0, 90, 270, 360},
         {run_rise(45), run_rise(40), run_rise(50), run_rise(45)}},
        {"azimuth 0 after rotation", {30, 210}, {1.0f, 2.0f}, kSlopeRunRise, 30, {0, 180, 360}, {1.0f, 2.0f, 1.0f}},
        {"sorted, equal azimuths keep their order", {200, 100, 100}, {3, 1, 2}, kSlopeRunRise, 0,
         {0, 100, 100, 200, 360}, {3.0f + 160.0f / 260.0f * (1.0f - 3.0f), 1, 2, 3, 3.0f + 160.0f / 260.0f * (1.0f - 3.0f)}},
        {"rotation wraps below 0", {10, 100}, {1, 2}, kSlopeRunRise, 20, {0, 80, 350, 360},
         {1.0f + 10.0f / 90.0f * (2.0f - 1.0f), 2, 1, 1.0f + 10.0f / 90.0f * (2.0f - 1.0f)}},
        {"one pair is not rotated", {360}, {1.5f}, kSlopeRunRise, 45, {0, 360}, {1.5f, 1.5f}},
    };
    for (const auto& c : cases) {
        const auto t = build_slope_table(c.az, c.sl, c.mode, c.rotation);
        ASSERT_EQ(t.DIR.size(), c.dir.size()) << c.what;
        for (std::size_t i = 0; i < c.dir.size(); ++i) {
            EXPECT_FLOAT_EQ(t.DIR[i], c.dir[i]) << c.what << " entry " << i;
            EXPECT_FLOAT_EQ(t.SLP[i], c.slp[i]) << c.what << " entry " << i;
        }
    }
    // The one pair of 45 degrees is a run of 1 per rise.
    EXPECT_NEAR(build_slope_table(std::vector<float>{45}, std::vector<float>{45}, kSlopeDegrees, 0).SLP[0], 1.0f, 1e-6f);
}

// The azimuths run from 15 to 315, so entries at both 0 and 360 are added to the 21 pairs. Their
// shared value lies 45 of 60 degrees along the way from 3.1 to 1.1, which is 1.6.
TEST(SlopeTable, TwentyOnePairsWithoutZeroGiveTwentyThreeEntries) {
    std::vector<float> az, sl;
    for (int i = 1; i <= 21; ++i) {
        az.push_back(static_cast<float>(i) * 15.0f);
        sl.push_back(1.0f + static_cast<float>(i) / 10.0f);
    }
    const auto t = build_slope_table(az, sl, kSlopeRunRise, 0);
    ASSERT_EQ(t.NAZTAB(), 23);
    EXPECT_EQ(t.DIR.front(), 0.0f);
    EXPECT_EQ(t.DIR.back(), 360.0f);
    EXPECT_EQ(t.SLP.back(), t.SLP.front());
}

// Azimuths run clockwise from the positive second argument, and the zero offset, which has no
// direction, gives 0.
TEST(Azimuth, OffsetsAndSlopes) {
    EXPECT_EQ(pitlimits::AZTANX(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(pitlimits::AZTANX(0, 1), 0.0f);
    EXPECT_FLOAT_EQ(pitlimits::AZTANX(1, 0), 90.0f);
    EXPECT_FLOAT_EQ(pitlimits::AZTANX(0, -1), 180.0f);
    EXPECT_FLOAT_EQ(pitlimits::AZTANX(-1, 0), 270.0f);
    pitlimits::SlopeTable t;
    t.DIR = {0, 350, 360};
    t.SLP = {1.0f, 1.0f, 2.0f};
    // 9 of the 10 degrees between 350 and 360, so 1 + 0.9 * (2 - 1); an empty table falls back to
    // 1.
    EXPECT_FLOAT_EQ(pitlimits::SLOPEX(t, 359), 1.9f);
    EXPECT_FLOAT_EQ(pitlimits::SLOPEX(t, 350), 1.0f);
    EXPECT_FLOAT_EQ(pitlimits::SLOPEX(pitlimits::SlopeTable{}, 10), 1.0f);
}

// A depth is the distance beyond the bottom radius divided by the run per rise, rounded to a whole
// unit.
TEST(ConeTemplate, DepthsBottomRadiusAndCap) {
    const auto uniform = build_slope_table(std::vector<float>{0}, std::vector<float>{2.0f}, kSlopeRunRise, 0);
    const pitlimits::ConeTemplate cone(10, 10, 0, uniform);
    EXPECT_EQ(cone(0, 0), 0);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(cone(0, k), static_cast<int>(std::lround(k * 10.0f / 2.0f))) << k;
    EXPECT_EQ(cone(3, 4), 25);  // 50 units away
    const pitlimits::ConeTemplate flat(10, 10, 15, uniform);
    EXPECT_EQ(flat(1, 1), 0);   // 14.1 units: inside the bottom radius
    EXPECT_EQ(flat(0, 2), 3);   // (20 - 15) / 2 = 2.5 -> 3
    const auto steep = build_slope_table(std::vector<float>{0}, std::vector<float>{0.01f}, kSlopeRunRise, 0);
    const pitlimits::ConeTemplate deep(10, 10, 0, steep);
    // 5200 units at a run of 0.01 would be 520000 deep, so the cap decides the result.
    EXPECT_EQ(deep(0, 520), pitlimits::kMaxConeDepth);
    EXPECT_EQ(deep(-520, -520), pitlimits::kMaxConeDepth);
}

}  // namespace
