// SPLVL: the volume of a waste dump designed as contours.
//
// Every contour of the source (a digitized polyline file or a map
// "@folder@map") is one bench: the cells whose centres lie inside it are
// filled from the bench toe, the contour's elevation taken down to a
// multiple of the level height, up to the bench top, wherever the starting
// surface lies lower. The filled thickness times the cell area is the
// contour's volume, in thousands of cubic yards (a length unit beginning
// with F) or metres. The dump surface is the starting surface raised to the
// bench tops; it is built in memory, written to a work file and renamed over
// the dump label's grid T2nn only once the whole source has been read, and
// then entered in the pit list. A refused, failed or aborted run leaves an
// earlier T2nn and CONEPITS.DAT as they were.
#pragma once

#include <cstdint>

namespace splvl {

// The toe of a contour at `elevation`: the whole number of level heights
// (truncated toward zero) from `zorig`, in 8-byte arithmetic, stored as a
// 4-byte real.
float bench_toe(float elevation, double zorig, float lev_size);

int SPLVL(int argc, char** argv);

}  // namespace splvl
