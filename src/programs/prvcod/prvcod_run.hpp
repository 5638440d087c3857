// PRVCOD: confidence codes (1 proven, 2 probable, 3 possible, 0 none) for
// the blocks of the model from the composites around them.
#pragma once

#include <cstdint>

#include "confcode/points.hpp"

namespace prvcod {

struct Options {
    int threads = 0;                                   // 0: frame::thread_count()
    std::int32_t max_points = confcode::kMaxPoints;    // points held in memory
};

int PRVCOD(int argc, char** argv, const Options& opt = {});

}  // namespace prvcod
