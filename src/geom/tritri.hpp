// Triangle-triangle intersection test with the crossing segment: the
// interval overlap method on the common line of the two planes, with an
// epsilon of 1e-6 on the signed plane distances and a separate test for
// coplanar triangles. 8-byte arithmetic throughout.
#pragma once

#include <array>
#include <cstdint>

namespace geom {

using Point3 = std::array<double, 3>;

// Runs TRITRIW; returns its hit flag, also stored in `hit`.
std::int32_t TRITRI(const Point3& V0, const Point3& V1, const Point3& V2, const Point3& U0, const Point3& U1,
                    const Point3& U2, std::int32_t& coplanar, Point3& P1, Point3& P2, std::int32_t& hit);

// 1 when triangles V and U intersect. When they cross properly, P1 and P2 are
// the ends of the crossing segment and the coplanar flag is 0; coplanar
// triangles set the flag to 1 and leave P1, P2 alone; an early rejection
// leaves the flag and the points as they were. A triangle of zero area never
// hits.
std::int32_t TRITRIW(const Point3& V0, const Point3& V1, const Point3& V2, const Point3& U0, const Point3& U1,
                     const Point3& U2, std::int32_t& coplanar, Point3& P1, Point3& P2);

// Interval of one triangle on the common line: picks the vertex alone on its
// side of the other plane. Returns 1 when all three distances are 0.
std::int32_t TRIINTV(const Point3& V0, const Point3& V1, const Point3& V2, double vp0, double vp1, double vp2,
                     double d0, double d1, double d2, double d0d1, double d0d2, double& isect0, double& isect1,
                     Point3& point0, Point3& point1);

// Interval ends and points on the two edges from the lone vertex P.
void TRIEDGE(const Point3& P, const Point3& Q, const Point3& R, double p, double q, double r, double dp, double dq,
             double dr, double& isect0, double& isect1, Point3& point0, Point3& point1);

// Coplanar test: edge crossings in the projection of largest area, then
// containment of one triangle's first vertex in the other.
std::int32_t TRICOPL(const Point3& N, const Point3& V0, const Point3& V1, const Point3& V2, const Point3& U0,
                     const Point3& U1, const Point3& U2);

}  // namespace geom
