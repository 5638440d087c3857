// HZVU: one level of a grid or model of the project drawn as a mesh in
// perspective or parallel projection, the lines through the nodes along the
// rows and along the columns, with the parts hidden behind nearer parts of
// the surface removed, coloured by value classes, and a skirt under the two
// sides nearest the eye; written to HZVU.PLT with its scale file HZVU.SCL.
#pragma once

#include "projection/horizon.hpp"

namespace hzvu {

// How the lines of the mesh are taken, by the azimuth relative to the model:
// the first pass draws the family of lines across the line of sight (the
// rows or the columns), nearest the eye first; rows and columns each run
// in the order given, the second pass taking the other family.
struct Sector {
    int number = 1;  // 1 above 315 or up to 45, 2 up to 135, 3 up to 225, 4 up to 315
    bool rows_first = true;
    bool rows_ascending = true;
    bool columns_ascending = true;
};
Sector view_sector(float azimuth_deg);

struct Options {
    int horizon_limit = projection::kHorizonLimit;
};

// The program: 0 when the plot was completed, 1 otherwise.
int HZVU(int argc, char** argv, const Options& options = {});

}  // namespace hzvu
