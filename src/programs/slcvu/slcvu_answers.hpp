// The answer record of SLCVU.ANS: 10456-byte records written by the answer
// screens, with nine batch names: the section's two end points, its levels,
// the pens of the elevation lines and the profile, and the run title. The
// table is the one description of the record; the reserved stretches have
// names of their own, no batch names, and are carried byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"
#include "plot/plot.hpp"

namespace slcvu {

constexpr std::size_t kAnswerRecordLength = 10456;
constexpr int kMaxItems = 10;
constexpr int kMaxSeams = 100;

const frame::AnswerTable& slcvu_answers();

template <class T>
using PerItem = std::array<T, kMaxItems>;

// The answers the run uses.
struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t NITEMS = 0;
    PerItem<std::int32_t> IPLOTVAR{}, ICLAB{}, IBTOP{};
    float LABHT = 0, ELEVINT = 0;
    std::int32_t ITOPOPLT = 0;
    PerItem<float> COGLOW{}, COGUP{};
    float LABANG = 90;
    std::int32_t IDIR = 0;
    std::int32_t RES296 = 0;  // handed to the class fill, which does not use it
    double EASTMIN = 0, EASTMAX = 0, NORTHMIN = 0, NORTHMAX = 0;
    std::int32_t ISTART = 1, ISTOP = 1;
    PerItem<std::int32_t> LABPEN{};
    std::int32_t PENTOPO = 0, PENELEV = 0;
    std::array<std::int32_t, 5> FRPENS{};
    std::array<std::int32_t, 100> COLORS{};  // the first NITEMS entries are used
    plot::ColourClasses classes;             // CLSPEN and CUTS, item k in set k
    PerItem<std::int32_t> NUMCUTS{};
    std::int32_t IFRAME = 0;
    float VSCALE = 1, ZTOP = 0, ZBOT = 0;
    std::array<std::int32_t, kMaxSeams> PLOTSEAM{};
    std::int32_t IFIXTHK = 0;
    float FIXTHK = 0, ELEVHT = 0;
    std::int32_t ISECMODE = 1, INCSET = 1;
    std::string SECNAME = std::string(64, ' ');
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace slcvu
