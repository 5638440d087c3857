// Filling the blocks of a plan polygon, level by level.
//
// A block takes the polygon's code when its centre (xc, yc) passes INPOLY
// (geom/polygon.hpp); a block of air (0) is left alone when `keep_air`.
// PlanFill gives the same result as testing every centre with INPOLY, much
// faster: the centres of one row share yc, so the crossings of the edges
// counted at yc are computed once per row of the window (each as INPOLY
// computes it) and sorted, and each centre's toggle count is the number of
// crossings strictly left of it; the box test comes first. An empty
// polygon fills nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/polygon.hpp"
#include "rockmodel/model.hpp"

namespace rockmodel {

// Columns c1..c2 and rows r1..r2 of a polygon's window (1-based).
struct BlockWindow {
    int c1 = 1, c2 = 0, r1 = 1, r2 = 0;
};

class PlanFill {
public:
    // The crossings of every row of the window, for the polygon as it is
    // now; prepare again after the polygon changes.
    void prepare(const geom::Polygon& polygon, const BlockWindow& window, float row_size);
    // Fills the window's blocks inside the prepared polygon in rows that
    // hold rows r1..r2 of one level.
    void apply(const geom::Polygon& polygon, WindowRows& rows, float col_size, float code, bool keep_air) const;

private:
    BlockWindow window_;
    std::vector<float> yc_;                // centre height of each window row
    std::vector<std::int32_t> start_;      // first crossing of each row; one more entry at the end
    std::vector<float> crossings_;         // sorted per row
    std::vector<std::int32_t> edge_rows_;  // work: row of each crossing as found
    std::vector<float> found_;             // work: crossings in edge order
};

// The same fill by a literal INPOLY test of every centre of the window.
void fill_literal(const geom::Polygon& polygon, WindowRows& rows, const BlockWindow& window, float col_size,
                  float row_size, float code, bool keep_air);

// Block centre of column (or row) `i` of blocks of `size`, in 4-byte reals.
inline float block_centre(int i, float size) { return static_cast<float>(i) * size - size / 2.0f; }

}  // namespace rockmodel
