// ISOWR ("Write Contours to File"): contour lines of the topography, a pit
// surface or the mined-out surface inside a window of columns and rows, at
// an interval or at listed elevations, written as a digitized polyline
// file (store/polyline_writer.hpp) in world coordinates, or into a map of
// the sibling mapping product named "@Directory@Mapname" (isowr_map.hpp).
//
// The run: answers (ISOWR.ANS with the batch override), the grid chosen by
// ILEV and the presence of the pit list (RGRIDX), the project's origin
// elevation added to every value, the level set, and per level the flag
// pass, the border starts and the interior scan of the contour engine,
// whose points go through WRITEPTX: buffered per line, thinned and
// written. The lines go to a work file beside the output, which replaces
// the output only when the run completed; every other end deletes it. For a
// map they go to a scratch file, copied into the map once the run
// completed; every other end leaves the map folder as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "contour/grid.hpp"
#include "contour/trace.hpp"
#include "geom/rotation.hpp"
#include "programs/isowr/isowr_answers.hpp"

namespace store {
class PolylineWriter;
}

namespace isowr {

constexpr int kMaxLinePoints = 20000;

struct Options {
    int max_points = kMaxLinePoints;  // points held per line (tests lower it)
};

// The program: 0 when the run completed, else 1.
int ISOWR(int argc, char** argv, const Options& opt = {});

// ---- grid choice and reading ---------------------------------------------

constexpr int kSurfaceGrid = 2;  // a labelled surface grid file
constexpr int kMinedOut = 6;     // the mined-out surface of T200 and R200

struct GridChoice {
    int kind = kSurfaceGrid;
    int label = 0;  // surface grid label (pit number; 0 the topography)
    int level = 1;  // level read from it
};
// By the presence of the pit list and ILEV: pit list and ILEV < 0 the
// surface of pit -ILEV, 0 the topography, > 0 the mined-out surface;
// without a pit list the topography at level ILEV (1 for 0).
GridChoice choose_grid(bool pit_list, std::int32_t ILEV);

struct Window {
    int IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1;
    int columns() const { return IC2 - IC1 + 1; }
    int rows() const { return IR2 - IR1 + 1; }
};

// RGRIDX: reads the chosen grid of the project (store::project()) into
// `GRID` (rows of store::kRowWidth, resized to the project's rows) and
// copies the window into `grid` (columns 1..NCW, rows 1..NRW) with `Z0`
// added to every value that is not missing. 0 read, 1 failed (a check's
// box shown). A surface row that cannot be read stops the run.
int RGRIDX(int channel, std::vector<float>& GRID, const Window& w, const GridChoice& choice, double Z0,
           contour::Grid& grid);

// ---- level set -----------------------------------------------------------

// Level of index k in the interval mode: k x CONTINT + ZOFF in 4-byte
// arithmetic, Z0 added in 8 bytes, held as a 4-byte real.
float interval_level(std::int64_t k, float CONTINT, float ZOFF, double Z0);

struct IndexRange {
    std::int64_t first = 1, last = 0;
};
// Indices of the interval mode for values from `vmin` to `vmax` (CONTINT
// above 0): trunc((vmin - Z0) / CONTINT) to trunc((vmax - Z0) / CONTINT + 1),
// widened where an offset of a whole interval or more would leave levels
// inside the values out; then the range holds every level in (vmin, vmax].
// False when the indices do not fit in 8-byte integers.
bool interval_indices(float vmin, float vmax, double Z0, float CONTINT, float ZOFF, IndexRange& range);

// After one level's tracing: a line stopped by its sink ends the run (the
// sink has shown why); a flagged cell without a crossed side is the error
// box "ERROR: Loop 100 problem in program CONT" and the end of the run.
void end_of_level(const contour::LevelEnd& end);

// ---- the line sink -------------------------------------------------------

// Where the window lies in the project and how local points become world
// points.
struct Placement {
    float XSIZE = 1, YSIZE = 1;
    float XOFF = 0, YOFF = 0;  // (IC1 - 1) x XSIZE, (IR1 - 1) x YSIZE
    double E0 = 0, N0 = 0, Z0 = 0;
    geom::Mat3 rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // ROTMAT (R, 0, 0), scales 1
};
Placement placement(const Window& w, double E0, double N0, double Z0, float R, float XSIZE, float YSIZE);

// WRITEPTX: buffers the points of one line in world coordinates; a pen
// code 3 writes the buffered line (thinned, when it holds two points or
// more) and starts the next. The first line of the run is held until it
// has two points whatever the pen codes. A line of more than `max_points`
// points is the error box " Maximum number of points exceeded in WRITEPT"
// and the error flag.
class LineWriter final : public contour::PointSink {
public:
    LineWriter(const Placement& where, store::PolylineWriter& out, int max_points = kMaxLinePoints);

    void WRITEPTX(int I, int J, float XSIZE, float YSIZE, float DX, float DY, int& pen, float level, int& error);
    void point(int i, int j, float col_width, float row_height, float x, float y, int& pen, float level,
               int& error) override {
        WRITEPTX(i, j, col_width, row_height, x, y, pen, level, error);
    }

private:
    const Placement where_;
    store::PolylineWriter& out_;
    int max_points_;
    std::vector<double> XPLT_, YPLT_, XOUT_, YOUT_;
    int count_ = 0;
    float level_ = 0;
    bool start_ = true;
};

}  // namespace isowr
