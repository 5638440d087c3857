/*
 * Plain functions without shared state: PLNEQN builds its plane from two DIRCOS vectors, and
 * INTRIANG works in plan only, ignoring heights.
 */
#include "trigrid/geometry.hpp"

#include <cmath>

namespace trigrid {

bool DIRCOS(double xp, double yp, double zp, double xq, double yq, double zq, std::array<double, 3>& u) {
    u = {0.0, 0.0, 0.0};
    const double d = std::sqrt((xp - xq) * (xp - xq) + (yp - yq) * (yp - yq) + (zp - zq) * (zp - zq));
    if (d == 0.0) return false;
    u = {(xq - xp) / d, (yq - yp) / d, (zq - zp) / d};
    return true;
}

bool PLNEQN(const std::array<double, 9>& p, Plane& plane) {
    std::array<double, 3> u{}, v{};
    const bool ok_u = DIRCOS(p[3], p[4], p[5], p[6], p[7], p[8], u);
    const bool ok_v = DIRCOS(p[3], p[4], p[5], p[0], p[1], p[2], v);
    plane.A = static_cast<float>(u[1] * v[2] - v[1] * u[2]);
    plane.B = static_cast<float>(u[2] * v[0] - v[2] * u[0]);
    plane.C = static_cast<float>(u[0] * v[1] - v[0] * u[1]);
    // Taken from the rounded A, B and C, so that the plane still passes through P2.
    plane.D = -(plane.A * p[3] + plane.B * p[4] + plane.C * p[5]);
    return ok_u && ok_v;
}

bool INTRIANG(const std::array<double, 4>& XPLY, const std::array<double, 4>& YPLY, double x, double y) {
    bool inside = false;
    for (int i = 0; i < 3; ++i) {
        const double y0 = YPLY[static_cast<std::size_t>(i)], y1 = YPLY[static_cast<std::size_t>(i + 1)];
        if (y1 == y0) continue;
        // Each edge includes its upper end but not its lower, so a vertex is not counted twice: at
        // y = 5 an edge from 0 to 5 counts and the next, from 5 to 10, does not.
        if ((y0 >= y) != (y > y1)) continue;
        const double x0 = XPLY[static_cast<std::size_t>(i)], x1 = XPLY[static_cast<std::size_t>(i + 1)];
        const double xc = (x1 - x0) * (y - y0) / (y1 - y0) + x0;
        if (xc - x < 0.0) inside = !inside;
    }
    return inside;
}

}  // namespace trigrid
