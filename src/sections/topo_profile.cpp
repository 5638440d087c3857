/*
 * Samples a surface grid along a section line into a profile of plot distances and heights, and
 * draws chosen stretches of a point list. PTOPO_TC loads the grid, brings the line into local
 * coordinates, trims it to the centres of the outermost cells and steps along what remains. TPOUT
 * strokes runs of flagged segments, lifting the pen between runs.
 */
#include "sections/topo_profile.hpp"

#include <cmath>

#include "fortio/channels.hpp"
#include "geom/rotation.hpp"
#include "store/modelfile.hpp"

namespace sections {

void PTOPO_TC(double x1, double y1, double x2, double y2, double origin_elev, int ncol, int nrow, double origin_x,
              double origin_y, float rotation, float col_size, float row_size, float base,
              const plot::SectionSettings& window, int grid_unit, int label, Profile& profile, int& error) {
    profile.TPX.resize(kTopoPoints);
    profile.TPY.resize(kTopoPoints);
    // Zeroed before the first return, so a failed check or a line outside the grid leaves an empty
    // profile.
    profile.NTP = 0;
    error = store::DBCHECK(grid_unit, 2, 2, label, 0);
    if (error == 1) return;
    store::DBOPEN(grid_unit, 2, 2, label, 0, store::RECL4(ncol * 4));
    // The whole grid is read once: a section samples it 10,241 times.
    store::SurfaceGrid grid;
    grid.load(grid_unit, ncol, nrow);
    fortio::channels().close(grid_unit);

    double ax = x1, ay = y1, az = 0.0, bx = x2, by = y2, bz = 0.0;
    geom::WLD2LOC(origin_x, origin_y, 0.0, rotation, ax, ay, az);
    geom::WLD2LOC(origin_x, origin_y, 0.0, rotation, bx, by, bz);
    float xa = static_cast<float>(ax), ya = static_cast<float>(ay), za = 0.0f;
    float xb = static_cast<float>(bx), yb = static_cast<float>(by), zb = 0.0f;
    // The trims below move the end points in place; distances still count from this untrimmed
    // start.
    const float xs = xa, ys = ya;
    const float fcols = static_cast<float>(ncol), frows = static_cast<float>(nrow);
    if (!plot::ORDSEGE(xa, ya, za, xb, yb, zb, 0.5f * col_size, (fcols - 0.5f) * col_size, 1)) return;
    if (!plot::ORDSEGE(xa, ya, za, xb, yb, zb, 0.5f * row_size, (frows - 0.5f) * row_size, 2)) return;

    // Length cut off the front: a line running due east from x = -5 and trimmed to 5 has d0 = 10.
    const float d0 = std::sqrt((xs - xa) * (xs - xa) + (ys - ya) * (ys - ya));
    const float dx = (xb - xa) / static_cast<float>(kTopoSteps);
    const float dy = (yb - ya) / static_cast<float>(kTopoSteps);
    const float exag = window.S;
    for (int i = 0; i <= kTopoSteps; ++i) {
        const float fi = static_cast<float>(i);
        // Every position from the start, none by accumulation.
        const float d = std::sqrt((fi * dx) * (fi * dx) + (fi * dy) * (fi * dy));
        const float x = xa + fi * dx, y = ya + fi * dy;
        float z = 0.0f;
        int no_value = 0;
        store::TOPOZ(z, x, y, no_value, error, grid, col_size, row_size, origin_elev);
        if (error == 1) return;
        // Samples without a value are skipped, not marked, so the points on both sides of a gap
        // become neighbours in the profile.
        if (no_value == 1) continue;
        if (z > window.ZTOP) z = window.ZTOP;
        if (z < window.ZBOT) z = window.ZBOT;
        const auto k = static_cast<std::size_t>(profile.NTP++);
        profile.TPX[k] = d0 + d;
        profile.TPY[k] = (z - window.ZBOT) * exag + base;
    }
}

void TPOUT(plot::Plot& p, std::span<const float> x, std::span<const float> y, std::span<const char> use, int n,
           int iunit) {
    // Segment k joins points k and k+1 (0-based); n - 1 segments.
    const int last = n - 2;
    // With flags 1 1 0 1 and n = 5 this draws points 0-1-2, lifts the pen and draws 3-4; n below 2
    // draws nothing.
    int k = 0;
    while (k <= last) {
        while (k <= last && !use[static_cast<std::size_t>(k)]) ++k;
        if (k > last) return;
        const auto at = [&](int i) { return static_cast<std::size_t>(i); };
        p.PLTMOVE(iunit, 3, x[at(k)], y[at(k)]);
        p.PLTMOVE(iunit, 1, x[at(k + 1)], y[at(k + 1)]);
        int j = k + 1;
        while (j <= last && use[at(j)]) {
            p.PLTMOVE(iunit, 1, x[at(j + 1)], y[at(j + 1)]);
            ++j;
        }
        // Segment j is either unused or past the end, so the search resumes after it.
        k = j + 1;
    }
}

}  // namespace sections
