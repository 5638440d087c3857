// XVALD, the point cross-validation: every point of the point presort's
// files is estimated from the sources NBRPTS listed for it, by kriging or by
// inverse distance, and compared with its own value.
#pragma once

#include <cstdint>

#include "frame/run.hpp"
#include "kriging/points.hpp"

namespace xvald {

// Channels by role.
inline constexpr int kAnswerUnit = 2;
inline constexpr int kStreamUnit = 3;
inline constexpr int kPointUnit = 4;
inline constexpr int kValueUnit = 5;   // result file of sub-type 7
inline constexpr int kEstUnit = 6;     // sub-type 8
inline constexpr int kReportUnit = 7;
inline constexpr int kWorkUnit = 9;    // PNTA.TMP
inline constexpr int kPtsUnit = 10;
inline constexpr int kHoleUnit = 11;
inline constexpr int kTargetUnit = 22;
inline constexpr int kNumberUnit = 23;  // sub-type 9

inline constexpr const char* kReport = "XVALD.PRN";

// Settings of a run that tests may change.
struct Options {
    std::int64_t points_in_memory = kriging::kPointsInMemory;
};

// The run inside the run frame: true when a point had a neighbour to be
// estimated from (false after a completed run on a presort that gave none;
// the report says so).
bool run_validation(frame::Run& run, const Options& opt);

// Exit status of a completed run that had no point with a neighbour.
inline constexpr int kNoNeighbours = 2;

// The program: the exit status.
int XVALD(int argc, char** argv);

}  // namespace xvald
