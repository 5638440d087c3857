// The answer record of STGMAP.ANS: 716-byte records written by the
// answer-set editor; STGMAP only reads them and has no batch names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace stgmap {

constexpr std::size_t kAnswerRecordLength = 716;
constexpr int kMaxPits = 20;    // PHS: pit numbers of the phases
constexpr int kMaxCodes = 100;  // PCODES, GCODES

// Fields: ANSNAME (run title), the print window ICOL1..ILEV2, ICHOICE (1 ore
// and waste by phase, 2 grade intervals, 3 rock codes), the grade model
// MODTYP and LABGRD, ORECUT, IDIR (1 plans, 2 row sections, 3 column
// sections), the steps LEVSTEP, COLSTEP, ROWSTEP, NPHASE with the pit
// numbers PHS, and the code table NCODES, PCODES, GCODES.
const frame::AnswerTable& stgmap_answers();

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t ICOL1 = 1, ICOL2 = 1, IROW1 = 1, IROW2 = 1, ILEV1 = 1, ILEV2 = 1;
    std::int32_t ICHOICE = 1;
    std::int32_t MODTYP = 1, LABGRD = 0;
    float ORECUT = 0;
    std::int32_t IDIR = 1;
    std::int32_t LEVSTEP = 1, COLSTEP = 1, ROWSTEP = 1;
    std::int32_t NPHASE = 0;
    std::array<std::int32_t, kMaxPits> PHS{};
    std::int32_t NCODES = 0;
    std::array<char, kMaxCodes> PCODES{};
    std::array<float, kMaxCodes> GCODES{};
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace stgmap
