// DRAPEVU: digitized polylines (contours, rock polygons, pit outlines, any
// polyline file or a map reference) drawn in perspective or parallel
// projection, each at the elevation of its header, over the window of the
// project's grid, with the box of that window and a rectangle around the
// picture; written to DRAPEVU.PLT with its scale file DRAPEVU.SCL.
#pragma once

#include <span>

#include "store/project.hpp"

namespace drapevu {

// The grid of the project into `grid` (store::kRowWidth values a row): level
// 1 of T200 for a surface project (`level` set to 1), level `level` of R200
// for a rock project, the pit surface for a pit-design project; then the
// window moved to the corner. False when a file was refused (its box shown)
// or could not be read.
bool RGRID_DRAPEVU(int channel, std::span<float> grid, int ic1, int ic2, int ir1, int ir2, const store::Project& P,
                   int& level);

// The program: 0 when the plot was completed, 1 otherwise.
int DRAPEVU(int argc, char** argv);

}  // namespace drapevu
