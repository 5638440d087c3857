// The answer record of NBRGD.ANS: 688-byte records. The table below is the
// one description of the record: its fields, their offsets and the 35
// batch names with their bounds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"
#include "search2d/grid_answers.hpp"

namespace nbrgd {

constexpr std::size_t kAnswerRecordLength = 688;
constexpr int kFaultZones = 99;

// Batch names, in the order the setter compares them: ANSNAME, IOPT,
// ISECTPT, RANGE, IC1, IC2, IR1, IR2, ISO, AX(1,1), AX(2,1), AROT(1),
// MODTYPE, MODLABEL, USEFAULT, FAULTZONE(1..20). Without batch names: the
// word at 68, AX beyond (2,1), AROT(2..3), IRUN, FAULTZONE(21..99) and the
// groups at 648 and 668, carried unchanged.
const frame::AnswerTable& nbrgd_answers();

struct Answers : search2d::GridSearchAnswers {
    std::int32_t MODTYPE = 1;
    std::int32_t MODLABEL = 0;
    std::int32_t USEFAULT = 0;
    std::array<std::int32_t, kFaultZones> FAULTZONE{};
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace nbrgd
