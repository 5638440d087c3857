// frmtest: reads its command line, opens window, log and status dialog,
// reads the project and its answer set FRMTEST.ANS (with the batch override
// in unattended runs), works through a few items with the progress bar and
// the abort check, writes FRMTEST.PRN and ends with the output copy, the
// flag file and the closing of all files.
#pragma once

#include "frame/answers.hpp"
#include "frame/run.hpp"

namespace frmtest {

constexpr int kReport = 2;   // channel of FRMTEST.PRN
constexpr int kAnswers = 3;  // channel of FRMTEST.ANS
constexpr int kItems = 5;

// FRMTEST.ANS: records of 160 bytes; pointer, run title, NLEVS, FACTOR,
// JCODE(1..20).
const frame::AnswerTable& frmtest_answers();

// The program's work between the start and end sequences.
void body(frame::Run& run);
// The whole program (what main calls); returns the exit status.
int FRMTEST(int argc, char** argv);

}  // namespace frmtest
