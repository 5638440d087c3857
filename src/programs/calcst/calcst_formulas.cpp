/*
 * Copies the formula answers of a run from its answer record into the evaluator's structure and
 * builds the binding that carries them, its report lines going out through PRNMSG.
 */
#include "programs/calcst/calcst_formulas.hpp"

#include "programs/calcst/console.hpp"

namespace calcst {

formula::EvalAnswers formula_answers(const frame::AnswerRecord& a) {
    formula::EvalAnswers e;
    e.NUMVARS = a.get_int("NUMVARS");
    e.NUMINTVARS = a.get_int("NUMINTVARS");
    // Answers are numbered from 1 and the arrays from 0, so input 3 fills entry 2.
    for (int i = 1; i <= formula::kMaxInputs; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        e.USEVARFORMULA[k] = a.get_int("USEVARFORMULA", i);
        e.CALCMISSING[k] = a.get_int("CALCMISSING", i);
        e.VMISS[k] = a.get_real("VMISS", i);
    }
    e.USEOUTMISS = a.get_int("USEOUTMISS");
    e.OUTMISS = a.get_real("OUTMISS");
    return e;
}

std::unique_ptr<formula::Binding> make_formula_binding(const frame::AnswerRecord& answers) {
    auto b = std::make_unique<formula::Binding>([](std::string_view line) { PRNMSG(line); });
    b->answers = formula_answers(answers);
    return b;
}

}  // namespace calcst
