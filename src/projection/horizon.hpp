// Floating-horizon hidden-line removal and the writer of a projected line.
//
// The lines of a pass come from the one nearest the eye to the farthest, each
// with its points ordered by ascending page x. The horizon is the upper
// outline of everything drawn so far in the pass: a point of a new line on
// or below it is hidden, and the horizon then becomes the upper outline of
// itself and the line. Both are polylines; between their points heights are
// interpolated linearly (LINTRP) and no intersection points are added.
//
// A line is XT, YT (page coordinates) and IT (pens, 0 = invisible) of NT
// points; a point without value carries the low y kLowMarker so that it
// hides nothing. The horizon lives in two fixed buffers that alternate: the
// current one (KH, 1 or 2; 0 = empty) and the one the next horizon is merged
// into; nothing is allocated per line.
//
//   projection::Horizon h;          // one per pass: h.clear() between passes
//   for (each line) {
//       if (!h.HIDDEN(xt, yt, it, nt)) stop;   // overflow shown
//       projection::PLTLIN(plot, 4, xt, yt, it, nt);
//   }
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "plot/plot.hpp"

namespace projection {

// Points a horizon may hold.
inline constexpr int kHorizonLimit = 12000;
inline constexpr std::string_view kTooManyHorizonPoints = "ERROR: Too many Horizon Points";
// y of a point without value: -2^60.
inline constexpr float kLowMarker = -1.1529215e18f;

// y of the line through (x1, y1) and (x2, y2) at x: y1 + (x - x1) / (x2 - x1)
// x (y2 - y1), in that order; not a number when x1 = x2 = x.
inline float LINTRP(float x1, float y1, float x2, float y2, float x) {
    return y1 + (x - x1) / (x2 - x1) * (y2 - y1);
}

// Clears flags[j] of the points (x[j], y[j]), j < n, that lie on or below the
// reference polyline (xr, yr) of m points; both ascend in x. Points left of
// the reference's first point or right of its last keep their flags, and
// so does every point where the reference segment is vertical. One forward
// scan: the reference segment carries over from one point to the next.
void TESTTOP(std::span<const float> x, std::span<const float> y, std::span<std::int16_t> flags, int n,
             std::span<const float> xr, std::span<const float> yr, int m);

class Horizon {
public:
    explicit Horizon(int limit = kHorizonLimit);

    // Empties the horizon (start of a pass).
    void clear() {
        kh_ = 0;
        nh_ = 0;
    }

    // One step for the line (xt, yt, it) of nt points. The first line of a
    // pass keeps its pens and becomes the horizon with all its points; a
    // later line loses the pens of its points on or below the horizon, and
    // the horizon becomes the merge of the line's visible points with its
    // own points above the line, plus whole the tail of whichever reaches
    // further right. False when the horizon would exceed its limit: the
    // error box has been shown once and the horizon is left as it was.
    [[nodiscard]] bool HIDDEN(std::span<const float> xt, std::span<const float> yt, std::span<std::int16_t> it,
                              int nt);

    int KH() const { return kh_; }
    int NH() const { return nh_; }
    int limit() const { return limit_; }
    // The current horizon's points.
    std::span<const float> XH() const { return buffer_x(kh_).first(static_cast<std::size_t>(nh_)); }
    std::span<const float> YH() const { return buffer_y(kh_).first(static_cast<std::size_t>(nh_)); }

private:
    std::span<float> buffer_x(int b) { return {xh_.data() + offset(b), static_cast<std::size_t>(limit_)}; }
    std::span<float> buffer_y(int b) { return {yh_.data() + offset(b), static_cast<std::size_t>(limit_)}; }
    std::span<const float> buffer_x(int b) const { return {xh_.data() + offset(b), static_cast<std::size_t>(limit_)}; }
    std::span<const float> buffer_y(int b) const { return {yh_.data() + offset(b), static_cast<std::size_t>(limit_)}; }
    std::size_t offset(int b) const { return b == 2 ? static_cast<std::size_t>(limit_) : 0; }

    // Appends a point to buffer b holding `count` points; false (with the
    // error box) when it is full.
    bool ADDH(float x, float y, int b, int& count);
    // Merges the line's visible and the horizon's kept points, by ascending
    // x, into buffer `to`; false on overflow.
    bool COMBO(std::span<const float> xt, std::span<const float> yt, std::span<const std::int16_t> it, int nt,
               int to, int& count);

    int limit_;
    int kh_ = 0, nh_ = 0;
    std::vector<float> xh_, yh_;   // two buffers of limit_ points each
    std::vector<std::int16_t> ih_;  // keep flags of the current horizon's points
};

// Writes the n points of a line to the plot file on `channel`: the pen
// before a point whose pen differs from the last one written, a pen-up move
// to the first visible point after an invisible one, and a segment between
// two consecutive visible points in the pen of the point where it ends. A
// point with pen 0, or one whose projection is not finite, is invisible:
// nothing is written for it.
void PLTLIN(plot::Plot& plot, int channel, std::span<const float> xt, std::span<const float> yt,
            std::span<const std::int16_t> it, int n);

}  // namespace projection
