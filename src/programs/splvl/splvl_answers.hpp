// The answer record of SPLVL.ANS: 592-byte records written by the
// answer-set editor; SPLVL only reads them and has no batch names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace splvl {

constexpr std::size_t kAnswerRecordLength = 592;

// Fields: ANSNAME (run title), RECLEN, POLYFILE (contour source: a
// polyline file or "@folder@map"), STARTLAB (the starting surface's label),
// DUMPLAB (the dump surface's label and pit number).
const frame::AnswerTable& splvl_answers();

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::string POLYFILE = std::string(512, ' ');
    std::int32_t STARTLAB = 0, DUMPLAB = 0;
};

Answers decode_answers(const frame::AnswerRecord& rec);
void encode_answers(const Answers& a, frame::AnswerRecord& rec);

}  // namespace splvl
