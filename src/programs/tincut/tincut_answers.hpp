// The answer record of TINCUT.ANS: 13,268-byte records written by the
// answer-set editor; TINCUT only reads them and has no batch names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"
#include "plot/plot.hpp"

namespace tincut {

constexpr std::size_t kAnswerRecordLength = 13268;
constexpr int kTriangleFiles = 5;

// Fields: ANSNAME; the single section PT1E, PT1N, PT2E, PT2N (8-byte reals);
// HALFW, PTOL, CHARFAC; the plan grid IPGRID, GRIDINT; elevation lines
// IELEV, ELEVINT; IPLAN, IPROF; the window ZBOT, ZTOP, VEXAG; the pens
// PENTOPO .. PENBOX; ROCKFILE; the colour table CUTPENS (101 x 10), CUTS
// (100 x 10), NUMCUTS(10); the series IC1 .. IL2, SECMODE, IDIR, ISTEP;
// INCSET, SECNAME; IPOLY, SHOWOUTLINES(5), TRIFILE(5). Fields not used are
// declared as reserved so that the whole record is accounted for.
const frame::AnswerTable& tincut_answers();

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    double PT1E = 0, PT1N = 0, PT2E = 0, PT2N = 0;
    float HALFW = 0, PTOL = 0, CHARFAC = 0;
    std::int32_t IPGRID = 0;
    float GRIDINT = 0;
    std::int32_t IELEV = 0;
    float ELEVINT = 0;
    std::int32_t IPLAN = 0, IPROF = 0;
    float ZBOT = 0, ZTOP = 0, VEXAG = 1;
    std::int32_t PENTOPO = 1, PENELEV = 1, PENCOORD = 1, PENTITLE = 1, PENPLAN = 1, PENLINE = 1, PENGRID = 1,
                 PENBOX = 1;
    std::string ROCKFILE;
    plot::ColourClasses colours;  // CUTS and CUTPENS, set 1 in use
    std::array<std::int32_t, plot::kClassSets> NUMCUTS{};
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1, IL1 = 1, IL2 = 1;
    std::int32_t SECMODE = 1, IDIR = 0, ISTEP = 1, INCSET = 1;
    std::string SECNAME;
    std::int32_t IPOLY = 0;
    std::array<std::int32_t, kTriangleFiles> SHOWOUTLINES{};
    std::array<std::string, kTriangleFiles> TRIFILE;
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace tincut
