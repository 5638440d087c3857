// One pass of triangulation gridding: the points of the pass's point file
// go out as the triangulator's node file, the triangulator (a child
// process) writes the element file, and every grid cell of the window whose
// centre lies in a triangle takes the value of the plane through the
// triangle's corners. Optionally every triangle goes to the polyline file
// as a closed polyline in world coordinates.
//
// Files and channels, open before the pass by the caller:
//   4   the point file (direct, 12-byte records x, y, value)
//   5   the report
//   23  the polyline file (text), when WRITEFILE is 1
//   24  the grid (records of NCOL 4-byte reals, record = row)
// and used within the pass:
//   6   QXPOINTS.NODE     header 4I10 (n, 2, 1, 0), then per point I10, 3F15.4
//   777 QXPOINTS.1.ELE    "T 3 0", then T lines "j k1 k2 k3"; items separated
//                         by blanks or commas, anything after the fourth
//                         item of a line ignored
//
// The points are read once and held; the rows that triangles touch are held
// for the pass and the rows that changed are written back once at its end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace trigrid {

constexpr int kPointChannel = 4;
constexpr int kReportChannel = 5;
constexpr int kNodeChannel = 6;
constexpr int kPolylineChannel = 23;
constexpr int kGridChannel = 24;
constexpr int kElementChannel = 777;
constexpr const char* kNodeFile = "QXPOINTS.NODE";
constexpr const char* kNodeOutFile = "QXPOINTS.1.NODE";
constexpr const char* kElementFile = "QXPOINTS.1.ELE";
// The waits for an element file not there when the triangulator has
// ended: 51 of half a second.
constexpr int kElementPolls = 51;
constexpr double kElementPause = 0.5;

// What a pass shares with the run: the grid, the window and the project's
// place in the world.
struct Pass {
    std::int32_t NCOL = 1, NROW = 1;
    float col_size = 1, row_size = 1;
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1;
    double origin_east = 0, origin_north = 0, origin_elev = 0;
    float rotation = 0;
};

struct Options {
    // The triangulator's argument vector; empty: the program folder's
    // deltri with the base name QXPOINTS.
    std::vector<std::string> command;
    double time_limit = 9999;  // seconds
};

// The triangulator's argument vector for a pass (Options::command when
// set).
std::vector<std::string> triangulator_command(const Options& opt);

// TRIANGLE_DELGRD: triangulates the pass's points and fills the grid.
// error is 1 when the pass failed somewhere: fewer than 4 points, the
// triangulator not run to its end, an element file missing or faulty (the
// grid then unchanged), or a degenerate triangle (skipped).
void TRIANGLE_DELGRD(const Pass& pass, int WRITEFILE, int& error, const Options& opt = {});

}  // namespace trigrid
