// The model cells a section line cuts, and a segment trimmed to a range.
//
// Local grid coordinates: x east along the columns, y north along the rows,
// the model's lower-left corner at (0, 0); column c spans x from
// (c-1) x XSIZE to c x XSIZE, row r spans y from (r-1) x YSIZE to r x YSIZE.
//
// SETINDX steps through the rows when the line runs more north-south than
// east-west, else through the columns (45 degrees and no length: columns).
// Of every row (column) lying wholly between the two end points it takes
// the cell where the line crosses the row's (column's) centre line, when
// that crossing lies in the model: the cut cells, in order from the first
// end point, all CELLW wide along the line, cell j drawn from
// XFIRST + (j-1) x CELLW to XFIRST + j x CELLW. A crossing on a cell
// boundary takes the cell above or east of it; one on the model's east or
// north edge the last column or row. Boundaries, crossings and the slope
// are 4-byte reals; the end points, the length ratio and XFIRST are worked
// in 8-byte reals.
#pragma once

#include <cstdint>
#include <vector>

namespace sections {

struct CutCells {
    std::vector<std::int32_t> INDEXROW, INDEXCOL;  // 1-based, NCUT each
    int NCUT = 0;
    float XFIRST = 0;  // along the line from its first end point to the first cell
    float CELLW = 0;   // width of every cut cell along the line
    int IDIR = 1;      // 0 rows stepped, 1 columns
};

// Fills `cut` for the line (x1, y1)-(x2, y2); its arrays keep their room
// from one section to the next. A line of no length cuts nothing and has
// CELLW 0.
void SETINDX(int ncol, float xsize, int nrow, float ysize, double x1, double y1, double x2, double y2,
             CutCells& cut);

// Cuts the segment (x1, y1)-(x2, y2) to lo <= coordinate <= hi along y
// (axis 2) or x (any other axis), in place and in the caller's order of
// its end points. `result` is -1 when the segment lay inside or has been
// cut, 0 when it lies wholly outside (then it is left as given).
void TRIM_SV(double& x1, double& y1, double& x2, double& y2, float lo, float hi, int& result, int axis);

}  // namespace sections
