// RELOCT: one labelled grid or model file copied from another project
// folder into the current project, shifted by whole rows, columns and
// levels so that every block keeps its place in the world. Block sizes and
// rotation of the two projects must be equal. Surface grids move as
// single-level files, re-based to the current origin elevation.
//
// Everything that can refuse the move is checked before a file is deleted
// or created; nothing is ever written in the old project's folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/answers.hpp"

namespace reloct {

// RELOCT.ANS: 600-byte records; run title, record length, DIROLD (512),
// FILEIN and FILEOUT (4), IOPTION (target handling), FILL. No batch names.
constexpr std::size_t kAnswerRecordLength = 600;
const frame::AnswerTable& reloct_answers();

// The figures of a project as RPROJ2 reads them, in 4-byte reals.
struct GridFigures {
    std::string title = std::string(64, ' ');
    float east = 0, north = 0, elev = 0, rotation = 0;
    std::int32_t NCOL = 0, NROW = 0, NLEV = 0;
    float col_size = 0, row_size = 0, lev_size = 0;
};

// The folder of a stored folder name: trailing blanks and NULs dropped,
// "\" read as "/", a final "/" added when missing; "" for a blank name.
std::string folder_of(std::string_view stored);

// Reads the first four lines of PROJINFO.DAT in `directory` (blank: the
// current folder). 0 when read; 1 after an error box when the file is
// missing or unreadable, or holds counts outside the project limits or
// block sizes that are not above 0.
int RPROJ2(GridFigures& g, std::string_view directory);

// Splits a labelled name ("T200", "g101"): type 1..5 from S, T, R, C, G,
// the model digit and the label. False, after the line " Illegal file name
// in UNDBNAME: NAME" on the console, when the name is none that DBNAME
// gives: no type letter, model digit 0, or a non-digit in a number.
bool UNDBNAME(int& itype, int& digit, int& label, std::string_view name);

// Moved and target range along one axis. False, after the line
// " !! No overlap possible between grids - AXIS" on the console, when the
// shifted old range misses the new one.
struct Range {
    std::int32_t first_moved = 0, last_moved = 0, first_target = 0, last_target = 0;
};
bool LIMCHK(std::int32_t first_old, std::int32_t last_old, std::int32_t first_new, std::int32_t last_new,
            std::int32_t offset, Range& range, std::string_view axis);

// Whole-block offsets from the old origin to the current one: an old block
// (c, r, l) lands at (c + col, r + row, l + lev). A flag is set where the
// origins are not a whole number of blocks apart (beyond 0.1).
struct Offsets {
    std::int32_t row = 0, col = 0, lev = 0;
    bool row_warning = false, col_warning = false, lev_warning = false;
};
Offsets grid_offsets(const GridFigures& old, const GridFigures& cur);

int RELOCT(int argc, char** argv);

}  // namespace reloct
