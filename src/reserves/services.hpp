// Small routines of the reserve pass and the statements: block tonnages and
// volumes per ton from the pit-design densities, the tonnage of a block of
// the density model, and the sub-category test.
//
// Densities: a density in tonnes per cubic metre in a metric project, a
// tonnage factor in cubic feet per ton in an imperial one (length unit
// beginning with F). All arithmetic is in 4-byte reals.
#pragma once

#include <span>

#include "reserves/tons.hpp"

namespace reserves {

// Mode 1: result[r] = the tonnage of a whole block of each rock, from the
// block volume (divided by 1000 first when `thousands`): volume / DENS
// (imperial) or DENS x volume (metric), 0 where DENS is 0 or less.
// Mode 2: result[r] = the volume of one ton: DENS / 27 cubic yards
// (imperial) or 1 / DENS cubic metres (metric), 0 where DENS is 0.
// Any other mode logs " ERROR IN DENSITY/VOLUME FACTOR GENERATING ROUTINE:"
// and the mode, sets `error` to -1 and leaves `result` alone; otherwise
// `error` keeps the caller's value. `count` values of `dens` are used.
void DENSFAC(std::span<float> result, int mode, float volume, bool imperial, std::span<const float> dens,
             bool thousands, int count, int& error);

// The tonnage of one whole block whose density model value is `value`: the
// rock's block tonnage for a missing value (-999.99), 0 for 0, else the
// block volume (in thousands when `thousands`) / value (imperial) or x value
// (metric).
float TONFAC(float rock_tonnage, float value, bool thousands, bool imperial, float volume);

// True when sub-categories are used and `value` equals one of the kept codes
// (CHKROCK[1..CHKROCK[0]]) as a real.
bool SUBCHK(float value, const ReservePass& pass);

}  // namespace reserves
