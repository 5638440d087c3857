// The answer record of ESTB (ESTB.ANS): 2344-byte records, one answer set
// each. The table below is the one description of the record: its fields,
// their offsets and the batch names with their bounds.
#pragma once

#include "frame/answers.hpp"
#include "kriging/kriging.hpp"

namespace estb {

constexpr std::size_t kAnswerRecordLength = 2344;
// Channel of the answer set while it is read.
constexpr int kAnswerChannel = 2;

// Field names of the record (base names for frame::AnswerRecord access).
// Fields with batch names use the names the template uses; the others:
//   SECONDOUT  second output beside the estimate: 0 none, 1 errors of
//              estimation, 2 distance from the nearest hole
//   LOGFLAG    1: values are replaced by ln(v + LOGCONST)
//   LOGCONST   the constant added before the logarithm
//   IACC       block discretisation, (IACC + 1) x (IACC + 1) points
//   RUNTITLE   the run title of the report heading
//   RESINT, RESREAL, RESTEXT, RESREALS, RESINTS   reserved, carried unchanged
// AROT's three angles have bounds of their own and so are three fields,
// "AROT(1)" to "AROT(3)".
const frame::AnswerTable& estb_answers();

// The current answers from the answer set open on `channel`: record 1 and,
// when its current-set number is not 1, the record it names, whose own first
// four bytes give way to that number.
frame::AnswerRecord read_estb_answers(int channel);

// The start-of-run reading of "ESTB.ANS" on channel 2: open, the batch
// override in an unattended run, the current answers, close.
frame::AnswerRecord load_estb_answers();

// The variogram model of the answers, as entered (before axis ratios and
// before the azimuth is turned by the project rotation).
kriging::VariogramModel variogram_model(const frame::AnswerRecord& rec);

}  // namespace estb
