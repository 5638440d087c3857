// Index sorts: non-recursive quicksorts with an explicit stack of pending
// ranges (Hoare partitioning, middle pivot, the larger part deferred).
//
// The sorts are not stable, and later searches depend on the exact
// permutation they leave, so every caller that needs "the" order of equal
// keys goes through hoare_sort: ISORT (an index list ordered by the reals it
// points to), ISORTB (integer keys with a companion array) and the presorts'
// key sort of points into buckets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace geom {

// Room for the pending ranges: the deferred part is never the smaller one,
// so the depth stays below log2(n) + 1.
constexpr int kSortStack = 64;

// Sorts positions 1..n. key(k) gives the key at position k (1-based) and
// swap(a, b) exchanges the entries at positions a and b. Entries are
// exchanged only when strictly out of order.
template <class KeyAt, class Swap>
void hoare_sort(std::int64_t n, KeyAt&& key, Swap&& swap) {
    std::array<std::int64_t, kSortStack> stack_l;
    std::array<std::int64_t, kSortStack> stack_r;
    stack_l[0] = 1;
    stack_r[0] = n;
    int top = 1;
    while (top > 0) {
        --top;
        std::int64_t l = stack_l[static_cast<std::size_t>(top)];
        std::int64_t r = stack_r[static_cast<std::size_t>(top)];
        while (l < r) {
            const auto p = key((l + r) / 2);
            std::int64_t i = l;
            std::int64_t j = r;
            do {
                while (key(i) < p) ++i;
                while (p < key(j)) --j;
                if (i <= j) {
                    if (key(i) > key(j)) swap(i, j);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - l >= r - i) {
                if (l < j) {
                    stack_l[static_cast<std::size_t>(top)] = l;
                    stack_r[static_cast<std::size_t>(top)] = j;
                    ++top;
                }
                l = i;
            } else {
                if (i < r) {
                    stack_l[static_cast<std::size_t>(top)] = i;
                    stack_r[static_cast<std::size_t>(top)] = r;
                    ++top;
                }
                r = j;
            }
        }
    }
}

// Orders index(1..n), n = last - first + 1, so that values(index(k))
// ascends; index entries are 1-based positions into `values`, which stay
// where they are. Nothing happens for n <= 1.
void ISORT(std::span<const float> values, std::int32_t first, std::int32_t last, std::span<std::int32_t> index);

// Sorts keys(1..n) ascending in place, applying every exchange to the
// companion array too.
void ISORTB(std::span<std::int32_t> keys, std::span<std::int32_t> companion, std::int64_t n);

}  // namespace geom
