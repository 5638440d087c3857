// The answer record of TINLOOP.ANS: 1504-byte records written by the
// answer-set editor; TINLOOP only reads them and has no batch names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace tinloop {

constexpr std::size_t kAnswerRecordLength = 1504;

// Fields: ANSNAME (run title), RECLEN, TRIFILE (triangle file), OUTFILE
// (polyline file), ILEV1, ILEV2 (levels to cut), UNUSED(4).
const frame::AnswerTable& tinloop_answers();

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::string TRIFILE = std::string(512, ' ');
    std::string OUTFILE = std::string(512, ' ');
    std::int32_t ILEV1 = 1, ILEV2 = 0;
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace tinloop
