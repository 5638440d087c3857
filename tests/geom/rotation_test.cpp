/*
 * Checks the turn and shift between local and world coordinates, and the anisotropic rotation
 * matrices with the routines that apply them. Angles are in degrees, and the point routines
 * overwrite their coordinate arguments. The matrix builders fill a forward matrix, whose rows are
 * divided by the ranges, and a back matrix, its transpose multiplied by them, so one undoes the
 * other. Many expectations are exact, because the tests pin which steps run in 4-byte and which in
 * 8-byte arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geom/rotation.hpp"

using geom::Mat3;

namespace {

constexpr double X0 = 12000.0, Y0 = 45000.0, Z0 = 1500.0;

struct Pt {
    double x, y, z;
};

// The point is taken by value, so the routine overwrites this copy and the caller's point stays
// usable for comparison.
Pt loc2wld(float rot, Pt p) {
    geom::LOC2WLD(X0, Y0, Z0, rot, p.x, p.y, p.z);
    return p;
}
Pt wld2loc(float rot, Pt p) {
    geom::WLD2LOC(X0, Y0, Z0, rot, p.x, p.y, p.z);
    return p;
}

// A positive rotation turns local +y towards world +x: at 90 degrees (0, 10) lands 10 to the east
// of the origin. The height is only shifted. The tolerance in x and y is needed because 90 and 180
// degrees have no exact value in radians.
TEST(Loc2Wld, TableOfRotations) {
    struct Case {
        float rot;
        Pt local, world;
    } cases[] = {
        {0.0f, {3, 4, 5}, {X0 + 3, Y0 + 4, Z0 + 5}},
        {0.0f, {-7.5, 0, -2}, {X0 - 7.5, Y0, Z0 - 2}},
        {90.0f, {0, 10, 0}, {X0 + 10, Y0, Z0}},
        {90.0f, {10, 0, 0}, {X0, Y0 - 10, Z0}},
        {180.0f, {10, 20, 1}, {X0 - 10, Y0 - 20, Z0 + 1}},
        {-90.0f, {0, 10, 0}, {X0 - 10, Y0, Z0}},
        {30.0f, {0, 0, 7}, {X0, Y0, Z0 + 7}},
    };
    for (const auto& c : cases) {
        Pt w = loc2wld(c.rot, c.local);
        EXPECT_NEAR(w.x, c.world.x, 1e-5) << c.rot;
        EXPECT_NEAR(w.y, c.world.y, 1e-5) << c.rot;
        EXPECT_DOUBLE_EQ(w.z, c.world.z) << c.rot;
    }
}

TEST(Loc2Wld, ClosedFormAtThirtyDegrees) {
    const float rot = 30.0f;
    // The division is done in float and only its result widened, to match the angle LOC2WLD forms.
    // An 8-byte quotient would move x here by more than 1e-6, far outside the 1e-9 tolerance.
    const double R = double(rot / 57.29578f);
    Pt p{123.25, -456.5, 9};
    Pt w = loc2wld(rot, p);
    EXPECT_NEAR(w.x, X0 + p.x * std::cos(R) + p.y * std::sin(R), 1e-9);
    EXPECT_NEAR(w.y, Y0 - p.x * std::sin(R) + p.y * std::cos(R), 1e-9);
}

// The two angles are rounded to float separately, so x and y agree only within a tolerance, while
// z takes no part in the turn and must be equal.
TEST(Loc2Wld, NegativeRotationEqualsFullTurnMinus) {
    for (auto [neg, pos] : {std::pair{-30.0f, 330.0f}, {-90.0f, 270.0f}, {-135.5f, 224.5f}}) {
        for (Pt p : {Pt{100, 200, 3}, Pt{-50, 10, 0}, Pt{0, -300, 1}}) {
            Pt a = loc2wld(neg, p), b = loc2wld(pos, p);
            EXPECT_NEAR(a.x, b.x, 1e-4) << neg;
            EXPECT_NEAR(a.y, b.y, 1e-4) << neg;
            EXPECT_EQ(a.z, b.z);
        }
    }
}

TEST(Wld2Loc, UndoesLoc2WldOnAxesOriginAndQuadrants) {
    const Pt pts[] = {{0, 0, 0},       {1000, 0, 5},    {-1000, 0, 5},  {0, 1000, -5},
                      {0, -1000, -5},  {1234.5, 987, 1}, {-1234.5, 987, 1},
                      {-1234.5, -987, 1}, {1234.5, -987, 1}, {50000, 50000, 300}};
    for (float rot : {0.0f, 30.0f, 90.0f, 145.25f, 270.0f, -30.0f, 359.0f}) {
        for (const Pt& p : pts) {
            Pt back = wld2loc(rot, loc2wld(rot, p));
            // The two routines form the angle in different precisions:
            // a few millimetres at 70 km.
            const double tol = 1e-9 + 2e-7 * std::hypot(p.x, p.y);
            EXPECT_NEAR(back.x, p.x, tol) << rot << " " << p.x << "," << p.y;
            EXPECT_NEAR(back.y, p.y, tol) << rot << " " << p.x << "," << p.y;
            EXPECT_NEAR(back.z, p.z, 1e-9);
        }
    }
}

TEST(Wld2Loc, AngleFormedInEightBytes) {
    // 50 km from the origin the 4-byte quotient rotation / 57.29578 that
    // LOC2WLD uses would move the point by about a millimetre.
    const float rot = 30.0f;
    const double R8 = double(rot) / 57.29578, R4 = double(rot / 57.29578f);
    const double dx = 35000, dy = 35000;
    Pt p = wld2loc(rot, {X0 + dx, Y0 + dy, Z0});
    // This is the transpose of the turn in LOC2WLD: the signs of the two sine terms are swapped.
    EXPECT_NEAR(p.x, dx * std::cos(R8) - dy * std::sin(R8), 1e-7);
    EXPECT_NEAR(p.y, dx * std::sin(R8) + dy * std::cos(R8), 1e-7);
    // Guards the test itself: with the 4-byte angle the expected x would differ by more than 5e-4,
    // so the 1e-7 checks above do tell the two precisions apart.
    EXPECT_GT(std::fabs(p.x - (dx * std::cos(R4) - dy * std::sin(R4))), 5e-4);
}

// Equality can be exact here: the offsets are exact in binary, and at angle 0 the cosine is 1 and
// the sine 0.
TEST(Wld2Loc, RotationZeroOnlyShifts) {
    Pt p = wld2loc(0.0f, {X0 + 1.5, Y0 - 2.5, Z0 + 3});
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2.5);
    EXPECT_EQ(p.z, 3);
}

// With the default tolerance of 0 the entries must be equal. That comparison takes -0 and +0 as
// the same, so tests that care about the sign of a zero call signbit as well. Entries are reported
// counting from 1.
void expect_mat_eq(const Mat3& a, const Mat3& b, float tol = 0.0f) {
    for (int i = 0; i < 9; ++i) {
        if (tol == 0.0f)
            EXPECT_EQ(a[i], b[i]) << "entry " << i + 1;
        else
            EXPECT_NEAR(a[i], b[i], tol) << "entry " << i + 1;
    }
}

const Mat3 kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST(RotMat, ZeroAnglesUnitRangesGiveIdentity) {
    Mat3 a, b;
    geom::ROTMAT(0, 0, 0, 1, 1, 1, a, b);
    expect_mat_eq(a, kIdentity);
    expect_mat_eq(b, kIdentity);
    // ROTMAT2 can write to its azimuth, so it is given a variable instead of a literal.
    float az = 0;
    geom::ROTMAT2(az, 0, 0, 1, 1, 1, a, b);
    expect_mat_eq(a, kIdentity);
    expect_mat_eq(b, kIdentity);
}

TEST(RotMat, AzimuthNinetyKeepsSinglePrecisionCosine) {
    Mat3 a, b;
    geom::ROTMAT(90, 0, 0, 1, 1, 1, a, b);
    // The angle uses pi rounded to float, which is slightly too large, so the cosine of 90 degrees
    // comes out near -4.37e-8 instead of 0.
    const float c1 = float(std::cos(90.0 * double(3.1415927f) / 180.0));
    EXPECT_NEAR(c1, -4.37e-8f, 0.01e-8f);
    EXPECT_EQ(a[0], c1);  // above the 1e-8 threshold: kept
    EXPECT_EQ(a[4], c1);
    EXPECT_EQ(a[1], -1.0f);
    EXPECT_EQ(a[3], 1.0f);
    EXPECT_EQ(a[2], 0.0f);
    EXPECT_EQ(a[8], 1.0f);
    // Major direction (row 2) points east for azimuth 90.
    float x = 0, y = 0, z = 0;
    x = 10;
    // The second component becomes a[3] * 10 + a[4] * 0 + a[5] * 0, which is 10.
    geom::ROTATE3(a, x, y, z);
    EXPECT_NEAR(y, 10.0f, 1e-5f);
}

TEST(RotMat, TinyEntriesBecomeExactZero) {
    // Azimuth 180, dip 90: sin(az) is about -8.7e-8 and cos(dip) about
    // -4.4e-8 (pi in single precision). Each alone is kept; their product
    // (m4 = s1 c2, about 3.8e-15) is set to exactly 0, and so is every
    // signed zero of the zero tilt.
    Mat3 a, b;
    geom::ROTMAT(180, 90, 0, 1, 1, 1, a, b);
    EXPECT_EQ(a[3], 0.0f);
    EXPECT_FALSE(std::signbit(a[3]));
    EXPECT_NEAR(a[1], 8.74e-8f, 0.01e-8f);   // -s1 c3: kept
    EXPECT_NEAR(a[4], 4.37e-8f, 0.01e-8f);   // c1 c2: kept
    EXPECT_EQ(a[5], -1.0f);
    EXPECT_EQ(a[2], 0.0f);
    EXPECT_FALSE(std::signbit(a[2]));        // -c2 s3 = +-0
    EXPECT_EQ(b[1], 0.0f);                   // transposed m4
    Mat3 z, zb;
    // Ranges other than 1 show that dividing and multiplying by them leaves the zero entries as +0
    // in both matrices.
    geom::ROTMAT(0, 0, 0, 2, 3, 4, z, zb);
    for (float v : z) EXPECT_FALSE(std::signbit(v));
    for (float v : zb) EXPECT_FALSE(std::signbit(v));
}

TEST(RotMat, RangesFoldedIntoBothMatrices) {
    Mat3 a, b;
    geom::ROTMAT(30, 20, 10, 100, 50, 10, a, b);
    Mat3 r, rb;
    // Unit ranges leave the bare rotation, against which the scaled matrices are compared.
    geom::ROTMAT(30, 20, 10, 1, 1, 1, r, rb);
    // The call takes the major range first, but the major direction is the second row, so 100 and
    // 50 change places here.
    const float ranges[3] = {50, 100, 10};  // rows: minor, major, vertical
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(a[row * 3 + col], r[row * 3 + col] / ranges[row]);
            // The back matrix is stored transposed: for row 1, column 2 the forward entry is a[5]
            // = r[5] / 100 and the back entry is b[7] = r[5] * 100.
            EXPECT_EQ(b[col * 3 + row], r[row * 3 + col] * ranges[row]);
        }
    // A unit anisotropic distance along the major direction is range 1.
    float x = 100 * r[3], y = 100 * r[4], z = 100 * r[5];
    // The vector is 100 times the major row. That row gives 100 / 100 = 1, and the other two,
    // being perpendicular to it, give about 0.
    geom::ROTATE3(a, x, y, z);
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0f, 1e-5f);
}

// Tilt and rake differ only in how the third angle acts, so at 0 the two builders must agree to
// the last bit. The azimuths are not negative, which keeps the 360 degree shift of ROTMAT2 out of
// the comparison.
TEST(RotMat, RotMatEqualsRotMat2WhenThirdAngleIsZero) {
    for (float az : {0.0f, 17.5f, 45.0f, 90.0f, 135.0f, 200.0f, 315.0f})
        for (float dip : {-60.0f, 0.0f, 10.0f, 45.0f, 90.0f}) {
            Mat3 a1, b1, a2, b2;
            geom::ROTMAT(az, dip, 0, 120, 60, 15, a1, b1);
            float az2 = az;
            geom::ROTMAT2(az2, dip, 0, 120, 60, 15, a2, b2);
            expect_mat_eq(a1, a2);
            expect_mat_eq(b1, b2);
        }
}

TEST(RotMat, TiltAndRakeDiffer) {
    Mat3 a1, b1, a2, b2;
    float az = 30;
    geom::ROTMAT(az, 40, 25, 1, 1, 1, a1, b1);
    geom::ROTMAT2(az, 40, 25, 1, 1, 1, a2, b2);
    float diff = 0;
    for (int i = 0; i < 9; ++i) diff += std::fabs(a1[i] - a2[i]);
    EXPECT_GT(diff, 0.1f);
    // Both are rotations: rows of unit length.
    for (const Mat3* m : {&a1, &a2})
        for (int row = 0; row < 3; ++row) {
            // The row lengths are 1 only because all ranges are 1; other ranges would scale the
            // rows.
            const float* v = m->data() + row * 3;
            EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f, 1e-6f);
        }
}

TEST(RotMat, NegativeAzimuthChangedOnlyByRotMat2) {
    Mat3 a, b;
    float az = -45;
    geom::ROTMAT(az, 10, 5, 1, 1, 1, a, b);
    EXPECT_EQ(az, -45.0f);
    geom::ROTMAT2(az, 10, 5, 1, 1, 1, a, b);
    EXPECT_EQ(az, 315.0f);
    // az still holds 315 from the call before, so this checks that an azimuth already shifted is
    // left alone.
    geom::ROTMAT2(az, 10, 5, 1, 1, 1, a, b);
    EXPECT_EQ(az, 315.0f);
    float big = -400;  // added once only
    geom::ROTMAT2(big, 0, 0, 1, 1, 1, a, b);
    EXPECT_EQ(big, -40.0f);
}

TEST(XForm3, InverseWithBackMatrixForNonUnitRanges) {
    const double ox = 5000.5, oy = 7000.25, oz = 310;
    for (bool rake : {false, true}) {
        Mat3 a, b;
        float az = 37;
        if (rake)
            geom::ROTMAT2(az, -25, 60, 250, 80, 12, a, b);
        else
            geom::ROTMAT(az, -25, 60, 250, 80, 12, a, b);
        for (Pt p : {Pt{5100, 7100, 320}, Pt{4000, 9000, 200}, Pt{ox, oy, oz}, Pt{6200.75, 6000, 400}}) {
            // The transforms work in place, so q makes the round trip and p keeps the starting
            // values.
            Pt q = p;
            geom::XFORM3(ox, oy, oz, a, q.x, q.y, q.z);
            geom::XFORM3I(ox, oy, oz, b, q.x, q.y, q.z);
            // The tolerance allows for matrix entries rounded to 4 bytes, whose error grows with
            // the distance from the origin.
            EXPECT_NEAR(q.x, p.x, 2e-3);
            EXPECT_NEAR(q.y, p.y, 2e-3);
            EXPECT_NEAR(q.z, p.z, 2e-3);
        }
    }
}

TEST(XForm3, ProductsInDoublePrecision) {
    // A large offset keeps its digits: the matrix entries are widened.
    Mat3 m = {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 1};
    double x = 1234567.125, y = 2.0, z = -3.0;
    // The origin is subtracted before the product: (1234567.125 - 0.125) * 0.5 = 617283.5.
    geom::XFORM3(0.125, 0, 0, m, x, y, z);
    EXPECT_EQ(x, 617283.5);
    EXPECT_EQ(y, 0.5);
    EXPECT_EQ(z, -3.0);
    // Continues from the results above. The inverse adds the origin after the product, so with the
    // identity x gains 1000000 and z goes from -3 to -2.
    geom::XFORM3I(1000000.0, 0, 1, kIdentity, x, y, z);
    EXPECT_EQ(x, 1617283.5);
    EXPECT_EQ(z, -2.0);
}

TEST(Rotate3, SumsStayInFourBytes) {
    // 2^24 + 1 + 1: each 4-byte addition drops the 1 (an 8-byte sum rounded
    // once would give 2^24 + 2).
    Mat3 m = {1, 1, 1, 0, 1, 0, 0, 0, 1};
    float x = 16777216.0f, y = 1, z = 1;
    geom::ROTATE3(m, x, y, z);
    // From 2^24 on, floats are 2 apart, so 2^24 + 1 lies half way and rounds to the even
    // neighbour, 2^24, both times.
    EXPECT_EQ(x, 16777216.0f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(z, 1.0f);
}

TEST(Rotate3, FloatArithmeticInPlace) {
    Mat3 m = {0, -1, 0, 1, 0, 0, 0, 0, 2};
    float x = 3, y = 4, z = 5;
    geom::ROTATE3(m, x, y, z);
    EXPECT_EQ(x, -4.0f);
    // The second row picks the old x, 3. Had the new x been used, this would be -4.
    EXPECT_EQ(y, 3.0f);
    EXPECT_EQ(z, 10.0f);
}

}  // namespace
