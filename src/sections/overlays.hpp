// Polylines drawn onto a section plot: the rock polygons of a rock polygon
// file and the cut lines of a triangle file with the section plane.
//
// Both files are free format: a header, then one line per point (east,
// north, elevation, world coordinates).
//   rock polygon file:   value, two integers not used, point count N
//   triangle-cut file:   1, 0, value, point count N
// A polyline is drawn, closed, when every point lies within the plane
// tolerance of the section; each edge is clipped to the section window and
// drawn with the pen the value takes in the plot's colour set in use (the
// section plots use set 1).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "plot/plot.hpp"
#include "sections/section_frame.hpp"

namespace sections {

// The section being drawn, in the terms the overlays need.
struct SectionWindow {
    double x1 = 0, y1 = 0;   // start of the section line (east, north)
    double bottom = 0;       // bottom elevation: the frame's origin height
    Matrix r{};              // section rotation (ROTINITDP_TINCUT of its angle)
    float length = 0;        // section length L
    float top = 0;           // top elevation
    float exaggeration = 1;  // vertical exaggeration
    float base = 0;          // plot height of the bottom elevation
    float ptol = 0;          // plane tolerance: largest distance from the section
};

enum class OverlayKind { RockPolygons, TriangleCuts };

// The overlay drawing of a run. It keeps the point arrays (grown as
// polylines need) and which files it has already reported unreadable.
class Overlays {
public:
    // Draws every polyline of the file open on `channel` that lies in the
    // section plane. The end of the file ends the loop; an unreadable value
    // ends it too, after the error box the first time in the run for that
    // file. A rock polygon file is rewound for the next section.
    void draw(plot::Plot& p, int plot_unit, int channel, OverlayKind kind, const SectionWindow& w);

private:
    void draw_edges(plot::Plot& p, int plot_unit, float value, int n, const SectionWindow& w);
    std::vector<double> xp_, yp_, zp_;
    std::set<std::string> reported_;
};

}  // namespace sections
