// Small fixtures for the presort engine tests: contexts built from given or
// random points, and a sink that keeps every block entry.
#pragma once

#include <algorithm>
#include <random>
#include <vector>

#include "presort/grid.hpp"
#include "presort/search.hpp"

namespace presort::test {

struct Pt {
    float x, y, z;
    std::int32_t hole = 1;
    float v = 1.0f;
    float u = 0.0f;
};

// The window as the loader leaves it: the box of the points.
inline void fit_window(Context& ctx, const std::vector<Pt>& pts) {
    ctx.window = Window{};
    for (const auto& p : pts) {
        const float c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            ctx.window.lo[a] = std::min(ctx.window.lo[a], c[a]);
            ctx.window.hi[a] = std::max(ctx.window.hi[a], c[a]);
        }
    }
}

// A context holding these points (numbered 1, 2, ... in order) with its
// grid built for `range`.
inline Context make_context(const std::vector<Pt>& pts, float range, std::int32_t max_hole = 100) {
    Context ctx(static_cast<std::int32_t>(pts.size()) + 1, max_hole);
    for (const auto& p : pts) ctx.add_point({p.x, p.y, p.z, p.u, p.v, p.hole, p.z});
    fit_window(ctx, pts);
    build_grid(ctx, range);
    return ctx;
}

inline std::vector<Pt> random_points(std::mt19937& rng, int n, int holes, float lo = 0.0f, float hi = 1000.0f) {
    std::uniform_real_distribution<float> c(lo, hi), g(0.0f, 10.0f);
    std::uniform_int_distribution<int> h(1, holes);
    std::vector<Pt> pts(static_cast<std::size_t>(n));
    for (auto& p : pts) {
        p.x = c(rng);
        p.y = c(rng);
        p.z = c(rng);
        p.hole = h(rng);
        p.v = g(rng);
        p.u = g(rng);
    }
    return pts;
}

inline Context random_context(std::mt19937& rng, int n, int holes, float range) {
    return make_context(random_points(rng, n, holes), range, holes);
}

struct VectorSink : EntrySink {
    std::vector<std::vector<std::int32_t>> entries;
    void entry(std::span<const std::int32_t> p) override { entries.emplace_back(p.begin(), p.end()); }
    const std::vector<std::int32_t>& last() const { return entries.back(); }
};

}  // namespace presort::test
