// The rock interval file of HOLITH and the overlay of its intervals on the
// sample or composite intervals of a hole.
//
// The file is a sequence of hole blocks: a hole-name line, interval lines
// (from, to, code or value) and an end-of-hole line holding "*"; lines
// beginning with "!" are comments. CODCHK reads it once, reports every
// error and warning, fills gaps and the hole bottom with the default and
// writes the prepared intervals to the work file:
//   hole record      hole index (1-based), interval count n, 0.0
//   n records        from, to, code
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fortio {
class TextFile;
class SeqFile;
}  // namespace fortio

namespace holith {

constexpr const char* kWorkFile = "HOLITH_WORKFILE.TMP";

// A name field cleaned: left-justified, the text between a first and a last
// non-blank double quote taken, then cut or padded to 12 characters.
std::string STRIPQUOTES(std::string_view text);

// The line tests and conversions of the interval lines.
enum class LineRead { Ok, EndOfFile, ReadError, EndOfHole };
// A hole-name line (first 128 characters; comments and blank lines passed
// over): the name before the first separator (TAB for layout 2, else comma).
LineRead GETDHNAME(fortio::TextFile& in, std::string& name, std::int32_t fileform);
// A delimited interval line: three fields split by the separator of the
// layout, each converted with blanks trimmed.
LineRead GETFTR(fortio::TextFile& in, float& from, float& to, float& code, std::int32_t fileform);

// What CODCHK needs of the run.
struct CheckInput {
    std::string infile;                     // rock interval file
    std::span<const std::string> names;     // hole names, 12 characters
    std::span<const float> bottoms;         // sampled hole bottoms, -1 without intervals
    float defval = 0;
    std::int32_t seam_mode = 0;             // 1 = seam project
    std::int32_t valtype = 0;               // 0 rock codes, 1 values
    std::int32_t fileform = 0;              // 0 free, 1 comma, 2 TAB
};

// Reads and tests the whole file; true when a fatal error was found. On a
// check that ran to its end the work file is rewound for reading.
bool CODCHK(const CheckInput& in, fortio::TextFile& report, int input_channel, fortio::SeqFile& work);

// Work file records.
void write_hole_record(fortio::SeqFile& work, std::int32_t hole, std::int32_t count);
void write_interval_record(fortio::SeqFile& work, float from, float to, float code);

// COMPROCK_HL for one hole: for each database interval k (cmpint[k] to
// cmpint[k+1]) the code of rock_at (rock interval i from assint[i] to
// assint[i+1], code assay[i]) covering most of it; ties to the code met
// first in the hole. True (after the warnings and the interval dump in the
// report) when boundaries decrease; the values are then meaningless.
class Overlay {
public:
    bool run(std::span<float> cmpval, std::span<const float> cmpint, std::span<const float> assay,
             std::span<const float> assint, std::string_view hole, fortio::TextFile& report);

private:
    std::size_t type_of(float value);
    std::vector<float> types_, lengths_;
    std::unordered_map<float, std::size_t> index_;  // value -> position in types_
};

}  // namespace holith
