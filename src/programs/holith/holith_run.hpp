// HOLITH: stores rock codes, or values, logged as depth intervals per drill
// hole in a text file into the sample or composite database: every
// database interval takes the code covering most of it, in the rock-code
// field or in one label. The whole file is checked first; one fatal error
// and nothing is changed.
#pragma once

#include <cstddef>

#include "frame/answers.hpp"

namespace holith {

constexpr std::size_t kAnswerRecordLength = 1916;
const frame::AnswerTable& holith_answers();

// The program: 0 after the last hole, 1 otherwise.
int HOLITH(int argc, char** argv);

}  // namespace holith
