// NBRBL, the block presort: for every block of the block window the nearby
// composites or samples, written as a sort stream with its point and hole
// files for block estimation.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "frame/run.hpp"
#include "geom/rotation.hpp"
#include "presort/context.hpp"
#include "presort/point_files.hpp"
#include "store/block_rotation.hpp"

namespace nbrbl {

// File names of a run: data type digit and label number.
using OutputNames = presort::FileNames;
inline OutputNames output_names(int ITSORT, int INPUTLABEL) { return presort::file_names(ITSORT, INPUTLABEL); }

// The per-block rotation of the searches (shared with the estimation).
using store::BlockRotation;
using store::block_rotation;

// The program: returns the exit status (0 completed with neighbours
// written, 1 not completed, 2 completed without a neighbour list).
int NBRBL(int argc, char** argv);

// Settings of a run that tests may change.
struct Options {
    std::int32_t max_points = presort::kMaxPoints;  // points a run can hold
    int threads = 0;                                 // searching threads; 0: frame::thread_count()
};

// The run itself, inside the run frame: true when the neighbour lists were
// written (false after no data, an undefined seam code or the point limit).
bool run_presort(frame::Run& run, const Options& opt);

// Exit status of a completed run that wrote no neighbour list.
inline constexpr int kNoNeighbours = 2;

}  // namespace nbrbl
