// The pit-design project of the example deposit (project type 6, the grid
// of the grade project): reserves of two mining phases, their schedule and
// maps, and the pit design turned into a pit of the pit list.
//
// Files:
// - R200: the pit design as the design program leaves it in the rock
//   model: the deposit's rock codes (TRUEGRADE.CSV), negative for the
//   blocks the final pit mines (centre above the surface of pit 2), 0 for
//   air. The reserve programs take the codes' absolute values.
// - T201, T202 with CONEPITS.DAT: the two phase pits, cones about the
//   stock's axis with 45 degree walls, clipped to the true topography; pit
//   1 (phase 1, the starter pit) lies on or above pit 2 (the final pit)
//   everywhere, so phase 2 is the push-back between the two surfaces.
// - KVR.ANS: the pit-design record: copper from G101, cut-offs 0.2 (low
//   grade), 0.3 (ore) and 0.5 % (high grade), densities by rock (cap 2.2,
//   host 2.6, stock 2.7 t/m3).
// - SCHEDULE.CUT: the ore types of the schedule by rock (cap waste; host
//   and stock ore from 0.3, high grade from 0.5 %); SCHEDULE.CMD: the
//   commands of a three-period schedule for STEPPLAN's line mode.
// Runs: RELOCT twice (RELOCTT.ANS: T200 from ../surface/; RELOCTG.ANS: the
// kriged copper G101 from ../), SHLTON once per phase (SHLTON1.TPL: phase 1
// between the topography and pit 1 into PH1.TON; SHLTON2.TPL: phase 2
// between pits 1 and 2 into PH2.TON), STGTAB (STGTAB.TPL: ore, low grade
// and waste of both phases), STEPPLAN (STEPPLAN.ANS, SCHEDULE.CMD), STGMAP
// (the phases in plan), ENVLOP (the design into pit 3) and SHLCUT (the
// final pit's bench toes POLY.PIT on the family's sections, SCOORD.ANS,
// with SHLCUT.ANS and the title block TITBLOCK.ANS), PLJOIN (PLJOIN.ANS,
// PLJOIN.ANN: SHLCUT's sections with SRFPRO's topography profiles of the
// surface project over them, framed and titled), PENDRAFT (PENDRAFT.ANS,
// HP650C.PAL: PLJOIN's merged plot as HP-GL/2 at 1 : 1000), UNCOVR (UNCOVR.ANS:
// the blocks pit 2 exposes beyond pit 1), ANGSET (ANGSET.ANS: the slope
// template EXPSLP01.DAT of the design by rock, a 70 degree face and a 4 m
// catch bench for every listed rock, with the overall slopes SLPRCK of
// KVR.ANS) and SHADEF (SHADEF.ANS: TQGRADE.DAT of G101's copper in the
// reserve classes, symbols by rock and class).
#pragma once

#include "deposit.hpp"
#include "store/project.hpp"

namespace example {

inline constexpr const char* kPitFolder = "pit";
inline constexpr float kPitCutoffs[3] = {0.2f, 0.3f, 0.5f};
inline constexpr float kRockDensity[3] = {2.2f, 2.6f, 2.7f};  // rocks 1, 2, 3
inline constexpr int kDesignPit = 3;
inline constexpr float kSlopeDefault = 45;                 // SLPRCK(0) of KVR.ANS
inline constexpr float kRockSlope[3] = {40.0f, 45.0f, 50.0f};  // rocks 1, 2, 3
inline constexpr float kFaceAngle = 70, kCatchWidth = 4;   // ANGSET.ANS
// The symbol of SHADEF.ANS for rock row k (0 air) and class c.
constexpr int shade_symbol(int k, int c) { return (k == 0 ? 0 : 3 * k - 2 + c) % 11; }

// Writes the project file (from `p`, which holds the grid), the files and
// the answer sets into the working folder.
void write_pit_project(const Deposit& deposit, store::Project& p);

}  // namespace example
