// The optimal pit of a block model under a cone template: the maximum
// closure of the blocks (as weight the money FLOATLIM's project holds for
// the block, air 0) over the precedence that every block requires the
// blocks whose centre lies on or above the cone from its own centre, solved
// as a minimum cut by Boost Graph's push-relabel maximum flow.
#pragma once

#include <cstdint>
#include <vector>

#include "pitlimits/slopes.hpp"
#include "deposit.hpp"

namespace floatlim_bench {

struct OptimalPit {
    double value = 0;
    long blocks = 0;                  // outside the air border
    std::vector<std::uint8_t> mined;  // by block, BlockModel order
};

OptimalPit optimal_pit(const support::BlockModel& m, const pitlimits::ConeTemplate& cone);

}  // namespace floatlim_bench
