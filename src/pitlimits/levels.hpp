// Heights of a floating-cone run as level indices (whole rounding units
// above the model base): the starting pit surface, and the top of every
// seam layer of every column.
#pragma once

#include <cstdint>
#include <vector>

#include "pitlimits/packed_model.hpp"
#include "pitlimits/params.hpp"

namespace pitlimits {

constexpr int kSurfaceChannel = 15;
constexpr int kSeamGridChannel = 500;

// The pit surface of each column, TOPO(row, col) at (row - 1) * NCOL + col - 1.
struct Surface {
    std::int32_t nrow = 0, ncol = 0;
    std::vector<std::int32_t> height;
    std::int32_t& operator()(std::int32_t row, std::int32_t col) {
        return height[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(ncol) +
                      static_cast<std::size_t>(col - 1)];
    }
    std::int32_t operator()(std::int32_t row, std::int32_t col) const {
        return height[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(ncol) +
                      static_cast<std::size_t>(col - 1)];
    }
};

// The surface of the starting pit. Heights below the model base or above
// its top are all listed in the report; false (after the box) when there
// were any or the grid failed its check.
bool READTOPOX(const ConeParams& p, ConeReport& report, Surface& topo);

// The column level records of the model: the original topography and the
// adjusted top surface of seams 2..NSEAM. False after the box when a grid
// is missing or of the wrong size.
bool READSEAM(const ConeParams& p, PackedModel& model);

}  // namespace pitlimits
