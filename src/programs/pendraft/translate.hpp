// One plot of a plot file into HP-GL/2: the command loop over codes 1-44.
//
//   pendraft::Translation run;                  // lives for the whole run
//   plot::PlotReader in(fortio::channels().text(1));
//   run.writer().HPINIT(4, output, rotation, length, width, palette);
//   switch (run.plot(in, {scale, x0, y0})) { case pendraft::PlotEnd::next_plot: ... }
//
// The pen state of the moves (up at the start of the run), the text height
// (0.1 inch at the start), the move memory and the pen table carry over
// from plot to plot; the current point starts at (0, 0) in every plot.
// A skipped plot is read through without writing anything for it: its start
// block is not written either, and code 9 only closes the output file.
#pragma once

#include <cstdint>
#include <string>

#include "plot/plotread.hpp"
#include "programs/pendraft/hpwrite.hpp"

namespace pendraft {

// Where a plot lies on the page.
struct Placement {
    float scale = 1.0f;  // S: plot inches per world unit
    float x0 = 0.0f;     // plot origin, inches
    float y0 = 0.0f;
};

// How the translation of a plot ended.
enum class PlotEnd {
    next_plot,    // code 7: the plot is closed with " PG;", another follows
    end_of_file,  // code 9: the plot and the output file are closed
    end_of_run,   // codes 17-20, 24-27, 29, 30: the run ends, the plot is not closed
    unreadable,   // a code or a value did not read, or the file ended: the plot-file error
    bad_point,    // a point did not read: its box was shown
    bad_code,     // a code below 1 or above 44: its boxes were shown
};

// The boxes of the translation. They name "PLTDATA.DAT" whatever the plot
// file is called.
inline constexpr char kPointError[] = " Error in reading plot input file \"PLTDATA.DAT\".";
inline constexpr char kBadCodePost[] = " Error in plot file \"PLTDATA.DAT\" in POSTP";
inline constexpr char kBadCodeScreen[] = " Error in plot file \"PLTDATA.DAT\" in POSTS";
inline constexpr char kBadCode[] = " Bad code \"ICODE\" ";
inline constexpr char kErrorTitle[] = "Strativa Error";
inline constexpr char kInfoTitle[] = "Plot Info";
// The marker file whose presence names the other bad-code routine.
inline constexpr char kHardMarker[] = "HARD.TMP";

inline constexpr float kStartHeight = 0.1f;  // inches

class Translation {
public:
    // Reads the plot's commands from where `in` stands until the plot ends
    // and writes them through the writer, unless `skip`. Output failures are
    // fortio::FileError.
    PlotEnd plot(plot::PlotReader& in, const Placement& where, bool skip = false);

    HpWriter& writer() { return hp_; }
    // The pen state of the moves, and the text height in inches.
    int pen_state() const { return pen_state_; }
    float height() const { return height_; }

private:
    HpWriter hp_;
    int pen_state_ = kPenUp;
    float height_ = kStartHeight;
    std::string text_;
};

// The message box of the translation: OK, the information icon.
void plot_box(const std::string& text, const std::string& title);

}  // namespace pendraft
