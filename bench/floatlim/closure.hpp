// The optimal pit under a cone template: the maximum closure of the blocks
// (as weight their money) over the precedence that every block requires the
// blocks whose centre lies on or above the cone from its own centre, solved
// as a minimum cut by Boost Graph's push-relabel maximum flow.
#pragma once

#include <cstdint>
#include <vector>

#include "pitlimits/slopes.hpp"
#include "deposit.hpp"

namespace floatlim_bench {

// Columns of blocks stacked in levels of `rise` template units; a fixed
// block may not be mined (nor anything that requires it).
struct Blocks {
    int ncol = 0, nrow = 0, nlev = 0;
    float rise = 1;
    std::vector<double> money;        // (level - 1) * nrow * ncol + (row - 1) * ncol + col - 1
    std::vector<std::uint8_t> fixed;  // the same order; empty when none is
};

struct OptimalPit {
    double value = 0;
    long blocks = 0;                  // of a block model: outside the air border
    std::vector<std::uint8_t> mined;  // by block, in the order of the money
};

OptimalPit optimal_pit(const Blocks& m, const pitlimits::ConeTemplate& cone);
// A block model of cubes of its block size (the template in those units):
// the money FLOATLIM's project holds for each block, air 0.
OptimalPit optimal_pit(const support::BlockModel& m, const pitlimits::ConeTemplate& cone);

}  // namespace floatlim_bench
