// ISOPL ("Contour Grade Thickness"): a contour plan of the grade-thickness
// grid GT20 of a grade-thickness project, inside a window of columns and
// rows, at an interval or at listed levels, index contours labelled along
// the lines (label_sink.hpp), framed by the plan frame and the title block.
// Output: ISOPL.PLT and ISOPL.SCL. No batch override: TF= is ignored and
// the run always shows its status dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "contour/grid.hpp"
#include "programs/isopl/isopl_answers.hpp"

namespace isopl {

// The program: 0 when the run completed, else 1.
int ISOPL(int argc, char** argv);

// RGRIDG: GT20 of the project (store::project()) on `channel`, level ILEV
// (1 for 0), its window IC1..IC2, IR1..IR2 moved to start at (1, 1) of
// `grid`. A missing file is "Error reading file GT20" and the end of the
// run; a file of another size than NCOL x NROW x 4 bytes shows
// " ERROR: Bad file size for GT20" and returns 1; else 0.
int RGRIDG(int channel, const Answers& a, std::vector<float>& GRID, contour::Grid& grid);

struct LevelRange {
    std::int64_t first = 1, last = 0;
};
// Level m of the interval mode: m x CONTINT + ZOFF in 4-byte arithmetic.
float interval_level(std::int64_t m, float CONTINT, float ZOFF);
// Indices of the interval mode for values from `least` to `greatest`
// (CONTINT above 0): INT(least / CONTINT + 1) to INT(greatest / CONTINT),
// widened to every level that lies above `least` and at or below
// `greatest`, so that no level crossing the values is left out. False
// when the indices do not fit in 32 bits.
bool interval_range(float least, float greatest, float CONTINT, float ZOFF, LevelRange& range);

// Pen of a level: PENMODE 1 CPEN(1), 2 CPEN(1) for index contours and
// CPEN(2) for others, 3 the previous pen plus 1, any other the previous
// pen; a pen above 15 becomes 1.
int level_pen(const Answers& a, bool index, int previous);

// LABCNT after counting one more level, and whether that level is an
// index contour (every LABEVERY-th; none for LABEVERY 0 or less).
bool count_level(std::int32_t& LABCNT, std::int32_t LABEVERY);

}  // namespace isopl
