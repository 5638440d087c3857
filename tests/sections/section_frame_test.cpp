// The section frame: angles, rotations, points turned into the frame, the
// index sort and the project check.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "sections/section_frame.hpp"
#include "store/project.hpp"
#include "support/box_recorder.hpp"

namespace {

TEST(SectionAngle, CompassDirections) {
    struct Case {
        double x2, y2, want;
    } const cases[] = {{10, 0, 0}, {0, 10, 270}, {-10, 0, 180}, {0, 0, 180}, {0, -10, 90}, {10, 10, 315}};
    for (const auto& c : cases) {
        double ang = -1;
        sections::GETANG_TINCUT(ang, 0, 0, c.x2, c.y2);
        // The 4-byte degree factor leaves a few millionths off the axes.
        EXPECT_NEAR(ang, c.want, 1e-5) << c.x2 << "," << c.y2;
        EXPECT_GE(ang, 0.0);
        EXPECT_LT(ang, 360.0);
    }
}

TEST(SectionRotation, MatrixAndTranspose) {
    sections::Matrix r{}, rinv{};
    sections::ROTINITDP_TINCUT(0, r, rinv);
    EXPECT_EQ(r, (sections::Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    sections::ROTINITDP_TINCUT(90, r, rinv);
    // The cosine of the 4-byte pi over two is above the threshold and kept.
    EXPECT_NEAR(r[0], -4.371139e-08, 1e-14);
    EXPECT_NEAR(r[4], -4.371139e-08, 1e-14);
    EXPECT_NEAR(r[1], -1.0, 1e-14);
    EXPECT_NEAR(r[3], 1.0, 1e-14);
    EXPECT_EQ(r[2], 0.0);
    EXPECT_EQ(r[8], 1.0);
    EXPECT_EQ(rinv, (sections::Matrix{r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]}));
}

TEST(SectionRotation, PointsIntoTheFrame) {
    struct Case {
        double x2, y2;     // the line from (0, 0)
        double z0;         // origin height
        double x, y, z;    // the point
        double u, v, w;    // along, left of the line, up
    } const cases[] = {
        {0, 10, 0, -1, 5, 3, 5, 1, 3},    // northward: a point west of the line is on its left
        {10, 0, 1, 4, -2, 7, 4, -2, 6},   // eastward: right of the line is negative
        {-10, 0, 0, -3, 0, 0, 3, 0, 0},   // westward
    };
    for (const auto& c : cases) {
        double ang = 0;
        sections::Matrix r{}, rinv{};
        sections::GETANG_TINCUT(ang, 0, 0, c.x2, c.y2);
        sections::ROTINITDP_TINCUT(ang, r, rinv);
        double x = c.x, y = c.y, z = c.z;
        sections::TROTWLDP_TINCUT(0, 0, c.z0, r, x, y, z);
        EXPECT_NEAR(x, c.u, 1e-6) << c.x2 << "," << c.y2;
        EXPECT_NEAR(y, c.v, 1e-6) << c.x2 << "," << c.y2;
        EXPECT_EQ(z, c.w);
    }
}

TEST(IndexSort, CarriesTheIndexAlong) {
    const std::vector<float> v = {3, 1, 2};
    std::vector<std::int32_t> idx = {1, 2, 3};
    sections::QSORT2_LC(v, idx, 3);
    EXPECT_EQ(v, (std::vector<float>{3, 1, 2}));
    EXPECT_EQ(idx, (std::vector<std::int32_t>{2, 3, 1}));

    // Random values with repeats, up to the largest count: the index lists
    // the values in order.
    std::mt19937 gen(7);
    for (int n : {1, 2, 17, 1000, sections::kQsortMax}) {
        std::vector<float> w(static_cast<std::size_t>(n));
        for (auto& x : w) x = static_cast<float>(gen() % 500) * 0.5f;
        std::vector<std::int32_t> order(w.size());
        std::iota(order.begin(), order.end(), 1);
        sections::QSORT2_LC(w, order, n);
        std::vector<std::int32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted.front(), 1);
        ASSERT_EQ(sorted.back(), n);
        ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << n;
        for (std::size_t k = 1; k < order.size(); ++k)
            ASSERT_LE(w[static_cast<std::size_t>(order[k - 1] - 1)], w[static_cast<std::size_t>(order[k] - 1)])
                << n << " at " << k;
    }
    // Sorted and reversed input, the worst cases of a simple quicksort.
    for (bool reverse : {false, true}) {
        std::vector<float> w(sections::kQsortMax);
        std::iota(w.begin(), w.end(), 0.0f);
        if (reverse) std::reverse(w.begin(), w.end());
        std::vector<std::int32_t> order(w.size());
        std::iota(order.begin(), order.end(), 1);
        sections::QSORT2_LC(w, order, sections::kQsortMax);
        for (std::size_t k = 0; k < order.size(); ++k)
            ASSERT_EQ(w[static_cast<std::size_t>(order[k] - 1)], static_cast<float>(k)) << reverse;
    }
}

TEST(IndexSort, AnyCount) {
    // A million values: sorted input halves every range, so its pending
    // ranges go deeper than twenty thousand values ever need.
    const int n = 1000000;
    std::mt19937 gen(11);
    for (int kind = 0; kind < 3; ++kind) {
        std::vector<float> w(static_cast<std::size_t>(n));
        std::iota(w.begin(), w.end(), 0.0f);
        if (kind == 1) std::reverse(w.begin(), w.end());
        if (kind == 2)
            for (auto& x : w) x = static_cast<float>(gen() % 5000);
        std::vector<std::int32_t> order(w.size());
        std::iota(order.begin(), order.end(), 1);
        sections::QSORT2_LC(w, order, n);
        std::vector<std::int32_t> seen = order;
        std::sort(seen.begin(), seen.end());
        for (std::size_t k = 0; k < seen.size(); ++k) ASSERT_EQ(seen[k], static_cast<std::int32_t>(k) + 1) << kind;
        for (std::size_t k = 1; k < order.size(); ++k)
            ASSERT_LE(w[static_cast<std::size_t>(order[k - 1] - 1)], w[static_cast<std::size_t>(order[k] - 1)])
                << kind << " at " << k;
    }
}

TEST(ProjectCheck, OnlyAProjectWithoutColumns) {
    support::BoxRecorder boxes;
    const std::int32_t kept = store::project().NCOL;
    store::project().NCOL = 3;
    sections::CHECKME("No project loaded");
    EXPECT_TRUE(boxes.errors().empty());
    store::project().NCOL = 0;
    sections::CHECKME("No project loaded");
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{"No project loaded"}));
    store::project().NCOL = kept;
}

}  // namespace
