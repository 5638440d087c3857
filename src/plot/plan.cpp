// Plan frame: perimeter, tick marks or the local block grid with column and
// row numbers, and the labelled global grid of northing and easting lines.
// Everything in window-local coordinates (origin at the outer lower-left
// corner of the block window).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geom/rotation.hpp"
#include "plot/plot.hpp"

namespace plot {

namespace {

// The 4-byte real 0.1 that the grid line choice uses.
constexpr double kTenth = static_cast<double>(0.1f);

// Characters of a whole number's label.
int digit_count(int v) {
    // The logarithm of 0 is not finite, so 0 is answered first. Cutting log10 + 1 gives the
    // digits: 1 for 9, 2 for 10. Negative numbers add one more for the minus sign, so -5 gives 2.
    if (v == 0) return 1;
    if (v > 0) return static_cast<int>(std::log10(static_cast<float>(v)) + 1.0f);
    return static_cast<int>(std::log10(static_cast<float>(-v)) + 2.0f);
}

}  // namespace

// With g 100, 250 gives 300, but 295 gives 400: the added tenth passes over a line that lies too
// close to the window's edge. Truncation goes toward zero, so a negative mn is already rounded up
// and gets no extra 1: -250 gives -200.
double plan_grid_first(double mn, double g) {
    const double k = std::trunc(mn / g + kTenth) + (mn >= 0 ? 1.0 : 0.0);
    return k * g;
}

// The counterpart at the upper end: with g 100, both 250 and 305 give 200, and -250 gives -300.
// The result can lie below plan_grid_first, which means that no line is to be drawn.
double plan_grid_last(double mx, double g) {
    const double k = std::trunc(mx / g - kTenth) - (mx >= 0 ? 0.0 : 1.0);
    return k * g;
}

float PTDIST(float x1, float y1, float x2, float y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

void PLANWIN(int ic1, int ic2, int ir1, int ir2, double xorig, double yorig, float rot, float xsize, float ysize,
             double& xw, double& yw, int& nc, int& nr) {
    nc = ic2 - ic1 + 1;
    nr = ir2 - ir1 + 1;
    // Indices start at 1 and both ends count: columns 3 to 5 of size 20 give nc 3 and an offset of
    // 40. xw and yw hold this local offset until LOC2WLD turns them into world coordinates in
    // place.
    xw = static_cast<double>(static_cast<float>(ic1 - 1) * xsize);
    yw = static_cast<double>(static_cast<float>(ir1 - 1) * ysize);
    double z = 0;
    geom::LOC2WLD(xorig, yorig, 0, rot, xw, yw, z);
}

// Cuts the line through (xl, yl) with the window's four edges; ang is in degrees from the y axis
// toward x. In a window of 100 by 50, the point (20, 10) at 45 degrees gives about yleft -10,
// xbottom 10, yright 90 and xtop 60, so the ends are (10, 0) and (60, 50).
void GRIDSTEP(float xl, float yl, float ang, int nc, int nr, float xsize, float ysize, float& x1, float& y1,
              float& x2, float& y2) {
    const float w = static_cast<float>(nc) * xsize, h = static_cast<float>(nr) * ysize;
    const float t = std::tan(ang * 3.141593f / 180.0f);
    float yleft = yl - xl / t;
    float xbottom = xl - yl * t;
    float yright = yl + (w - xl) / t;
    float xtop = xl + (h - yl) * t;
    // A line through a corner meets two edges at one point, which would otherwise be taken as both
    // ends. Each test puts one of the two hits out of range and the other 0.01 inside its edge.
    if (PTDIST(0, yleft, xbottom, 0) < 0.01f) yleft = -1, xbottom = 0.01f;
    if (PTDIST(0, yleft, xtop, h) < 0.01f) xtop = 0.01f, yleft = h + 1;
    if (PTDIST(xtop, h, w, yright) < 0.01f) xtop = w + 1, yright = h - 0.01f;
    if (PTDIST(xbottom, 0, w, yright) < 0.01f) xbottom = w - 0.01f, yright = -1;
    bool first = true;
    // The first hit in the order bottom, right, top, left fills x1, y1 and a later one x2, y2. A
    // line that misses the window leaves all four as the caller set them.
    const auto accept = [&](float x, float y) {
        if (first) {
            x1 = x, y1 = y;
            first = false;
        } else {
            x2 = x, y2 = y;
        }
    };
    if (xbottom >= 0 && xbottom <= w) accept(xbottom, 0);
    if (yright >= 0 && yright <= h) accept(w, yright);
    if (xtop >= 0 && xtop <= w) accept(xtop, h);
    if (yleft >= 0 && yleft <= h) accept(0, yleft);
}

void Plot::PLANFRAME(int iunit, int nc, int nr, float xsize, float ysize, int ic1, int ic2, int ir1, int ir2,
                     float tsize, double xorig, double yorig, float rot, int iframe, int igrid, float gridint,
                     const std::array<int, 5>& pens) {
    if (iframe <= 2) {
        PLTPEN(iunit, pens[2]);
        PLANBOX(iunit, nc, nr, xsize, ysize);
    }
    if (iframe == 2) {
        PLTPEN(iunit, pens[4]);
        PLANTICKY(iunit, ic1, ic2, ir1, ir2, xsize, ysize, pens[3]);
    }
    // The block grid needs no PLANBOX, since its outermost lines are the perimeter.
    if (iframe == 3) {
        PLTPEN(iunit, pens[1]);
        PLANTICKX(iunit, ic1, ic2, ir1, ir2, xsize, ysize, pens[3]);
    }
    if (igrid == 2) {
        PLTPEN(iunit, pens[0]);
        PLANGRID(iunit, ic1, ic2, ir1, ir2, xsize, ysize, xorig, yorig, rot, gridint, tsize);
    }
    // TICKNUM sets a text size of its own, so the caller's size is put back last.
    PLTSIZE(iunit, tsize);
}

void Plot::PLANBOX(int iunit, int nc, int nr, float xsize, float ysize) {
    const float w = static_cast<float>(nc) * xsize, h = static_cast<float>(nr) * ysize;
    PLTMOVE(iunit, 3, 0, 0);
    PLTMOVE(iunit, 1, 0, h);
    PLTMOVE(iunit, 2, w, h);
    PLTMOVE(iunit, 2, w, 0);
    PLTMOVE(iunit, 2, 0, 0);
}

void Plot::PLANTICKY(int iunit, int ic1, int ic2, int ir1, int ir2, float xsize, float ysize, int numpen) {
    const int nc = ic2 - ic1 + 1, nr = ir2 - ir1 + 1;
    const float t = 0.125f * std::min(xsize, ysize);
    const float w = static_cast<float>(nc) * xsize, h = static_cast<float>(nr) * ysize;
    const auto tick = [&](float xa, float ya, float xb, float yb) {
        PLTMOVE(iunit, 3, xa, ya);
        PLTMOVE(iunit, 1, xb, yb);
    };
    // The ticks mark block boundaries, hence one more than there are blocks on a side. The loops
    // go round the window in one direction, which keeps the pen's travel short.
    for (int j = 0; j <= nc; ++j) tick(static_cast<float>(j) * xsize, 0, static_cast<float>(j) * xsize, -t);
    for (int i = 0; i <= nr; ++i) tick(w, static_cast<float>(i) * ysize, w + t, static_cast<float>(i) * ysize);
    for (int j = nc; j >= 0; --j) tick(static_cast<float>(j) * xsize, h, static_cast<float>(j) * xsize, h + t);
    for (int i = nr; i >= 0; --i) tick(0, static_cast<float>(i) * ysize, -t, static_cast<float>(i) * ysize);
    PLTPEN(iunit, numpen);
    TICKNUM(iunit, ic1, ic2, ir1, ir2, xsize, ysize);
}

void Plot::PLANTICKX(int iunit, int ic1, int ic2, int ir1, int ir2, float xsize, float ysize, int numpen) {
    const int nc = ic2 - ic1 + 1, nr = ir2 - ir1 + 1;
    const float w = static_cast<float>(nc) * xsize, h = static_cast<float>(nr) * ysize;
    for (int i = 0; i <= nr; ++i) {
        const float y = static_cast<float>(i) * ysize;
        // Every second line runs backwards, so the pen starts on the side where the line before
        // ended.
        const bool forward = i % 2 == 0;
        PLTMOVE(iunit, 3, forward ? 0 : w, y);
        PLTMOVE(iunit, 1, forward ? w : 0, y);
    }
    for (int j = 0; j <= nc; ++j) {
        const float x = static_cast<float>(j) * xsize;
        const bool forward = j % 2 == 0;
        PLTMOVE(iunit, 3, x, forward ? 0 : h);
        PLTMOVE(iunit, 1, x, forward ? h : 0);
    }
    PLTPEN(iunit, numpen);
    TICKNUM(iunit, ic1, ic2, ir1, ir2, xsize, ysize);
}

void Plot::TICKNUM(int iunit, int ic1, int ic2, int ir1, int ir2, float xsize, float ysize) {
    const int nc = ic2 - ic1 + 1, nr = ir2 - ir1 + 1;
    // A character counts as 0.857 of ht wide, so the first limit fits four into a block's width.
    // With blocks of 20 by 20, ht is 5.83 and the number 12 is 10 wide, starting 5 into its block.
    const float ht = std::min(xsize / 3.4285715f, 0.5f * ysize);
    PLTSIZE(iunit, ht);
    for (int j = 1; j <= nc; ++j) {
        const int v = ic1 + j - 1;
        const float n = static_cast<float>(digit_count(v));
        const float x = (static_cast<float>(j) - 0.5f) * xsize - 0.42857143f * ht * n;
        pltnum(iunit, x, -1.3f * ht, 90, -1, static_cast<float>(v));
    }
    for (int i = 1; i <= nr; ++i) {
        const int v = ir1 + i - 1;
        const float n = static_cast<float>(digit_count(v));
        // Row numbers end a third of ht to the left of the window whatever their length, so they
        // line up on the right.
        const float x = -0.85714287f * ht * n - ht / 3.0f;
        const float y = (static_cast<float>(i) - 0.5f) * ysize - 0.5f * ht;
        pltnum(iunit, x, y, 90, -1, static_cast<float>(v));
    }
}

void Plot::PLANGRID(int iunit, int ic1, int ic2, int ir1, int ir2, float xsize, float ysize, double xorig,
                    double yorig, float rot, float gridint, float tsize) {
    // This also keeps a zero interval out of the divisions by g below.
    if (gridint < 0.1f) return;
    PLTSIZE(iunit, tsize);
    double x0 = 0, y0 = 0;
    int nc = 0, nr = 0;
    PLANWIN(ic1, ic2, ir1, ir2, xorig, yorig, rot, xsize, ysize, x0, y0, nc, nr);
    const float w = static_cast<float>(nc) * xsize, h = static_cast<float>(nr) * ysize;
    // Corners of the window in world coordinates, and their extent.
    const double cx[4] = {0, 0, w, w}, cy[4] = {0, h, h, 0};
    double xmin = 1.152921504606847e18, ymin = 1.152921504606847e18;
    double xmax = -1.152921504606847e18, ymax = -1.152921504606847e18;
    // Under rotation any corner can hold an extreme, so all four are converted, with the window's
    // own corner x0, y0 as origin.
    for (int c = 0; c < 4; ++c) {
        double x = cx[c], y = cy[c], z = 0;
        geom::LOC2WLD(x0, y0, 0, rot, x, y, z);
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    const double g = gridint;
    const double xfirst = plan_grid_first(xmin, g), xlast = plan_grid_last(xmax, g);
    const double yfirst = plan_grid_first(ymin, g), ylast = plan_grid_last(ymax, g);

    // One grid line through a world point, cut at the window's edges.
    const auto line = [&](double wx, double wy, double value, float ang, const char* text) {
        // wx and wy are copies that WLD2LOC converts in place, so the world coordinate for the
        // label is passed separately as value.
        double z = 0;
        geom::WLD2LOC(x0, y0, 0, rot, wx, wy, z);
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        GRIDSTEP(static_cast<float>(wx), static_cast<float>(wy), ang, nc, nr, xsize, ysize, x1, y1, x2, y2);
        AXLABEL(iunit, x1, y1, x2, y2, value, ang, tsize, text, 4);
    };
    const double ky0 = std::trunc(yfirst / g), ky1 = std::trunc(ylast / g);
    if (ky0 <= ky1) {
        // GRIDSTEP measures from the y axis, so an unrotated northing line lies at 90 degrees. A
        // rot of 120 gives -30, which becomes 330.
        float ang = 90.0f - rot;
        if (ang < 0) ang += 360.0f;
        const auto count = static_cast<std::int64_t>(ky1 - ky0);
        for (std::int64_t i = 0; i <= count; ++i) {
            const double y = yfirst + static_cast<double>(i) * g;
            line(xfirst, y, y, ang, " N  ");
        }
    }
    const double kx0 = std::trunc(xfirst / g), kx1 = std::trunc(xlast / g);
    if (kx0 <= kx1) {
        float ang = 180.0f - rot;
        if (ang < 0) ang += 360.0f;
        const auto count = static_cast<std::int64_t>(kx1 - kx0);
        for (std::int64_t i = 0; i <= count; ++i) {
            // Multiplying from xfirst keeps rounding from building up over many lines. yfirst only
            // supplies a point on the line, which GRIDSTEP extends to the edges.
            const double x = xfirst + static_cast<double>(i) * g;
            line(x, yfirst, x, ang, " E  ");
        }
    }
}

}  // namespace plot
