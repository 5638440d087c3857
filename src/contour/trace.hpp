// Contour lines of a grid at one level, traced over cell triangles.
//
// Each cell is split into four triangles meeting at its centre, whose value
// is the mean of the four corners; inside a triangle the surface is linear,
// so the level crosses it in one straight segment and saddles have a single
// answer. A line is followed triangle by triangle; the crossing on every
// triangle edge it passes is interpolated and handed to the caller's point
// sink, except in cells with a missing corner, which are walked through
// without handing anything over (the line breaks into pieces there).
//
// Cell values CORN (entries 1..5 at CORN[0..4]):
//   1 node (i, j)      at (0, 0)      2 node (i, j+1)    at (0, 1)
//   3 node (i+1, j+1)  at (1, 1)      4 node (i+1, j)    at (1, 0)
//   5 centre ((c1 + c2) + c3) + c4 times 0.25, at (0.5, 0.5)
// and a value equal to the level is then taken as the next 4-byte value
// above it, so no entry equals the level.
// Edge codes: 1 left (c1-c2), 2 top (c2-c3), 3 right (c3-c4), 4 bottom
// (c4-c1); 5 to 8 the half diagonals from corners 1 to 4 to the centre.
//
// A point handed over is cell (i, j) and position (x, y) in it (0 to 1 each
// way); its plan position is ((i - 1 + x + 0.5) col_width,
// (j - 1 + y + 0.5) row_height). Pen codes: 3 starts a piece; the sink turns
// 3 into 1 and 1 into 2 after taking a point.
//
// Per level a program runs the flag pass (CONTFLAG), the border starts
// (EDGEX or EDGEG) and the interior scan; contour_level() does all three and
// then draws what they missed (see there).
#pragma once

#include <array>
#include <cstdint>

#include "contour/grid.hpp"

namespace contour {

using Corners = std::array<float, 5>;

// Where the points of the lines go. error may be set to 1 to stop the
// line being followed.
class PointSink {
public:
    virtual void point(int i, int j, float col_width, float row_height, float x, float y, int& pen, float level,
                       int& error) = 0;
    // For sinks that hold points back: the line has ended, or the follower
    // stopped on the error flag (the points held are then dropped). Told
    // only by followers whose program asks for it (Follower::tell_ends).
    virtual void line_end() {}
    virtual void line_stopped() {}
    // A point of the line lay in a cell with a missing corner and was not
    // handed over (told as line_end is).
    virtual void point_missed() {}

protected:
    ~PointSink() = default;
};

// How the two programs' followers differ; everything else is shared.
struct Follower {
    bool start_error_returns;  // the follower returns when the sink sets the error flag at the start point
    bool error_stops_level;    // the border starts and the interior scan stop at the error flag
    bool tell_ends;            // the sink hears of the end of each line and of a stop
};
// The polyline export: its sink can stop a line (buffer full) and the run
// ends then.
inline constexpr Follower kWriteFollower{true, true, false};
// The contour plot: only a triangle without an exit stops a line, and the
// level goes on.
inline constexpr Follower kPlotFollower{false, false, true};

// The smallest 4-byte value above v (v itself for +infinity and NaN).
float next_above(float v);

// CONTFLAG: flag pass of one level over all cells.
void CONTFLAG(Grid& grid, float level);

// CONTCORN: CORN of cell (i, j); missing is -1 when a corner is -999.99,
// else 1. Missing values still enter the centre and every crossing test.
void CONTCORN(float level, Corners& CORN, int i, int j, const Grid& grid, int& missing);

// CONTCROSS: the level lies strictly between a and b.
inline bool CONTCROSS(float a, float b, float level) {
    return !(level >= a && level >= b) && !(level <= a && level <= b);
}

// CONTEXIT: exit = A when the level crosses between CORN entries p and q,
// else B when between r and s, else error = 1 and exit left as it was.
void CONTEXIT(int A, int p, int q, int B, int r, int s, int& exit, const Corners& CORN, float level, int& error);

// CONTINTP: the point where the level crosses from (x1, y1, z1) to
// (x2, y2, z2), in 4-byte arithmetic.
void CONTINTP(float x1, float y1, float z1, float x2, float y2, float z2, float& x, float& y, float level);

// FIRSTPTX: starts a line on side `side` of cell (i, j) (any side but 2, 3
// or 4 is 1): fills CORN, hands over the start point unless the cell has a
// missing corner (pen 3), and sets the closing target, the cell and side on
// which a closed line comes back. Returns the cell's missing flag.
int FIRSTPTX(int i, int j, int side, int& close_i, int& close_j, int& close_side, float level, Corners& CORN,
             Grid& grid, float col_width, float row_height, int& pen, int& error, PointSink& sink);

// Follows one line from side `side` of cell (i, j), away from that side, to
// where it leaves the grid or comes back to its start side, clearing the
// flags and marking the sides of the cells it passes. A line also ends on a
// side that an earlier line of the level passed, after handing over its
// point there: the start of a line begun inside, on the same contour, when
// other lines had cleared the contour's border cells, so that no stretch of
// a contour is drawn twice. error is cleared when the line starts (each
// line gets its own) and is 1 when the line was stopped.
void follow_line(const Follower& how, float level, int i, int j, int side, Grid& grid, float col_width,
                 float row_height, PointSink& sink, int& error);

// CONTDRAWX (the export's follower, with FIRSTPTX) and CONTDRAW (the
// plot's).
void CONTDRAWX(float level, int i, int j, int side, Grid& grid, float col_width, float row_height, int& error,
               PointSink& sink);
void CONTDRAW(float level, int i, int j, int side, Grid& grid, float col_width, float row_height, int& error,
              PointSink& sink);

// Border starts in the order bottom row, left column, top row, right
// column, from the flagged cells whose border side the level crosses.
// EDGEX returns when a line comes back with the error flag; EDGEG goes on.
void border_starts(const Follower& how, float level, Grid& grid, float col_width, float row_height, PointSink& sink,
                   int& error);
void EDGEX(float level, Grid& grid, float col_width, float row_height, int& error, PointSink& sink);
void EDGEG(float level, Grid& grid, float col_width, float row_height, PointSink& sink);

// The first side of cell (i, j) that the level crosses, in the order 1 to
// 4; 0 when none is.
int first_crossed_side(const Corners& CORN, float level);

// One level from start to end: flag pass, border starts, interior scan
// (the still-flagged cells row by row, each from its first crossed side),
// and then the lines the scan cannot reach: closed lines whose cells other
// lines have cleared, or whose first crossed side belongs to the other
// line of a saddle. Those start from every crossed side that no line has
// passed, the border sides first in the border order, then the others
// cell by cell, row by row; they follow the level's other lines, so a
// grid whose lines the scan finds gives the same points as the scan alone.
struct LevelEnd {
    enum Kind : std::int8_t {
        Done,
        Stopped,      // a line came back with the error flag (Follower::error_stops_level)
        NoCrossedSide  // the interior scan met a flagged cell without a crossed side at (i, j)
    } kind = Done;
    int i = 0, j = 0;
};
LevelEnd contour_level(const Follower& how, Grid& grid, float level, float col_width, float row_height,
                       PointSink& sink);

}  // namespace contour
