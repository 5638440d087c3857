// STGMAP: character maps of the mining phases between the topography and
// the chosen pit surfaces, by plan level, row section or column section,
// coded by ore and waste, grade interval or rock code, with the legend of
// the phase pits, written to STGMAP.PRN.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace stgmap {

constexpr int kLabelCapacity = 2048;

// The three label lines of the numbers first..last: number i at position
// i - first, written with I3 and read downwards (hundreds on line 0, tens
// on line 1, units on line 2); "***" for numbers of four digits.
using LabelLines = std::array<std::string, 3>;
LabelLines COLLAB(std::int32_t first, std::int32_t last);

// The program: 0 when the legend was written, 1 otherwise.
int STGMAP(int argc, char** argv);

}  // namespace stgmap
