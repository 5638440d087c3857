// FLOATLIM: pit limits by a floating cone on the money model of a seam
// project. Reads CONE.ANS, APXSCnn.PRM, the optional apex limit polygon and
// POISON.DAT, packs the money model into G1nn.CND / G1nn.CNP, lowers the
// starting pit surface cone by cone and stores the ending pit as the
// surface grid T2nn and its entry of the pit list; the report is CONE.PRN.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/run.hpp"
#include "pitlimits/engine.hpp"
#include "pitlimits/params.hpp"

namespace floatlim {

constexpr int kReportChannel = 1;
constexpr int kAnswerChannel = 2;
constexpr int kSeamChannel = 15;
inline constexpr const char* kReportFile = "CONE.PRN";

// "APXSCnn.PRM" of a money label.
std::string parameter_file_name(std::int32_t label);

// Answers, money parameters, apex polygon and the report head (with the
// project parameters of SETPARMSX); a refused input ends the run (box and
// report lines shown).
void READANSX(frame::Run& run, pitlimits::ConeParams& p, pitlimits::ConeReport& report);

struct Options {
    // Receives the apex of every mined cone (tests).
    std::vector<pitlimits::MinedApex>* mined = nullptr;
};

// The program's work between the frame's start and end sequences.
void body(frame::Run& run, const Options& opt = {});
// The whole program; returns the exit status.
int MAIN__(int argc, char** argv, const Options& opt = {});

}  // namespace floatlim
