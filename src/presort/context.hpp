// The presort's working state: the loaded points, the bucket grid over the
// search window, the per-hole tables and the work tables of the sector and
// nearest searches. One Context serves one run; every table is sized once and
// reused for every block, so the searches allocate nothing.
//
// Coordinates are search-frame coordinates: the grid frame turned and scaled
// by the search matrix (or the grid frame itself when every block brings its
// own matrix, "on the fly").
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "geom/rotation.hpp"
#include "platform/zeroed.hpp"

namespace presort {

// Largest number of points a presort keeps in memory.
inline constexpr std::int32_t kMaxPoints = 5'000'000;
// Cells per axis of the bucket grid.
inline constexpr int kCells = 40;
// The largest 4-byte real: "no distance yet" and the empty running minimum.
inline constexpr float kHuge = 3.4028235e38f;
// Exact 4-byte missing value of data and model files.
inline constexpr float kMissing = -999.99f;

// Sector lists of the sector search: six sectors of up to 100 entries.
inline constexpr int kSectors = 6;
inline constexpr int kSectorDepth = 100;
// Longest list of the nearest search.
inline constexpr int kNearMax = 64;

// Minimum and maximum X, Y, Z over which points are loaded and the bucket
// grid is laid (index 0 X, 1 Y, 2 Z).
struct Window {
    std::array<float, 3> lo{kHuge, kHuge, kHuge};
    std::array<float, 3> hi{-kHuge, -kHuge, -kHuge};
};

// Settings the searches read besides their per-block arguments.
struct SearchSettings {
    int DOONTHEFLY = 0;                        // 1: offsets turned by MYROT per block
    geom::Mat3 MYROT{1, 0, 0, 0, 1, 0, 0, 0, 1};  // the block's matrix (on the fly)
    int HICUTRANGE = 0;                        // 1: shorter ranges for high (or low) grades
    float HICUT = 0;
    std::array<float, 3> HIRANGE{0, 0, 0};
    int ABOVE = 0;                             // 0: grades >= HICUT, 1: grades <= HICUT
    int MAXPTHOLE = 99;                        // most points from one drill hole
    int seam = 0;                              // 1 in a seam project
};

// The bucket grid: cell sizes and counts per axis and SGRID, the count and
// first position (1-based, in key order) of every cell, and which cells of
// each column hold points (and points with non-numeric coordinates).
struct BucketGrid {
    std::array<float, 3> size{0, 0, 0};
    std::array<int, 3> count{0, 0, 0};
    // SGRID(item, cx, cy, cz), item fastest, all indexes 1-based. Its
    // memory comes zeroed from the system, so that the first build of the
    // grid touches only the cells it fills; `zero` says that no build has
    // written to it yet.
    platform::ZeroedVector<std::int32_t> SGRID = platform::ZeroedVector<std::int32_t>(2 * kCells * kCells * kCells);
    bool zero = true;

    static constexpr std::size_t slot(int item, int cx, int cy, int cz) {
        return static_cast<std::size_t>((item - 1) + 2 * ((cx - 1) + kCells * ((cy - 1) + kCells * (cz - 1))));
    }
    // Per column (cx, cy) of cells, bit cz-1 set when cell (cx, cy, cz)
    // holds points.
    std::vector<std::uint64_t> filled = std::vector<std::uint64_t>(kCells * kCells, 0);
    // The same for the cells holding a point with a coordinate that is not a
    // number: such a point has no distance to compare, so no bound on the
    // distances of its cell holds for it.
    std::vector<std::uint64_t> non_numeric = std::vector<std::uint64_t>(kCells * kCells, 0);
    static constexpr std::size_t column(int cx, int cy) {
        return static_cast<std::size_t>((cx - 1) + kCells * (cy - 1));
    }

    std::int32_t cell_count(int cx, int cy, int cz) const { return SGRID[slot(1, cx, cy, cz)]; }
    std::int32_t cell_first(int cx, int cy, int cz) const { return SGRID[slot(2, cx, cy, cz)]; }
};

// A point as the loader stores it.
struct Point {
    float x, y, z;    // search frame
    float u;          // external value (0 without one)
    float v;          // grade
    std::int32_t hole;
    float file_z;     // grid-frame Z as written to the point file
};

// The settings and work tables of one searching thread: the hole tables,
// zero between searches, and the lists of the sector and nearest searches.
// Sized once and reused for every block.
struct SearchWork {
    explicit SearchWork(std::int32_t max_hole = 0);
    // Makes hole numbers 1..max_hole valid for the hole tables.
    void reserve_holes(std::int32_t max_hole);

