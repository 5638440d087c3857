// The answer record of TALYCD.ANS: 2964-byte records written by the
// answer-set editor; TALYCD only reads them and has no batch names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace talycd {

constexpr std::size_t kAnswerRecordLength = 2964;

// Fields: ANSNAME (run title), ISOURCE (1 samples, 2 composites, 3 block
// model), the window ICOL1..ILEV2, the hole range IHOLE1, IHOLE2, the
// switches IPOLY (polygon limit) and IALTFILE (alternate model file), the
// paths POLYNAM, ALTNAM, LISTNAM, the list switch ILIST and the alternate
// label IALTLAB; the spares RES68, SPARENAM, RESINTS(98), RESREALS(100).
const frame::AnswerTable& talycd_answers();

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t ISOURCE = 3;
    std::int32_t ICOL1 = 0, ICOL2 = 0, IROW1 = 0, IROW2 = 0, ILEV1 = 0, ILEV2 = 0;
    std::int32_t IHOLE1 = 0, IHOLE2 = 0;
    std::int32_t IPOLY = 0, IALTFILE = 0;
    std::string POLYNAM = std::string(512, ' ');
    std::string ALTNAM = std::string(512, ' ');
    std::string LISTNAM = std::string(512, ' ');
    std::int32_t ILIST = 0;
    std::int32_t IALTLAB = 0;
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace talycd
