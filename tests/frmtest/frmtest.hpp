// frmtest: reads its command line, opens window, log and status dialog,
// works through a few items with the progress bar and the abort check,
// writes FRMTEST.PRN and ends with the output copy, the flag file and the
// closing of all files.
#pragma once

#include "frame/run.hpp"

namespace frmtest {

constexpr int kReport = 2;  // channel of FRMTEST.PRN
constexpr int kItems = 5;

// The program's work between the start and end sequences.
void body(frame::Run& run);
// The whole program (what main calls); returns the exit status.
int FRMTEST(int argc, char** argv);

}  // namespace frmtest
