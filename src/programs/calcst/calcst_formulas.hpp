// CALCST's formula binding: the answers EVALFORM applies, taken from the
// answer record, and the binding whose lines go to the report.
#pragma once

#include <memory>

#include "formula/binding.hpp"
#include "frame/answers.hpp"

namespace calcst {

// NUMVARS, NUMINTVARS, USEVARFORMULA, CALCMISSING, VMISS, USEOUTMISS and
// OUTMISS of the record.
formula::EvalAnswers formula_answers(const frame::AnswerRecord& answers);

// A binding with the record's answers, writing its lines through PRNMSG.
std::unique_ptr<formula::Binding> make_formula_binding(const frame::AnswerRecord& answers);

}  // namespace calcst
