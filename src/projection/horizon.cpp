/*
 * Hides the points of each new line that fall on or under the outline drawn before it, then sends
 * what is left to the plot. HIDDEN tests line and horizon against each other with TESTTOP, once
 * each way, and COMBO merges the two through ADDH into the buffer not in use. The current buffer
 * number and its count change only after the points have all been stored. PLTLIN keeps no state
 * between calls and draws from the pens that HIDDEN has left.
 */
#include "projection/horizon.hpp"

#include <algorithm>
#include <cmath>

#include "platform/boxes.hpp"

namespace projection {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void TESTTOP(std::span<const float> x, std::span<const float> y, std::span<std::int16_t> flags, int n,
             std::span<const float> xr, std::span<const float> yr, int m) {
    // Lower and upper end of the reference segment scanned, 0-based.
    int lo = 0, up = 1;
    if (up >= m) return;  // a reference of one point (or none) hides nothing
    for (int j = 0; j < n; ++j) {
        const float xj = x[at(j)];
        // Ascending x makes this true only while lo is 0: once lo has moved, xr[lo] is already
        // less than xj.
        if (xr[at(lo)] > xj) continue;  // left of the reference
        while (xj > xr[at(up)]) {
            lo = up;
            ++up;
            if (up >= m) return;  // right of the reference: so are all later points
        }
        // With a reference from (0, 10) to (10, 20), a point at x = 5, y = 15 meets the height 15
        // and is hidden. A NaN height fails the >= and so leaves the flag alone.
        if (LINTRP(xr[at(lo)], yr[at(lo)], xr[at(up)], yr[at(up)], xj) >= y[at(j)]) flags[at(j)] = 0;
    }
}

Horizon::Horizon(int limit)
    : limit_(limit), xh_(2 * at(limit)), yh_(2 * at(limit)), ih_(at(limit)) {}

bool Horizon::ADDH(float x, float y, int b, int& count) {
    if (count >= limit_) {
        platform::ERRBOX(kTooManyHorizonPoints);
        return false;
    }
    const std::size_t k = offset(b) + at(count);
    xh_[k] = x;
    yh_[k] = y;
    ++count;
    return true;
}

bool Horizon::COMBO(std::span<const float> xt, std::span<const float> yt, std::span<const std::int16_t> it, int nt,
                    int to, int& count) {
    const std::span<const float> xh = buffer_x(kh_), yh = buffer_y(kh_);
    count = 0;
    int i = 0, j = 0;
    // The tail of the side not used up goes in whole, visible or kept or not.
    auto line_tail = [&] {
        for (; j < nt; ++j)
            if (!ADDH(xt[at(j)], yt[at(j)], to, count)) return false;
        return true;
    };
    auto horizon_tail = [&] {
        for (; i < nh_; ++i)
            if (!ADDH(xh[at(i)], yh[at(i)], to, count)) return false;
        return true;
    };
    // nh_ is 0 here when the first line of the pass had no points. The loop below reads both sides
    // before it tests for an end, so neither may be empty.
    if (nh_ == 0) return line_tail();
    if (nt == 0) return horizon_tail();
    for (;;) {
        if (xt[at(j)] > xh[at(i)]) {  // at equal x the line point goes first
            if (ih_[at(i)] != 0 && !ADDH(xh[at(i)], yh[at(i)], to, count)) return false;
            if (++i >= nh_) return line_tail();
        } else {
            if (it[at(j)] != 0 && !ADDH(xt[at(j)], yt[at(j)], to, count)) return false;
            if (++j >= nt) return horizon_tail();
        }
    }
}

bool Horizon::HIDDEN(std::span<const float> xt, std::span<const float> yt, std::span<std::int16_t> it, int nt) {
    if (kh_ == 0) {
        int count = 0;
        for (int j = 0; j < nt; ++j)
            if (!ADDH(xt[at(j)], yt[at(j)], 1, count)) return false;
        kh_ = 1;
        nh_ = count;
        return true;
    }
    const int to = 3 - kh_;
    // ih_ still holds the outcome for the previous line.
    std::fill_n(ih_.begin(), nh_, std::int16_t{1});
    const std::span<const float> xh = XH(), yh = YH();
    TESTTOP(xt, yt, it, nt, xh, yh, nh_);
    TESTTOP(xh, yh, ih_, nh_, xt, yt, nt);
    int count = 0;
    // On failure kh_ and nh_ still name the old buffer, which the merge has only read; the pens in
    // it, however, have already been cleared.
    if (!COMBO(xt, yt, it, nt, to, count)) return false;
    kh_ = to;
    nh_ = count;
    return true;
}

void PLTLIN(plot::Plot& plot, int channel, std::span<const float> xt, std::span<const float> yt,
            std::span<const std::int16_t> it, int n) {
    // Pens 5, 5, 5, 0, 5 send the moves 3, 1, 2, nothing, 3. last_pen survives the gap, so pen 5
    // is set once.
    int move = 3, last_pen = 0;
    for (int i = 0; i < n; ++i) {
        const int pen = it[at(i)];
        const float x = xt[at(i)], y = yt[at(i)];
        if (pen == 0 || !std::isfinite(x) || !std::isfinite(y)) {
            move = 3;
            continue;
        }
        if (pen != last_pen) {
            plot.PLTPEN(channel, pen);
            last_pen = pen;
        }
        plot.PLTMOVE(channel, move, x, y);
        if (move == 1)
            move = 2;
        else if (move == 3)
            move = 1;
    }
}

}  // namespace projection
