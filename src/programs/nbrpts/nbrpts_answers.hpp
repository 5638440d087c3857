// The point presort's answer set NBRPTS.ANS (3220-byte records; one answer
// set is the first 2660 bytes, the rest of a record is carried unchanged):
// its answer table, which fixes the layout and the batch names, and the
// answers as the run uses them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"

namespace nbrpts {

inline constexpr const char* kAnswerFile = "NBRPTS.ANS";
inline constexpr std::size_t kAnswerRecl = 3220;
inline constexpr int kAnswerChannel = 2;
inline constexpr int kMaxClasses = 30;
inline constexpr int kMaxCodes = 100;  // rock codes a record holds (20 settable)
// Points per sector the sector search takes: six sectors of more would
// overrun the 32 sources an estimate takes.
inline constexpr int kMaxPerSector = 5;

// The layout of one record and its 120 batch names.
const frame::AnswerTable& answer_table();

// The answers of one record.
struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    float RANGE = 0;
    std::int32_t ISO = 0;
    std::array<float, 3> AX{1, 1, 1};  // AX(1..3, 1)
    std::array<float, 3> AROT{0, 0, 0};
    std::int32_t NCODE = 0;
    std::array<std::int32_t, kMaxCodes> ICODE{};
    std::int32_t MCODE = 0;
    std::array<std::int32_t, kMaxCodes> JCODE{};
    std::int32_t ITSORT = 4, IOPT = 1, ISECTPT = 1;
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1, IL1 = 1, IL2 = 1;
    std::int32_t MAXPTHOLE = 99, EXTEND = 0;
    std::int32_t UKRIGE = 0, NUMUKLAB = 0, UKLABNUM = 0, UKSEARCH = 0;
    float UKSLIM = 0;
    std::int32_t UKMODLAB = 0;
    float RANMIN = 0;
    std::int32_t TILTTYPE = 1, NOSAMEDH = 0;
    std::int32_t INPUTLABEL = 1, ABOVE = 0, HICUTRANGE = 0, ROCKLABEL = 0;
    float HICUT = 0;
    std::array<float, 3> HIRANGE{0, 0, 0};
    std::array<std::int32_t, kMaxClasses> INDHCLASS{};
    std::array<std::int32_t, kMaxClasses> MODDHCLASS{};
    std::int32_t INUSECLASS = 0, MODUSECLASS = 0;
};

// The answers of a record, and back (fields without a batch name and bytes
// of no field are left as the record holds them).
Answers read_answers(const frame::AnswerRecord& rec);
void write_answers(const Answers& a, frame::AnswerRecord& rec);

}  // namespace nbrpts
