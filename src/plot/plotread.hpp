// Reading a plot file command by command.
//
// A plot file is text: a record holding one integer code, then the code's
// operand records. Every read here is one list-directed read: it starts on
// a new line, takes its values separated by commas or blanks, goes on to
// the next lines when a line holds too few, and drops the rest of the last
// line it used. A text operand is the first 100 characters of the next
// line. Nothing here shows a message: each read says how it ended, and the
// programs that read plots (prism conversion, plot merging, plotter output)
// put their own error rules on top.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "fortio/files.hpp"
#include "fortio/format.hpp"

namespace plot {

// How one read ended: its values were read, the file ended first, or a
// value could not be read (the values before it are set, the rest not).
enum class PlotRead { ok, end_of_file, unreadable };

// What follows a code record, as the drawing programs write it.
enum class Operands {
    none,
    point,        // x, y (codes 1-3, 11-13, 21-23, 31-33)
    text,         // x, y; angle; a text line (4, 14, 34, 44)
    symbol,       // x, y; size; symbol number (5, 43)
    pen,          // pen number (6)
    height,       // one real (8, 28)
    rectangle,    // x1, y1 and x2, y2, two records (15)
    polygon,      // count n, then n records x, y (16)
    corner,       // x1, y1, z1, x2, y2, z2 in one record (39)
    level,        // z (41)
    scale,        // two values in one record (42)
    unknown,      // a code no program writes (0, 17-20, 24-27, 29, 30, above 44)
};
Operands operands_of(std::int32_t code);

// Length of a text operand.
inline constexpr std::size_t kPlotTextLength = 100;

class PlotReader {
public:
    // Reads from a plot file opened by the caller (usually on its channel),
    // from where the file stands; the file outlives the reader.
    explicit PlotReader(fortio::TextFile& file) : file_(file) {}

    // One list-directed read into the targets.
    PlotRead values(std::initializer_list<fortio::Target> targets);
    // The code record.
    PlotRead code(std::int32_t& c) { return values({&c}); }
    // A pair, as 8-byte or 4-byte reals.
    PlotRead pair(double& x, double& y) { return values({&x, &y}); }
    PlotRead pair(float& x, float& y) { return values({&x, &y}); }
    // A text operand: the next line's first 100 characters, blank-padded
    // to 100 as a fixed-length text is read.
    PlotRead text(std::string& line);

    // Lines read so far.
    std::int64_t line_number() const { return file_.line_number(); }
    fortio::TextFile& file() { return file_; }

private:
    fortio::TextFile& file_;
    std::string line_;
};

}  // namespace plot
