// The plotter's pens: the palette file, written into the HP-GL/2 output at
// the start of every plot, and the pen table that the pen selection reads.
//
// Palette file (text read by columns):
//   line 1        a title, not used
//   colour lines  pen in columns 2-6, red, green, blue in 7-11, 12-16, 17-21
//                 until a line whose pen is negative
//   width lines   pen in columns 2-6, width in millimetres in 7-16 (a real;
//                 without a decimal point a whole number) until a negative pen
// At most 256 lines of each kind are read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fortio/files.hpp"

namespace pendraft {

inline constexpr int kPens = 256;

// The default palette file, in the general per-user folder.
inline constexpr char kDefaultPalette[] = "HP650C.PAL";
inline constexpr char kMissingPalette[] = "WARNING: Color Pallette file specified does not exist";

// Lives for the whole run.
struct PenTable {
    struct Colour {
        std::int32_t red = 0, green = 0, blue = 0;
    };
    std::array<Colour, kPens + 1> colour{};  // pens 1..256
    std::array<float, kPens + 1> width{};    // millimetres, 0 the plotter's default
    std::int32_t pen = 0;                    // the pen selected last
    bool wide = false;                       // a width other than the default is in force
};

// Reads the palette file (on channel `channel`, closed again) into the pen
// table and writes "NP" and one "PC" line per pen. A missing file, or one
// that ends before its end lines or holds a field that is not a number,
// gives the built-in palette and the warning box instead; the pen table is
// then left as it was.
void write_palette(std::string_view palette, int channel, PenTable& pens, fortio::TextFile& out);

// The pen selection: "SP" and the pen, then "PW" with the pen's width or
// "PW" alone back to the default width, unless the pen is selected already.
// A negative pen writes nothing and is only remembered, so the next pen
// selected is always written.
void HPPEN(std::int32_t pen, PenTable& pens, fortio::TextFile& out);

// Integer and fixed-point fields as formatted, or in full when the value is
// too wide for the field (where the format would give asterisks).
void append_int(std::string& out, std::int64_t v, int w);
void append_fixed(std::string& out, double v, int w, int d);

}  // namespace pendraft
