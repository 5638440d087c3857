// GAMVR: experimental variograms by direction and lag from drill-hole
// samples or composites (grade and indicator projects) or from a surface
// point file (topography projects). Writes the results file
// VARVAL[T|K].nnn and the report VAROUT.PRN.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/run.hpp"
#include "variogram/engine.hpp"

namespace gamvr {

// Channels of the run.
constexpr int kAnswerChannel = 2;  // the answer set; later the class set files
constexpr int kResultsChannel = 3;
constexpr int kReportChannel = 4;
constexpr int kPolygonChannel = 13;

inline constexpr const char* kReportFile = "VAROUT.PRN";

struct Options {
    // Points a run may hold (fixed for the program; smaller in tests).
    std::int32_t max_points = variogram::kMaxPoints;
    int threads = 0;  // threads of the pair search; 0: frame::thread_count()
};

// Answer set, results base name and title of a project type (texts
// blank-padded to 15 characters, the title as shown); false for a type the
// program does not handle.
struct ProjectKind {
    std::string answer_set, results_base, title;
};
bool project_kind(std::int32_t itype, std::int32_t seam_flag, ProjectKind& out);

// The program's work between the frame's start and end sequences.
void body(frame::Run& run, const Options& opt = {});
// The whole program; returns the exit status.
int GAMVR(int argc, char** argv, const Options& opt = {});

}  // namespace gamvr
