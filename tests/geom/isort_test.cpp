/*
 * Checks an index sort and a key sort that carries a companion array, down to the exact places
 * where ties end up. Positions and index entries count from 1, so entry k names element k - 1 of a
 * vector. Neither sort is stable, so the expected permutations come from hand-worked cases or from
 * a local partition sort run on copies of the same input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "geom/isort.hpp"

namespace {

using V = std::vector<std::int32_t>;

TEST(Isort, SmallCasesLeaveTheSpecifiedOrder) {
    {
        std::vector<float> values{3, 1, 2};
        V index{1, 2, 3};
        geom::ISORT(values, 1, 3, index);
        EXPECT_EQ(index, (V{2, 3, 1}));
    }
    // With first = 1 these give counts of 0 and 1, so the index must come back as it went in.
    for (int last : {0, 1}) {
        std::vector<float> values{3, 1};
        V index{2, 1};
        geom::ISORT(values, 1, last, index);
        EXPECT_EQ(index, (V{2, 1})) << last;
    }
    {
        // Only the first last - first + 1 positions are sorted.
        std::vector<float> values{5, 4, 3, 2, 1};
        V index{1, 2, 3, 4, 5};
        geom::ISORT(values, 2, 4, index);
        EXPECT_EQ(index, (V{3, 2, 1, 4, 5}));
    }
}

TEST(Isortb, EqualKeysAreNotStable) {
    V keys{5, 5, 1}, comp{10, 20, 30};
    // The pivot is the middle 5. The first 5 and the last 1 are exchanged, which carries 10 behind
    // 20 although their keys are equal.
    geom::ISORTB(keys, comp, 3);
    EXPECT_EQ(keys, (V{1, 5, 5}));
    EXPECT_EQ(comp, (V{30, 20, 10}));
}

// A straightforward transcription of the partition steps with one exchange
// log, to pin the exact permutation on mixed inputs.
void reference(V& k, V& c) {
    std::int64_t n = static_cast<std::int64_t>(k.size());
    std::vector<std::pair<std::int64_t, std::int64_t>> stack{{1, n}};
    while (!stack.empty()) {
        auto [l, r] = stack.back();
        stack.pop_back();
        while (l < r) {
            // The pivot is copied, because an exchange may move the element it came from. The
            // midpoint counts from 1: for 1..3 it is 2, read at k[1].
            std::int32_t x = k[(l + r) / 2 - 1];
            std::int64_t i = l, j = r;
            do {
                while (k[i - 1] < x) ++i;
                while (x < k[j - 1]) --j;
                if (i <= j) {
                    // Ties are not exchanged, yet i and j still step on, so the loop ends even
                    // when every key equals the pivot.
                    if (k[i - 1] > k[j - 1]) {
                        std::swap(k[i - 1], k[j - 1]);
                        std::swap(c[i - 1], c[j - 1]);
                    }
                    ++i;
                    --j;
                }
            } while (i <= j);
            // The larger part waits on the stack while the smaller is split further, so the depth
            // grows only with the logarithm of n.
            if (j - l < r - i) {
                if (i < r) stack.push_back({i, r});
                r = j;
            } else {
                if (l < j) stack.push_back({l, j});
                l = i;
            }
        }
    }
}

TEST(Isortb, PermutationMatchesThePartitionSteps) {
    std::uint32_t seed = 7;
    for (int trial = 0; trial < 40; ++trial) {
        std::size_t n = 1 + trial * 37;
        V keys(n), comp(n);
        for (std::size_t i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The shifted seed is below 4096, so the remainder is never negative and keys run from
            // -1 to trial % 5.
            keys[i] = static_cast<std::int32_t>(seed >> 20) % (trial % 5 + 2) - 1;  // many ties
            comp[i] = static_cast<std::int32_t>(i + 1);
        }
        V rk = keys, rc = comp;
        reference(rk, rc);
        geom::ISORTB(keys, comp, static_cast<std::int64_t>(n));
        ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        ASSERT_EQ(keys, rk);
        // Tied keys look alike, so only comp, which began as 1..n, shows which of them went where.
        ASSERT_EQ(comp, rc) << "n=" << n;
    }
}

TEST(Isortb, SortedInputIsNeverExchanged) {
    V keys{1, 1, 2, 2, 2, 3, 7, 7}, comp{1, 2, 3, 4, 5, 6, 7, 8};
    geom::ISORTB(keys, comp, 8);
    EXPECT_EQ(comp, (V{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Isortb, ManyEqualKeysDoNotOverflowTheStack) {
    for (std::size_t n : {std::size_t{262144}, std::size_t{5000000}}) {
        V keys(n, 42), comp(n);
        std::iota(comp.begin(), comp.end(), 1);
        geom::ISORTB(keys, comp, static_cast<std::int64_t>(n));
        // Equal keys are never exchanged.
        EXPECT_EQ(comp[0], 1);
        EXPECT_EQ(comp[n - 1], static_cast<std::int32_t>(n));
        EXPECT_TRUE(std::is_sorted(comp.begin(), comp.end()));
    }
}

TEST(Isort, IndexOrderAgreesWithTheKeySort) {
    // ISORT on values through an index makes the same exchanges as ISORTB
    // on the values themselves.
    std::uint32_t seed = 99;
    std::size_t n = 3001;
    std::vector<float> values(n);
    V keys(n), comp(n), index(n);
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        keys[i] = static_cast<std::int32_t>(seed >> 24);
        // Halving is exact in float, so values keeps the order and the ties of keys. With 3001
        // elements and at most 256 different keys, ties are certain.
        values[i] = static_cast<float>(keys[i]) * 0.5f;
        comp[i] = index[i] = static_cast<std::int32_t>(i + 1);
    }
    geom::ISORT(values, 1, static_cast<std::int32_t>(n), index);
    geom::ISORTB(keys, comp, static_cast<std::int64_t>(n));
    EXPECT_EQ(index, comp);
    for (std::size_t i = 1; i < n; ++i) ASSERT_LE(values[index[i - 1] - 1], values[index[i] - 1]);
}

}  // namespace
