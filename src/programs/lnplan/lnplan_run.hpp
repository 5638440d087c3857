// LNPLAN: digitized polylines in plan view inside a window of the model's
// columns and rows, written to LNPLAN.PLT with its scale file LNPLAN.SCL.
//
// Level mode (BYLEVEL not 0) makes one plot per level MINLEV..MAXLEV with
// the polylines of that level: contours within ZTOL of one of the twelve
// enabled offsets from the level's middle (the lowest-numbered match sets
// the pen), or rock polygons whose elevation range holds the middle.
// Single mode makes one plot of every polyline whose level lies within
// MINLEV..MAXLEV (0 no limit), pens 1 to 4 by level or CONTPEN.
//
// The polylines are loaded once (polyline_source.hpp), and every input and
// the title block are checked, before the old plot goes; every plot then
// walks the polylines held in memory.
#pragma once

#include <cstdint>
#include <string>

#include "programs/lnplan/lnplan_answers.hpp"
#include "store/project.hpp"

namespace lnplan {

inline constexpr const char* kPlotFile = "LNPLAN.PLT";
inline constexpr const char* kScaleFile = "LNPLAN.SCL";

// The level of an elevation in single mode: |trunc((E - ZORIG) / ZSIZE)| + 1,
// the quotient in 8-byte reals, so that a line below the origin counts by
// the magnitude of its quotient.
std::int64_t single_level(float E, double origin_elev, float bench);

// Whether the polyline file is one whose polygons are closed.
bool closes_polygons(const std::string& DIGFILE);

// The program: 0 when the plot was completed, 1 otherwise.
int LNPLAN(int argc, char** argv);

}  // namespace lnplan
