/*
 * Prepares the numbers a perspective drawing needs before its lines are projected. make_view fixes
 * the angles with their sines and cosines, AVEDIST rescales the grid in place, and skirt_lines
 * projects the edge below the two near sides. Order matters: window_corners copies grid values, so
 * it has to follow AVEDIST, and skirt_lines needs the scaled extremes returned in Relief to match
 * them.
 */
#include "projection/view.hpp"

#include <cmath>

namespace projection {

namespace {

// Start of the extremes: the 4-byte real nearest 9.5367431640625e13.
constexpr float kExtremeStart = 9.536743e13f;

}  // namespace

// With a = 30 and b = 10 the difference is -20 and becomes 340; with a = 10 and b = 380 it stays
// 370.
void ANGDIFF(float a, float& b) {
    b = b - a;
    if (b < 0.0f) b = b + 360.0f;
}

Centre view_centre(int ncol, int nrow, float dx, float dy) {
    return {static_cast<float>(ncol) * dx * 0.5f + dx * 0.5f, static_cast<float>(nrow) * dy * 0.5f + dy * 0.5f};
}

View make_view(float rotation, float azimuth, float dip, float eye_distance, int iproj, int nc, int nr, float dx,
               float dy) {
    View v;
    ANGDIFF(rotation, azimuth);
    // The degrees are kept beside the radians because skirt_corners chooses its band from them.
    v.azimuth_deg = azimuth;
    if (eye_distance <= 0.0f) eye_distance = static_cast<float>(nr) * dy + static_cast<float>(nc) * dx;
    v.eye_distance = eye_distance;
    v.iproj = iproj;
    v.azimuth = azimuth * kRadiansPerDegree;
    v.dip = dip * kRadiansPerDegree;
    v.sin_a = std::sin(v.azimuth);
    v.cos_a = std::cos(v.azimuth);
    v.sin_t = std::sin(v.dip);
    v.cos_t = std::cos(v.dip);
    return v;
}

// Values 10, 20, 20, 30 in a 2 x 2 window with dx = dy = 20 and exaggeration 0 have mean 20 and
// get the factor 80 x 0.5 / 20 = 2, so they become -20, 0, 0, 20. The derived factor also goes
// back to the caller through the reference.
Relief AVEDIST(const GridWindow& grid, float dx, float dy, float& exaggeration) {
    float zmin = kExtremeStart, zmax = -kExtremeStart, sum = 0.0f;
    for (int r = 1; r <= grid.nr; ++r) {
        const float* row = &grid.at(1, r);
        for (int c = 0; c < grid.nc; ++c) {
            const float v = row[c];
            // The marker would distort the sum and the extremes. The second loop leaves it
            // unscaled so that skirt_lines can still recognise it.
            if (v == store::kMissing) continue;
            sum = sum + v;
            if (v < zmin) zmin = v;
            if (v > zmax) zmax = v;
        }
    }
    const float mean = sum / static_cast<float>(grid.nr * grid.nc);
    if (exaggeration <= 0.0f && zmax > zmin)
        exaggeration = (static_cast<float>(grid.nc) * dx + static_cast<float>(grid.nr) * dy) * 0.5f / (zmax - zmin);
    for (int r = 1; r <= grid.nr; ++r) {
        float* row = &grid.at(1, r);
        for (int c = 0; c < grid.nc; ++c)
            if (row[c] != store::kMissing) row[c] = (row[c] - mean) * exaggeration;
    }
    return {mean, (zmin - mean) * exaggeration, (zmax - mean) * exaggeration};
}

WindowCorners window_corners(const GridWindow& grid, float x_first, float x_last, float y_first, float y_last) {
    WindowCorners k;
    k[kFirstFirst] = {x_first, y_first, grid.at(1, 1)};
    k[kLastFirst] = {x_last, y_first, grid.at(grid.nc, 1)};
    k[kFirstLast] = {x_first, y_last, grid.at(1, grid.nr)};
    k[kLastLast] = {x_last, y_last, grid.at(grid.nc, grid.nr)};
    return k;
}

// At 45 degrees the view runs towards +x and +y, so corner (1, 1) is nearest and stands in the
// middle. Each band owns its lower limit: 90 belongs to the second.
std::array<CornerId, 3> skirt_corners(float azimuth_deg) {
    if (azimuth_deg >= 0.0f && azimuth_deg < 90.0f) return {kFirstLast, kFirstFirst, kLastFirst};
    if (azimuth_deg >= 90.0f && azimuth_deg < 180.0f) return {kLastLast, kFirstLast, kFirstFirst};
    if (azimuth_deg >= 180.0f && azimuth_deg < 270.0f) return {kLastFirst, kLastLast, kFirstLast};
    return {kFirstFirst, kLastFirst, kLastLast};
}

std::array<SkirtLine, 2> skirt_lines(const View& view, const WindowCorners& corners, float zmin, float zmax) {
    // Extremes of -20 and 20 put the base at -22.
    const float zbase = zmin - (zmax - zmin) * 0.05f;
    const auto p = skirt_corners(view.azimuth_deg);
    const Corner& p1 = corners[p[0]];
    const Corner& p2 = corners[p[1]];
    const Corner& p3 = corners[p[2]];
    auto top = [&](const Corner& k) { return k.top == store::kMissing ? zbase : k.top; };

    std::array<SkirtLine, 2> lines;
    auto put = [&](SkirtLine& l, const Corner& k, float z) {
        float depth = 0;
        view.EYEVIEWDV(k.x, k.y, z, l.x[l.n], l.y[l.n], depth);
        l.pen[l.n] = 3;
        ++l.n;
    };
    // The first line ends at the top of P2, so the second starts at its base and that edge is
    // drawn once. These four points fill a SkirtLine; put does not check for room.
    put(lines[0], p1, top(p1));
    put(lines[0], p1, zbase);
    put(lines[0], p2, zbase);
    put(lines[0], p2, top(p2));
    put(lines[1], p2, zbase);
    put(lines[1], p3, zbase);
    put(lines[1], p3, top(p3));
    return lines;
}

}  // namespace projection
