// PLLITH: creates or updates the rock model (or a label of a grade model,
// or the fault-zone grid Z200 of a seam project) from closed polygons
// digitized in plan: every block whose centre lies inside a polygon, on a
// level whose centre lies in the polygon's vertical range, takes its code.
// The model can first be initialized to a background code with the blocks
// above the topography T200 set to air.
#pragma once

#include <cstddef>

#include "frame/answers.hpp"

namespace pllith {

constexpr std::size_t kAnswerRecordLength = 2400;
const frame::AnswerTable& pllith_answers();

// The program: 0 when the run completed, 1 otherwise.
int PLLITH(int argc, char** argv);

}  // namespace pllith
