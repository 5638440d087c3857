// The answer sets and batch templates of the example's main job: the
// block presort NBRBL, the variogram calculation GAMVR and the block
// estimation ESTB (ordinary kriging of CU with the fitted model).
//
// Each program gets NAME.ANS, one complete answer record laid out by the
// program's own answer table, and NAME.TPL, a batch template whose
// NAME = value lines set the answers that matter for the run, each with a
// comment. The record holds the template's values already, so a run with
// TF=NONE does the same; a user changes an answer by editing its template
// line. Answers without a batch name are stored in the record only and are
// named in the template's heading.
#pragma once

#include "deposit.hpp"
#include "fit.hpp"

namespace example {

// Writes NBRBL.ANS, NBRBL.TPL, GAMVR.ANS, GAMVR.TPL, ESTB.ANS and ESTB.TPL
// into the working folder.
void write_run_files(const Deposit& deposit, const SphericalFit& model);

}  // namespace example
