// DELGRD's answer record, the same 616 bytes in DELGRD.ANS (surface
// projects), DELGRDQ.ANS (grade projects) and DELGRDGT.ANS (grade
// thickness). The table below is the one description of the record: its
// fields, their offsets and the ten batch names with their bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace trigrid {

constexpr std::size_t kAnswerRecordLength = 616;

// Batch names, in the order the setter compares them: ANSNAME, IC1, IC2,
// IR1, IR2, OUTFILE, WRITEFILE, MODTYPE, MODLABEL, LABOUT. The word at 68
// has no batch name and is carried unchanged.
const frame::AnswerTable& delgrd_answers();

// The batch-override unit's start entry: nothing to prepare.
inline void INPUTSTUFF_DELGRDIN() {}

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1;
    std::string OUTFILE = std::string(512, ' ');
    std::int32_t WRITEFILE = 0;
    std::int32_t MODTYPE = 1;
    std::int32_t MODLABEL = 0;
    std::int32_t LABOUT = 1;
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace trigrid
