// Coordinate rotations and 3x3 rotation matrices.
//
// The project rotation (degrees from north, clockwise, to the left grid
// boundary) converts between local grid coordinates (x along the columns,
// y along the rows, z elevation, origin at the model origin) and world
// coordinates (east, north, elevation) with LOC2WLD / WLD2LOC; points are
// 8-byte reals, the rotation is a 4-byte real.
//
// ROTMAT / ROTMAT2 build the forward matrix A (world offsets to scaled local
// coordinates) and the back matrix B (the inverse of A) from three angles and
// three ranges; XFORM3 / XFORM3I / ROTATE3 apply a matrix. A matrix is nine
// 4-byte reals m1..m9 applied as rows: out1 = m1 dx + m2 dy + m3 dz, ...
#pragma once

#include <array>

namespace geom {

using Mat3 = std::array<float, 9>;

// Local (x, y, z) to world, in place.
void LOC2WLD(double ox, double oy, double oz, float rotation, double& x, double& y, double& z);
// World (x, y, z) to local, in place.
void WLD2LOC(double ox, double oy, double oz, float rotation, double& x, double& y, double& z);

// Subtracts the origin, then applies the matrix (8-byte products).
void XFORM3(double ox, double oy, double oz, const Mat3& m, double& x, double& y, double& z);
// Applies the matrix, then adds the origin; with the back matrix B it undoes
// XFORM3 with the forward matrix A.
void XFORM3I(double ox, double oy, double oz, const Mat3& m, double& x, double& y, double& z);
// Applies the matrix in 4-byte arithmetic, no origin.
void ROTATE3(const Mat3& m, float& x, float& y, float& z);

// Azimuth, dip, tilt (degrees); range 1 major, range 2 minor, range 3 vertical.
void ROTMAT(float ang1, float ang2, float ang3, float r1, float r2, float r3, Mat3& a, Mat3& b);
// Azimuth, dip, rake (degrees). A negative azimuth gets 360 added in the
// caller's variable.
void ROTMAT2(float& ang1, float ang2, float ang3, float r1, float r2, float r3, Mat3& a, Mat3& b);

// The forward matrix of ROTMAT (TILTTYPE 1) or ROTMAT2 (any other).
Mat3 search_matrix(int tilttype, std::array<float, 3> arot, float r1, float r2, float r3);

}  // namespace geom
