// CALCST's formula binding: the answers it takes from the record and its
// report lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "programs/calcst/calcst_formulas.hpp"
#include "programs/calcst/console.hpp"
#include "support/project_builder.hpp"
#include "support/scratch_dir.hpp"

namespace {

TEST(CalcstFormulas, AnswersAndReportLines) {
    frame::AnswerRecord rec(calcst::calcst_answers());
    rec.set_int("NUMVARS", 2);
    rec.set_int("NUMINTVARS", 1);
    // The last argument is the element, counted from 1, so setting element 2 must appear at index
    // 1 of the array. VMISS is set at both ends, elements 1 and 8, to check the first and the last
    // place.
    rec.set_int("USEVARFORMULA", 1, 2);
    rec.set_int("CALCMISSING", 1, 1);
    rec.set_real("VMISS", 0.5f, 1);
    rec.set_real("VMISS", 7.0f, 8);
    rec.set_int("USEOUTMISS", 1);
    rec.set_real("OUTMISS", -1.0f);
    const formula::EvalAnswers a = calcst::formula_answers(rec);
    EXPECT_EQ(a.NUMVARS, 2);
    EXPECT_EQ(a.NUMINTVARS, 1);
    EXPECT_EQ(a.USEVARFORMULA, (std::array<std::int32_t, 8>{0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(a.CALCMISSING, (std::array<std::int32_t, 8>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(a.VMISS[0], 0.5f);
    EXPECT_EQ(a.VMISS[7], 7.0f);
    EXPECT_EQ(a.USEOUTMISS, 1);
    EXPECT_EQ(a.OUTMISS, -1.0f);

    // A run with the final formula alone.
    rec.set_int("NUMINTVARS", 0);
    rec.set_int("USEVARFORMULA", 0, 2);
    support::ScratchDir dir;
    fortio::channels().open_text(calcst::kReportChannel, calcst::kReportName, fortio::Status::Replace);
    auto b = calcst::make_formula_binding(rec);
    // The calls follow the life of a parser: start, make, parse, evaluate, free, exit.
    b->OLESTART();
    int status = -1;
    b->MAKEPARSER(formula::kFinalSlot, status);
    ASSERT_EQ(status, 0);
    const std::vector<std::string> names = {"AU    ", "CU    ", "MISS  "};
    // The 13 characters of the formula and 499 blanks give a text of 512, so the parser must
    // accept the trailing blanks.
    const std::string final_formula = "AU / (CU - 1)" + std::string(499, ' ');
    // A successful parse returns -1 here, unlike MAKEPARSER, whose status is 0 on success.
    ASSERT_EQ(b->PARSEFORM(formula::kFinalSlot, final_formula, names), -1);
    // Called directly to write the message for code 21, since the formula above parses without
    // error.
    b->PARSEERR("AU ? CU", 21);
    // The values stand in the order of the names. CU is 1, so the divisor CU - 1 is 0 and the
    // evaluation must raise the error flag and write its line.
    float v[] = {2, 1, formula::kMissing};
    EXPECT_EQ(b->EVALFORM(v, {}), -1.0f);  // discarded by the run: the flag is set
    EXPECT_TRUE(b->error());
    b->FREEPARSER(formula::kFinalSlot);
    b->OLEEXIT();
    fortio::channels().close(calcst::kReportChannel);
    EXPECT_EQ(support::read_lines(calcst::kReportName),
              (std::vector<std::string>{
                  " Formula Parse Error AU ? CU \x93:\x93 character is missing in CONDITION ? TRUE_PART : FALSE_PART "
                  "statement",
                  " Formula Calculation Error  Division by Zero"}));
}

}  // namespace
