// The answer record of LNPLAN.ANS: 9940-byte records written by the answer
// screens, with nine batch names: the levels, the run title, the window,
// the pen of every polyline and the spacing of the labels. The reserved
// stretches have names of their own, no batch names, and are carried byte
// for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"
#include "plot/plot.hpp"

namespace lnplan {

constexpr std::size_t kAnswerRecordLength = 9940;
constexpr int kOffsets = 12;        // contour offsets from a level's middle
constexpr int kTriangleFiles = 5;   // triangle files for rock outlines
constexpr std::size_t kTriangleNameLength = 200;

const frame::AnswerTable& lnplan_answers();

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    float LSIZE = 0;
    std::int32_t IFRAME = 0, ICGRID = 0;
    float GRIDSP = 0;
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1;
    std::int32_t LABDEC = 0;
    std::array<std::int32_t, 5> FRPENS{};
    std::string DIGFILE = std::string(512, ' ');  // blank: the default of the project type
    std::int32_t MINLEV = 0, MAXLEV = 0, CONTPEN = 0;
    float LDIST = 0;
    std::int32_t BYLEVEL = 0;
    std::array<std::int32_t, kOffsets> LINEPEN{}, ENABLE{};
    std::array<float, kOffsets> OFFSET{};
    float ZTOL = 0, ANNSIZE = 0;
    std::int32_t XYLIST = 0;
    std::array<std::int32_t, kTriangleFiles> SHOWOUTLINES{};
    std::int32_t PLOTDIG = 0, ROCKCOLOR = 0;
    plot::ColourClasses classes;  // CLSPEN and CUTS, item k in set k
    std::array<std::int32_t, plot::kClassSets> NUMCUTS{};
    std::array<std::string, kTriangleFiles> TRIFILE;  // 200 characters each

    Answers() { TRIFILE.fill(std::string(kTriangleNameLength, ' ')); }
};

Answers decode_answers(const frame::AnswerRecord& rec);
void encode_answers(const Answers& a, frame::AnswerRecord& rec);

}  // namespace lnplan
