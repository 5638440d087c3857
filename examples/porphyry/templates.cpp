/*
 * Turns a list of answer lines into two matching outputs: values stored in an answer record and
 * the text of a batch template. The lines are built by num and txt; apply passes each value to
 * store, which finds its field by batch name, and write_template prints the same lines below a
 * heading that common_heading can supply. The two outputs share nothing but the lines passed in,
 * so either can be made first. A name or line length that breaks the rules ends in a logic_error.
 */
#include "templates.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "fortio/files.hpp"

namespace example {

namespace {

// The batch name of the k-th further element after `name` (first subscript
// counted up, as the template reader does).
std::string element_name(const std::string& name, int k) {
    // A single value keeps its name as it is, so a plain name without a subscript is refused only
    // from the second value on.
    if (k == 0) return name;
    const auto open = name.find('(');
    if (open == std::string::npos) throw std::logic_error("further values for a plain name: " + name);
    // The first subscript ends at a comma or at the closing bracket, and the rest is carried over
    // unchanged: NAME(2,3) with k = 1 becomes NAME(3,3).
    const auto end = name.find_first_of(",)", open);
    const int i = std::stoi(name.substr(open + 1, end - open - 1));
    return name.substr(0, open + 1) + std::to_string(i + k) + name.substr(end);
}

// Stores one batch-named value in the record through the table.
void store(frame::AnswerRecord& rec, const std::string& name, const Line& line, double value) {
    int element = 0;
    const frame::AnswerField* f = rec.table().batch_name(name, element);
    if (!f) throw std::logic_error(rec.table().program() + " has no batch name " + name);
    // The element counts from 0 with the first subscript running fastest: with dim1 = 5, element 7
    // gives i = 7 % 5 + 1 = 3 and j = 7 / 5 + 1 = 2. A dim1 of 0 is taken as 1, which keeps the
    // division valid.
    const int n1 = f->dim1 > 0 ? f->dim1 : 1;
    const int i = element % n1 + 1, j = element / n1 + 1;
    switch (f->kind) {
        case frame::AnswerKind::Text: rec.set_text(f->name, line.text, i, j); break;
        // Rounded to the nearest whole number, so 2.9999999 is stored as 3 and not cut to 2.
        case frame::AnswerKind::Int: rec.set_int(f->name, static_cast<std::int32_t>(std::lround(value)), i, j); break;
        case frame::AnswerKind::Real: rec.set_real(f->name, static_cast<float>(value), i, j); break;
        case frame::AnswerKind::Logical:
        case frame::AnswerKind::Real8: throw std::logic_error("answer without batch name in a template: " + name);
    }
}

std::string number_text(double v) {
    char buf[32];
    // Trailing zeros are dropped: 150.0 prints as 150 and 0.30 as 0.3.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

Line num(std::string name, std::vector<double> values, std::string comment) {
    return Line{std::move(name), std::move(values), {}, false, std::move(comment)};
}
Line num(std::string name, double value, std::string comment) {
    return num(std::move(name), std::vector<double>{value}, std::move(comment));
}
Line txt(std::string name, std::string value, std::string comment) {
    return Line{std::move(name), {}, std::move(value), true, std::move(comment)};
}

void apply(frame::AnswerRecord& rec, const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        if (l.is_text) {
            // The 0 is not used: store takes a text from the line itself.
            store(rec, l.name, l, 0);
            continue;
        }
        for (std::size_t k = 0; k < l.numbers.size(); ++k)
            store(rec, element_name(l.name, static_cast<int>(k)), l, l.numbers[k]);
    }
}

// The template: heading comments, then one line per answer with its
// comment from column 31. No line is empty (an empty line is an error of
// the template reader) and none is longer than its 128 characters.
void write_template(const std::string& file, const std::vector<std::string>& heading, const std::vector<Line>& lines) {
    fortio::TextFile out(file, fortio::Status::Replace);
    auto put = [&](const std::string& s) {
        if (s.empty() || s.size() > 128) throw std::logic_error("template line of " + std::to_string(s.size()) + " characters");
        out.write_line(s);
    };
    for (const auto& h : heading) put(h.empty() ? "!" : "! " + h);
    for (const Line& l : lines) {
        std::string s = l.name + " = ";
        if (l.is_text) {
            s += "\"" + l.text + "\"";
        } else {
            for (std::size_t k = 0; k < l.numbers.size(); ++k) s += (k ? " " : "") + number_text(l.numbers[k]);
        }
        if (!l.comment.empty()) {
            // Only a shorter line is resized, since resize would cut the end off a longer answer;
            // after a longer one the comment follows directly.
            if (s.size() < 30) s.resize(30, ' ');
            s += " ! " + l.comment;
        }
        put(s);
    }
    out.close();
}

std::vector<std::string> common_heading(const std::string& program, const std::string& what, const std::string& flag) {
    const std::string lower = [&] {
        std::string s = program;
        // The unsigned char parameter matters, because tolower is undefined for a negative char.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    }();
    return {program + ".TPL: " + what + " of the porphyry copper example.",
            "Run in the project folder:  " + lower + " TF=" + program + ".TPL BO=run.log FL=" + flag,
            "Every NAME = value line sets one answer of the current set of " + program + ".ANS",
            "before the run, and the set keeps it. Edit a value and run again to change",
            "the run. Texts are quoted; after NAME(i) = further numbers go to NAME(i+1),",
            "NAME(i+2) and so on; \"!\" begins a comment. A template has no empty line."};
}

}  // namespace example
