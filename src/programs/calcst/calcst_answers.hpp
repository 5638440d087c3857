// The answer record of CALCST's answer sets: 7352-byte records with 238
// batch names. The table below is the one description of the record; the
// batch setter, the record codec and the program all use it.
#pragma once

#include <cstddef>
#include <string>

#include "frame/answers.hpp"

namespace calcst {

constexpr std::size_t kAnswerRecordLength = 7352;
constexpr int kAnswerChannel = 12;

const frame::AnswerTable& calcst_answers();

// CALCST's template reader: the frame's, but a subscript that does not read
// as an integer ends its line at once.
constexpr frame::TemplateRules kTemplateRules{.index_error_ends_line = true};

// The answer set of a project type: one per kind of data, "CALCST.ANS" for
// a type that has none of its own.
std::string answer_set_name(int project_type);

}  // namespace calcst
