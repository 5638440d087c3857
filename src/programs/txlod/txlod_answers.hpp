// The answer record of TXLOD.ANS: 4880-byte records, nine batch names.
// The table below is the one description of the record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace txlod {

constexpr std::size_t kAnswerRecordLength = 4880;
constexpr int kMaxEntries = 100;
constexpr int kMaxColumns = 103;  // COLINDEX and the fields of a line

const frame::AnswerTable& txlod_answers();

template <class T>
using PerEntry = std::array<T, kMaxEntries>;

struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::int32_t NMODELS = 0;
    std::string IFILE = std::string(512, ' ');
    std::int32_t OTYPE = 1;      // 1 column, row, level; 2 easting, northing, elevation
    std::int32_t DELIMITER = 0;  // 0 space, 1 comma, 2 tab, 3 read format
    std::string INPUTFORMAT = std::string(64, ' ');
    double XOFFSET = 0, YOFFSET = 0, ZOFFSET = 0;
    std::int32_t REVLEV = 0, REVROW = 0;
    PerEntry<std::int32_t> MODEL{}, LABEL{}, INITIALIZE{};
    PerEntry<float> VMISS{}, VINT{};
    std::int32_t NLEVIN = 0, NROWIN = 0, HEADERLINE = 0;
    std::array<std::int32_t, kMaxColumns> COLINDEX{};
    PerEntry<std::int32_t> ISDENSITY{}, MAJORITYCODE{}, VINTISMISSING{};
    float XSUBSIZE = 0, YSUBSIZE = 0, ZSUBSIZE = 0;
    std::int32_t SUBBLOCKED = 0, VOLSTORE = 1, VOLLABEL = 0, VOLMODEL = 0, WEIGHTING = 1;
};

Answers decode_answers(const frame::AnswerRecord& rec);

}  // namespace txlod
