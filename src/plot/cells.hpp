// Helpers of the programs that paint model cells and round elevations.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "plot/plot.hpp"

namespace plot {

// The smallest step of 0.01, 0.1, 1, 10, ... (each a 4-byte product by 10:
// 0.01, 0.099999994, 0.99999994, 9.999999, ...) for which 2 x n x v
// divided by the step is at most 32767: the elevation rounding step of a
// model of n levels of height v.
float INTSCALE(int n, float v);

// One filled rectangle with corners (x1, y1) and (x2, y2) as given, in pen
// `ipen`: codes 6 and 15. Nothing at all when x2 is not right of x1. The
// running extent is left as it is.
void PLOTRECT(Plot& p, float x1, float y1, float x2, float y2, int iunit, int ipen);

// The mark of an open class limit: "-oo" (isign -1) or "+oo" (isign 1) as
// three one-character texts at angle 90 in the current text height, the
// sign at (x, y), the two "o" raised by 0.2 x size. Any other sign writes
// nothing.
void INFINIT(Plot& p, int iunit, float x, float y, float size, int isign);

// Copies characters 1..n of src over those of dst, first to last; nothing
// when n is 0 or less, and never past the end of either text.
void CHCOPYN(std::string& dst, std::string_view src, int n);

// Threshold that closes the classes in use of an item.
inline constexpr float kLastThreshold = 999999.0f;

// Closes the classes of items 1 .. numcuts.size(): item k's threshold after
// its numcuts[k-1] in use (taken as 0 to 100) becomes 999999, so that values
// above the last threshold in use fall into one class; 100 in use sets
// nothing.
void close_colour_classes(ColourClasses& c, std::span<const std::int32_t> numcuts);

}  // namespace plot
