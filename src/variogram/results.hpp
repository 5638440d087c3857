// Lines of the variogram results file (VARVAL, VARVALT, VARVALK with the
// answer-set number as extension) and of the report's lag table.
//
// Results file, one block per direction: title line (77 characters), mean,
// variance, then N, the lag count, bearing, plunge and tilt (free form:
// items separated by blanks, reals with seven significant digits), then one
// 90-character line per lag: I5, four E15.5, I10 and E15.5. The display
// programs read the blocks back with read_results_block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "variogram/engine.hpp"

namespace fortio {
class TextFile;
}

namespace variogram {

// The results file name: the trimmed base ("VARVAL", "VARVALT", "VARVALK"),
// "." and the set number in three digits, blank-padded to `field`
// characters. False when the number does not fit three digits (the name
// then holds asterisks in its place).
bool results_file_name(std::string_view base, std::int32_t set, std::size_t field, std::string& name);

// Line 1: a blank, the 64-character direction title, " SAMP " (samples) or
// " COMP " (otherwise) and the 6-character label name.
std::string results_title_line(std::string_view VTITL, bool samples, std::string_view label_name);
// Lines 2, 3 and 4.
std::string results_mean_line(float mean);
std::string results_variance_line(float variance);
std::string results_count_line(std::int64_t N, std::int32_t KLAG, float ANG, float DIP, float TILT);
// Lag line k.
std::string results_lag_line(int k, const LagResult& r);

// One direction's block as read back.
struct ResultsBlock {
    std::string title = std::string(64, ' ');  // the direction title
    std::string label = std::string(6, ' ');   // the data label's name
    float mean = 0, variance = 0;
    std::int64_t N = 0;  // values used
    float lags = 0;      // the lag count of the count line, as written
    float ANG = 0, DIP = 0, TILT = 0;
    LagTable lag{};      // lags 1..25; lag lines beyond the 25th are read past
};
// Reads the next block from the results file: title line (1X,A64,6X,A6),
// mean, variance, count line and `nlag` lag lines (nlag < 0: as many as the
// count line gives), each list-directed. Throws fortio::ReadError when the
// file ends early or a value cannot be read.
void read_results_block(fortio::TextFile& file, int nlag, ResultsBlock& out);

// The report's lag table: the header line (an empty line follows it) and
// row k of a direction with lag width CLASS.
std::string report_lag_header();
std::string report_lag_row(int k, float CLASS, const LagResult& r);

}  // namespace variogram
