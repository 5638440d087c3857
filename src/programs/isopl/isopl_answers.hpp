// ISOPL.ANS: the grade-thickness contour plot's answer record (3512 bytes).
// ISOPL has no batch override, so no field has a batch name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace isopl {

constexpr std::size_t kAnswerRecordLength = 3512;
constexpr int kMaxUserLevels = 100;

const frame::AnswerTable& isopl_answers();

struct Answers {
    std::string ANSNAME;     // 64 characters
    float CONTINT = 0;       // interval of the interval mode
    float TEXTHT = 0;        // label height in row heights
    std::int32_t LABDENS = 0;  // label density
    std::int32_t NDEC = 0;     // label decimals (negative: whole numbers)
    std::int32_t IFRAME = 0, IANNOT = 0;
    float ANNINT = 0;
    std::int32_t IC1 = 0, IC2 = 0, IR1 = 0, IR2 = 0;  // window
    std::int32_t ILEV = 0;   // grid level; 0 = 1
    float ZOFF = 0;          // offset of the interval levels
    std::int32_t PENMODE = 0;
    std::array<std::int32_t, 2> CPEN{};  // index (or single) pen, intermediate pen
    std::int32_t LABEVERY = 0;
    std::array<int, 5> FRPEN{};
    std::int32_t NCONT = 0;  // user levels; 0 = interval mode
    std::array<float, kMaxUserLevels> USERC{};
};

Answers decode_answers(const frame::AnswerRecord& r);

}  // namespace isopl