    SearchSettings settings;
    // The nearest search passes over cells that cannot improve its list and
    // keeps the hole of every entry beside it; false gives the written-out
    // form (every cell visited, holes looked up, the list scanned and
    // shifted entry by entry), only to check the fast form against.
    bool fast_nearest = true;

    // ---- hole tables (index = hole number), zero between searches --------
    std::vector<std::int32_t> HOLEPTS;
    std::vector<float> HOLEDIST;

    // ---- work tables of the searches --------------------------------------
    std::vector<std::int32_t> IWRIT;       // point numbers of the block's entry
    std::int32_t nwrit = 0;
    std::span<const std::int32_t> written() const { return {IWRIT.data(), static_cast<std::size_t>(nwrit)}; }

    // Sector search: per sector distance, bucket position (0-based) and
    // usable flag of each entry.
    std::array<std::array<float, kSectorDepth>, kSectors> SARRAY{};
    std::array<std::array<std::int32_t, kSectorDepth>, kSectors> IARRAY{};
    std::array<std::array<bool, kSectorDepth>, kSectors> UARRAY{};
    std::array<int, kSectors> NPTSECT{};
    std::vector<std::int32_t> HOLELIST;    // distinct holes entered in the call
    std::vector<std::uint32_t> hole_stamp; // call stamp: hole already in HOLELIST
    std::uint32_t stamp = 0;
    // Per-hole limit: the entries of the holes over the limit, hole by hole
    // (each hole's entries in sector and list order).
    std::vector<float> MYDIST;
    std::vector<std::int32_t> MYSECT, MYSECTPT, MYINDEX;
    std::vector<std::int32_t> hole_slot;   // 1-based slot of a hole over the limit, 0 otherwise
    std::vector<std::int32_t> slot_hole, slot_count, slot_first;

    // Nearest search: kept distances and bucket positions (0-based); the
    // fast form keeps the hole of each entry beside its bucket position.
    std::array<float, kNearMax> NSARRAY{};
    std::array<std::int32_t, kNearMax> NIARRAY{};
    struct NearEntry {
        std::int32_t at;    // bucket position
        std::int32_t hole;
    };
    std::array<NearEntry, kNearMax> near{};
    // Calls left before the nearest search again tries to rank all the
    // candidates of a call at once (after a call with too many or with
    // equal distances).
    int pooled_rest = 0;
};

// The points and the grid, shared by every thread that searches, and the
// Context's own SearchWork for searches on one thread.
class Context : public SearchWork {
public:
    // Room for `max_points` stored points (the run's limit) and hole numbers
    // 1..max_hole.
    explicit Context(std::int32_t max_points = kMaxPoints, std::int32_t max_hole = 0);

    Window window;
    BucketGrid grid;

    // ---- points, in load order (point n at index n-1) --------------------
    std::int32_t max_points() const { return max_points_; }
    std::int32_t stored() const { return static_cast<std::int32_t>(px_.size()); }
    // Stores point number stored()+1 and sets INDEXPTS for it. The caller
    // keeps to max_points().
    void add_point(const Point& p);
    // Drops every stored point (and the grid built on them).
    void clear_points();
    Point point(std::int32_t n) const;  // n 1-based

    // INDEXPTS(j) and CELLCODE(j), j 1-based at index j-1.
    std::vector<std::int32_t> INDEXPTS;
    std::vector<std::int32_t> CELLCODE;

    // ---- bucket order: copies of the points in key order -----------------
    // Filled by the grid build; position j (1-based) at index j-1 holds the
    // point INDEXPTS(j).
    std::vector<float> bx, by, bz, bu, bv, bfz;
    std::vector<std::int32_t> bhole, bnum;

private:
    std::int32_t max_points_;
    std::vector<float> px_, py_, pz_, pu_, pv_, pfz_;
    std::vector<std::int32_t> phole_;
    friend void build_grid(Context& ctx, float range);
};

}  // namespace presort
