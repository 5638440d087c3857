// ACCUMH, the first program of the grade-thickness chain: one
// grade-thickness point per drill hole of the sample database, written to
// ROWBN.TMP and ROWBN.ASC, with the report ACCUMH.PRN.
#pragma once

#include <cstddef>

#include "frame/answers.hpp"

namespace accumh {

constexpr std::size_t kAnswerRecordLength = 1964;

// ACCUMH.ANS: 1964-byte records without batch names.
const frame::AnswerTable& accumh_answers();

// The program: 0 when the run completed, else 1.
int ACCUMH(int argc, char** argv);

}  // namespace accumh
