// The answer record of PRVCOD.ANS: 460-byte records written by the
// answer-set editor; PRVCOD only reads them and has no batch names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "confcode/rules.hpp"
#include "frame/answers.hpp"

namespace prvcod {

constexpr std::size_t kAnswerRecordLength = 460;
constexpr int kMaxCodes = 20;

// Fields: ANSNAME (answer-set name), RECLEN, RANGE, ISO (anisotropy flag),
// AX(15), ANGLES(3) (rotation, dip, twist), NCODE, ICODE(20) (block rock
// codes), MCODE, JCODE(20) (data rock codes), LABEL, ISEARCH (search type),
// MAXPTS, the window IC1..IL2, TITLE (run title), RES420, RES424 (carried),
// RINT(3) and REXT(3) interleaved, LABOUT and MODTYPE (output model).
const frame::AnswerTable& prvcod_answers();

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    float RANGE = 0;
    std::int32_t ISO = 0;
    std::array<float, 3> AX{1, 1, 1};
    std::array<float, 3> ANGLES{0, 0, 0};
    std::int32_t NCODE = 0, MCODE = 0;
    std::array<std::int32_t, kMaxCodes> ICODE{}, JCODE{};
    std::int32_t LABEL = 1, ISEARCH = 1, MAXPTS = 1;
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1, IL1 = 1, IL2 = 1;
    std::string TITLE = std::string(64, ' ');
    confcode::Limits limits;
    std::int32_t LABOUT = 1, MODTYPE = 1;
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace prvcod
