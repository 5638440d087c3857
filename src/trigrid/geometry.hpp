// The geometry of triangle filling: the unit vector between two points,
// the plane through three points and the point-in-triangle test, all in
// 8-byte reals.
#pragma once

#include <array>

namespace trigrid {

// DIRCOS: the unit vector from P to Q; false (and the zero vector) when the
// two points coincide.
bool DIRCOS(double xp, double yp, double zp, double xq, double yq, double zq, std::array<double, 3>& u);

// PLNEQN: the plane A x + B y + C z + D = 0 through P1, P2, P3 (x, y, z of
// each in turn): the cross product of the unit vectors from P2 to P3 and
// from P2 to P1, its A, B and C rounded to 4-byte reals. False when a unit
// vector is zero (P2 coincides with P1 or P3); the coefficients are then
// those of the zero vector.
struct Plane {
    double A = 0, B = 0, C = 0, D = 0;
};
bool PLNEQN(const std::array<double, 9>& p, Plane& plane);

// INTRIANG: whether (x, y) lies inside the closed triangle XPLY/YPLY
// (entry 4 repeats entry 1) by the crossing count: an edge counts when y
// lies above its lower end and not above its upper end, and it crosses
// strictly to the left of x. A point on an edge shared by two triangles
// belongs to the one on its left, on a horizontal edge to the one below.
bool INTRIANG(const std::array<double, 4>& XPLY, const std::array<double, 4>& YPLY, double x, double y);

}  // namespace trigrid
