// NBRBL, the block presort: for every block of the block window the nearby
// composites or samples, written as a sort stream with its point and hole
// files for block estimation.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "frame/rotation.hpp"
#include "frame/run.hpp"
#include "presort/context.hpp"

namespace nbrbl {

// File names of a run: data type digit and label number.
struct OutputNames {
    std::string stream, points, holes;  // NBRBL<t><nn>S.DAT, .TMP, _DH.TMP
};
OutputNames output_names(int ITSORT, int INPUTLABEL);

// Per-block rotation: the angles and ratios of the answers, the five model
// values of the block (-999.99 where a model has none) and which models are
// used. Returns true when a value differs from the answers, with `rot` the
// block's own matrix; false with `rot` the default matrix.
struct BlockRotation {
    std::array<float, 3> AROT{};  // grid-frame azimuth, dip, third angle
    std::array<float, 3> AX{1, 1, 1};
    std::array<int, 5> use{};     // ROT1, ROT2, ROT3, AR2, AR3
    int TILTTYPE = 1;
    float project_rotation = 0;
    frame::Mat3 DEFAULTROT{1, 0, 0, 0, 1, 0, 0, 0, 1};
};
bool block_rotation(const BlockRotation& r, const std::array<float, 5>& values, frame::Mat3& rot,
                    std::array<float, 3>* ratios = nullptr);

// The program: returns the exit status (0 completed with neighbours
// written, 1 not completed, 2 completed without a neighbour list).
int NBRBL(int argc, char** argv);

// Settings of a run that tests may change.
struct Options {
    std::int32_t max_points = presort::kMaxPoints;  // points a run can hold
};

// The run itself, inside the run frame: true when the neighbour lists were
// written (false after no data, an undefined seam code or the point limit).
bool run_presort(frame::Run& run, const Options& opt);

// Exit status of a completed run that wrote no neighbour list.
inline constexpr int kNoNeighbours = 2;

}  // namespace nbrbl
