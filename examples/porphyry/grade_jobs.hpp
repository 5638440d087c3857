// The grade project's runs after the main job: the cross-validation
// presort NBRPTS and XVALD, the confidence codes PRVCOD, the text export
// TXDUMP and its import back with TXLOD, the rock-code tallies TALYCD,
// the variogram plot GAMDRW and chart GAMPRT of the main job's variograms,
// the block faces HULDXF of the stock above a copper cut-off, the
// formula program CALCST over the kriged copper and the character map CHRMAP of a
// level of the kriged copper.
//
// NBRPTS, XVALD, TXLOD, HULDXF and CALCST get a batch template beside their
// answer set (templates.hpp); the others have no batch override and get
// their answer set alone. The values follow the deposit: search radii from
// the fitted variogram range, confidence classes from the drilling pattern.
//
// Grade labels of the project: 1 CU, 2 CONF (confidence code, G102), 3
// CUTXT (CU imported from the text export, G103); CALCST writes pounds of
// copper per tonne as label 4 (G104), beyond the project's named labels.
#pragma once

#include "deposit.hpp"
#include "fit.hpp"

namespace example {

inline constexpr int kConfidenceLabel = 2;
inline constexpr int kImportLabel = 3;
inline constexpr int kPoundsLabel = 4;
// HULDXF's selection: the stock's blocks (rock 3 in R200) whose kriged CU
// (G101) is at least this (%), drawn as the root CUSTOCK.
inline constexpr float kFacesCutoff = 0.4f;

// The drilling pattern's spacing in this deposit (m).
double drill_spacing(const Deposit& deposit);

// Writes NBRPTS.ANS/.TPL, XVALD.ANS/.TPL, PRVCOD.ANS, TXDUMP.ANS,
// TXLOD.ANS/.TPL, TALYCD.ANS, GAMDRW.ANS, GAMPRT.ANS, HULDXF.ANS/.TPL,
// CALCSTG.ANS with CALCST.TPL and CHRMAP.ANS into the working folder.
void write_grade_jobs(const Deposit& deposit, const SphericalFit& model);

}  // namespace example
