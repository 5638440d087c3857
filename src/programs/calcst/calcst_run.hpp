// CALCST: computes a new value of one label of the project's data set from
// up to eight inputs by formulas. A console program: its messages go to its
// report CALCST.PRN, and the flag file names the report at every end but
// the stop after a batch template with errors.
#pragma once

namespace calcst {

// The program: 0 when the run completed, else non-zero.
int CALCST(int argc, char** argv);

}  // namespace calcst
