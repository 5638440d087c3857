// Grade-thickness of one drill hole: the sum of grade times vertical
// thickness over the intervals that meet the rock criteria and reach the
// cutoff, and the hole's representative point.
//
// The hole is walked from the collar along its surveyed path in 8-byte
// positions. Station s (1-based; station 1 is the collar at depth 0) governs
// the hole from depth(s) down to depth(s + 1); the last station's direction
// continues below the hole length. Each interval is split at the stations
// it crosses; every piece of length L in the direction (azimuth, dip) moves
// the walk by DELTAS. The walk also moves, without counting, along a gap
// between intervals (or back to an interval that starts above the walk), so
// that every piece lies at its interval's own depths.
//
// Qualifying pieces (rock code listed, or no list) add their vertical length
// DZ to the run's rock-criteria total; below the cutoff also to the
// below-cutoff total and to the below-cutoff sums (8-byte: mx L, my L, L);
// at or above it to the at-or-above sums (4-byte) and, for grades >= 0,
// DZ x grade to GT. The point is the L-weighted mean midpoint of the pieces
// at or above the cutoff, else of those below it, else the walk's end.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace gradethk {

inline constexpr int kMaxRockCodes = 20;

// DELTAS: increments of a straight piece of length L (pi as 3.141593 in 4
// bytes): DZ = L sin a, H = L cos a, DX = H sin b, DY = H cos b, a the dip
// and b the azimuth in radians.
struct Deltas {
    float DX = 0, DY = 0, DZ = 0;
};
Deltas DELTAS(float L, float azimuth, float dip);

struct Interval {
    float FROM = 0, TO = 0, ROCK = 0, VAL = 0;
};

// One hole's input: collar, hole length, stations and intervals. depth[0]
// is 0 and azimuth[0], dip[0] the collar direction; station k + 1 of the
// survey is entry k.
struct HoleInput {
    double X0 = 0, Y0 = 0, Z0 = 0;
    float length = 0;
    std::vector<float> depth, azimuth, dip;
    std::vector<Interval> intervals;
    // Clears the tables for the next hole (capacity kept) and makes the
    // collar station 1.
    void reset(double x, double y, double z, float hole_length, float collar_azimuth, float collar_dip);
    void add_station(float d, float az, float dp);
};

struct Criteria {
    float CUTOFF = 0;
    std::int32_t NROCK = 0;
    std::array<std::int32_t, kMaxRockCodes> TESTROCK{};
    bool qualifies(float rock) const;
};

// Run totals of vertical length, 4-byte.
struct RunTotals {
    float rock = 0;          // pieces meeting the rock criteria
    float below_cutoff = 0;  // of those, below the cutoff
};

struct HoleResult {
    float THICK = 0;
    double XC = 0, YC = 0;  // world point
    double LX = 0, LY = 0;  // local point
};

struct Origin {
    double east = 0, north = 0;
    float rotation = 0;
};

// GRADE_GT for one hole; adds to `totals`.
HoleResult GRADE_GT(const HoleInput& h, const Criteria& c, const Origin& o, RunTotals& totals);

}  // namespace gradethk
