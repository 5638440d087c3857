/*
 * Turns world points and the edges of a grid window into picture coordinates and writes them as
 * pen moves. Points projected by PointFrame::transform and edges built by grid_box both go out
 * through PLTLIN_DRAPEVU, which widens the caller's Extent as it writes. frame_rectangle draws
 * from that extent, so it has to come after all other drawing.
 */
#include "programs/drapevu/drape.hpp"

#include <array>
#include <cmath>
#include <cstddef>

#include "geom/rotation.hpp"
#include "store/modelfile.hpp"

namespace drapevu {

// Needs view set and the limits filled in beforehand. A point outside the limits is still
// projected, so the pen can travel to it and the next shown point starts from there.
void PointFrame::transform(double x, double y, float z, float& xt, float& yt, std::int16_t& it) const {
    it = 1;
    double zl = 0;
    geom::WLD2LOC(wx0, wy0, 0.0, rotation, x, y, zl);
    float xl = static_cast<float>(x), yl = static_cast<float>(y);
    // Tested before the centre is subtracted, because the limits are measured from the window's
    // corner: 10 columns of 20 give 10 to 190.
    if (xl < xlo || yl < ylo || xl > xhi || yl > yhi) it = 0;
    xl = xl - centre.cx;
    yl = yl - centre.cy;
    // mean is relative to z0, so both come off before scaling: z 1250, z0 1000, mean 200 and
    // exaggeration 2 give h = 100.
    const float h = static_cast<float>((static_cast<double>(z) - z0 - static_cast<double>(mean)) *
                                       static_cast<double>(exaggeration));
    float depth = 0;
    view->EYEVIEWDV(xl, yl, h, xt, yt, depth);
    if (depth <= 0.0f) it = 0;
}

void PLTLIN_DRAPEVU(plot::Plot& plot, int channel, std::span<const float> xt, std::span<const float> yt,
                    std::span<const std::int16_t> it, int n, Extent& e) {
    int pen = 3;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n > 0 ? n : 0); ++i) {
        const float x = xt[i], y = yt[i];
        // Left out before the extent is touched, so an infinite coordinate cannot blow up the
        // rectangle drawn from it.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            pen = 3;
            continue;
        }
        if (it[i] == 0) pen = 3;
        plot.PLTMOVE(channel, pen, x, y);
        // Flags 1, 1, 1, 0, 1 give pens 3, 1, 2, 3, 1.
        pen = pen == 3 ? 1 : 2;
        if (e.xmin > x) e.xmin = x;
        if (e.xmax < x) e.xmax = x;
        if (e.ymin > y) e.ymin = y;
        if (e.ymax < y) e.ymax = y;
    }
}

void grid_box(plot::Plot& plot, int channel, const projection::View& view, const projection::GridWindow& grid,
              float dx, float dy, projection::Centre centre, const projection::Relief& relief, Extent& extent,
              LineBuffer& buf) {
    const int nc = grid.nc, nr = grid.nr;
    auto col_x = [&](int c) { return (static_cast<float>(c) - 0.5f) * dx - centre.cx; };
    auto row_y = [&](int r) { return (static_cast<float>(r) - 0.5f) * dy - centre.cy; };
    const projection::WindowCorners corners =
        projection::window_corners(grid, col_x(1), col_x(nc), row_y(1), row_y(nr));
    projection::SKIRT(view, corners, relief.zmin, relief.zmax,
                       [&](std::span<const float> x, std::span<const float> y, std::span<const std::int16_t> pens,
                           int n) { PLTLIN_DRAPEVU(plot, channel, x, y, pens, n, extent); });

    // The base lies 5 % of the relief below the lowest value: -50 to 50 gives -55.
    const float zbase = relief.zmin - (relief.zmax - relief.zmin) * 0.05f;
    buf.reserve(static_cast<std::size_t>(nc > nr ? nc : nr));
    auto edge = [&](int n, auto&& cell) {
        for (int k = 1; k <= n; ++k) {
            const std::size_t j = static_cast<std::size_t>(k - 1);
            const auto [x, y, c, r] = cell(k);
            const float v = grid.at(c, r);
            float depth = 0;
            view.EYEVIEWDV(x, y, v == store::kMissing ? zbase : v, buf.x[j], buf.y[j], depth);
            buf.it[j] = 1;
        }
        // n is passed because the buffers never shrink and may hold points of a longer edge behind
        // it.
        PLTLIN_DRAPEVU(plot, channel, buf.x, buf.y, buf.it, n, extent);
    };
    struct Cell {
        float x, y;
        int c, r;
    };
    edge(nr, [&](int r) { return Cell{col_x(1), row_y(r), 1, r}; });
    edge(nr, [&](int r) { return Cell{col_x(nc), row_y(r), nc, r}; });
    edge(nc, [&](int c) { return Cell{col_x(c), row_y(1), c, 1}; });
    edge(nc, [&](int c) { return Cell{col_x(c), row_y(nr), c, nr}; });
}

void frame_rectangle(plot::Plot& plot, int channel, Extent& e) {
    // Width and height are taken before any limit moves, so both sides widen equally: 0 to 100
    // becomes -2 to 102.
    const float w = e.xmax - e.xmin, h = e.ymax - e.ymin;
    e.xmin = e.xmin - 0.02f * w;
    e.ymin = e.ymin - 0.02f * h;
    e.xmax = e.xmax + 0.02f * w;
    e.ymax = e.ymax + 0.02f * h;
    plot.PLTMOVE(channel, 3, e.xmin, e.ymin);
    plot.PLTMOVE(channel, 1, e.xmin, e.ymax);
    plot.PLTMOVE(channel, 2, e.xmax, e.ymax);
    plot.PLTMOVE(channel, 2, e.xmax, e.ymin);
    plot.PLTMOVE(channel, 2, e.xmin, e.ymin);
}

}  // namespace drapevu
