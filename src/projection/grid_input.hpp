// The grid a perspective drawing reads: the pit surface of a pit-design
// project, and the move of the drawn window to the corner of the grid array.
//
// The grid array holds store::kRowWidth values a row, row r (1-based) from
// (r - 1) x kRowWidth on, as store::MODREAD fills it.
//
// Pit surface: every row starts as the topography T200; the rock model R200
// is then descended from its top level. At level v every column whose code
// is negative (a mined block) drops to the floor of that level, (v - 1) x DZ
// above the model's base; the descent of the row ends at the first level
// whose row holds neither air (0) nor a mined block. A column thus ends at
// the floor of the lowest mined block met while its row's descent lasts, or
// keeps the topography.
//
//   if (projection::PIT_SURFACE(grid, 3, ncol, nrow, nlev, dz, EndOfFile::Ignored) ==
//       projection::PitSurface::ReadFailed) ... the caller's own message
//   projection::move_window(grid, ic1, ic2, ir1, ir2, ncol, nrow);
#pragma once

#include <span>

namespace projection {

// Channel of the topography while the pit surface is built.
inline constexpr int kPitTopographyChannel = 64;

enum class PitSurface {
    Done,
    CheckFailed,  // T200 or R200 refused by DBCHECK, which has shown its box
    ReadFailed,   // a record could not be read: the caller reports it
};

// Whether a record beyond the end of a file counts as a failed read, or
// leaves the row being built as it was.
enum class EndOfFile { Fails, Ignored };

// Tests and opens T200 on kPitTopographyChannel and R200 on `rock_channel`
// (records of NCOL x 4 bytes), builds the pit surface into rows 1..NROW of
// `grid` and closes the topography again; R200 stays open.
PitSurface PIT_SURFACE(std::span<float> grid, int rock_channel, int ncol, int nrow, int nlev, float dz,
                       EndOfFile end_of_file);

// Moves the window of columns ic1..ic2 and rows ir1..ir2 (inside the grid)
// to columns and rows from 1, in place and in ascending order, so that no
// value still to be moved is overwritten; a window of the whole grid stays.
void move_window(std::span<float> grid, int ic1, int ic2, int ir1, int ir2, int ncol, int nrow);

}  // namespace projection
