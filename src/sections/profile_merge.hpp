// A digitized profile (a pit outline cut by a section, say) merged with a
// surface profile along the same section.
//
// A profile is a polyline of n vertices, distances x non-decreasing and
// heights z, in the section plot's coordinates. A position on it is
// p = i + t, between vertex i and i + 1 (1-based) at the fraction t; -1 is
// no position. kNoHeight is a height the profile does not have.
#pragma once

#include <span>
#include <string_view>

#include "plot/plot.hpp"

namespace sections {

inline constexpr float kNoHeight = -9999.0f;
// Samples of PLOTMESH along the surface profile's extent, and the most
// switches between the two profiles it records.
inline constexpr int kMeshSamples = 20000;
inline constexpr int kMaxSwitches = 200;
inline constexpr std::string_view kTooManySwitches =
    "ERROR: Maximum switches between digitized profile and surface profile exceeded";

struct ProfileView {
    std::span<const float> x, z;
    int n = 0;
};

// Height and position of the profile at distance x; kNoHeight and -1 before
// its first vertex or more than 0.001 beyond its last. A vertical step takes
// the first interval from the left.
void FINDTOP(ProfileView prof, float x, float& z, float& p);

// FINDTOP for distances that never decrease: the containing interval is
// found by a pointer that only moves forward, giving the same answers as
// the full scan on a profile whose distances do not decrease.
class ProfileCursor {
public:
    explicit ProfileCursor(ProfileView prof) : prof_(prof) {}
    void find(float x, float& z, float& p);

private:
    ProfileView prof_;
    int i_ = 1;
};

// Draws the profile from position p1 to p2: a pen-up move to p1, pen-down
// draws to each vertex between and to p2. Nothing when either is -1.
void PROFOUT(plot::Plot& pl, ProfileView prof, float p1, float p2, int iunit);

// Draws the merge of the digitized profile `dig` with the surface profile
// `surf`. Mode 0 shows the digitized profile where it lies below the
// surface and the surface elsewhere; any other mode shows only the runs of
// the digitized profile above the surface that depart from it somewhere by
// more than 0.7 x `ref_height`. A surface of fewer than two points draws the
// digitized profile alone. More than kMaxSwitches switches: the error box,
// nothing drawn.
void PLOTMESH(plot::Plot& pl, ProfileView dig, ProfileView surf, int iunit, int mode, float ref_height);

}  // namespace sections
