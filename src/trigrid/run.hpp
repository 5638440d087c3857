// DELGRD, triangulation gridding: the points of a surface, a thickness or a
// seam top (surface projects), of a seam quality from the composites (grade
// projects) or of the grade thickness (grade-thickness projects) are
// triangulated pass by pass, and every grid cell of the window whose centre
// lies in a triangle takes the value of the triangle's plane. Report
// DELGRD.PRN.
#pragma once

#include "trigrid/exchange.hpp"

namespace trigrid {

constexpr const char* kReportFile = "DELGRD.PRN";

struct RunOptions {
    Options exchange;  // the triangulator and its time limit
};

// The program: 0 when the run completed without errors, else 1 (or the
// batch override's stop code).
int DELGRD(int argc, char** argv, const RunOptions& opt = {});

}  // namespace trigrid
