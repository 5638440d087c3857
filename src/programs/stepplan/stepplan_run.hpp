// STEPPLAN, the interactive scheduler: start-up (window, answer set, report
// files, phase ton files, grid labels), the scheduling dialog and the end
// of the run. No batch override and no log: TF= and BO= are ignored.
// The end-of-run flag file names the bench report when the run ended
// normally (the schedule finished, or Exit); QUIT, CANCEL at the journal
// question and every failure end it without one.
#pragma once

#include "frame/run.hpp"

namespace stepplan {

inline constexpr int kWindowInfoChannel = 101;
inline constexpr int kAnswerChannel = 15;

// The program's frame settings; `window` adds the window backend (with the
// line mode where there is no display).
frame::ProgramInfo program_info(bool window);
void run_stepplan(frame::Run& run);
int STEPPLAN(int argc, char** argv);

}  // namespace stepplan
