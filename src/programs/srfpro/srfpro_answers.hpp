// The answer record of SRFPRO.ANS (SEAMPRO.ANS in a surface project):
// 1684-byte records written by the answer screens, with 110 batch names:
// the section's end points, band and window, two pens, the run title and
// the surface table ITOPO(0) .. ITOPO(99). The table is the one description
// of the record; the reserved stretches have names of their own, no batch
// names, and are carried byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace srfpro {

constexpr std::size_t kAnswerRecordLength = 1684;
// Surface 0 is the topography, 1 .. 99 pit surfaces or seam grids.
constexpr int kSurfaces = 100;

const frame::AnswerTable& srfpro_answers();

// The answers the run uses.
struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    double PT1E = 0, PT1N = 0, PT2E = 0, PT2N = 0;
    float TOL = 0, CHRSIZ = 0;
    std::int32_t IPLNGRD = 0;
    float PLNGRD = 0;
    std::int32_t IELEV = 0;
    float ELEVINT = 0;
    std::int32_t IPLAN = 0;
    std::array<std::int32_t, kSurfaces> ITOPO{};  // by surface number 0 .. 99
    float ZBOT = 0, ZTOP = 0, VEXAG = 1;
    std::int32_t PENTOPO = 0, PENELEV = 0, PENCOORD = 0, PENTITLE = 0, IRAWSEAM = 0;
    std::int32_t PENSECL = 0, PENGRID = 0, PENFRAME = 0;
    float OVERTOL = 0;
    std::int32_t ICOL1 = 1, ICOL2 = 1, IROW1 = 1, IROW2 = 1, ILEV1 = 1, ILEV2 = 1;
    std::int32_t ISECMODE = 1, IROWCOL = 0, ISTEP = 1, INCSET = 1;
    std::string SECNAME = std::string(64, ' ');
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace srfpro
