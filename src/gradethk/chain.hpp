// What the programs of the grade-thickness chain share at their start: the
// project (grade-thickness projects only) and the points of ROWBN.TMP.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/project.hpp"

namespace gradethk {

// The points of ROWBN.TMP by point number (entry p - 1).
struct PointSet {
    std::vector<float> X, Y, V;
    std::int32_t size() const { return static_cast<std::int32_t>(X.size()); }
};

// Loads the project, shows the status dialog with `title` and refuses any
// project but a grade-thickness one (type 8).
store::Project open_chain_project(const char* title);

// The report of ROWBN and THKKR: the old one deleted (DELOLD; a refusal
// ends the run), the new one opened on `channel`, its page head with
// `run_title`, print head page 1 (`page` goes on), the `heading` line, the
// run title and the start date and time.
void open_parameter_report(int channel, const char* name, const store::Project& P, const std::string& run_title,
                           const char* heading, int& page, const std::string& date, const std::string& time);

// Opens ROWBN.TMP on `channel`; a missing file is the error box "ERROR: Data
// file ROWBN.TMP does not exist" and the end of the run.
void open_point_file(int channel);

// Records 1, 2, ... of the point file open on `channel` until one cannot be
// read; more than `max_points` is the error box `too_many` and the end of
// the run.
PointSet load_points(int channel, std::int32_t max_points, const char* too_many);

}  // namespace gradethk
