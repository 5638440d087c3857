// CHRMAP: a surface or seam grid, or levels of a block model, printed to
// CHRMAP.PRN as a character map: one character per cell of a window of
// columns and rows, chosen by the class of the cell's value, with the
// column numbers above each level and a legend of the classes at the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace chrmap {

// The class characters, then "<" below the range, ">" above it and a blank
// for a missing value.
inline constexpr std::string_view kClassCharacters = "A+B:C-D!E=F@G#H$I&J*K+L:M-N!O=P@Q#R$S&T*U+V:W-X!Y=Z<> ";
constexpr int kMaxClasses = 51;
constexpr int kBelow = 52, kAbove = 53, kBlank = 54;

// The classes of a map: `count` classes of `width` from `low` up to `high`,
// in 4-byte reals.
struct Classes {
    float low = 0, high = 0, width = 1;
    int count = 1;

    // 1..count, or kBelow, kAbove, kBlank (a missing value, and a value that
    // is not a number).
    int index(float v) const;
    char mark(float v) const { return kClassCharacters[static_cast<std::size_t>(index(v) - 1)]; }
};

// The heading character of a column for the power of ten 2, 1 or 0: its
// digit, or a blank for a leading zero.
char heading_digit(std::int32_t column, int power);

// A legend line: "  CODE c = " and the class's bounds in F10.3.
std::string legend_line(char mark, float low, float high);

// The program: 0 when the map and its legend were written, 1 otherwise.
int CHRMAP(int argc, char** argv);

}  // namespace chrmap
