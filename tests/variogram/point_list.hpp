// The points of a variogram run from a list written out in a test.
#pragma once

#include <cstdint>
#include <vector>

#include "variogram/engine.hpp"

namespace variogram::test {

struct P {
    float x, y, z, v;
    std::int32_t rck = 1;
};

inline Points make_points(const std::vector<P>& ps) {
    Points pts(static_cast<std::int32_t>(ps.size()));
    for (std::size_t i = 0; i < ps.size(); ++i) {
        pts.X[i] = ps[i].x;
        pts.Y[i] = ps[i].y;
        pts.Z[i] = ps[i].z;
        pts.V[i] = ps[i].v;
        pts.RCK[i] = ps[i].rck;
    }
    pts.N = static_cast<std::int32_t>(ps.size());
    return pts;
}

}  // namespace variogram::test
