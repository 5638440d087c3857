/*
 * Checks that presort::QSORT2_NB sorts keys ascending in place and carries a companion array
 * through the same moves. Small fixed cases pin the exact result, ties included; random ones check
 * only order and pairing. Companions there start as 1-based positions, so each sorted key can be
 * traced back to its origin.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "presort/grid.hpp"

namespace {

using V = std::vector<std::int32_t>;

void sort(V& keys, V& comp) { presort::QSORT2_NB(keys, comp, static_cast<std::int32_t>(keys.size())); }

TEST(KeySort, SmallCasesAndTheirTieOrder) {
    struct Case {
        // want_comp also fixes the order among ties: {5, 5, 1} with 10, 20, 30 must end as 30, 20,
        // 10, the two fives having changed places.
        V keys, comp, want_keys, want_comp;
    } cases[] = {
        {{7}, {1}, {7}, {1}},                                // n = 1: untouched
        {{4, 4, 4, 4, 4}, {1, 2, 3, 4, 5}, {4, 4, 4, 4, 4}, {1, 2, 3, 4, 5}},  // all equal: no exchange
        {{1, 2, 2, 3, 9}, {1, 2, 3, 4, 5}, {1, 2, 2, 3, 9}, {1, 2, 3, 4, 5}},  // ascending: no exchange
        {{5, 5, 1}, {10, 20, 30}, {1, 5, 5}, {30, 20, 10}},
        // Not stable: the first 1 was at position 4, it ends up first.
        {{2, 1, 2, 1}, {1, 2, 3, 4}, {1, 1, 2, 2}, {4, 2, 3, 1}},
        {{3, 1, 2}, {1, 2, 3}, {1, 2, 3}, {2, 3, 1}},
    };
    for (auto& c : cases) {
        sort(c.keys, c.comp);
        EXPECT_EQ(c.keys, c.want_keys);
        EXPECT_EQ(c.comp, c.want_comp);
    }
}

TEST(KeySort, RandomKeysSortedWithTheirCompanions) {
    std::mt19937 rng(7);
    for (int n : {2, 3, 17, 1000, 100000}) {
        V keys(static_cast<std::size_t>(n)), comp(static_cast<std::size_t>(n));
        // For n = 2 and 3 the range is 1..1, so all keys are equal; n = 17 draws from 1..5.
        std::uniform_int_distribution<int> d(1, n / 4 + 1);  // many duplicates
        for (auto& k : keys) k = d(rng);
        std::iota(comp.begin(), comp.end(), 1);
        const V orig = keys;
        sort(keys, comp);
        for (int i = 1; i < n; ++i) ASSERT_LE(keys[i - 1], keys[i]);
        // Counts each original position, since a companion repeated among equal keys would still
        // pass the pairing check.
        V seen(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(keys[i], orig[static_cast<std::size_t>(comp[i] - 1)]);
            ++seen[static_cast<std::size_t>(comp[i] - 1)];
        }
        for (int s : seen) ASSERT_EQ(s, 1);
    }
}

// More equal keys than 16 pending ranges can hold (262,144 already need 17).
TEST(KeySort, LongRunsOfEqualKeysDoNotOverflowTheStack) {
    // 2,097,152 keys, eight times the 262,144 above.
    const int n = 1 << 21;
    V keys(n, 42), comp(n);
    std::iota(comp.begin(), comp.end(), 1);
    sort(keys, comp);
    // Equal keys must not be exchanged, so the companions stay 1..n.
    for (int i = 0; i < n; ++i) ASSERT_EQ(comp[i], i + 1);
}

}  // namespace
