#include "sections/section_frame.hpp"

#include <cmath>
#include <vector>

#include "platform/boxes.hpp"
#include "store/project.hpp"

namespace sections {

void GETANG_TINCUT(double& ang, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    if (dy != 0.0)
        ang = std::atan2(dx, dy) * kDegreesPerRadian;  // azimuth, clockwise from north
    else
        ang = dx > 0.0 ? 90.0 : 270.0;
    ang = ang - 90.0;
    if (ang < 0.0) ang = ang + 360.0;
}

void ROTINITDP_TINCUT(double ang, Matrix& r, Matrix& rinv) {
    const double a = ang * kPi4 / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    r = {c, -s, 0.0, s, c, 0.0, 0.0, 0.0, 1.0};
    for (double& e : r)
        if (std::fabs(e) <= 9.99999993922529e-09) e = 0.0;
    rinv = {r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]};
}

void QSORT2_LC(std::span<const float> v, std::span<std::int32_t> idx, int n) {
    if (n < 1) return;
    // The work store is kept for the next call, as the sorted values are.
    thread_local std::vector<float> w;
    w.assign(v.begin(), v.begin() + n);
    // Bounds are 0-based here; the larger part is pushed and the smaller
    // one sorted next, so each pending range is at most half the one
    // pushed before it: 64 entries hold the ranges of any count.
    int stack_l[64], stack_r[64];
    int top = 0;
    stack_l[0] = 0;
    stack_r[0] = n - 1;
    top = 1;
    while (top > 0) {
        --top;
        int l = stack_l[top], r = stack_r[top];
        while (l < r) {
            int i = l, j = r;
            const float x = w[static_cast<std::size_t>((l + r) / 2)];
            while (i <= j) {
                while (w[static_cast<std::size_t>(i)] < x) ++i;
                while (x < w[static_cast<std::size_t>(j)]) --j;
                if (i <= j) {
                    if (w[static_cast<std::size_t>(i)] > w[static_cast<std::size_t>(j)]) {
                        std::swap(w[static_cast<std::size_t>(i)], w[static_cast<std::size_t>(j)]);
                        std::swap(idx[static_cast<std::size_t>(i)], idx[static_cast<std::size_t>(j)]);
                    }
                    ++i;
                    --j;
                }
            }
            if (j - l < r - i) {
                if (i < r) {
                    stack_l[top] = i;
                    stack_r[top] = r;
                    ++top;
                }
                r = j;
            } else {
                if (l < j) {
                    stack_l[top] = l;
                    stack_r[top] = j;
                    ++top;
                }
                l = i;
            }
        }
    }
}

void CHECKME(std::string_view text) {
    if (store::project().NCOL == 0) platform::ERRBOX(text);
}

}  // namespace sections
