// ENVLOP: the current rock model of a pit-design project turned into the
// surface of a pit of the pit list.
//
// A block of code 0 or less is mined (or air); the surface of a column is
// the base of its lowest such block, clipped to the topography, and the
// topography itself where the column is not mined. The surface is written
// to a work file and renamed over the pit's grid T2nn when every row is
// done; only then is the pit's entry stored in CONEPITS.DAT, so a refused,
// failed or aborted run leaves an existing pit as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/answers.hpp"

namespace envlop {

// ENVLOP.ANS: 76-byte records; PIT_TITLE (run title and pit title) and
// ICONE (the pit number). No batch names.
constexpr std::size_t kAnswerRecordLength = 76;
const frame::AnswerTable& envlop_answers();

// The elevation scale of the pit entry: 0.01, times 10 in 4-byte
// arithmetic while nlev x level size / scale is above 32767.
float elevation_scale(std::int32_t nlev, float lev_size);

int ENVLOP(int argc, char** argv);

}  // namespace envlop
