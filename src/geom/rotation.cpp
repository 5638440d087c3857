/*
 * Converts points between local and world coordinates and builds the matrices that rotate and
 * scale offsets. LOC2WLD and WLD2LOC turn a point by way of its distance and bearing, while the
 * two matrix builders share finish, which makes the scaled forward and back pair from one
 * rotation. The point transforms write over their arguments, so they take what they need from the
 * old coordinates before storing a result.
 */
#include "geom/rotation.hpp"

#include <cmath>
#include <numbers>

namespace geom {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Degrees to radians for the matrix builders: pi as the 4-byte 3.1415927.
constexpr double kDegToRad = static_cast<double>(3.1415927f) / 180.0;

// Bearing of (dx, dy) clockwise from the y axis, in [0, 2 pi).
double bearing(double dx, double dy) {
    // A zero offset also lands here and gets pi / 2, which does no harm because the callers
    // multiply by a distance of 0.
    if (dy == 0.0) return dx >= 0.0 ? kPi / 2.0 : 3.0 * kPi / 2.0;
    // With dx as the first argument the angle runs clockwise from the y axis: (1, 1) gives pi / 4,
    // and (-1, 1) gives -pi / 4, which becomes 7 pi / 4.
    double b = std::atan2(dx, dy);
    if (b < 0.0) b += kTwoPi;
    return b;
}

// Zeroing of tiny entries, then B and A from the rotation rows.
void finish(Mat3& m, float r1, float r2, float r3, Mat3& a, Mat3& b) {
    // This has to come before the scaling, since both results are formed from the cleaned entries.
    for (float& v : m)
        if (std::fabs(v) <= 1e-8f) v = 0.0f;
    // The inverse of a rotation is its transpose, so B is the transpose with its columns
    // multiplied by the ranges that divide the rows of A. The first row goes with r2 and the
    // second with r1, which puts the major range on the second local axis. The ranges must not be
    // 0.
    b = {m[0] * r2, m[3] * r1, m[6] * r3,  //
         m[1] * r2, m[4] * r1, m[7] * r3,  //
         m[2] * r2, m[5] * r1, m[8] * r3};
    a = {m[0] / r2, m[1] / r2, m[2] / r2,  //
         m[3] / r1, m[4] / r1, m[5] / r1,  //
         m[6] / r3, m[7] / r3, m[8] / r3};
}

}  // namespace

void LOC2WLD(double ox, double oy, double oz, float rotation, double& x, double& y, double& z) {
    if (rotation == 0.0f) {
        x = ox + x;
        y = oy + y;
    } else {
        // Divided in 4-byte reals here but in 8-byte reals in WLD2LOC, so a round trip need not
        // return exactly the starting values.
        const double R = static_cast<double>(rotation / 57.29578f);
        const double r = std::sqrt(x * x + y * y);
        const double b = bearing(x, y);
        // Adding R turns clockwise: with a rotation of 90, local (0, 10) has bearing 0 and ends up
        // about 10 east of the origin.
        x = ox + r * std::sin(b + R);
        y = oy + r * std::cos(b + R);
    }
    z = oz + z;
}

void WLD2LOC(double ox, double oy, double oz, float rotation, double& x, double& y, double& z) {
    const double dx = x - ox, dy = y - oy;
    z = z - oz;
    if (rotation == 0.0f) {
        x = dx;
        y = dy;
        return;
    }
    const double R = static_cast<double>(rotation) / 57.29578;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double b = bearing(dx, dy);
    x = r * std::sin(b - R);
    y = r * std::cos(b - R);
}

void XFORM3(double ox, double oy, double oz, const Mat3& m, double& x, double& y, double& z) {
    const double dx = x - ox, dy = y - oy, dz = z - oz;
    x = double(m[0]) * dx + double(m[1]) * dy + double(m[2]) * dz;
    y = double(m[3]) * dx + double(m[4]) * dy + double(m[5]) * dz;
    z = double(m[6]) * dx + double(m[7]) * dy + double(m[8]) * dz;
}

void XFORM3I(double ox, double oy, double oz, const Mat3& m, double& x, double& y, double& z) {
    const double dx = x, dy = y, dz = z;
    x = double(m[0]) * dx + double(m[1]) * dy + double(m[2]) * dz + ox;
    y = double(m[3]) * dx + double(m[4]) * dy + double(m[5]) * dz + oy;
    z = double(m[6]) * dx + double(m[7]) * dy + double(m[8]) * dz + oz;
}

void ROTATE3(const Mat3& m, float& x, float& y, float& z) {
    const float dx = x, dy = y, dz = z;
    x = m[0] * dx + m[1] * dy + m[2] * dz;
    y = m[3] * dx + m[4] * dy + m[5] * dz;
    z = m[6] * dx + m[7] * dy + m[8] * dz;
}

void ROTMAT(float ang1, float ang2, float ang3, float r1, float r2, float r3, Mat3& a, Mat3& b) {
    const double t1 = double(ang1) * kDegToRad, t2 = double(ang2) * kDegToRad,
                 t3 = double(ang3) * kDegToRad;
    const double s1 = std::sin(t1), c1 = std::cos(t1);
    const double s2 = std::sin(t2), c2 = std::cos(t2);
    const double s3 = std::sin(t3), c3 = std::cos(t3);
    // With ang1 = 90 and the other angles 0, the offset (10, 0, 0) comes out of A as about (0, 10
    // / r1, 0), so the major axis points along +x.
    Mat3 m = {float(c1 * c3 - s1 * s2 * s3), float(-s1 * c3 - c1 * s2 * s3), float(-c2 * s3),
              float(s1 * c2),                float(c1 * c2),                 float(-s2),
              float(s1 * s2 * c3 + c1 * s3), float(c1 * s2 * c3 - s1 * s3),  float(c2 * c3)};
    finish(m, r1, r2, r3, a, b);
}

void ROTMAT2(float& ang1, float ang2, float ang3, float r1, float r2, float r3, Mat3& a, Mat3& b) {
    if (ang1 < 0.0f) ang1 = ang1 + 360.0f;
    const double t1 = double(ang1) * kDegToRad, t2 = double(ang2) * kDegToRad,
                 t3 = double(ang3) * kDegToRad;
    const double s1 = std::sin(t1), c1 = std::cos(t1);
    const double s2 = std::sin(t2), c2 = std::cos(t2);
    const double s3 = std::sin(t3), c3 = std::cos(t3);
    // With ang2 = 0 the first and third angles turn about the same axis and simply add: 30 and 15
    // give the rotation for 45.
    Mat3 m = {float(c1 * c3 - s1 * c2 * s3), float(-s1 * c3 - c1 * c2 * s3), float(s2 * s3),
              float(s1 * c2 * c3 + c1 * s3), float(c1 * c2 * c3 - s1 * s3),  float(-s2 * c3),
              float(s1 * s2),                float(c1 * s2),                 float(c2)};
    finish(m, r1, r2, r3, a, b);
}

Mat3 search_matrix(int tilttype, std::array<float, 3> arot, float r1, float r2, float r3) {
    Mat3 a, b;
    // arot is a copy, so the 360 that ROTMAT2 may add to a negative azimuth does not reach the
    // caller.
    if (tilttype == 1)
        ROTMAT(arot[0], arot[1], arot[2], r1, r2, r3, a, b);
    else
        ROTMAT2(arot[0], arot[1], arot[2], r1, r2, r3, a, b);
    return a;
}

}  // namespace geom
