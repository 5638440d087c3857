// XVALD: the run.
#pragma once

namespace xvald {

// The whole program: the frame's start, the run, the frame's end; the exit
// status.
int XVALD(int argc, char** argv);

}  // namespace xvald
