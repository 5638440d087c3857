// The mesh's grid and pens: one level of the project's grid or model, or
// the pit surface of a pit-design project, read into the corner of the
// grid array, and a pen for every node by value class.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "store/project.hpp"

namespace hzvu {

inline constexpr std::string_view kGridReadError = "ERROR reading input grid";

// What to read: the window and, from the answers, the kind of grid
// (MODTYPE), the label (SRFLABEL of a surface project, MDLLABEL otherwise)
// and the level (a seam number for the grade model of a seam project).
struct GridChoice {
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1;
    std::int32_t MODTYPE = 1, label = 0, LEVEL = 1;
};

// Reads the grid by the project's type into `GRID` (store::kRowWidth
// values a row) on `channel` and moves the window to the corner:
//   2  surface: MODTYPE 1..4 the grid of type 2, 7, 12 or 13 (the label, or
//      for 12 and 13 the label as the file's number);
//   3  the rock model R200;
//   5  the grade model of digit MODTYPE, or in a seam project the seam
//      grade grid (type 15) of seam LEVEL's code, level 1;
//   6  the pit surface of T200 and R200;
// 1, 4 and a surface kind outside 1..4: "ERROR reading input grid". False
// after an error box; a level outside its file stops the run (MODREAD).
bool RGRID_HZVU(int channel, std::span<float> GRID, const GridChoice& choice, const store::Project& P);

// The pen of a value by its class of `interval`: classes 0, 1, ... take
// pens 21..27 and start again at 21 every seventh class; negative values
// take 21.
std::int16_t ICOLOR(float value, float interval);

// Pens of the nc x nr window (both arrays kRowWidth a row): 0 for a missing
// value, else 1, or ICOLOR when the interval is above 0.
void SETPEN(std::span<const float> GRID, std::span<std::int16_t> IARRAY, int nc, int nr, float PENINT);

}  // namespace hzvu
