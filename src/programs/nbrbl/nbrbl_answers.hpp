// The block presort's answer set NBRBL.ANS (2328-byte records): its answer
// table, which fixes the layout and the batch names, and the answers as
// the driver uses them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frame/answers.hpp"
#include "store/project.hpp"

namespace nbrbl {

inline constexpr const char* kAnswerFile = "NBRBL.ANS";
inline constexpr std::size_t kAnswerRecl = 2328;

// The layout of one record and its 106 batch names.
const frame::AnswerTable& answer_table();

// The answers of one record, by their batch names.
struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    float RANGE = 0;
    std::int32_t ISO = 0;
    std::array<float, 3> AX{1, 1, 1};  // AX(1..3, 1)
    std::array<float, 3> AROT{0, 0, 0};
    std::int32_t NCODE = 0;
    std::array<std::int32_t, 20> ICODE{};
    std::int32_t MCODE = 0;
    std::array<std::int32_t, 20> JCODE{};
    std::int32_t ITSORT = 4, IOPT = 1, ISECTPT = 1;
    std::int32_t IC1 = 1, IC2 = 1, IR1 = 1, IR2 = 1, IL1 = 1, IL2 = 1;
    std::int32_t MAXPTHOLE = 99;
    std::int32_t CHECKSTORENUMDH = 0, LABELNUMDH = 1, MODELNUMDH = 1, INITNUMDH = 0;
    std::int32_t CHECKSTORENUMSAMP = 0, LABELNUMSAMP = 1, MODELNUMSAMP = 1, INITNUMSAMP = 0;
    std::int32_t SQUARECHECK = 0;
    std::int32_t UKMODTYPE = 1, UKRIGE = 0, NUMUKLAB = 0, UKLABNUM = 0, UKSEARCH = 0;
    float UKSLIM = 0;
    std::int32_t UKMODLAB = 1, TILTTYPE = 1;
    std::int32_t ROT1LAB = 1, ROT2LAB = 1, ROT3LAB = 1, AR2LAB = 1, AR3LAB = 1;
    std::int32_t ROT1MOD = 1, ROT2MOD = 1, ROT3MOD = 1, AR2MOD = 1, AR3MOD = 1;
    std::int32_t DOONTHEFLY = 0, USE_ROT1 = 0, USE_ROT2 = 0, USE_ROT3 = 0, USE_AR2 = 0, USE_AR3 = 0;
    float RANGEISOMAX = 0;
    float HICUT = 0;
    std::array<float, 3> HIRANGE{0, 0, 0};
    std::int32_t INPUTROCKLABEL = 0, MODELROCKLABEL = 0, MODELROCKTYPE = 0;
    std::int32_t INPUTLABEL = 1, ABOVE = 0, HICUTRANGE = 0, DHBYNAME = 0;
};

// The answers of a record, and back (fields without a batch name and
// bytes of no field are left as the record holds them).
Answers read_answers(const frame::AnswerRecord& rec);
void write_answers(const Answers& a, frame::AnswerRecord& rec);

// An answer that would make the run write a corrupt stream or overrun a
// table: the message of the error box, empty when the answers are sound.
std::string check_answers(const Answers& a);

}  // namespace nbrbl
