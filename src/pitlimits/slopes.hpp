// Pit slopes by azimuth and the cone template built from them.
//
// The slope table holds azimuths in degrees (ascending, 0 first and 360
// last) with the pit slope of each as horizontal run per unit rise; a slope
// between two entries is interpolated linearly. The template holds, for
// every cell up to kConeRadius rows and columns from an apex, the height of
// the cone surface above the apex bottom in rounding units.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pitlimits {

// Slopes given as face angles in degrees, or as run per rise.
constexpr std::int32_t kSlopeDegrees = 1;
constexpr std::int32_t kSlopeRunRise = 2;
// Azimuth/slope pairs of an answer set.
constexpr int kMaxPairs = 21;

struct SlopeTable {
    std::vector<float> DIR;  // azimuths, degrees
    std::vector<float> SLP;  // run per rise
    int NAZTAB() const { return static_cast<int>(DIR.size()); }
};

// The table of the n pairs (1..kMaxPairs): turned by the project rotation
// and sorted (more than one pair), azimuth 0 interpolated between the last
// and the first pair unless present, 360 appended unless present, degrees
// (mode kSlopeDegrees) turned into run per rise. Up to n + 2 entries.
SlopeTable build_slope_table(std::span<const float> azimuths, std::span<const float> slopes, std::int32_t mode,
                             float rotation);

// Azimuth of the offset (dx toward increasing columns, dy toward increasing
// rows), 0 <= a < 360; 0 for (0, 0).
float AZTANX(float dx, float dy);
// Slope (run per rise) of an azimuth by the table; 1.0 outside it.
float SLOPEX(const SlopeTable& t, float azimuth);

// Cells of the template on each side of the apex.
constexpr int kConeRadius = 520;
// The deepest template entry.
constexpr std::int32_t kMaxConeDepth = 16383;

class ConeTemplate {
public:
    // Heights of the cone surface for blocks of xblk by yblk rounding units,
    // a flat bottom of radius botrdr units, and the slopes of the table.
    ConeTemplate(float xblk, float yblk, float botrdr, const SlopeTable& t);
    // Cell i rows and j columns from the apex (|i|, |j| <= kConeRadius).
    std::int32_t operator()(int i, int j) const {
        return depth_[static_cast<std::size_t>((i + kConeRadius) * kSide + (j + kConeRadius))];
    }
    // The lowest depth of every cell n or more rings from the apex
    // (kMaxConeDepth beyond the template).
    std::int32_t floor_beyond(int n) const {
        return n > kConeRadius ? kMaxConeDepth : floor_[static_cast<std::size_t>(n)];
    }

private:
    static constexpr int kSide = 2 * kConeRadius + 1;
    std::vector<std::int16_t> depth_;
    std::vector<std::int32_t> floor_;
};

}  // namespace pitlimits
