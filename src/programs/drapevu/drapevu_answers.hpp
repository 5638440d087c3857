// The answer record of DRAPEVU.ANS: 636-byte records written by the
// answer-set editor, record 1 stating the record length at byte 68. DRAPEVU
// has no batch names and never writes the record back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace drapevu {

constexpr std::size_t kAnswerRecordLength = 636;

// Fields: ANSNAME (run title), LEVEL (rock projects: the level of the rock
// model drawn as the grid), IPROJ (1 parallel, else perspective), AZIM and
// DIP of the line of sight (degrees), VEXAG and EYEDIST (zero or less:
// automatic), the window IC1..IR2 and DIGFILE (the polyline file or a map
// reference "@Directory@Mapname"; blank: the default of the project type).
const frame::AnswerTable& drapevu_answers();

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t LEVEL = 1, IPROJ = 0;
    float AZIM = 0, DIP = 0, VEXAG = 0, EYEDIST = 0;
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1;
    std::string DIGFILE = std::string(512, ' ');
};

Answers decode_answers(const frame::AnswerRecord& rec);
// The answers into a record (tests and the example family write answer sets).
void encode_answers(const Answers& a, frame::AnswerRecord& rec);

}  // namespace drapevu
