// The answer record of CHRMAP.ANS: 184-byte records written by the
// answer-set editor. CHRMAP reads record 1 whole and has no batch names;
// the record is never written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace chrmap {

constexpr std::size_t kAnswerRecordLength = 184;

// Fields: ANSNAME (run title), IRANGE (1: the class range is RLOW to RHIGH;
// else it is taken from the data), RLOW, RHIGH, NCLASS (class count),
// LEV1, LEV2 (levels to print; LEV1 is the seam number of a seam project's
// grade model), the window ICOL1..IROW2, RPTTITLE (report title), KIND
// (sub-type of the file) and LABEL (its label; in a seam project also the
// seam number, except for a grade model).
const frame::AnswerTable& chrmap_answers();

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t IRANGE = 0;
    float RLOW = 0, RHIGH = 0;
    std::int32_t NCLASS = 10;
    std::int32_t LEV1 = 1, LEV2 = 1;
    std::int32_t ICOL1 = 1, ICOL2 = 1, IROW1 = 1, IROW2 = 1;
    std::string RPTTITLE = std::string(64, ' ');
    std::int32_t KIND = 1, LABEL = 0;
};

Answers decode_answers(const frame::AnswerRecord& rec);
// The answers into a record (tests and the example family write answer sets).
void encode_answers(const Answers& a, frame::AnswerRecord& rec);

}  // namespace chrmap
