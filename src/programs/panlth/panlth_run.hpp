// PANLTH: creates or updates the rock model (or a label of a grade model)
// from closed polygons digitized on vertical sections: every block within
// the influence distance of a polygon's section plane, along the section,
// whose centre seen on the plane lies inside the polygon takes its code.
// The model can first be initialized to a background code with the blocks
// above the topography T200 set to air; the closest-section rule keeps the
// distances in the scratch model R999 for the run.
#pragma once

#include <cstddef>

#include "frame/answers.hpp"

namespace panlth {

constexpr std::size_t kAnswerRecordLength = 2408;
const frame::AnswerTable& panlth_answers();

// The program: 0 when the run completed, 1 otherwise.
int PANLTH(int argc, char** argv);

}  // namespace panlth
