// Excluded ("poisoned") cells of a floating-cone run, from POISON.DAT:
// pairs of column and row, read list-directed until the end of the file or
// the first pair that does not read.
#pragma once

#include <cstdint>
#include <vector>

#include "pitlimits/params.hpp"

namespace pitlimits {

inline constexpr const char* kPoisonFile = "POISON.DAT";
constexpr int kPoisonChannel = 2;

class ExcludedCells {
public:
    // Reads the file when it exists and writes the count line to the report.
    void POISONSETX(ConeReport& report);
    // True when the cell (column, row) is in the list.
    bool POISONX(std::int32_t col, std::int32_t row) const;
    std::int32_t count() const { return static_cast<std::int32_t>(cols_.size()); }

private:
    std::vector<std::int32_t> cols_, rows_;
    std::int32_t cmin_ = 9999, cmax_ = -9999, rmin_ = 9999, rmax_ = -9999;
};

}  // namespace pitlimits
