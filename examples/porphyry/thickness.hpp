// The grade-thickness project of the example deposit (project type 8, the
// grid of the grade project): the copper intervals of the drill holes
// turned into one grade-thickness point per hole and gridded.
//
// Files: SHED, SAMP, DBINFO, the 2 m samples of the grade project's holes
// (label CU, rock codes as logged); TRUEGT.CSV ("COL,ROW,GT"), the true
// grade-thickness of every cell: copper times vertical thickness (% m) of
// the host and the stock (rocks 2 and 3) at or above the cutoff, summed
// down the vertical through the cell centre from the topography to the
// base of the model, in steps of a tenth of a block.
//
// Runs: RELOCT three times (RELOCTT.ANS: T200 from ../surface/;
// RELOCTR.ANS: the rock model R200 and RELOCTG.ANS: the kriged copper
// model G101 from the grade project ../), ACCUMH (the holes' points into
// ROWBN.TMP and ROWBN.ASC), ROWBN (their presort ROWBN.DAT), DELGRD's
// grade-thickness mode (DELGRDGT.ANS: the triangulated grid GT20), VRTSUM
// (GT20 from the block model G101) and THKKR (GT20 by inverse distance from
// the presorted points). The three programs write the same GT20; run_all
// keeps DELGRD's as GT20.DELGRD and VRTSUM's as GT20.VRTSUM. ISOPL contours
// THKKR's GT20 (ISOPL.ANS, with the title block TITBLOCK.ANS).
#pragma once

#include "deposit.hpp"
#include "drilling.hpp"
#include "store/project.hpp"

namespace example {

inline constexpr const char* kThicknessFolder = "thickness";
// The cutoff of the chain (CU %) and the rock codes that count.
inline constexpr float kThicknessCutoff = 0.3f;

// Writes the project file (from `p`, which holds the grid), the samples,
// the truth and the answer sets into the working folder.
void write_thickness_project(const Deposit& deposit, const Drilling& drilling, store::Project& p);

}  // namespace example
