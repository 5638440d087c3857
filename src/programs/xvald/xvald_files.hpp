// What XVALD reads of the point presort's files: the point and hole layouts
// for the kriging engine, and the check that the four files belong together.
#pragma once

#include <cstdint>
#include <string>

#include "kriging/points.hpp"
#include "presort/point_files.hpp"

namespace xvald {

// The point record: X, Y, Z, value, rock code, then `nuk` U.K. values.
kriging::PointLayout point_layout(int nuk);
// The 56-byte hole record; the engine reads its first 24 bytes.
kriging::HoleLayout hole_layout();

// The sizes of the presort files of a run.
struct PresortSizes {
    std::int64_t points = -1, holes = -1, targets = -1;  // bytes, -1 absent
};
// The point count when the files agree (target records = point records,
// point file = count x record length, hole file at least count x 56),
// else -1.
std::int64_t presort_count(const PresortSizes& s, std::size_t point_recl);

}  // namespace xvald
