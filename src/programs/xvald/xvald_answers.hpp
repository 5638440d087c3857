// The answer record of XVALD (XVALD.ANS): 1756-byte records, one answer set
// each. The table is the one description of the record: its fields, their
// offsets and the 49 batch names with their bounds.
#pragma once

#include <cstdint>
#include <string>

#include "frame/answers.hpp"
#include "kriging/kriging.hpp"

namespace xvald {

inline constexpr const char* kAnswerFile = "XVALD.ANS";
inline constexpr std::size_t kAnswerRecl = 1756;
inline constexpr int kAnswerChannel = 2;

// Field names (base names for frame::AnswerRecord access). Fields with batch
// names use the template's names; the others:
//   IDPEXTRA   second result of inverse distance: 0 none, 1 error of
//              estimation, 2 distance from the nearest data point
//   LOGFLAG, LOGCONST   values estimated as ln(value + LOGCONST)
//   KMEANFLAG, KMEAN    kriging with a known mean (-999.99: the data mean)
//   LISTPTS    1: the report lists every point
//   RUNTITLE   run title of the report
//   UKLABNUM, NUMUKLAB, UKVINTRP   the universal-kriging label
//   INPUTLABEL, DATATYPE   label and data-type digit of the presort files
//   RESINT, RESINTS, RESREALS, RESTEXT   reserved, carried unchanged
// AROT's three angles have bounds of their own and so are three fields.
const frame::AnswerTable& answer_table();

// The answers the run uses.
struct Answers {
    std::string ANSNAME = std::string(64, ' ');
    std::string RUNTITLE = std::string(64, ' ');
    std::int32_t INTERPL = 1, IDPEXTRA = 0;
    float POWER = 2;
    std::int32_t LOGFLAG = 0;
    float LOGCONST = 0;
    std::int32_t KMEANFLAG = 0, LISTPTS = 0;
    float KMEAN = 0;
    std::int32_t MINPT = 1;
    std::int32_t UKLABNUM = 0, NUMUKLAB = 0, UKVINTRP = 0;
    std::int32_t IACC = 1, NODETAIL = 0;
    std::int32_t INPUTLABEL = 1, DATATYPE = 4;
    kriging::VariogramModel model;  // as entered
};

Answers read_answers(const frame::AnswerRecord& rec);

}  // namespace xvald
