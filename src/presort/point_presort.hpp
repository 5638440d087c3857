// The point presort for cross-validation: the loader of the drill-hole
// points, their store with the bucket grid of the block presort, and the
// nearest and sector searches around one data point.
//
// Unlike the block presort every point is in turn a target: the searches
// take the target's own position, leave out every point at that position
// (the target itself among them) and, on request, the target's own drill
// hole, and test each candidate's rock code and hole class as sources.
// Coordinates are search-frame coordinates (project-local coordinates turned
// and scaled by the search matrix). All arithmetic is in 4-byte reals;
// distances are compared as squares.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "geom/rotation.hpp"
#include "presort/context.hpp"
#include "presort/search.hpp"

namespace presort {

inline constexpr int kPointClasses = 30;
// Points one sector of the point sector search holds.
inline constexpr int kPointSectorDepth = 8;

// The loaded points: the block presort's context (positions, values, holes,
// the bucket grid and the hole tables) and, beside it, what the point
// searches test of every point, in load order and in bucket order.
class PointStore {
public:
    PointStore(std::int32_t max_points, std::int32_t max_hole);

    Context ctx;
    std::vector<float> rock;                 // rock code as loaded
    std::vector<std::int16_t> hole_class;    // 0 when outside 1..30
    std::vector<std::uint8_t> above;         // 1: loaded above the window's top

    // Bucket order (position j at index j), filled by build_grid.
    std::vector<float> brock;
    std::vector<std::int16_t> bclass;
    std::vector<std::uint8_t> babove;

    std::int32_t stored() const { return ctx.stored(); }
    void add(const Point& p, float rock_code, std::int16_t cls, bool above_window);
    // The bucket grid over ctx.window (the grid extents, kept as set).
    void build_grid(float range);

    // Work tables of the sector search: per sector the squared distances
    // and bucket positions of the held points, nearest first.
    std::array<std::array<float, kPointSectorDepth>, kSectors> SARRAY{};
    std::array<std::array<std::int32_t, kPointSectorDepth>, kSectors> IARRAY{};
    std::array<int, kSectors> NPTSECT{};
    // Nearest search: kept distances and bucket positions.
    std::array<float, kNearMax> NSARRAY{};
    std::array<std::int32_t, kNearMax> NIARRAY{};
    std::array<std::int32_t, kSectors * kPointSectorDepth + kNearMax> IWRIT{};
};

// What the loader reads of the answers and the project.
struct PointLoadInput {
    int point_channel = 7, hole_channel = 13;  // open for writing
    int ITSORT = 4;                            // 1 samples, 4 composites
    int nlabels = 1;
    geom::Mat3 FROT{1, 0, 0, 0, 1, 0, 0, 0, 1};
    int EXTEND = 0;
    int INPUTLABEL = 1;
    int ROCKLABEL = 0;
    int UKRIGE = 0, NUMUKLAB = 0, UKLABNUM = 0;
    int NCODE = 0, MCODE = 0;
    std::span<const std::int32_t> ICODE, JCODE;
    int INUSECLASS = 0, MODUSECLASS = 0;
    std::span<const std::int32_t> INDHCLASS, MODDHCLASS;  // 30 flags each
    std::int32_t hole_count = 0;
    double origin_east = 0, origin_north = 0, origin_elev = 0;
    float rotation = 0;
    Window model;    // project-local, bounds inclusive
    Window extents;  // search frame, bounds inclusive
};

struct PointLoadResult {
    std::int64_t count = 0;  // accepted points (also beyond the store)
    bool failed = false;     // missing database or no point
};

// PREP3D_NBP: loads every interval that can be a target or a source, writes
// its point and hole records and stores it (up to the store's limit).
PointLoadResult PREP3D_NBP(PointStore& store, const PointLoadInput& in);

// The source tests of the searches.
struct PointSearchSettings {
    int NCODE = 0;
    std::array<float, 100> ICODE{};  // as 4-byte reals
    int INUSECLASS = 0;
    std::array<std::int32_t, kPointClasses> INDHCLASS{};
    int HICUTRANGE = 0;
    float HICUT = 0;
    std::array<float, 3> HIRANGE{0, 0, 0};
    int ABOVE = 0;
    int MAXPTHOLE = 99;
};

// One target.
struct PointQuery {
    float x = 0, y = 0, z = 0, u = 0;
    std::int32_t hole = 0;
    int ISECTPT = 1;
    float RANGE = 0, RANMIN = 0, UKSLIM = 0;
    int UKRIGE = 0, UKON = 1;  // the U.K. window applies when UKRIGE == UKON
    int NOSAMEDH = 0;
};

// The searches append the target's entry to `out`; false (after the error
// box) when the run must end.
bool CLOSE_NBP(PointStore& store, const PointSearchSettings& s, const PointQuery& q, EntrySink& out);
bool SECT3_NBP(PointStore& store, const PointSearchSettings& s, const PointQuery& q, EntrySink& out);

}  // namespace presort
