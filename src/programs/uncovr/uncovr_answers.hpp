// The answer record of UNCOVR.ANS: 8928-byte records written by the answer
// screens, with seven batch names: the pit and mask numbers, the run title
// and the window. The reserved stretches have names of their own, no batch
// names, and are carried byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"
#include "plot/plot.hpp"

namespace uncovr {

constexpr std::size_t kAnswerRecordLength = 8928;
constexpr int kMaxItems = 10;

const frame::AnswerTable& uncovr_answers();

template <class T>
using PerItem = std::array<T, kMaxItems>;

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t NITEMS = 0;
    PerItem<std::int32_t> IPLOTVAR{}, ICLAB{}, IBTOP{};
    float LABHT = 0;
    std::int32_t IFRAME = 0, ICGRID = 0;
    float GRIDSP = 0;
    std::int32_t ISTART = 0, ISTOP = -1;  // pit and mask numbers; a negative mask: none
    PerItem<float> COGLOW{}, COGUP{};
    float LABANG = 90;
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1;
    std::array<std::int32_t, 5> FRPENS{};
    PerItem<std::int32_t> LABPEN{};
    std::array<std::int32_t, 100> COLORS{};  // the first NITEMS entries are used
    plot::ColourClasses classes;             // CLSPEN and CUTS, item k in set k
    PerItem<std::int32_t> NUMCUTS{};
};

Answers decode_answers(const frame::AnswerRecord& rec);
void encode_answers(const Answers& a, frame::AnswerRecord& rec);

}  // namespace uncovr
