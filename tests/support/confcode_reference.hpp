// The confidence-code search written out plainly, for tests and
// benchmarks: the kept list of one block built from candidates in a given
// order with the insertion rules as stated (a point at the range kept, a
// full list refusing a point as far as its last entry, a new point ahead of
// equal ones), in a plain vector.
#pragma once

#include <cstdint>
#include <vector>

namespace support {

struct RefKept {
    std::vector<float> d2;
    std::vector<std::int32_t> point;  // point numbers, nearest first
};

// Candidates: point numbers (1-based) into u, v, w, visited in this order.
inline RefKept ref_keep(const std::vector<float>& u, const std::vector<float>& v, const std::vector<float>& w,
                        const std::vector<std::int32_t>& order, float X, float Y, float Z, int NMAX, float range) {
    RefKept k;
    const float R2 = range * range;
    for (const std::int32_t p : order) {
        const auto q = static_cast<std::size_t>(p - 1);
        const float a = u[q] - X, b = v[q] - Y, c = w[q] - Z;
        const float d2 = a * a + b * b + c * c;
        if (d2 > R2) continue;
        const bool full = static_cast<int>(k.d2.size()) == NMAX;
        if (full && d2 >= k.d2.back()) continue;
        std::size_t pos = 0;
        while (pos < k.d2.size() && k.d2[pos] < d2) ++pos;
        k.d2.insert(k.d2.begin() + static_cast<std::ptrdiff_t>(pos), d2);
        k.point.insert(k.point.begin() + static_cast<std::ptrdiff_t>(pos), p);
        if (static_cast<int>(k.d2.size()) > NMAX) {
            k.d2.pop_back();
            k.point.pop_back();
        }
    }
    return k;
}

}  // namespace support
