// Runs of the calcst program in a test's project folder: answer records of
// inputs A, B, C, ..., the report's lines and its statistics figures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fortio/format.hpp"
#include "frame/answers.hpp"
#include "programs/calcst/calcst_answers.hpp"
#include "programs/calcst/calcst_report.hpp"
#include "support/answers_builder.hpp"
#include "support/golden.hpp"
#include "support/process.hpp"
#include "support/text_file_builder.hpp"

namespace calcst_test {

inline const std::string kErrorEnd = "  *** ERRORS *** Program did not complete";

// Inputs A, B, C, ... of the given labels and model types; positions P1 to
// P24 named but none chosen; no limits.
inline frame::AnswerRecord answers(std::vector<std::pair<int, int>> inputs, int outlab, int outicode,
                                   const std::string& formula) {
    frame::AnswerRecord a(calcst::calcst_answers());
    a.set_text("ANSNAME", "Formula pass");
    a.set_int("NUMVARS", static_cast<int>(inputs.size()));
    a.set_int("NUMINTVARS", 0);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        a.set_int("LAB", inputs[i].first, n), a.set_int("ICODE", inputs[i].second, n);
        a.set_text("VARNAME", std::string(1, static_cast<char>('A' + i)), n);
    }
    a.set_text("NAMEMISSING", "MISS");
    for (int k = 1; k <= 24; ++k) a.set_text("POSNAME", "P" + std::to_string(k), k);
    a.set_int("OUTLAB", outlab), a.set_int("OUTICODE", outicode);
    a.set_text("MAINFORMULA", formula);
    return a;
}

inline std::vector<std::string> report() { return support::read_lines("CALCST.PRN"); }

// The figures of a statistics line after its description.
inline std::string figures(const calcst::Tally& t) {
    static const fortio::Format f("(2I10,3F15.3)");
    if (t.valid == 0) return f.line({t.missing, t.valid, -1.0, -1.0, -1.0});
    return f.line({t.missing, t.valid, static_cast<double>(t.min), static_cast<double>(t.max),
                   t.sum / static_cast<double>(t.valid)});
}
// The statistics lines of the report: inputs, then the output.
inline std::vector<std::string> statistics_figures() {
    std::vector<std::string> out;
    for (const std::string& l : report())
        if (l.size() > 31 && l.find("#Missing") == std::string::npos && l.find('.') != std::string::npos &&
            l.size() == 96)
            out.push_back(l.substr(31));
    return out;
}

class CalcstPass : public ::testing::Test {
protected:
    // Unattended, with a log and a flag file.
    support::ProcessResult run(const frame::AnswerRecord& a, const std::string& set = "CALCSTG.ANS") {
        support::write_answer_set(set, {a});
        support::write_lines("C.TPL", {"! formula pass"});
        return support::run_process(support::bin("calcst"), {"TF=C.TPL", "BO=run.log", "FL=C.FLG"},
                                    std::filesystem::current_path());
    }
    // Interactive: no template.
    support::ProcessResult run_interactive(const frame::AnswerRecord& a, const std::string& set = "CALCSTG.ANS") {
        support::write_answer_set(set, {a});
        return support::run_process(support::bin("calcst"), {"FL=C.FLG"}, std::filesystem::current_path());
    }
    void expect_flag() { EXPECT_EQ(support::read_lines("C.FLG"), std::vector<std::string>{" CALCST.PRN"}); }
};

}  // namespace calcst_test
