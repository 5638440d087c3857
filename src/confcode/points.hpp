// The selected composites of a confidence-code run and the bucket grid over
// them.
//
// Point i (1-based) is the i-th composite selected, record i of the point
// work file. The tables hold, for each stored point, its position in the
// search frame (u, v, w: the local frame turned and scaled so that the
// search is a sphere) and its local plan position (x, y), the 4-byte values
// written to the work file. The search box is the window in the search frame
// over which composites are selected and the grid is laid; it shrinks to the
// stored points before the grid is built.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geom/rotation.hpp"
#include "presort/context.hpp"

namespace confcode {

// Most points a run holds in memory.
inline constexpr std::int32_t kMaxPoints = 5'000'000;
inline constexpr float kHuge = 3.4028235e38f;

// The search box: the model box (local frame, lo and hi corners) turned by
// M, its eight corners' extent widened by the range and the margin.
presort::Window search_box(const geom::Mat3& M, const std::array<float, 3>& lo, const std::array<float, 3>& hi,
                           float range, float margin);

class PointTable {
public:
    explicit PointTable(std::int32_t capacity = kMaxPoints) : capacity_(capacity) {}

    std::int32_t capacity() const { return capacity_; }
    // Points selected (NPTS), also those beyond the capacity.
    std::int64_t selected() const { return selected_; }
    std::int32_t stored() const { return static_cast<std::int32_t>(u.size()); }

    // Counts one selected point and stores it while there is room.
    void add(float pu, float pv, float pw, float px, float py);
    // Forgets every point.
    void clear();

    // The box cut down to the extent of the stored points.
    presort::Window shrunk(const presort::Window& box) const;
    // Shrinks the box to the stored points and lays the bucket grid over
    // it for the range: CELLCODE, INDEXPTS in key order, SGRID and the
    // points copied into key order.
    void build_grid(const presort::Window& box, float range);

    // Load order: point i at index i-1.
    std::vector<float> u, v, w, x, y;
    // Data minima and maxima of u, v, w.
    std::array<float, 3> lo{kHuge, kHuge, kHuge}, hi{-kHuge, -kHuge, -kHuge};

    presort::Window box;
    presort::BucketGrid grid;
    std::vector<std::int32_t> INDEXPTS, CELLCODE;
    // Key order: position j (0-based) holds point INDEXPTS(j + 1).
    std::vector<float> bu, bv, bw, bx, by;

private:
    std::int32_t capacity_;
    std::int64_t selected_ = 0;
};

}  // namespace confcode
