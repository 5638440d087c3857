/*
 * Turns azimuth and slope pairs into a closed table, then into a grid of cone heights round an
 * apex. build_slope_table turns, sorts and closes the pairs; the ConeTemplate constructor takes
 * each cell's offset through AZTANX and SLOPEX and divides its distance by the slope found. From
 * the heights it derives the ring minimums that floor_beyond returns.
 */
#include "pitlimits/slopes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace pitlimits {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

}  // namespace

SlopeTable build_slope_table(std::span<const float> azimuths, std::span<const float> slopes, std::int32_t mode,
                             float rotation) {
    const std::size_t n = std::min(azimuths.size(), slopes.size());
    std::vector<float> az(azimuths.begin(), azimuths.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<float> sl(slopes.begin(), slopes.begin() + static_cast<std::ptrdiff_t>(n));
    // A single pair gives the same slope in every direction, so turning it would change nothing.
    if (n > 1) {
        for (float& a : az) {
            // Azimuth 10 with rotation 30 gives -20, then 340. Only one full turn is corrected, so
            // the difference must lie between -360 and 720.
            a -= rotation;
            if (a >= 360.0f) a -= 360.0f;
            else if (a < 0.0f) a += 360.0f;
        }
        // Neighbour swaps until a pass swaps nothing: equal azimuths keep
        // their order.
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (std::size_t i = 0; i + 1 < n; ++i)
                if (az[i] > az[i + 1]) {
                    std::swap(az[i], az[i + 1]);
                    std::swap(sl[i], sl[i + 1]);
                    swapped = true;
                }
        }
    }
    SlopeTable t;
    if (n == 0) return t;
    if (az.front() != 0.0f) {
        // The last azimuth is moved one turn back so that 0 lies between it and the first. With
        // 350 (slope 50) and 30 (slope 40), last is -10, f is 10 / 40 and the slope at 0 is 47.5.
        const float last = az.back() - 360.0f;
        const float f = std::fabs(last) / (az.front() - last);
        t.DIR.push_back(0.0f);
        t.SLP.push_back(sl.back() + f * (sl.front() - sl.back()));
    }
    t.DIR.insert(t.DIR.end(), az.begin(), az.end());
    t.SLP.insert(t.SLP.end(), sl.begin(), sl.end());
    if (t.DIR.back() != 360.0f) {
        t.DIR.push_back(360.0f);
        // Repeating the slope of 0 makes the table meet itself where the circle closes.
        t.SLP.push_back(t.SLP.front());
    }
    if (mode == kSlopeDegrees)
        for (float& s : t.SLP) s = std::tan((90.0f - s) / kDegreesPerRadian);
    return t;
}

float AZTANX(float dx, float dy) {
    if (dx == 0.0f && dy == 0.0f) return 0.0f;
    // With dx as the first argument, 0 points along increasing rows and 90 along increasing
    // columns.
    float a = std::atan2(dx, dy) * kDegreesPerRadian;
    if (a < 0.0f) a += 360.0f;
    return a;
}

float SLOPEX(const SlopeTable& t, float azimuth) {
    for (int i = 0; i + 1 < t.NAZTAB(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (azimuth <= t.DIR[k + 1]) {
            // Equal neighbouring azimuths would otherwise divide by zero.
            if (t.DIR[k + 1] == t.DIR[k]) return t.SLP[k];
            return t.SLP[k] + (azimuth - t.DIR[k]) / (t.DIR[k + 1] - t.DIR[k]) * (t.SLP[k + 1] - t.SLP[k]);
        }
    }
    return 1.0f;
}

ConeTemplate::ConeTemplate(float xblk, float yblk, float botrdr, const SlopeTable& t)
    : depth_(static_cast<std::size_t>(kSide) * kSide) {
    for (int i = -kConeRadius; i <= kConeRadius; ++i)
        for (int j = -kConeRadius; j <= kConeRadius; ++j) {
            const float dx = static_cast<float>(j) * xblk;
            const float dy = static_cast<float>(i) * yblk;
            const float azimuth = AZTANX(dx, dy);
            float d = std::sqrt(dx * dx + dy * dy) - botrdr;
            if (d < 0.0f) d = 0.0f;
            const float s = SLOPEX(t, azimuth);
            const float v = std::round(d / s);
            // Limited while still a float, so a large quotient overflows neither the cast nor the
            // 16-bit cell.
            const std::int32_t depth = v >= static_cast<float>(kMaxConeDepth) ? kMaxConeDepth
                                                                               : static_cast<std::int32_t>(v);
            depth_[static_cast<std::size_t>((i + kConeRadius) * kSide + (j + kConeRadius))] =
                static_cast<std::int16_t>(depth);
        }
    floor_.assign(kConeRadius + 1, kMaxConeDepth);
    for (int i = -kConeRadius; i <= kConeRadius; ++i)
        for (int j = -kConeRadius; j <= kConeRadius; ++j) {
            // Rings are square: a cell belongs to the larger of its row and column distances.
            auto& f = floor_[static_cast<std::size_t>(std::max(std::abs(i), std::abs(j)))];
            f = std::min(f, (*this)(i, j));
        }
    // Running inward carries each outer minimum along: ring values 5, 3, 7 become 3, 3, 7.
    for (int n = kConeRadius - 1; n >= 0; --n)
        floor_[static_cast<std::size_t>(n)] = std::min(floor_[static_cast<std::size_t>(n)], floor_[static_cast<std::size_t>(n) + 1]);
}

}  // namespace pitlimits
