// The floating-cone engine: a main cone run and up to MAXSCR scour runs
// over the packed money model. Each run computes the column profile of
// every column (the bench down to which mining the column alone pays
// best), then takes apexes from the highest bench down, values the cone
// hanging from each for every apex bench at once, and mines the best cone
// when it pays. The resulting pit is stored as the surface grid of pit
// IPITEN and its pit list entry.
//
// Heights are whole rounding units above the model base; bench b spans the
// heights IZBLK * (b - 1) .. IZBLK * b, bench 1 the lowest.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "pitlimits/levels.hpp"
#include "pitlimits/packed_model.hpp"
#include "pitlimits/params.hpp"
#include "pitlimits/poison.hpp"
#include "pitlimits/slopes.hpp"

namespace pitlimits {

// Bench of a height (a height at a bench top belongs to that bench).
inline std::int32_t bench_of(std::int32_t h, std::int32_t izblk) {
    const std::int32_t n = h + izblk - 1;
    return n >= 0 ? n / izblk : -((-n) / izblk);
}

// The window (rows r1..r2, columns c1..c2, clipped to the grid) of side Q
// (1 west, 2 north, 3 east, 4 south) of ring N around (r0, c0); true when
// the side lies wholly inside the grid, off its border rows and columns.
struct SideWindow {
    std::int32_t r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    bool inside = false;
};
SideWindow SIDELIMITX(std::int32_t N, std::int32_t Q, std::int32_t r0, std::int32_t c0, std::int32_t nrow,
                      std::int32_t ncol);
// An apex bench, not below b, from whose bottom the cone stays above the
// surface over the window.
std::int32_t NEWBOTTOMX(const Surface& topo, const ConeTemplate& cone, std::int32_t b, std::int32_t r0,
                        std::int32_t c0, const SideWindow& w, std::int32_t izblk);

// Apex and bottom height of a mined cone.
struct MinedApex {
    std::int32_t row = 0, col = 0, bottom = 0;
};

class ConeEngine {
public:
    ConeEngine(const ConeParams& p, PackedModel& model, const ExcludedCells& excluded, Surface& topo);

    // Totals over all runs of the call.
    float total_blocks = 0;
    float total_ore = 0;
    std::int32_t total_value = 0;
    std::vector<MinedApex> mined;

    // The highest surface height anywhere, taken anew at the start of a run:
    // a cone is grown until its surface clears it.
    void start_run();
    // The column profile at the start of a run, for the column at (row, col).
    void profile_start(std::int32_t row, std::int32_t col);
    // The next apex: the highest apex bench, then the best score, then the
    // first in row and column order; (0, 0) when there is none. A scan of
    // every cell (ApexQueue gives the same choice without one).
    void NEXTAPEXX(std::int32_t& row, std::int32_t& col) const;
    // Whether the cell may be an apex now, with its bench and score.
    bool candidate(std::int32_t row, std::int32_t col, std::int32_t& level, std::int32_t& score) const;
    // Cells whose column state the last cone() changed.
    const std::vector<std::pair<std::int32_t, std::int32_t>>& changed() const { return changed_; }
    // Values the cone of the apex and mines it when its value is positive;
    // true when a cone was mined.
    bool cone(std::int32_t r0, std::int32_t c0);
    // Bench and figures of the last cone mined.
    std::int32_t mined_bench() const { return mined_bench_; }
    std::int32_t mined_value() const { return mined_value_; }
    float mined_ore() const { return mined_ore_; }

    // Column state by key (tests, the apex choice).
    std::vector<std::uint8_t> USED;
    std::vector<std::int32_t> MAXPRF;
    std::vector<std::int32_t> LEVMAX;

    enum class Adding { Nearest, Truncated };

private:
    // The running profit, ore and best profit of a column profile.
    struct Profile {
        std::int32_t W = 0, B = 0;
        float O = 0;
    };
    Profile profile_top(std::size_t K, const LayerValue& v, Adding how);
    // Benches `from` down to `to`, valued as apex blocks or as slabs.
    template <bool Apex>
    void profile_down(std::size_t K, std::int32_t S, std::int32_t row, std::int32_t col, std::int32_t from,
                      std::int32_t to, Profile f, Adding how);
    // The profile from the column's surface down to bench `lowest`.
    void profile_surface(std::size_t K, std::int32_t row, std::int32_t col, std::int32_t lowest, Adding how);
    void profile_apex(std::int32_t K, std::int32_t S, std::int32_t a, std::int32_t F, std::int32_t r0,
                      std::int32_t c0);
    void profile_cut(std::int32_t row, std::int32_t col);
    // Adds the slabs of the column (row, col) between its surface R and the
    // cone surface h to the benches from b up.
    void value_cell(std::int32_t row, std::int32_t col, std::int32_t h, std::int32_t R, std::int32_t b,
                    std::int32_t Et);
    void add_slab(std::int32_t e, const LayerValue& v);

    const ConeParams& p_;
    PackedModel& model_;
    const ExcludedCells& excluded_;
    Surface& topo_;
    ConeTemplate cone_;
    float CUT_;
    std::vector<std::int32_t> CONE_VALUE;
    std::vector<float> CONE_ORE;
    // Whether the cone from bottom Z, wholly above the surface on ring N,
    // stands above every surface height beyond it.
    bool clears(std::int32_t Z, std::int32_t N) const { return Z + cone_.floor_beyond(N + 1) >= top_max_; }

    std::vector<std::pair<std::int32_t, std::int32_t>> changed_;
    std::int32_t top_max_ = 0;
    std::int32_t mined_bench_ = 0, mined_value_ = 0;
    float mined_ore_ = 0;
};

// The engine's runs, report lines and progress, then the surface grid of
// pit IPITEN and, once it is in place, its pit list entry. False when the
// user cancelled (nothing stored).
// `mined` (when given) receives every mined cone's apex.
bool APXSCX(const ConeParams& p, ConeReport& report, PackedModel& model, const ExcludedCells& excluded,
            Surface& topo, std::vector<MinedApex>* mined = nullptr);

}  // namespace pitlimits
