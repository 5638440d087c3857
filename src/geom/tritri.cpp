/*
 * Decides whether two triangles in space meet and finds the segment they share. TRITRIW first
 * drops pairs where one triangle lies wholly on one side of the other's plane. TRIINTV and TRIEDGE
 * then reduce each triangle to an interval on the line common to both planes, and the overlap of
 * the two intervals gives the segment. Pairs in one plane have no such line and go to TRICOPL,
 * which works on a two-dimensional projection.
 */
#include "geom/tritri.hpp"

#include <cmath>
#include <utility>

namespace geom {

namespace {

// Compared with distances that still carry the length of the unnormalised normal, so its reach in
// space depends on triangle size: with a normal of length 100 it stands for 1e-8.
constexpr double kEpsilon = 1e-6;

Point3 sub(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point3 cross(const Point3& a, const Point3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
bool is_zero(const Point3& a) { return a[0] == 0.0 && a[1] == 0.0 && a[2] == 0.0; }

// One edge of triangle 1 (from V0, direction ax, ay) against the edge U0-U1
// of triangle 2, in the projection (i0, i1).
bool edge_edge(double ax, double ay, const Point3& V0, const Point3& U0, const Point3& U1, int i0, int i1) {
    const double bx = U0[i0] - U1[i0];
    const double by = U0[i1] - U1[i1];
    const double cx = V0[i0] - U0[i0];
    const double cy = V0[i1] - U0[i1];
    // Solves for the crossing without dividing: d / f is the position along the first edge and e /
    // f the position along U0-U1, and both must lie in 0 to 1, ends included. For (0, 0)-(2, 0)
    // against (1, -1)-(1, 1), f = 4 and d = e = 2, so they cross halfway. Parallel edges give f =
    // 0 and count as not crossing.
    const double f = ay * bx - ax * by;
    const double d = by * cx - bx * cy;
    if ((f > 0 && d >= 0 && d <= f) || (f < 0 && d <= 0 && d >= f)) {
        const double e = ax * cy - ay * cx;
        if (f > 0) {
            if (e >= 0 && e <= f) return true;
        } else {
            if (e <= 0 && e >= f) return true;
        }
    }
    return false;
}

bool edge_against_edges(const Point3& V0, const Point3& V1, const Point3& U0, const Point3& U1, const Point3& U2,
                        int i0, int i1) {
    const double ax = V1[i0] - V0[i0];
    const double ay = V1[i1] - V0[i1];
    return edge_edge(ax, ay, V0, U0, U1, i0, i1) || edge_edge(ax, ay, V0, U1, U2, i0, i1) ||
           edge_edge(ax, ay, V0, U2, U0, i0, i1);
}

// Strictly inside by the three edge-line values of the point.
bool point_in_tri(const Point3& V0, const Point3& U0, const Point3& U1, const Point3& U2, int i0, int i1) {
    auto side = [&](const Point3& A, const Point3& B) {
        const double a = B[i1] - A[i1];
        const double b = -(B[i0] - A[i0]);
        const double c = -a * A[i0] - b * A[i1];
        return a * V0[i0] + b * V0[i1] + c;
    };
    const double d0 = side(U0, U1);
    const double d1 = side(U1, U2);
    const double d2 = side(U2, U0);
    // Asks for equal signs, not positive ones, so either winding order works. A point on an edge
    // line makes a product 0 and fails.
    return d0 * d1 > 0.0 && d0 * d2 > 0.0;
}

}  // namespace

void TRIEDGE(const Point3& P, const Point3& Q, const Point3& R, double p, double q, double r, double dp, double dq,
             double dr, double& isect0, double& isect1, Point3& point0, Point3& point1) {
    // The distance changes linearly along the edge and is 0 at this fraction of it. With dp = 2
    // and dq = -6, t is 0.25, so p = 0 and q = 8 give isect0 = 2. dp must differ from both dq and
    // dr, or the division is by zero.
    double t = dp / (dp - dq);
    isect0 = p + (q - p) * t;
    for (int k = 0; k < 3; ++k) point0[k] = (Q[k] - P[k]) * t + P[k];
    t = dp / (dp - dr);
    isect1 = p + (r - p) * t;
    for (int k = 0; k < 3; ++k) point1[k] = P[k] + (R[k] - P[k]) * t;
}

std::int32_t TRIINTV(const Point3& V0, const Point3& V1, const Point3& V2, double vp0, double vp1, double vp2,
                     double d0, double d1, double d2, double d0d1, double d0d2, double& isect0, double& isect1,
                     Point3& point0, Point3& point1) {
    // The order of the branches matters, as each relies on the ones above having failed, and on
    // the caller having dropped triangles wholly on one side. Distances 3, 1, -2 make V2 the lone
    // vertex. Distances 0, 4, -1 fall through to the d1 branch, where the cuts are V0 itself and a
    // point 0.8 of the way from V1 to V2.
    if (d0d1 > 0.0) {
        TRIEDGE(V2, V0, V1, vp2, vp0, vp1, d2, d0, d1, isect0, isect1, point0, point1);
    } else if (d0d2 > 0.0) {
        TRIEDGE(V1, V0, V2, vp1, vp0, vp2, d1, d0, d2, isect0, isect1, point0, point1);
    } else if (d1 * d2 > 0.0 || d0 != 0.0) {
        TRIEDGE(V0, V1, V2, vp0, vp1, vp2, d0, d1, d2, isect0, isect1, point0, point1);
    } else if (d1 != 0.0) {
        TRIEDGE(V1, V0, V2, vp1, vp0, vp2, d1, d0, d2, isect0, isect1, point0, point1);
    } else if (d2 != 0.0) {
        TRIEDGE(V2, V0, V1, vp2, vp0, vp1, d2, d0, d1, isect0, isect1, point0, point1);
    } else {
        return 1;  // coplanar
    }
    return 0;
}

std::int32_t TRICOPL(const Point3& N, const Point3& V0, const Point3& V1, const Point3& V2, const Point3& U0,
                     const Point3& U1, const Point3& U2) {
    // Drops the axis on which the normal is largest, so the projected triangle cannot collapse to
    // a line. A normal of (0, 0, 5) keeps axes 0 and 1, and (5, 0, 0) keeps 1 and 2.
    const double a0 = std::fabs(N[0]), a1 = std::fabs(N[1]), a2 = std::fabs(N[2]);
    int i0, i1;
    if (a0 > a1) {
        if (a0 > a2) {
            i0 = 1;
            i1 = 2;
        } else {
            i0 = 0;
            i1 = 1;
        }
    } else {
        if (a2 > a1) {
            i0 = 0;
            i1 = 1;
        } else {
            i0 = 0;
            i1 = 2;
        }
    }
    if (edge_against_edges(V0, V1, U0, U1, U2, i0, i1)) return 1;
    if (edge_against_edges(V1, V2, U0, U1, U2, i0, i1)) return 1;
    if (edge_against_edges(V2, V0, U0, U1, U2, i0, i1)) return 1;
    // With no edges crossing, one triangle can only meet the other by holding it whole, so a
    // single vertex of each is enough to test.
    if (point_in_tri(V0, U0, U1, U2, i0, i1)) return 1;
    if (point_in_tri(U0, V0, V1, V2, i0, i1)) return 1;
    return 0;
}

std::int32_t TRITRIW(const Point3& V0, const Point3& V1, const Point3& V2, const Point3& U0, const Point3& U1,
                     const Point3& U2, std::int32_t& coplanar, Point3& P1, Point3& P2) {
    // Plane of triangle 1 and the signed distances of triangle 2's vertices.
    const Point3 N1 = cross(sub(V1, V0), sub(V2, V0));
    // A triangle without area has no plane and crosses nothing.
    if (is_zero(N1)) return 0;
    const double d1 = -dot(N1, V0);
    double du0 = dot(N1, U0) + d1;
    double du1 = dot(N1, U1) + d1;
    double du2 = dot(N1, U2) + d1;
    if (std::fabs(du0) < kEpsilon) du0 = 0.0;
    if (std::fabs(du1) < kEpsilon) du1 = 0.0;
    if (std::fabs(du2) < kEpsilon) du2 = 0.0;
    const double du0du1 = du0 * du1;
    const double du0du2 = du0 * du2;
    // Both products are positive only when all three distances share a sign. A distance set to 0
    // above makes a product 0, so a triangle that just touches the plane goes on to the full test.
    if (du0du1 > 0.0 && du0du2 > 0.0) return 0;

    // Plane of triangle 2 and the distances of triangle 1's vertices.
    const Point3 N2 = cross(sub(U1, U0), sub(U2, U0));
    if (is_zero(N2)) return 0;
    const double d2 = -dot(N2, U0);
    double dv0 = dot(N2, V0) + d2;
    double dv1 = dot(N2, V1) + d2;
    double dv2 = dot(N2, V2) + d2;
    if (std::fabs(dv0) < kEpsilon) dv0 = 0.0;
    if (std::fabs(dv1) < kEpsilon) dv1 = 0.0;
    if (std::fabs(dv2) < kEpsilon) dv2 = 0.0;
    const double dv0dv1 = dv0 * dv1;
    const double dv0dv2 = dv0 * dv2;
    if (dv0dv1 > 0.0 && dv0dv2 > 0.0) return 0;

    // Direction of the common line; project on its largest axis.
    const Point3 D = cross(N1, N2);
    // A single coordinate keeps the order of points along the line, which is all the interval
    // comparison needs, so D is never normalised. The largest component avoids an axis along which
    // the line hardly moves.
    double max = std::fabs(D[0]);
    int index = 0;
    const double b = std::fabs(D[1]);
    const double c = std::fabs(D[2]);
    if (b > max) {
        max = b;
        index = 1;
    }
    if (c > max) index = 2;

    double isect1[2], isect2[2];
    Point3 a1{}, a2{}, b1{}, b2{};
    coplanar = TRIINTV(V0, V1, V2, V0[index], V1[index], V2[index], dv0, dv1, dv2, dv0dv1, dv0dv2, isect1[0],
                       isect1[1], a1, a2);
    if (coplanar) return TRICOPL(N1, V0, V1, V2, U0, U1, U2);
    TRIINTV(U0, U1, U2, U0[index], U1[index], U2[index], du0, du1, du2, du0du1, du0du2, isect2[0], isect2[1], b1, b2);

    int smallest1 = 0, smallest2 = 0;
    // Only the interval ends are swapped, not the points, so smallest1 and smallest2 record which
    // point belongs to the lower end.
    if (isect1[0] > isect1[1]) {
        std::swap(isect1[0], isect1[1]);
        smallest1 = 1;
    }
    if (isect2[0] > isect2[1]) {
        std::swap(isect2[0], isect2[1]);
        smallest2 = 1;
    }
    // The comparisons are strict, so intervals that share just one value still count as a hit.
    if (isect1[1] < isect2[0] || isect2[1] < isect1[0]) return 0;

    // The triangles intersect: the segment is the overlap of the intervals.
    const Point3& lowA = smallest1 == 0 ? a1 : a2;
    const Point3& highA = smallest1 == 0 ? a2 : a1;
    const Point3& lowB = smallest2 == 0 ? b1 : b2;
    const Point3& highB = smallest2 == 0 ? b2 : b1;
    // The overlap runs from the higher start to the lower end: intervals 1 to 5 and 3 to 8 give
    // lowB at 3 and highA at 5.
    if (isect2[0] < isect1[0]) {
        P1 = lowA;
        P2 = isect2[1] < isect1[1] ? highB : highA;
    } else {
        P1 = lowB;
        P2 = isect2[1] > isect1[1] ? highA : highB;
    }
    return 1;
}

std::int32_t TRITRI(const Point3& V0, const Point3& V1, const Point3& V2, const Point3& U0, const Point3& U1,
                    const Point3& U2, std::int32_t& coplanar, Point3& P1, Point3& P2, std::int32_t& hit) {
    hit = TRITRIW(V0, V1, V2, U0, U1, U2, coplanar, P1, P2);
    return hit;
}

}  // namespace geom
