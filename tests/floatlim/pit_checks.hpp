// Checks of a written pit against its inputs, independent of the engine:
// the money of the mined material summed in double precision from the
// original money grids, and the slopes of the surface against the cone of
// every mined apex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <algorithm>
#include <cmath>

#include "fortio/text.hpp"
#include "pitlimits/engine.hpp"
#include "pitlimits/slopes.hpp"
#include "store/modelfile.hpp"
#include "support/model_builder.hpp"

namespace floatlimtest {

// One slope of 45 degrees all round.
inline const pitlimits::SlopeTable kFortyFive =
    pitlimits::build_slope_table(std::vector<float>{0}, std::vector<float>{45}, pitlimits::kSlopeDegrees, 0);

// A seam model in memory: heights of the layer tops (layer 1 the topmost,
// the last layer down to 0) and the money of a full block of each layer.
struct SeamModel {
    int ncol = 0, nrow = 0, nseam = 0;
    float bench = 10;  // level height, in the rounding unit 1
    std::vector<std::vector<float>> top, money;  // [seam][cell]
    static SeamModel read(int ncol, int nrow, int nseam, float bench, int label) {
        SeamModel m{ncol, nrow, nseam, bench, {}, {}};
        for (int s = 1; s <= nseam; ++s) {
            const std::string grid = s == 1 ? std::string("T200") : std::string(fortio::rtrim(store::DBNAME(13, 0, 0, s)));
            m.top.push_back(support::read_model(grid, ncol));
            m.money.push_back(support::read_model(std::string(fortio::rtrim(store::DBNAME(15, 1, label, s))), ncol));
        }
        return m;
    }
    // Money of one packed unit for these grids, from their smallest and
    // largest value.
    double unit() const {
        float lo = 0, hi = 0;
        for (const auto& grid : money)
            for (float v : grid) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        return (std::max(-static_cast<double>(lo), static_cast<double>(hi)) + 1.0) / 32760.0;
    }
    // Money between the heights lo and hi of a column, by the blocks'
    // share of each layer.
    double value(int r, int c, double lo, double hi) const {
        const auto k = static_cast<std::size_t>((r - 1) * ncol + (c - 1));
        double v = 0;
        for (int s = 0; s < nseam; ++s) {
            const double up = top[static_cast<std::size_t>(s)][k];
            const double down = s + 1 < nseam ? top[static_cast<std::size_t>(s) + 1][k] : 0.0;
            const double overlap = std::min(hi, up) - std::max(lo, down);
            if (overlap > 0) v += overlap / bench * money[static_cast<std::size_t>(s)][k];
        }
        return v;
    }
};

// Money of everything between the starting and the final surface.
inline double mined_value(const SeamModel& m, const std::vector<float>& start, const std::vector<float>& end) {
    double v = 0;
    for (int r = 1; r <= m.nrow; ++r)
        for (int c = 1; c <= m.ncol; ++c) {
            const auto k = static_cast<std::size_t>((r - 1) * m.ncol + (c - 1));
            if (end[k] < start[k]) v += m.value(r, c, end[k], start[k]);
        }
    return v;
}

// How far the total a run reports may lie from the money of what it mined,
// in packed units of `unit`: every packed block value is off by up to half
// a unit, every slab added to a bench entry loses up to a unit by
// truncation (a slab per block mined, and in every cut cell up to one more
// per layer where slabs straddle the layers), and every apex block is
// rounded by up to half a unit.
inline double packing_tolerance(double unit, double blocks, int cut_cells, int nseam, std::size_t cones) {
    return unit * (1.5 * blocks + cut_cells * (nseam + 1) + 0.5 * static_cast<double>(cones));
}

// Cells standing above the cone of a mined apex (row, column, apex bottom
// in rounding units), for a surface in rounding units.
inline int slope_violations(const std::vector<float>& surface, int ncol, int nrow, const pitlimits::ConeTemplate& cone,
                            const std::vector<pitlimits::MinedApex>& apexes) {
    int bad = 0;
    for (const auto& a : apexes)
        for (int r = 1; r <= nrow; ++r)
            for (int c = 1; c <= ncol; ++c) {
                if (std::abs(r - a.row) > pitlimits::kConeRadius || std::abs(c - a.col) > pitlimits::kConeRadius) continue;
                const float h = surface[static_cast<std::size_t>((r - 1) * ncol + (c - 1))];
                if (h > static_cast<float>(a.bottom + cone(r - a.row, c - a.col))) ++bad;
            }
    return bad;
}

}  // namespace floatlimtest
