// Batch templates and answer records of the example's runs.
//
// A template line sets one batch-named answer: a text, or one number or
// several (the further numbers of NAME(i) go to NAME(i+1), ...), with a
// comment. `apply` stores the lines in a record through the program's
// answer table, so the record holds the template's values already and a
// run with TF=NONE does the same; `write_template` writes the lines as the
// template NAME.TPL. Answers without a batch name are set in the record
// directly and named in the template's heading.
#pragma once

#include <string>
#include <vector>

#include "frame/answers.hpp"

namespace example {

struct Line {
    std::string name;
    std::vector<double> numbers;
    std::string text;
    bool is_text = false;
    std::string comment;
};

Line num(std::string name, std::vector<double> values, std::string comment);
Line num(std::string name, double value, std::string comment);
Line txt(std::string name, std::string value, std::string comment);

// Stores the lines' values in the record through its table.
void apply(frame::AnswerRecord& rec, const std::vector<Line>& lines);

// The template: heading comments ("!" lines), then one line per answer
// with its comment from column 31.
void write_template(const std::string& file, const std::vector<std::string>& heading, const std::vector<Line>& lines);

// The heading every template of the example begins with: what it runs and
// how to run it (`flag` names the flag file).
std::vector<std::string> common_heading(const std::string& program, const std::string& what, const std::string& flag);

}  // namespace example
