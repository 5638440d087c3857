// The answer record of HZVU.ANS: 1996-byte records written by the
// answer-set editor. HZVU reads the first 208 bytes of the current record
// and has no batch names; the record is never written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace hzvu {

constexpr std::size_t kAnswerRecordLength = 1996;
// The leading part of a record that the run reads.
constexpr std::size_t kAnswersRead = 208;

// Fields: ANSNAME (run title), MODTYPE (surface projects: the kind of grid
// 1..4; grade projects: the model digit), LEVEL (level, or the seam number
// of a seam project's grade model), IPROJ (1 parallel, else perspective),
// AZIM and DIP of the line of sight (degrees), VEXAG and EYEDIST (zero or
// less: automatic), PENINT (pen colour interval; zero or less one pen),
// IHIDE (non-zero: hidden lines removed), the window IC1..IR2, SRFLABEL
// (surface projects) and MDLLABEL (the others).
const frame::AnswerTable& hzvu_answers();

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t MODTYPE = 1, LEVEL = 1, IPROJ = 0;
    float AZIM = 0, DIP = 0, VEXAG = 0, EYEDIST = 0, PENINT = 0;
    std::int32_t IHIDE = 1;
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1;
    std::int32_t SRFLABEL = 0, MDLLABEL = 0;
};

Answers decode_answers(const frame::AnswerRecord& rec);
// The answers into a record (tests and the example family write answer sets).
void encode_answers(const Answers& a, frame::AnswerRecord& rec);

}  // namespace hzvu
