// The answer record of SHLCUT.ANS: 1820-byte records written by the answer
// screens, read only (the program takes no batch override): the section's
// end points, band and window, the layout, the pens, the pit outline's
// face angle and bench height, the merge surface and the contour file.
// The table is the one description of the record; the reserved stretches
// have names of their own and are carried byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace shlcut {

constexpr std::size_t kAnswerRecordLength = 1820;
constexpr std::size_t kContourFileLength = 512;

const frame::AnswerTable& shlcut_answers();

// The answers the run uses.
struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    double PT1E = 0, PT1N = 0, PT2E = 0, PT2N = 0;
    float TOL = 0, CHRSIZ = 0;
    std::int32_t IPLNGRD = 0;
    float PLNGRD = 0;
    std::int32_t IELEV = 0;
    float ELEVINT = 0;
    std::int32_t IPLAN = 0, ITOPOLN = 0;
    float ZBOT = 0, ZTOP = 0, VEXAG = 1;
    std::int32_t PENTOPO = 0, PENELEV = 0, PENCOORD = 0, PENTITLE = 0, PENPLAN = 0;
    std::int32_t PENSECL = 0, PENGRID = 0, PENFRAME = 0, PENPIT = 0;
    float FACEANG = 0, BENCHHT = 0;
    std::int32_t IDUMP = 0, ITOES = 0, IMRGSURF = -1;
    std::string CONTFILE = std::string(kContourFileLength, ' ');
    std::int32_t ICOL1 = 1, ICOL2 = 1, IROW1 = 1, IROW2 = 1, ILEV1 = 1, ILEV2 = 1;
    std::int32_t ISECMODE = 1, IROWCOL = 0, ISTEP = 1, INCSET = 1;
    std::string SECNAME = std::string(64, ' ');
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace shlcut
