// NBRPTS: the run.
#pragma once

namespace nbrpts {

// The whole program: the frame's start, the run, the frame's end; the exit
// status.
int NBRPTS(int argc, char** argv);

}  // namespace nbrpts
