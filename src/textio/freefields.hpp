// Numbers of one delimited text line, read the way a list-directed read of
// reals reads them, but from this line alone:
//
//   std::array<double, 3> v;  v.fill(-999.99);
//   textio::read_free_fields("1.5, ,2*3", v);   // v = 1.5, -999.99, 3
//
// Fields are apart by a comma (blanks or tabs may stand around it) or by a
// run of blanks or tabs; blanks and tabs before the first field are skipped.
// A field is [sign] digits [. digits] [E|D [sign] digits], or a point with
// digits after it. r*x stands for r copies of x, r* for r empty fields; an
// empty field (nothing between two commas, or a comma first) leaves its
// value alone; "/" ends the reading. The reading stops quietly at the end
// of the text and at the first field that is not a number. No locale, no
// streams, nothing allocated.
#pragma once

#include <span>
#include <string_view>

namespace textio {

// Fills values[0..] from `text`; values not given keep what they held.
// Returns the number of fields taken (empty ones included).
int read_free_fields(std::string_view text, std::span<double> values);

// Decodes one number in the field form above (no blanks); false when the
// text is not such a number or lies beyond the range of a double.
bool decode_free_number(std::string_view text, double& value);

}  // namespace textio
