// The answer record of SHLTON (SHLTON.ANS, and SHLTONIK.ANS of the same
// layout for indicator projects): 5772-byte records, one answer set each.
// The table below is the one description of the record: its fields, their
// offsets and the 44 batch names with their bounds.
#pragma once

#include "frame/answers.hpp"

namespace shlton {

constexpr std::size_t kAnswerRecordLength = 5772;
inline constexpr const char* kAnswerFile = "SHLTON.ANS";
inline constexpr const char* kIndicatorAnswerFile = "SHLTONIK.ANS";

// Field names: the batch names of the template, and
//   RES68, RES664   not used by SHLTON, carried unchanged
//   ZROUND          rounding step of surface heights (0 or less: derived)
//   NETSHELROOT     root name of the NETSHEL shell files
//   USENETSHEL      1 = one pass per NETSHEL shell
// SUBROCK, USESUB and NAMESUB hold 99 elements; the template reaches the
// first ten.
const frame::AnswerTable& shlton_answers();

// The answer file of a project type: SHLTONIK.ANS for type 11, else
// SHLTON.ANS (the report formatter; the pass always reads SHLTON.ANS).
const char* answer_file(int project_type);

// The current answers from the answer set open on `channel`: record 1 and,
// when its current-set number is not 1, the record it names.
frame::AnswerRecord read_shlton_answers(int channel);

}  // namespace shlton
