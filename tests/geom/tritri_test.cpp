#include <gtest/gtest.h>

#include <cmath>

#include "geom/tritri.hpp"

using geom::Point3;

namespace {

struct Result {
    int hit = -9, coplanar = -9;
    Point3 p1{-7, -7, -7}, p2{-7, -7, -7};
};

Result run(const Point3& v0, const Point3& v1, const Point3& v2, const Point3& u0, const Point3& u1,
           const Point3& u2) {
    Result r;
    int hit = -5;
    int ret = geom::TRITRI(v0, v1, v2, u0, u1, u2, r.coplanar, r.p1, r.p2, hit);
    EXPECT_EQ(ret, hit);
    r.hit = ret;
    return r;
}

void expect_point(const Point3& p, const Point3& q, double tol = 1e-9) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], tol) << "component " << k;
}

const Point3 V0{0, 0, 0}, V1{10, 0, 0}, V2{0, 10, 0};
const Point3 kUntouched{-7, -7, -7};

TEST(TriTri, CrossingTrianglesReturnTheirCommonSegment) {
    // Triangle U stands in the plane x = 2 and cuts z = 0 along y in
    // [-1, 2.5]; triangle V covers y in [0, 8] there.
    const Point3 U0{2, -1, -5}, U1{2, -1, 5}, U2{2, 6, 5};
    Result r = run(V0, V1, V2, U0, U1, U2);
    EXPECT_EQ(r.hit, 1);
    EXPECT_EQ(r.coplanar, 0);
    // The ends, in either order.
    bool forward = std::fabs(r.p1[1] - 0.0) < 1e-9;
    expect_point(forward ? r.p1 : r.p2, {2, 0, 0});
    expect_point(forward ? r.p2 : r.p1, {2, 2.5, 0});

    // Swapped triangles give the same segment.
    Result s = run(U0, U1, U2, V0, V1, V2);
    EXPECT_EQ(s.hit, 1);
    bool sf = std::fabs(s.p1[1]) < 1e-9;
    expect_point(sf ? s.p1 : s.p2, {2, 0, 0});
    expect_point(sf ? s.p2 : s.p1, {2, 2.5, 0});
}

TEST(TriTri, SegmentInsideBothWhenOneContainsTheOthersSpan) {
    // U cuts z = 0 along x = 3, y in [1.5, 3.5]: wholly inside V's span [0, 7].
    const Point3 U0{3, 1, -1}, U1{3, 4, -1}, U2{3, 2.5, 2};
    Result r = run(V0, V1, V2, U0, U1, U2);
    ASSERT_EQ(r.hit, 1);
    double lo = std::min(r.p1[1], r.p2[1]), hi = std::max(r.p1[1], r.p2[1]);
    EXPECT_NEAR(lo, 1.5, 1e-9);
    EXPECT_NEAR(hi, 3.5, 1e-9);
    EXPECT_NEAR(r.p1[0], 3.0, 1e-9);
    EXPECT_NEAR(r.p1[2], 0.0, 1e-9);
}

TEST(TriTri, TouchingCases) {
    struct Case {
        const char* what;
        Point3 u0, u1, u2;
        Point3 at;
    } cases[] = {
        // A vertex of U lies on V's face.
        {"vertex on face", {2, 2, 0}, {2, 3, 5}, {3, 2, 5}, {2, 2, 0}},
        // A plane distance below 1e-6 counts as on the plane; the normal of
        // V is 100 long, so that is a height below 1e-8.
        {"vertex within epsilon", {2, 2, 5e-9}, {2, 3, 5}, {3, 2, 5}, {2, 2, 5e-9}},
        // The spans on the common line only touch, at y = 0.
        {"intervals touch", {2, -3, -1}, {2, -3, 1}, {2, 0, 0}, {2, 0, 0}},
    };
    for (const auto& c : cases) {
        Result r = run(V0, V1, V2, c.u0, c.u1, c.u2);
        EXPECT_EQ(r.hit, 1) << c.what;
        EXPECT_EQ(r.coplanar, 0) << c.what;
        expect_point(r.p1, r.p2, 1e-6);
        expect_point(r.p1, c.at, 1e-6);
    }
}

TEST(TriTri, DisjointCases) {
    {
        // Parallel planes: rejected before anything is written.
        Result r = run(V0, V1, V2, {0, 0, 1}, {10, 0, 1}, {0, 10, 1});
        EXPECT_EQ(r.hit, 0);
        EXPECT_EQ(r.coplanar, -9);
        EXPECT_EQ(r.p1, kUntouched);
        EXPECT_EQ(r.p2, kUntouched);
    }
    {
        // Just beyond the epsilon the triangle is off the plane.
        Result r = run(V0, V1, V2, {2, 2, 2e-8}, {2, 3, 5}, {3, 2, 5});
        EXPECT_EQ(r.hit, 0);
        EXPECT_EQ(r.coplanar, -9);
    }
    {
        // The planes cross but the spans on the common line do not meet.
        Result r = run(V0, V1, V2, {2, 9, -1}, {2, 12, -1}, {2, 10, 2});
        EXPECT_EQ(r.hit, 0);
        EXPECT_EQ(r.coplanar, 0);
        EXPECT_EQ(r.p1, kUntouched);
    }
}

TEST(TriTri, CoplanarCases) {
    struct Case {
        const char* what;
        Point3 u0, u1, u2;
        int hit;
    } cases[] = {
        {"overlapping", {5, 5, 0}, {-2, 3, 0}, {3, -2, 0}, 1},
        {"share a vertex", {10, 0, 0}, {20, 0, 0}, {10, -10, 0}, 1},
        {"share an edge", {10, 0, 0}, {0, 10, 0}, {10, 10, 0}, 1},
        {"contained", {1, 1, 0}, {2, 1, 0}, {1, 2, 0}, 1},
        {"containing", {-10, -10, 0}, {40, -10, 0}, {-10, 40, 0}, 1},
        {"apart", {11, 11, 0}, {20, 11, 0}, {11, 20, 0}, 0},
    };
    for (const auto& c : cases) {
        Result r = run(V0, V1, V2, c.u0, c.u1, c.u2);
        EXPECT_EQ(r.hit, c.hit) << c.what;
        EXPECT_EQ(r.coplanar, 1) << c.what;
        EXPECT_EQ(r.p1, kUntouched) << c.what;
        EXPECT_EQ(r.p2, kUntouched) << c.what;
    }
}

TEST(TriTri, ZeroAreaTriangleNeverHits) {
    // Collinear vertices across the other triangle, in either position.
    const Point3 A{2, 2, -1}, B{2, 2, 1}, C{2, 2, 3};
    Result r = run(V0, V1, V2, A, B, C);
    EXPECT_EQ(r.hit, 0);
    Result s = run(A, B, C, V0, V1, V2);
    EXPECT_EQ(s.hit, 0);
    // Two equal vertices lying in the other plane.
    Result t = run(V0, V1, V2, {1, 1, 0}, {1, 1, 0}, {3, 3, 0});
    EXPECT_EQ(t.hit, 0);
}

}  // namespace
