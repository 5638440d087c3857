// Drawing primitives of the merged plot: polylines, filled polygons,
// aligned texts, hatched quadrilaterals, filled rectangles, and the window
// they widen.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "platform/boxes.hpp"
#include "programs/pljoin/merge_state.hpp"

namespace pljoin {

namespace {

// Multiplies angles given in degrees before they go to sin and cos.
constexpr float kDegToRad = 0.017453292f;
// Width of a character as a fraction of its height.
constexpr float kCharRatio = 0.8571429f;

// A hatch count: the float cut toward zero, held to the int range.
int whole_count(float v) {
    // Written as a negated test so that NaN also gives 0. The upper test below must come before
    // the cast, because converting a float beyond the int range is undefined.
    if (!(v > 0.0f)) return 0;
    if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}

}  // namespace

// Codes 11-14, 21-28 and 31-34 lose their tens, so 12, 22 and 32 all become 2. Others, such as 15,
// 16 or 29, pass unchanged.
std::int32_t absolute_code(std::int32_t icode) {
    if (icode >= 11 && icode <= 14) return icode - 10;
    if (icode >= 21 && icode <= 28) return icode - 20;
    if (icode >= 31 && icode <= 34) return icode - 30;
    return icode;
}

void MergeRun::WRITECODE(int iunit, std::int32_t icode) { plot.PLTICODE(iunit, absolute_code(icode)); }

void MergeRun::move(std::int32_t code, float x, float y) {
    plot.PLTICODE(out, code);
    plot.PLTXY(out, x, y);
}

// Widens the window by the point and, when w is positive, by the point w further along ang
// (degrees). From (10, 5) with w = 4 and ang = 90 the second point is (10, 9). The inner call
// passes w = 0, so the recursion stops after one step.
void MergeRun::UPMX(float x, float y, float w, float ang) {
    WINSAVE.xmin = std::min(WINSAVE.xmin, x);
    WINSAVE.xmax = std::max(WINSAVE.xmax, x);
    WINSAVE.ymin = std::min(WINSAVE.ymin, y);
    WINSAVE.ymax = std::max(WINSAVE.ymax, y);
    if (w > 0.0f) {
        const float a = ang * kDegToRad;
        UPMX(x + w * std::cos(a), y + w * std::sin(a), 0.0f, 0.0f);
    }
}

// The first point is written under code 3 and again under code 1, the later ones under code 2.
// Fewer than two points write nothing and leave the window alone.
void MergeRun::GPL(int n, std::span<const float> x, std::span<const float> y) {
    if (n <= 1) return;
    move(3, x[0], y[0]);
    move(1, x[0], y[0]);
    UPMX(x[0], y[0], 0.0f, 0.0f);
    for (int i = 1; i < n; ++i) {
        move(2, x[i], y[i]);
        UPMX(x[i], y[i], 0.0f, 0.0f);
    }
}

// Needs at least three points. The count goes out before the points, so x and y must hold n values
// each.
void MergeRun::GPLFILL(int n, std::span<const float> x, std::span<const float> y) {
    if (n <= 2) return;
    plot.PLTICODE(out, 16);
    plot.PLTICODE(out, n);
    for (int i = 0; i < n; ++i) {
        plot.PLTXY(out, x[i], y[i]);
        UPMX(x[i], y[i], 0.0f, 0.0f);
    }
}

void MergeRun::GTX(float x, float y, float ang, std::string_view textval, int nchar, float height) {
    if (nchar <= 0) return;
    const float n = static_cast<float>(nchar);
    UPMX(x, y, n * height * kCharRatio, ang);

    // The shift runs along the text direction for the horizontal alignment and across it for the
    // vertical one. Horizontal 1 and vertical 3 mean no shift, 2 means half, and other values the
    // full width or height. Seven characters of height 1 are 6 wide, so at ang = 0 with both set
    // to 2 the shift is (-3, -0.5).
    const float a = ang * kDegToRad;
    const float s = std::sin(a), c = std::cos(a);
    float dx = 0.0f, dy = 0.0f;
    if (text.horizontal == 2) {
        dx = -(n * kCharRatio * 0.5f * c * height);
        dy = -(n * kCharRatio * 0.5f * s * height);
    } else if (text.horizontal != 1) {
        dx = -(n * kCharRatio * c * height);
        dy = -(n * kCharRatio * s * height);
    }
    if (text.vertical == 2) {
        dx += 0.5f * s * height;
        dy -= 0.5f * c * height;
    } else if (text.vertical != 3) {
        dx += s * height;
        dy -= c * height;
    }

    // The text buffer holds kTextLength characters; a longer text is cut
    // after its message, and what fits is written all the same.
    std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(nchar), textval.size());
    if (nchar > kTextLength) {
        platform::ERRBOX("ERROR write Strout (pljoin)");
        count = std::min<std::size_t>(count, kTextLength);
    }
    plot.PLTICODE(out, 8);
    plot.PLTREAL(out, height);
    plot.PLTICODE(out, 4);
    plot.PLTXY(out, x + dx, y + dy);
    // The angle is written as its complement: a text at ang = 0 is stored as 90.
    plot.PLTREAL(out, 90.0f - ang);
    plot.PLTTEXT(out, textval.substr(0, count), static_cast<int>(count));
}

