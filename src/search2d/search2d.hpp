// The two-dimensional neighbour search of the surface presorts: for one grid
// node, the nearby points in plan, written to the sort stream.
//
//   WINSRCH   moves a window [ILO, IHI] over a list of point numbers sorted
//             by one coordinate so that it holds exactly the points with
//             value - range <= V <= value + range (both ends only move on);
//   CLOSE     the nearest N points (N <= 64) of a candidate window;
//   SECT2     the nearest N points (N <= 6) in each of eight 45-degree
//             sectors clockwise from +y, the node itself in sector 6;
//   SRCHBOX   the half-extents of the box holding the search ellipse.
//
// A candidate j at offset (dx, dy) = (X(j) - x, Y(j) - y), turned by the
// anisotropy matrix M when the rotation flag is 1, is a neighbour when
// dx^2 + dy^2 <= RANGE^2 (4-byte arithmetic in that order). Lists are kept
// by squared distance; a new point goes behind equal ones, so earlier
// candidates win ties. A node's entry is the count k and then the k point
// numbers (sector by sector for SECT2, nearest first).
//
// Candidates are passed as parallel arrays by window position: their x, y
// and point number (the caller copies a row's candidates in x order once,
// so that the node searches read contiguous memory).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "geom/rotation.hpp"
#include "store/sortstream.hpp"

namespace search2d {

// The empty-slot distance, 2^60.
inline constexpr float kEmptySlot = 1.152921504606846976e18f;
inline constexpr std::int32_t kMaxNearest = 64;
inline constexpr std::int32_t kMaxPerSector = 6;
inline constexpr int kSectors = 8;

// Positions ILO..IHI (1-based) of a candidate window.
struct Candidates {
    std::span<const float> x, y;          // by window position
    std::span<const std::int32_t> point;  // point numbers by window position
};

// The search settings of a run.
struct Search {
    float RANGE = 0;
    geom::Mat3 M{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::int32_t rotate = 0;  // 1: offsets through M
};

// The sector (1..8) of an offset.
int sector_of(float dx, float dy);

// Work arrays of the searches, reused from node to node.
class NodeSearch {
public:
    // Writes the node's entry; true when no point entered the lists.
    bool CLOSE(float x, float y, std::int32_t N, std::int32_t ILO, std::int32_t IHI, const Search& s,
               const Candidates& c, store::SortStream& out);
    bool SECT2(float x, float y, std::int32_t N, std::int32_t ILO, std::int32_t IHI, const Search& s,
               const Candidates& c, store::SortStream& out);

private:
    // Inserts (d2, j) into the n-slot list at `d`, `id`.
    static void insert(float* d, std::int32_t* id, std::int32_t n, float d2, std::int32_t j);
    bool write(const std::int32_t* ids, std::int32_t n, store::SortStream& out);

    std::array<float, kSectors * kMaxPerSector> sdist_{};
    std::array<std::int32_t, kSectors * kMaxPerSector> sid_{};
    std::array<float, kMaxNearest> ndist_{};
    std::array<std::int32_t, kMaxNearest> nid_{};
};

// V is indexed by point number (V[p - 1]); IDX holds point numbers in
// ascending order of V at positions 1..n.
void WINSRCH(std::span<const float> V, float value, std::int32_t& ILO, std::int32_t& IHI, std::int32_t n, float range,
             std::span<const std::int32_t> IDX);
// The same over values already in ascending order by position (V[pos - 1]),
// such as a row's candidates copied in x order.
void WINSRCH(std::span<const float> sorted, float value, std::int32_t& ILO, std::int32_t& IHI, std::int32_t n,
             float range);

// Half-extents along x, y and z of the search area of the inverse
// anisotropy matrix MINV and RANGE: HX and HY bound the plan ellipse that
// the offsets (dx, dy, 0) within RANGE form, HZ the vertical extent of the
// ellipsoid. Exact, rounded up to the next 4-byte real.
void SRCHBOX(float& HX, float& HY, float& HZ, const geom::Mat3& MINV, float RANGE);

void FILLINT(std::int32_t n, std::int32_t value, std::span<std::int32_t> array);
void FILLREAL(std::int32_t n, float value, std::span<float> array);

}  // namespace search2d
