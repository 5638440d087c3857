// The topography along a section line, and drawing a profile in runs.
#pragma once

#include <span>
#include <vector>

#include "plot/plot.hpp"

namespace sections {

// Sample positions of a topography profile: 10,240 equal steps.
inline constexpr int kTopoSteps = 10240;
inline constexpr int kTopoPoints = kTopoSteps + 1;

// A profile as plot coordinates: distance along the section from its given
// start, and plot height.
struct Profile {
    std::vector<float> TPX, TPY;
    int NTP = 0;
};

// Samples the topography grid (kind 2, sub-type 2, `label`) along the
// section from (x1, y1) to (x2, y2): the line turned local, clipped to the
// box of cell centres, then 10,241 positions whatever its length. Missing
// samples (outside the grid or next to an unestimated cell) are left out;
// elevations are clamped into the section window and drawn from `base`.
// `error` is 1 when the grid failed its check or a row could not be read
// (the profile then holds the points found so far), else 0.
void PTOPO_TC(double x1, double y1, double x2, double y2, double origin_elev, int ncol, int nrow, double origin_x,
              double origin_y, float rotation, float col_size, float row_size, float base,
              const plot::SectionSettings& window, int grid_unit, int label, Profile& profile, int& error);

// Draws the segments k -> k+1 (0-based) whose use[k] is set, each run of
// them as one polyline: a pen-up move to its first point, pen-down draws to
// the others.
void TPOUT(plot::Plot& p, std::span<const float> x, std::span<const float> y, std::span<const char> use, int n,
           int iunit);

}  // namespace sections
