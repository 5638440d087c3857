// The answer record of EDGPT.ANS: 1104-byte records written by the
// answer-set editor; EDGPT only reads them and has no batch names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace edgpt {

constexpr std::size_t kAnswerRecordLength = 1104;

// Fields: ANSNAME (run title, not used), RECLEN, LINEFILE (the polyline
// file read), XYZFILE (the point file written), CODEMIN, CODEMAX (the
// process codes taken).
const frame::AnswerTable& edgpt_answers();

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::string LINEFILE = std::string(512, ' ');
    std::string XYZFILE = std::string(512, ' ');
    std::int32_t CODEMIN = 0, CODEMAX = 0;
};

Answers decode_answers(const frame::AnswerRecord& rec);
void encode_answers(const Answers& a, frame::AnswerRecord& rec);

}  // namespace edgpt
