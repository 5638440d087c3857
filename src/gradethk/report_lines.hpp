// Report lines shared by the grade-thickness programs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gradethk/hole_gt.hpp"

namespace gradethk {

// The cutoff and rock-code lines of ACCUMH and VRTSUM: " Grade Cutoff
// used: " F12.5, then the codes ten to a line (10 blanks, I6 each) or
// " (All Rock Codes) " when there is no list.
std::vector<std::string> criteria_lines(float CUTOFF, std::int32_t NROCK,
                                        const std::array<std::int32_t, kMaxRockCodes>& codes);

}  // namespace gradethk
