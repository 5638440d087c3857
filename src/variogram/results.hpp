// Lines of the variogram results file (VARVAL, VARVALT, VARVALK with the
// answer-set number as extension) and of the report's lag table.
//
// Results file, one block per direction: title line (77 characters), mean,
// variance, then N, the lag count, bearing, plunge and tilt (free form:
// items separated by blanks, reals with seven significant digits), then one
// 90-character line per lag: I5, four E15.5, I10 and E15.5.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "variogram/engine.hpp"

namespace variogram {

// Line 1: a blank, the 64-character direction title, " SAMP " (samples) or
// " COMP " (otherwise) and the 6-character label name.
std::string results_title_line(std::string_view VTITL, bool samples, std::string_view label_name);
// Lines 2, 3 and 4.
std::string results_mean_line(float mean);
std::string results_variance_line(float variance);
std::string results_count_line(std::int64_t N, std::int32_t KLAG, float ANG, float DIP, float TILT);
// Lag line k.
std::string results_lag_line(int k, const LagResult& r);

// The report's lag table: the header line (an empty line follows it) and
// row k of a direction with lag width CLASS.
std::string report_lag_header();
std::string report_lag_row(int k, float CLASS, const LagResult& r);

}  // namespace variogram
