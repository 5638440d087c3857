// The rock list look-up: whole codes inside and outside the dense range,
// mined codes, codes that are no whole number, and codes listed twice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "store/rock_list.hpp"

namespace {

TEST(RockList, PositionsOfBlockCodes) {
    const std::vector<std::int32_t> codes{12, 7, 70000, 7, 0, 70000, -3};
    const store::RockList first(codes, store::RockList::Match::First), last(codes, store::RockList::Match::Last);
    struct Case {
        float rock;
        int first, last;
    } cases[] = {
        {12, 1, 1},       {-12, 1, 1},       {7, 2, 4},      {-7, 2, 4},         {70000, 3, 6},
        {-70000, 3, 6},   {0, 5, 5},         {12.5f, 0, 0},  {-999.99f, 0, 0},   {99, 0, 0},
        {3, 0, 0},        {-3, 0, 0},        {70001, 0, 0},  {std::nanf(""), 0, 0}, {1e30f, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first.position(c.rock), c.first) << c.rock;
        EXPECT_EQ(last.position(c.rock), c.last) << c.rock;
    }
    const store::RockList none(std::vector<std::int32_t>{}, store::RockList::Match::First);
    EXPECT_EQ(none.position(0), 0);
    EXPECT_EQ(none.position(1e9f), 0);
}

}  // namespace
