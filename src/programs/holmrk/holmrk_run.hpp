// HOLMRK: writes block values of the rock model R200 or of one grade model
// back into the drill-hole database: each interval's centre along its
// surveyed hole takes the value of the block holding it, stored in one
// label or in the rock-code field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace holmrk {

constexpr std::size_t kAnswerRecordLength = 608;
const frame::AnswerTable& holmrk_answers();

// The program: 0 after the last hole, 1 otherwise.
int HOLMRK(int argc, char** argv);

}  // namespace holmrk
