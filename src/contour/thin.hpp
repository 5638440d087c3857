// Thinning of one traced line before it is written: the first and the last
// point stay, and from each retained point (the anchor) forward the first
// point more than 0.25 length units from the chord to the point after it
// is retained next, the chord growing one point at a time. Points dropped
// between two retained points therefore lie within 0.25 of the segment
// that joins them. The distance is taken to the infinite line through the
// anchor and the chord's end, in 8-byte reals, and held as a 4-byte real; a
// chord of zero length counts as 9999.
//
// Output points are input points, in input order; a closed line (its
// first point repeated at the end) stays closed. NOUT <= N.
#pragma once

#include <span>

namespace contour {

constexpr double kThinTolerance = 0.25;
constexpr double kZeroChordDistance = 9999.0;

// SIMFLT: thins the first N points of XIN, YIN into XOUT, YOUT (room for N
// points) and sets NOUT.
void SIMFLT(std::span<const double> XIN, std::span<const double> YIN, int N, std::span<double> XOUT,
            std::span<double> YOUT, int& NOUT);

}  // namespace contour
