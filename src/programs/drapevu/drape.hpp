// The geometry of polylines drawn in perspective over a grid window: where a
// file point lands in the picture and whether it is shown, the line writer
// that writes every point it is given, the box around the window (the skirt
// under its two near sides and its four edges at the grid's values) and the
// rectangle around the whole picture.
//
// Window frame: the origin at the window's corner (WX0, WY0), x along the
// columns, y along the rows; cell (c, r) has its centre at ((c - 0.5) x DX,
// (r - 0.5) x DY). A point is shown when it lies within the centres of the
// first and last cells (the limits themselves included) and in front of
// the eye; a point not shown is still projected and written, reached with
// the pen up.
//
//   drapevu::PointFrame f{...};
//   drapevu::Extent e;
//   for (i) f.transform(x[i], y[i], elevation, XT[i], YT[i], IT[i]);
//   drapevu::PLTLIN_DRAPEVU(plot, 5, XT, YT, IT, n, e);
//   drapevu::grid_box(plot, 5, view, window, dx, dy, centre, relief, e, scratch);
//   drapevu::frame_rectangle(plot, 5, e);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "projection/view.hpp"
#include "plot/plot.hpp"

namespace drapevu {

// The picture extent of everything written through PLTLIN_DRAPEVU; empty
// at the start (minima 2^60, maxima -2^60).
struct Extent {
    static constexpr float kStart = 1.1529215e18f;
    float xmin = kStart, xmax = -kStart, ymin = kStart, ymax = -kStart;
};

// A polyline point from the file to the picture.
struct PointFrame {
    const projection::View* view = nullptr;
    double wx0 = 0, wy0 = 0;  // world position of the window's corner
    float rotation = 0;       // the project's
    float xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    projection::Centre centre;
    double z0 = 0;  // the project's origin elevation
    float mean = 0, exaggeration = 0;

    // The cell-centre limits of an NC x NR window of DX x DY cells.
    void set_limits(int nc, int nr, float dx, float dy) {
        xlo = dx * 0.5f;
        ylo = dy * 0.5f;
        xhi = (static_cast<float>(nc) - 0.5f) * dx;
        yhi = (static_cast<float>(nr) - 0.5f) * dy;
    }

    // World (x, y) at elevation z to the picture; it 1 shown, 0 reached
    // with the pen up (outside the window or behind the eye).
    void transform(double x, double y, float z, float& xt, float& yt, std::int16_t& it) const;
};

// Writes points 0..n-1 as one pen run: the first point and every point with
// pen entry 0 reached with the pen up (3), the point after it with 1, later
// points with 2; every point widens the extent. A point whose projection is
// not finite is left out, and the point after it is reached with the pen up.
void PLTLIN_DRAPEVU(plot::Plot& plot, int channel, std::span<const float> xt, std::span<const float> yt,
                    std::span<const std::int16_t> it, int n, Extent& extent);

// Room for the points of one edge line (at least max(NC, NR) each).
struct LineBuffer {
    std::vector<float> x, y;
    std::vector<std::int16_t> it;
    void reserve(std::size_t n) {
        if (x.size() < n) {
            x.resize(n);
            y.resize(n);
            it.resize(n);
        }
    }
};

// The skirt under the two sides nearest the eye, then the edge lines of
// column 1, column NC, row 1 and row NR through the cell centres at the
// scaled grid values; an edge cell without value lies at the skirt's base,
// as a corner without value does. No depth test.
void grid_box(plot::Plot& plot, int channel, const projection::View& view, const projection::GridWindow& grid,
              float dx, float dy, projection::Centre centre, const projection::Relief& relief, Extent& extent,
              LineBuffer& buffer);

// The extent widened by 2 % of its width and height on each side, drawn as
// one closed line from its lower-left corner.
void frame_rectangle(plot::Plot& plot, int channel, Extent& extent);

}  // namespace drapevu
