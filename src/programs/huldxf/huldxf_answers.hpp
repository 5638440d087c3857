// The answer record of HULDXF.ANS: 22212-byte records, 518 batch names (18
// single answers, then every element of ROCKS, MAXVAL, MINVAL, FILEROOT and
// ACADLAYER). The table below is the one description of the record; the
// reserved stretches have names of their own, no batch names, and are carried
// byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace huldxf {

constexpr std::size_t kAnswerRecordLength = 22212;
constexpr int kMaxRoots = 100;   // FILEROOT, ACADLAYER, MINVAL, MAXVAL
constexpr int kMaxRocks = 100;   // ROCKS
constexpr std::size_t kRootLength = 128;
constexpr std::size_t kLayerLength = 32;

const frame::AnswerTable& huldxf_answers();

// The batch-override unit's start entry: nothing to prepare.
inline void INPUTSTUFF_HULDXFIN() {}

template <class T>
using PerRoot = std::array<T, kMaxRoots>;

// The answers the run uses.
struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t NUMROK = 0, MODEL = 0, GLAB = 0, GMOD = 0;
    PerRoot<float> MINVAL{}, MAXVAL{};
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1, ISTARTL = 1, ISTOPL = 1;
    std::int32_t MINED = 0, UNMINED = 0;
    std::array<std::int32_t, kMaxRocks> ROCKS{};
    PerRoot<std::string> FILEROOT, ACADLAYER;  // 128 and 32 characters, blanks kept
    std::int32_t WRITEFACEFILE = 0, WRITEDXFFILE = 0;  // exactly 1 writes the file
    std::int32_t NUMFILES = 0, ROCKLABEL = 0, ROCKMODEL = 0;
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace huldxf
