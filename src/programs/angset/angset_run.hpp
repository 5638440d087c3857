// ANGSET ("Create Slope Template"): a slope template for the sibling
// mapping product's pit design. For every block (rock mode: by the rock of
// R200 and the rock slope table of KVR.ANS) or for every azimuth sector
// and bench (azimuth mode) a 2-byte slope code, optionally built from a
// bench face angle and a catch bench width, goes to EXPSLP0n.DAT in the
// folder TSMPDIRECTORY names, with its text header EXPSLP0n.PCF; rock mode
// also writes the codes as 4-byte reals to GXXX. Report ANGSET.PRN. No
// batch override: TF= is ignored and the run always shows its status
// dialog.
//
// The template, GXXX and the header are written beside the older files and
// put in their place only once the run has come to its end, the template
// and GXXX first, then the header: a run that ends early leaves the older
// set as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace angset {

// The program: 0 when the run completed, else 1.
int ANGSET(int argc, char** argv);

// Slope code of an angle in degrees: below 90, 1000 / tan(a) rounded by
// adding 0.0005 before the factor and truncated, in 4-byte arithmetic,
// with 32767 as its ceiling (0 degrees gives 32767); 90 or more, or not a
// number, gives 10. Negative angles give negative codes without a floor
// here (the value saturates at the 32-bit range).
std::int32_t slope_code(float a);
// The catch bench's share of a code: trunc(1000 x (w + 0.0005) / h).
std::int32_t catch_increment(float w, float h);
// A code as stored in 2 bytes: held to -32768..32767.
std::int16_t stored_code(std::int64_t code);

// The path of `name` in the folder of the first 256 characters of
// TSMPDIRECTORY: trailing blanks and NULs cut, one trailing "\" dropped,
// then "\" and the name; the name alone when nothing is left.
std::string template_path(std::string_view TSMPDIRECTORY, std::string_view name);

}  // namespace angset
