// ESTB, block estimation: estimates one data label into the grade model of
// one output label, by kriging or inverse distance, from the sort stream,
// point file and hole file that the block presort wrote for that label.
//
// The run: start-up (project, answers, presort files, summary of the
// modelling parameters in ESTB.PRN, points, variogram model, block
// variance), the block loop over the levels of the sort stream with the
// model update row by row, the statistics and the end sequence. Detail
// lines of the estimators go to ESTBDTL.PRN.
//
// Messages of the program itself appear in the error box in an interactive
// run and as one 256-character line of ESTB.PRN in an unattended one; the
// frame routines' boxes appear in both.
#pragma once

#include <cstdint>

#include "frame/run.hpp"
#include "kriging/points.hpp"

namespace estb {

// Channels of the run.
constexpr int kStreamChannel = 3;
constexpr int kPointChannel = 4;
constexpr int kGradeChannel = 5;
constexpr int kSecondChannel = 6;
constexpr int kReportChannel = 7;
constexpr int kHoleChannel = 10;
constexpr int kUkChannel = 11;
constexpr int kPassChannel = 12;
constexpr int kSeamChannel = 16;
constexpr int kRockChannel = 30;
constexpr int kDetailChannel = 777;
constexpr int kOnTheFlyChannel = 3051;  // 3051..3055

inline constexpr const char* kReportFile = "ESTB.PRN";
inline constexpr const char* kDetailFile = "ESTBDTL.PRN";

struct Options {
    // Points held in memory; those with higher numbers are read from the
    // point file when a block lists them.
    std::int64_t points_in_memory = kriging::kPointsInMemory;
    int threads = 0;  // estimating threads; 0: frame::thread_count()
};

// The run inside the run frame.
void run_estb(frame::Run& run, const Options& options = {});

// The whole program (what main calls); returns the exit status.
int ESTB(int argc, char** argv, const Options& options = {});

}  // namespace estb
