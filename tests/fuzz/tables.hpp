// The answer tables of the suite's programs, for the targets and seeds of
// answer sets and batch templates.
#pragma once

#include <array>

#include "frame/answers.hpp"
#include "programs/estb/estb_answers.hpp"
#include "programs/nbrbl/nbrbl_answers.hpp"
#include "variogram/gamvr_answers.hpp"

namespace fuzz {

inline std::array<const frame::AnswerTable*, 3> program_tables() {
    return {&nbrbl::answer_table(), &variogram::gamvr_answers(), &estb::estb_answers()};
}
// The table an input's byte picks.
inline const frame::AnswerTable& table_of(unsigned pick) { return *program_tables()[pick % 3]; }

}  // namespace fuzz