// Takes exactly four corners and closes the outline in the caller's arrays, so x and y need room
// for a fifth point and n comes back as 5.
void MergeRun::BFILL(int& n, std::span<float> x, std::span<float> y, float step) {
    if (n != 4) return;
    for (int i = 0; i < 4; ++i) UPMX(x[i], y[i], 0.0f, 0.0f);
    x[4] = x[0];
    y[4] = y[0];
    n = 5;
    move(3, x[0], y[0]);
    move(1, x[0], y[0]);
    for (int i = 1; i < 5; ++i) move(2, x[i], y[i]);

    const float l1 = std::sqrt((x[1] - x[0]) * (x[1] - x[0]) + (y[1] - y[0]) * (y[1] - y[0]));
    const float l2 = std::sqrt((x[2] - x[3]) * (x[2] - x[3]) + (y[2] - y[3]) * (y[2] - y[3]));
    if (step <= 0.0f) return;
    // Lines that would fall on or very near the far edge are left out. A side of 10 with step 2
    // gives 5 - 0.501, cut to 4: lines at 2, 4, 6 and 8. The shorter side decides for both.
    const int m = std::min(whole_count(l1 / step - 0.501f), whole_count(l2 / step - 0.501f));
    // Also protects the divisions below: a side of length 0 gives a count of 0, so l1 and l2 are
    // both positive from here on.
    if (m <= 0) return;
    const float d1x = (x[1] - x[0]) / l1 * step, d1y = (y[1] - y[0]) / l1 * step;
    const float d2x = (x[2] - x[3]) / l2 * step, d2y = (y[2] - y[3]) / l2 * step;
    // Each hatch line joins side 0-1 to side 3-2 at the same distance from corners 0 and 3.
    for (int k = 1; k <= m; ++k) {
        const float fk = static_cast<float>(k);
        const float ax = x[0] + fk * d1x, ay = y[0] + fk * d1y;
        move(3, ax, ay);
        move(1, ax, ay);
        move(2, x[3] + fk * d2x, y[3] + fk * d2y);
    }
}

// The pen is written first so that it applies to this rectangle; two opposite corners are enough
// for the rectangle and for the window.
void MergeRun::RECTA(float x1, float y1, float x2, float y2, std::int32_t pen) {
    plot.PLTPEN(out, pen);
    plot.PLTICODE(out, 15);
    plot.PLTXY(out, x1, y1);
    plot.PLTXY(out, x2, y2);
    UPMX(x1, y1, 0.0f, 0.0f);
    UPMX(x2, y2, 0.0f, 0.0f);
}

}  // namespace pljoin
