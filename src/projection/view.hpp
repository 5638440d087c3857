// The eye view shared by the perspective drawings: view set-up, relief
// scaling of a grid window, projection of a point, and the skirt under the
// two window sides nearest the eye.
//
// Model frame: x along the columns, y along the rows (the project's rotated
// frame), z the elevation or grid value; callers subtract the view centre
// (view_centre) from x and y before projecting. With A the azimuth and T the
// dip of the line of sight (radians) and D the eye distance:
//
//   xp    = x cos A - y sin A
//   h     = x sin A + y cos A             distance along the line of sight
//   yp    = h sin T + z cos T
//   depth = D + h cos T - z sin T
//   perspective (IPROJ other than 1): xp, yp := v * 3 / (depth + 3) * 1000
//
// Azimuth 0 looks along +y with +x to the right, azimuth 90 along +x; dip 0
// is a horizontal view, dip 90 looks straight down. The eye sits at depth
// -3, where the division has no value; such a point is left to the line
// writers, which never write a point that is not finite.
//
// Everything is 4-byte arithmetic in the order written, sines and cosines
// included; they are taken once per view.
//
//   projection::View v = projection::make_view(rot, azim, dip, eyedist, iproj, nc, nr, dx, dy);
//   float xp, yp, depth;
//   v.EYEVIEWDV(x - cx, y - cy, z, xp, yp, depth);
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "store/modelfile.hpp"

namespace projection {

// Degrees to radians as the drawings have always used it (a little short of
// pi / 180).
inline constexpr float kRadiansPerDegree = 0.01745328f;

// B := B - A, plus 360 once when negative; no other reduction.
void ANGDIFF(float a, float& b);

// The view centre: half the project's extent plus half a block, from the
// project's column and row counts whatever the drawn window.
struct Centre {
    float cx = 0, cy = 0;
};
Centre view_centre(int ncol, int nrow, float dx, float dy);

struct View {
    float azimuth_deg = 0;  // azimuth relative to the model, degrees
    float azimuth = 0;      // the same in radians
    float dip = 0;          // radians
    float eye_distance = 0;
    int iproj = 0;          // 1 parallel, anything else perspective
    float sin_a = 0, cos_a = 1, sin_t = 0, cos_t = 1;

    void EYEVIEWDV(float x, float y, float z, float& xp, float& yp, float& depth) const {
        xp = x * cos_a - y * sin_a;
        const float h = x * sin_a + y * cos_a;
        yp = h * sin_t + z * cos_t;
        depth = eye_distance + h * cos_t - z * sin_t;
        if (iproj != 1) {
            xp = xp * 3.0f / (depth + 3.0f) * 1000.0f;
            yp = yp * 3.0f / (depth + 3.0f) * 1000.0f;
        }
    }
};

// The view of the answers: azimuth made relative to the model rotation
// (ANGDIFF), an eye distance of zero or less replaced by NR x DY + NC x DX
// (the window's extents), both angles in radians.
View make_view(float rotation, float azimuth, float dip, float eye_distance, int iproj, int nc, int nr, float dx,
               float dy);

// A window of a grid held row by row: cell (c, r), both 1-based, at
// cells[(r - 1) * stride + c - 1]; the drawing programs hold their grid
// store::kRowWidth wide.
struct GridWindow {
    std::span<float> cells;
    int stride = store::kRowWidth;
    int nc = 0, nr = 0;
    float& at(int c, int r) const {
        return cells[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(stride) +
                     static_cast<std::size_t>(c - 1)];
    }
};

// Mean and scaled extremes of the relief.
struct Relief {
    float mean = 0, zmin = 0, zmax = 0;
};

// Centres and exaggerates the window's values in place: the mean is the sum
// of the values over all NC x NR cells, missing ones counted; an
// exaggeration of zero or less becomes (NC x DX + NR x DY) x 0.5 / (ZMAX -
// ZMIN) when the window has two different values and stays as it is
// otherwise; every value becomes (v - mean) x exaggeration, missing ones
// staying missing. ZMIN and ZMAX start at +-9.536743e13 (so a window
// without values keeps them) and are scaled as the values are.
Relief AVEDIST(const GridWindow& grid, float dx, float dy, float& exaggeration);

// ---- the skirt ----------------------------------------------------------

// A window corner: its position in the centred frame and its scaled value
// (store::kMissing when it has none).
struct Corner {
    float x = 0, y = 0, top = store::kMissing;
};
// The four window corners by (column, row): (1, 1), (NC, 1), (1, NR), (NC, NR).
enum CornerId { kFirstFirst = 0, kLastFirst = 1, kFirstLast = 2, kLastLast = 3 };
using WindowCorners = std::array<Corner, 4>;

// The corners of a grid window from the positions of its first and last
// column and row (node or cell-centre positions, as the caller draws them).
WindowCorners window_corners(const GridWindow& grid, float x_first, float x_last, float y_first, float y_last);

// P1, P2, P3 by the relative azimuth in degrees: P2 the corner nearest the
// eye, P1 and P3 its neighbours along the two near sides. Bands of 90
// degrees from 0; any value outside [0, 270) takes the last band.
std::array<CornerId, 3> skirt_corners(float azimuth_deg);

// One projected line of the skirt, every pen entry 3.
struct SkirtLine {
    std::array<float, 4> x{}, y{};
    std::array<std::int16_t, 4> pen{};
    int n = 0;
};

// The two skirt lines, projected without depth test: A = P1 top, P1 base,
// P2 base, P2 top; B = P2 base, P3 base, P3 top. The base lies 5 % of the
// relief below ZMIN; a corner without value has its top at the base.
std::array<SkirtLine, 2> skirt_lines(const View& view, const WindowCorners& corners, float zmin, float zmax);

// Writes the skirt through the caller's line writer, called as
// write(x, y, pens, n) with spans of the line's points, A first.
template <class Writer>
void SKIRT(const View& view, const WindowCorners& corners, float zmin, float zmax, Writer&& write) {
    const auto lines = skirt_lines(view, corners, zmin, zmax);
    for (const SkirtLine& l : lines)
        write(std::span<const float>(l.x), std::span<const float>(l.y), std::span<const std::int16_t>(l.pen), l.n);
}

}  // namespace projection
