// The lines of the block presort's report NBRBL.PRN.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fortio/files.hpp"
#include "nbrbl_answers.hpp"
#include "store/definitions.hpp"
#include "store/project.hpp"

namespace nbrbl {

// Writes report lines: formatted lines as given, free-format lines with
// the blank that free-format output puts in front.
class ReportWriter {
public:
    explicit ReportWriter(fortio::TextFile& f) : f_(f) {}
    void line(std::string_view text) { f_.write_line(text); }
    void free(std::string_view text) { f_.write_line(std::string(" ") + std::string(text)); }
    void empty() { f_.write_line(""); }

private:
    fortio::TextFile& f_;
};

// The four lines that tell that ISECTPT was lowered to 5.
void write_cap_warning(ReportWriter& out);

// What the parameter summary shows besides the answers.
struct SummaryInput {
    const store::Project* p = nullptr;
    const store::LabelTable* LABNAM = nullptr;  // labels of the data type
    const store::SeamList* seams = nullptr;
    std::string title;                    // run title without its second output name
    std::string date, time;               // start
    bool seam = false;
};

// The parameter summary. It applies the inside-block search settings to
// `a` before the range line, as the search will use them; when the
// external-value label is the grade label it writes the three lines that
// say so and returns false (the run cannot go on).
bool write_summary(ReportWriter& out, const SummaryInput& in, Answers& a);

// More points selected than a run can hold.
void write_limit_text(ReportWriter& out, std::int64_t count, std::int32_t limit);

// Date and time the run was completed.
void write_completion(ReportWriter& out, std::string_view date, std::string_view time);

}  // namespace nbrbl
