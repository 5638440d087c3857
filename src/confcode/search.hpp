// The nearest-point search around one block and its confidence code.
//
//   confcode::Searcher s(points);          // one per thread
//   int code = 0;
//   s.CLOSE_PC(centre, NMAX, range, limits, code);
//
// The search visits the grid cells its sphere can reach (Y cells outermost,
// then X, then Z) and keeps the NMAX nearest points, nearest first; a point
// at exactly the range is kept, a point as far as the last entry of a full
// list is not, and a new point goes ahead of kept points at an equal
// distance. Cells that cannot hold a point nearer than the range (or, with
// a full list, nearer than its last entry) are passed over, which changes
// nothing that is kept. The class rules then look at the kept points' plan
// offsets from the block centre, taken in the local frame.
#pragma once

#include <array>
#include <cstdint>

#include "confcode/points.hpp"
#include "confcode/rules.hpp"
#include "presort/grid.hpp"

namespace confcode {

// A block centre: (X, Y, Z) in the search frame, (lx, ly) the same centre
// in the local frame before the search matrix.
struct Centre {
    float X = 0, Y = 0, Z = 0;
    float lx = 0, ly = 0;
};

class Searcher {
public:
    explicit Searcher(const PointTable& points) : pts_(points) {}

    // The search and the rules for one block; `code` (0 from the caller)
    // becomes 1, 2 or 3, or stays. NMAX is taken as 1..64.
    void CLOSE_PC(const Centre& c, int NMAX, float range, const Limits& lim, int& code);
    // The search alone: fills the kept list.
    void search(float X, float Y, float Z, int NMAX, float range);

    // Use the rules as stated (every triple through INLIMIT) instead of
    // the shared-distance form; the codes are the same.
    bool literal_rules = false;

    // The kept list of the last search: squared distances ascending and
    // point numbers, NFOUND entries.
    int NFOUND = 0;
    std::array<float, kMaxKept> SARRAY{};
    std::array<std::int32_t, kMaxKept> IARRAY{};
    // Plan offsets of the kept points from the centre, in list order.
    std::array<float, kMaxKept> XC{}, YC{};

private:
    const PointTable& pts_;
    std::array<std::int32_t, kMaxKept> pos_{};  // bucket positions of the kept points
    presort::CellGaps gap2_{};  // squared gaps to each cell's slab, per axis
    Rules rules_;
};

}  // namespace confcode
