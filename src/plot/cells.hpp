// Helpers of the programs that paint model cells and round elevations.
#pragma once

namespace plot {

// The smallest step of 0.01, 0.1, 1, 10, ... (each a 4-byte product by 10:
// 0.01, 0.099999994, 0.99999994, 9.999999, ...) for which 2 x n x v
// divided by the step is at most 32767: the elevation rounding step of a
// model of n levels of height v.
float INTSCALE(int n, float v);

}  // namespace plot
