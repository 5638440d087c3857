// GAMDRW: the variogram plots. For every direction of the current variogram
// run one chart of the experimental variogram with its nested model and a
// statistics panel goes to GAMDRW.PLT (with GAMDRW.SCL), and the lag
// vectors of every direction with their values to VAR3D.DAT. The plot
// answers come from GAMDRW.ANS, or from the preview set GAMDRWPV.ANS when
// that exists (it is deleted after reading; a preview makes no copy of the
// plot and no flag file).
#pragma once

#include "frame/run.hpp"

namespace gamdrw {

// Channels of the run.
constexpr int kPlotAnswerChannel = 2;
constexpr int kVariogramAnswerChannel = 3;
constexpr int kResultsChannel = 4;
constexpr int kPlotChannel = 5;
constexpr int kScaleChannel = 6;
constexpr int kVectorChannel = 7;

inline constexpr const char* kPlotFile = "GAMDRW.PLT";
inline constexpr const char* kScaleFile = "GAMDRW.SCL";
inline constexpr const char* kVectorFile = "VAR3D.DAT";
inline constexpr const char* kAnswerFile = "GAMDRW.ANS";
inline constexpr const char* kPreviewFile = "GAMDRWPV.ANS";

// The program's work between the frame's start and end sequences.
void body(frame::Run& run);
// The whole program; returns the exit status.
int GAMDRW(int argc, char** argv);

}  // namespace gamdrw
