// ISOWR.ANS: the contour export's answer record (828 bytes) and its batch
// names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace isowr {

constexpr std::size_t kAnswerRecordLength = 828;
constexpr int kMaxListed = 100;  // CONELEV

const frame::AnswerTable& isowr_answers();

struct Answers {
    std::string ANSNAME;   // 64 characters
    float CONTINT = 0;     // interval of the interval mode
    std::int32_t IC1 = 0, IC2 = 0, IR1 = 0, IR2 = 0;  // window
    std::int32_t ILEV = 0;  // grid choice
    float ZOFF = 0;         // offset of the interval levels
    std::int32_t NCONT = 0;  // listed elevations; 0 = interval mode
    std::array<float, kMaxListed> CONELEV{};
    std::string DIGFILE;  // 320 characters
};

Answers decode_answers(const frame::AnswerRecord& r);

}  // namespace isowr
