// EDGPT: the points of the polylines whose process code lies in a chosen
// range, each with the elevation of the topography T200 at its place,
// written as lines of x, y and z (3F10.2; a value too wide for its field
// takes the width it needs).
//
// Points beyond the grid, and points whose four surrounding cells hold a
// missing value, are left out with a warning box each. The lines go to a
// work file beside the output, renamed over it only at the normal end, so
// that a run ending early leaves an older output as it was. No report, no
// copy, no flag file.
#pragma once

#include "store/modelfile.hpp"

namespace edgpt {

enum class TopoAt {
    Value,       // the elevation was set
    Outside,     // beyond the grid
    Missing,     // a surrounding cell holds -999.99
    Unreadable,  // a grid row that could not be read (error box shown)
};

// The elevation at local (x, y) over the grid in memory of cells dx by dy,
// plus z0: bilinear between the four surrounding cell centres, constant
// within half a cell of the border, the bounds of the grid inside.
TopoAt GETTOPO_EP(float& elevation, double x, double y, const store::SurfaceGrid& grid, float dx, float dy, double z0);

int EDGPT(int argc, char** argv);

}  // namespace edgpt
