// The HP-GL/2 writers: the start-of-plot block, moves with the pen-state
// memory, labels and symbols, filled rectangles and polygons, the pen
// selection and the end of a plot. Positions are in inches; the output
// takes plotter units, the integer part of inches x 1016.
//
//   pendraft::HpWriter hp;                        // one for the whole run
//   hp.HPINIT(4, "HP750C.OUT", 1, 20321, 10170, palette);
//   hp.HPMOVE(0.5f, 0.5f, pendraft::kPenUp);      // PU, PA 508 508
//   hp.end_plot();                                // PU, PA 0 0, SP0, " PG;"
//   hp.close();
//
// Lines with numbers in fixed columns ("PU;PA", "RA", the polygon's "PD",
// " PS ", the end-of-plot "PA") are written as formatted; the move and
// label lines go through the line putter, which reduces every run of
// blanks to one. A number too wide for its columns is written in full.
// Output failures are fortio::FileError for the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fortio/files.hpp"
#include "programs/pendraft/palette.hpp"

namespace pendraft {

// Pen states of the moves.
inline constexpr int kPenDown = 2;
inline constexpr int kPenUp = 3;
// HPMOVE's state for the end-of-plot block.
inline constexpr int kEndOfPlot = 999;
// HPPOLY's modes.
inline constexpr int kPolyFirst = 1, kPolyNext = 2, kPolyClose = 3;

// Rotation states of a plot.
inline constexpr int kNormal = 1, kRotated = 2;

class HpWriter {
public:
    // Start of a plot: the output file `output` on `channel`, created anew
    // unless it is the file the channel still holds from the previous plot
    // (then the plot is appended); the reset and HP-GL/2 entry lines, the
    // orientation and page size (length and width in plotter units), and
    // the palette read from `palette`.
    void HPINIT(int channel, std::string_view output, int rotation, float length, float width,
                std::string_view palette);

    // A move to (x, y): "PU" or "PD" when the state differs from the one
    // written last, then the "PA" line. kEndOfPlot writes the end-of-plot
    // block instead.
    void HPMOVE(float x, float y, int state);
    void HPPU();
    // A label of `count` characters of `text` at height h (inches) and angle
    // a (degrees, 0 along +x); a count below 0 is the centred plus sign.
    void HPLABEL(float h, std::string_view text, float a, int count);
    void HPRECT(float x1, float y1, float x2, float y2);
    void HPPOLY(float x, float y, int mode);
    void HPPEN(std::int32_t pen) {
        if (pen < 0)
            pens_.pen = pen;  // nothing to write: also when no output is open
        else
            pendraft::HPPEN(pen, pens_, out());
    }
    // The line putter.
    void HPPUT(std::string_view line);

    // The end-of-plot block and " PG;".
    void end_plot();
    // Closes the output file (end of the plot file, or of the run).
    void close();
    bool is_open() const;

    PenTable& pens() { return pens_; }
    // The pen state written last as "PU" or "PD" (0 none yet).
    int memory() const { return memory_; }

private:
    fortio::TextFile& out();
    // A "PU" written outside HPMOVE leaves the pen up whatever the memory
    // says: a memory of "down" is forgotten, so the next pen-down move
    // writes its "PD" again instead of moving with the pen up.
    void pen_lifted() {
        if (memory_ == kPenDown) memory_ = 0;
    }
    void append_pair(std::string& line, float x, float y);

    int channel_ = 0;
    // The output file, looked up again whenever the channel table changed.
    fortio::TextFile* out_ = nullptr;
    std::uint64_t generation_ = 0;
    int memory_ = 0;
    PenTable pens_;
    std::string line_, put_;
};

}  // namespace pendraft
