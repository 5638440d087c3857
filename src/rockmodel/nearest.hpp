// The nearest-sample search of the rock model from samples.
//
// Search frame: S = ROTMAT (tilt, third angle about the primary axis) or
// ROTMAT2 (rake within the dipping plane) of the azimuth less the project
// rotation, the dip and the third angle, with the axis ratios 1, r2 =
// secondary / primary and r3 = tertiary / primary. In that frame the search
// region is the ball of radius R about the block centre.
//
// The points: the samples or composites of the drill-hole database at the
// middle of each interval, those inside the search box (the window's
// corners mapped by S, widened by R + 0.1 x the largest block size),
// written to the work file NRLITH.TMP (record n: model x, y, z and the
// code, bytes 16-27 zero) and held in memory with their codes, filed in
// the presort's bucket grid (presort/grid.hpp). CLOSE_NL gives a block
// centre the code of the nearest point within R; among points at the same
// distance the first met in the grid's visiting order. Cells that cannot
// hold a point within R, or nearer than the best point so far, are passed
// over; no point they hold would have been taken.
#pragma once

#include <array>
#include <cstdint>

#include "geom/rotation.hpp"
#include "presort/context.hpp"
#include "store/project.hpp"

namespace rockmodel {

// The search answers.
struct SearchSpec {
    float range = 0;                       // R
    std::array<float, 3> axes{1, 1, 1};    // primary, secondary, tertiary lengths
    std::array<float, 3> angles{0, 0, 0};  // azimuth (from north), dip, third angle
    int tilt = 1;                          // 1: the third angle tilts; else it rakes
    int c1 = 1, c2 = 1, r1 = 1, r2 = 1, l1 = 1, l2 = 1;  // the window
};

// The search matrix S.
geom::Mat3 search_frame(const SearchSpec& spec, float project_rotation);
// The search box of the window in the search frame.
presort::Window search_box(const SearchSpec& spec, const geom::Mat3& s, const store::Project& p);

struct CollectInput {
    int work_channel = 6;      // NRLITH.TMP, open with 28-byte records
    int data_type = 1;         // 1 samples, 4 composites
    int nlabels = 1;
    int code_label = 0;        // 0 the rock code, else that label's value
    std::int32_t holes = 0;    // holes of the database
};
struct CollectResult {
    std::int32_t count = 0;  // points inside the box, also those beyond the memory limit
    int status = 0;          // 1: no database or no point in the box (box shown)
};

// Work-file record length.
constexpr std::size_t kWorkRecl = 28;

// Collects the points into ctx (whose window is the search box, shrunk to
// the points kept) and the work file; ctx keeps at most max_points(), the
// codes as the points' values.
CollectResult PREP3D(presort::Context& ctx, const CollectInput& in, const geom::Mat3& s, const store::Project& p);

// The code of the nearest kept point within `range` of (x, y, z) (search
// frame) into `code`; false, `code` unchanged, when there is none.
bool CLOSE_NL(const presort::Context& ctx, float x, float y, float z, float range, float& code);

}  // namespace rockmodel
