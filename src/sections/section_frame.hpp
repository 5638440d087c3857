// The frame of a vertical section, and the small sorts and checks the
// section programs share.
//
// A section line from P1 to P2 gives a rotation about the vertical axis;
// a world point moved to the origin (P1, Z0) and turned by it has
//   X  the distance along the line from P1 toward P2,
//   Y  the horizontal distance from the line, positive to the left when
//      looking from P1 to P2,
//   Z  the height above Z0.
// Turned by the project rotation from the project origin instead, X and Y
// are local grid coordinates (as geom::WLD2LOC gives).
//
//   double ang, r[9], rinv[9];
//   GETANG_TINCUT(ang, x1, y1, x2, y2);
//   ROTINITDP_TINCUT(ang, r, rinv);
//   TROTWLDP_TINCUT(x1, y1, bottom, r, x, y, z);   // x, y, z in place
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace sections {

using Matrix = std::array<double, 9>;  // row by row: R1 R2 R3 is the first row

// Degrees from radians and radians from degrees, kept as the 4-byte values
// of 180/pi and pi so that stored sections come out to the last digit.
inline constexpr double kDegreesPerRadian = 57.295780181884766;
inline constexpr double kPi4 = 3.1415927410125732;

// Angle in degrees in [0, 360) of the line from (x1, y1) to (x2, y2): 0 for
// a line running east, 90 south, 180 west, 270 north (and 180 for a line
// of no length).
void GETANG_TINCUT(double& ang, double x1, double y1, double x2, double y2);

// The rotation for the angle and its transpose; entries of magnitude at
// most 1e-8 become exactly 0.
void ROTINITDP_TINCUT(double ang, Matrix& r, Matrix& rinv);

// Moves (x, y, z) to the origin (x0, y0, z0) and turns it by R, in place.
inline void TROTWLDP_TINCUT(double x0, double y0, double z0, const Matrix& r, double& x, double& y, double& z) {
    const double dx = x - x0, dy = y - y0, dz = z - z0;
    x = r[0] * dx + r[1] * dy + r[2] * dz;
    y = r[3] * dx + r[4] * dy + r[5] * dz;
    z = r[6] * dx + r[7] * dy + r[8] * dz;
}

// The count the section tables of the stored programs held; QSORT2_LC
// itself sorts any count.
inline constexpr int kQsortMax = 20000;

// Sorts a copy of v[0, n) and applies every exchange to idx[0, n) as well:
// with idx holding 1..n, idx[k] becomes the (1-based) position in v of the
// (k+1)-th smallest value. v is left as it is; equal values keep no
// guaranteed order. n of 0 or less sorts nothing.
void QSORT2_LC(std::span<const float> v, std::span<std::int32_t> idx, int n);

// Shows `text` in the error box when the project record in memory has no
// columns.
void CHECKME(std::string_view text);

}  // namespace sections
