// Number texts of the plot files and plot labels.
//
// fixed_field is the fixed-point edit of the stored programs (Fw.d): the
// value rounded to d decimals, halves away from zero, right-justified in w
// characters, a "0" before the point when there is room, w asterisks when
// the digits do not fit. A value that rounds to zero is written without a
// sign.
//
// The number rule of every real in a plot file: |v| = 0 gives "0."; else
// a 15-wide field with 2 decimals from 10,000,000 up, 3 from 10,000, 4 from
// 10, 6 below; left-adjusted, trailing "0"s cut back to the point at the
// latest. A value too large for its field is written in E notation (readable
// by every free-format reader) instead of asterisks; a value that is not a
// number is an error of the calling program.
#pragma once

#include <cstdint>
#include <string>

namespace plot {

std::string fixed_field(double v, int w, int d);
// Integer right-justified in w characters (w asterisks when too wide).
std::string int_field(std::int64_t v, int w);

// The number rule, trimmed. Throws NotFinite for NaN and infinities.
struct NotFinite {
    double value;
};
std::string number_text(double v);
// The same written at `out`, which has room for kNumberChars characters;
// the end of the text. Nothing is allocated for numbers below 1e9.
inline constexpr int kNumberChars = 24;
char* put_number(char* out, double v);

// The 15-character left-adjusted, blank-padded texts of the number rule for
// a 4-byte and an 8-byte real, and the 12-character text of an integer.
std::string PLTRSTR(float v);
std::string PLTDSTR(double v);
std::string PLTISTR(std::int32_t i);

// A fixed_field text left-adjusted with trailing "0"s cut back to the
// point (the form of the title block's elevations and the plot reals).
std::string trim_zeros(std::string s);

}  // namespace plot
