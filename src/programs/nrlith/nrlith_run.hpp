// NRLITH: sets the codes of the rock model (or of a grade-model file that
// holds codes) from the drill-hole data: every non-air block of a window
// takes the code of the nearest sample or composite inside the search
// ellipsoid about its centre. The whole model can first be initialized from
// the topography T200: blocks whose bottom lies above it become air, the
// others take the initial code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/answers.hpp"
#include "presort/context.hpp"

namespace nrlith {

constexpr std::size_t kAnswerRecordLength = 2004;
const frame::AnswerTable& nrlith_answers();

// The program: 0 when the run completed, 1 otherwise. `max_points` is the
// memory limit of the collected points.
int NRLITH(int argc, char** argv, std::int32_t max_points = presort::kMaxPoints);

}  // namespace nrlith
