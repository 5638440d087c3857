// SHADEF.ANS: the grade display file's answer record (25044 bytes).
// SHADEF has no batch override, so no field has a batch name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace shadef {

constexpr std::size_t kAnswerRecordLength = 25044;
constexpr int kMaxRocks = 500;
constexpr int kMaxCuts = 10;
constexpr int kMaxSymbol = 10;

const frame::AnswerTable& shadef_answers();

struct Answers {
    std::string ANSNAME;         // 64 characters
    std::string DSPTITLE;        // 64 characters
    std::int32_t NSYMROCK = 0;   // symbol-table rows 1..NSYMROCK
    std::array<std::int32_t, kMaxRocks> ROCKS{};  // (1..500)
    std::int32_t GLABEL = 0, GMODTYPE = 0;        // the classified grade model
    std::int32_t SYMMETHOD = 0;  // 1 one symbol, 2 by rock, 3 by rock and class
    float SYMSIZE = 0;
    std::int32_t NCUTS = 0;
    // DSP_SYMBOL(rock index 0..500, class 0..10).
    std::array<std::array<std::int32_t, kMaxCuts + 1>, kMaxRocks + 1> DSP_SYMBOL{};
    std::array<float, kMaxCuts> DSP_CUTOFF{};     // (1..10)
    std::array<std::int32_t, kMaxCuts + 1> DSP_COLOR{};  // (0..10)
    std::string TSMPDIRECTORY;   // 256 characters
};

Answers decode_answers(const frame::AnswerRecord& r);

}  // namespace shadef
