// ARAMRK: stamps rock codes from plan polygons onto drill-hole intervals.
// Each sample or composite interval whose centre, along its surveyed hole,
// lies inside a polygon's outline and elevation band takes the polygon's
// rock code in one label or in its rock-code field (the last polygon of
// the file wins); the others keep their value or take the outside code.
#pragma once

#include <cstddef>

#include "frame/answers.hpp"

namespace aramrk {

constexpr std::size_t kAnswerRecordLength = 1600;
// Fields: ANSNAME, RECLEN, IDATA (1 samples, else composites), OUTCODE,
// POLYFILE, LABEL (0 the rock code), OUTMODE (1 outside intervals take
// OUTCODE), SPARE.
const frame::AnswerTable& aramrk_answers();

// The program: 0 after the last hole, 1 otherwise.
int ARAMRK(int argc, char** argv);

}  // namespace aramrk
