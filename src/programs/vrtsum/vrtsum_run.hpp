// VRTSUM: the grade-thickness grid GT20 from the block model. For every
// column of the grid, grade times the height below the topography of each
// block that reaches the cutoff and has a listed rock code, summed over the
// levels.
#pragma once

#include <cstddef>

#include "frame/answers.hpp"

namespace vrtsum {

constexpr std::size_t kAnswerRecordLength = 168;

// VRTSUM.ANS: 168-byte records without batch names.
const frame::AnswerTable& vrtsum_answers();

// The program: 0 when the run completed, else 1.
int VRTSUM(int argc, char** argv);

}  // namespace vrtsum
