// The answer record of TXDUMP.ANS: 3940-byte records with one batch name,
// ANSNAME. The table below is the one description of the record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace txdump {

constexpr std::size_t kAnswerRecordLength = 3940;
constexpr int kMaxItems = 48;
constexpr int kMaxRockCodes = 100;

const frame::AnswerTable& txdump_answers();

template <class T>
using PerItem = std::array<T, kMaxItems>;

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t NITEMS = 0;
    std::string TXTFILE = std::string(512, ' ');
    std::int32_t IDELIM = 0;  // 0 space, 1 comma, 2 tab, 3 fixed width
    double XOFF = 0, YOFF = 0, ZOFF = 0;
    std::int32_t REVLEV = 0, REVROW = 0;
    PerItem<std::int32_t> MODEL{}, LABEL{}, NDIG{}, COLWIDTH{}, BLANKMISS{}, NOWRITEMISS{};
    PerItem<float> VMISS{};
    std::int32_t ICOL1 = 0, ICOL2 = 0, IROW1 = 0, IROW2 = 0, ILEV1 = 0, ILEV2 = 0;
    std::int32_t SCANONLY = 0, IHEAD = 0, HEADTYPE = 0;
    std::int32_t IPOLY = 0;
    std::string POLYFILE = std::string(512, ' ');
    std::int32_t ISURF = 0, NSURF1 = 0, NSURF2 = 0;
    std::int32_t ROKFILTER = 0, NROK = 0;
    std::array<std::int32_t, kMaxRockCodes> IROK{};
    std::int32_t IXYZ = 0;
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace txdump
