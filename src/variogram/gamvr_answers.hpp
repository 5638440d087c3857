// The answer record of GAMVR, shared by GAMVR.ANS (grade projects),
// GAMVRT.ANS (topography) and GAMVRK.ANS (indicator): 4808-byte records,
// one answer set each. The table below is the one description of the
// record: its fields, their offsets and the batch names with their bounds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"
#include "variogram/engine.hpp"

namespace variogram {

constexpr std::size_t kGamvrRecordLength = 4808;

// The record's fields. Batch names (in the order the setter compares them):
// ANSNAME, ANG(1..9), DIP, TILT, CLASS, KLAG, XWIN, XBAND, ZWIN, ZBAND,
// VTITL (slots 1..9 of 32), NCODE, ICODE(1..20), ILOG, THIRD, ICOG, COGMIN,
// COGMAX, ITITL, TILTTYPE, NUMDIR. Without batch names: IDTYPE, IMATCH,
// MATCH(20,20) (one-byte logicals, first subscript fastest), IRKLAB,
// ILIMIT, IROW1..ILEV2, IPOLY, POLYNAM, IVTYPE, IVALAB, DOWNHOLE(32), and
// the reserved RES68, RES3852, RESINTS(66), carried unchanged.
const frame::AnswerTable& gamvr_answers();

// The answers of one run, as the run holds them in memory.
struct GamvrAnswers {
    std::int32_t ISET = 1;
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t IDTYPE = 1;
    std::int32_t NUMDIR = 0;
    std::array<Direction, kMaxDirections> dir{};
    std::array<std::string, kMaxDirections> VTITL;
    std::int32_t NCODE = 0;
    std::array<std::int32_t, kMaxCodes> ICODE{};
    std::int32_t ILOG = 0;
    float THIRD = 0;
    std::int32_t ICOG = 0;
    float COGMIN = 0, COGMAX = 0;
    std::string ITITL = std::string(64, ' ');
    bool IMATCH = false;
    std::int32_t IMATCH_word = 0;  // the whole word: a topography set's surface number
    std::array<std::array<bool, kMaxCodes>, kMaxCodes> MATCH{};  // [i-1][j-1]
    std::int32_t TILTTYPE = 1;
    std::int32_t IRKLAB = 0;
    std::int32_t ILIMIT = 0;
    std::int32_t IROW1 = 0, IROW2 = 0, ICOL1 = 0, ICOL2 = 0, ILEV1 = 0, ILEV2 = 0;
    std::int32_t IPOLY = 0;
    std::string POLYNAM = std::string(512, ' ');
    std::int32_t IVTYPE = 0;
    std::int32_t IVALAB = 1;
};

// The answers of a record (its first word as ISET).
GamvrAnswers decode_gamvr_answers(const frame::AnswerRecord& rec);

}  // namespace variogram
