// The lines of the point presort's report NBRPTS.PRN.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fortio/files.hpp"
#include "programs/nbrpts/nbrpts_answers.hpp"
#include "store/project.hpp"

namespace nbrpts {

// What the parameter summary shows besides the answers.
struct SummaryInput {
    const store::LabelTable* LABNAM = nullptr;  // labels of the data set
    std::string title;                          // run title without its second output name
    std::string date, time;                     // start
    int n_classes = 0;                          // NCLASSES of the class set
    const std::array<std::string, kMaxClasses>* class_names = nullptr;  // NCLS
};

// The summary (R1 to R18), from the answers after the run's corrections;
// the points per sector as asked for, with a warning line when the sector
// search takes fewer.
void write_summary(fortio::TextFile& out, const SummaryInput& in, const Answers& a);
// E1: the U.K. label `i` (1-based) is the label to be validated.
void write_uk_label_error(fortio::TextFile& out, int i);
// E2: no point was loaded.
void write_no_data(fortio::TextFile& out);
// E3: more points than a run can hold.
void write_limit_text(fortio::TextFile& out, std::int64_t count, std::int64_t limit);
// R19: date and time the run was completed.
void write_completion(fortio::TextFile& out, std::string_view date, std::string_view time);

}  // namespace nbrpts
