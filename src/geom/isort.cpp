/*
 * Binds the shared quicksort to two array layouts, so both sorts leave equal keys in whatever
 * order hoare_sort gives them.
 */
#include "geom/isort.hpp"

#include <utility>

namespace geom {

void ISORT(std::span<const float> values, std::int32_t first, std::int32_t last, std::span<std::int32_t> index) {
    // first and last only set the count: 5 and 9 give n = 5, and sorting still starts at index[0].
    // Widening before the subtraction keeps the count from overflowing.
    const std::int64_t n = static_cast<std::int64_t>(last) - first + 1;
    if (n <= 1) return;
    std::int32_t* ix = index.data();
    const float* v = values.data();
    // Position k of the index list and value number m are both 1-based.
    hoare_sort(
        n, [&](std::int64_t k) { return v[ix[k - 1] - 1]; },
        [&](std::int64_t a, std::int64_t b) { std::swap(ix[a - 1], ix[b - 1]); });
}

void ISORTB(std::span<std::int32_t> keys, std::span<std::int32_t> companion, std::int64_t n) {
    if (n <= 1) return;
    std::int32_t* k = keys.data();
    std::int32_t* c = companion.data();
    hoare_sort(
        n, [&](std::int64_t p) { return k[p - 1]; },
        [&](std::int64_t a, std::int64_t b) {
            std::swap(k[a - 1], k[b - 1]);
            std::swap(c[a - 1], c[b - 1]);
        });
}

}  // namespace geom
