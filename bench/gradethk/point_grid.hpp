// A grade-thickness project of n x n cells of 1 x 1 for the benchmarks,
// with `count` random points over it in ROWBN.TMP (values 0 to 10).
#pragma once

#include <random>
#include <vector>

#include "support/points2d_builder.hpp"
#include "support/project_builder.hpp"

namespace bench {

inline store::Project thickness_grid(int n) {
    store::Project p = support::grid_project(n, n, 1, 1, 1, 1);
    p.ITYPE = 8;
    return p;
}

inline void random_points(int n, int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, static_cast<float>(n)), v(0.0f, 10.0f);
    std::vector<support::Point2d> pts(static_cast<std::size_t>(count));
    for (auto& p : pts) p = {u(rng), u(rng), v(rng)};
    support::write_points2d("ROWBN.TMP", pts);
}

}  // namespace bench
