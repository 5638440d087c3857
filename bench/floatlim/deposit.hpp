// Generated deposits for the floating-cone benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/cone_rig.hpp"

namespace floatlim_bench {

// A deposit: waste of -1 to -4 with ore bodies of random centres, sizes
// and grades (a fixed seed).
inline support::BlockModel deposit(int ncol, int nrow, int nlev, unsigned seed, int bodies) {
    support::BlockModel m{ncol, nrow, nlev, 10, std::vector<float>(static_cast<std::size_t>(ncol) * nrow * nlev)};
    unsigned x = seed;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the draw is at least 0 and stays below 1.
        return static_cast<float>(x >> 8) / 16777216.0f;
    };
    // The floor gives 0 to 3, hence whole values from -1 to -4. Adding or reordering draws changes
    // the deposit a seed gives.
    for (float& v : m.value) v = -1.0f - std::floor(next() * 4.0f);
    for (int b = 0; b < bodies; ++b) {
        const float cx = 2 + next() * static_cast<float>(ncol - 3), cy = 2 + next() * static_cast<float>(nrow - 3);
        const float cz = 1 + next() * static_cast<float>(nlev - 1);
        const float rad = 2 + next() * 6, grade = 10 + next() * 60;
        // Clamping to 2 .. n - 1 leaves the outermost rows and columns as waste.
        const int r1 = std::max(2, static_cast<int>(cy - rad)), r2 = std::min(nrow - 1, static_cast<int>(cy + rad) + 1);
        const int c1 = std::max(2, static_cast<int>(cx - rad)), c2 = std::min(ncol - 1, static_cast<int>(cx + rad) + 1);
        for (int l = 1; l <= nlev; ++l)
            for (int r = r1; r <= r2; ++r)
                for (int c = c1; c <= c2; ++c) {
                    const float dx = static_cast<float>(c) - cx, dy = static_cast<float>(r) - cy;
                    // Levels count 1.5 times, flattening the body: radius 6 reaches under 4 levels
                    // from its centre.
                    const float dz = (static_cast<float>(l) - cz) * 1.5f;
                    const float d2 = dx * dx + dy * dy + dz * dz;
                    // Ore is at least 1; grade 10 at half the radius gives floor(7.5) + 1 = 8. A
                    // later body overwrites an earlier one.
                    if (d2 < rad * rad) m.at(c, r, l) = std::floor(grade * (1.0f - d2 / (rad * rad))) + 1.0f;
                }
    }
    return m;
}

}  // namespace floatlim_bench
