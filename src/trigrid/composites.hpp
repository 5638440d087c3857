// The grade-mode point file QDELGRD.TMP from the composites: one point per
// composite of the seam asked for, at the plan midpoint of the composite's
// from and to positions along its hole, with the value of the project's
// composite label (the label the project record names). Direct access,
// 12-byte records as the surface point files (x, y, value).
#pragma once

#include <cstdint>
#include <string>

#include "store/project.hpp"

namespace trigrid {

constexpr int kCompHeaderChannel = 71;
constexpr int kCompChannel = 72;
constexpr int kGradePointChannel = 73;
constexpr const char* kGradePointFile = "QDELGRD.TMP";

// MAKESORTFILE: writes `name` from the composites of seam `code` (a rock
// code truncated toward zero); `count` points. error is 1 when the run must
// end: the old file could not be removed (DELOLD's box) or the new one not
// written (an error box; the half-written file is removed).
void MAKESORTFILE(const store::Project& P, std::int32_t code, const std::string& name, std::int32_t& count,
                  int& error);

}  // namespace trigrid
