// The cone answer set CONE.ANS (896-byte records, written by the cone
// definition screens). FLOATLIM applies no batch override: no field has a
// batch name.
#pragma once

#include "frame/answers.hpp"
#include "pitlimits/params.hpp"

namespace floatlim {

inline constexpr const char* kAnswerFile = "CONE.ANS";

const frame::AnswerTable& cone_answers();

// The answers of one record as the run uses them.
struct ConeAnswers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t IPITST = 0, IPITEN = 0;
    std::string APXFIL;
    float TOPRND = 0, MINPRF = 0, BOTRAD = 0;
    std::int32_t LOWLEV = 0, NPAIRS = 0, ISLOPE = 0;
    std::vector<float> AZIMUTHS, SLOPES;  // the first NPAIRS (at most 21)
    std::int32_t MONLAB = 0, MAXSCR = 0, IAPXLM = 0;
};
ConeAnswers decode_answers(const frame::AnswerRecord& rec);

}  // namespace floatlim
