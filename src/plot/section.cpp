// Section frame: elevation band, titles, end-point coordinates, elevation
// lines, the plan strip with its world grid; dashed and labelled lines and
// segment clipping.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "geom/rotation.hpp"
#include "plot/plot.hpp"

namespace plot {

namespace {

float section_length(double x1, double y1, double x2, double y2) {
    const float dx = static_cast<float>(x2 - x1), dy = static_cast<float>(y2 - y1);
    return std::sqrt(dx * dx + dy * dy);
}

// One end of a clipped segment moved to `bound` along the segment from the
// other end (o): t = (bound - vo) / (v - vo).
void move_end(float bound, float& v, float& a, float& b, float vo, float ao, float bo) {
    // Equal values give no slope, so v alone is moved. Otherwise, with v = 12, vo = 2 and bound =
    // 10, t is 0.8, and a and b end 80% of the way from the fixed end.
    if (v != vo) {
        const float t = (bound - vo) / (v - vo);
        a = ao + t * (a - ao);
        b = bo + t * (b - bo);
    }
    v = bound;
}

// The ends are treated in turn, the second measured from the first as already moved, which still
// lies on the same line. With limits 0 to 10 and v from -5 to 15, t is 0.75 from end 2, then 2/3
// from the new end 1. A segment wholly beyond one limit is not rejected here: it collapses to one
// point on that limit.
void clip_ends(float lo, float hi, float& v1, float& v2, float& a1, float& a2, float& b1, float& b2) {
    if (v1 >= lo && v1 <= hi && v2 >= lo && v2 <= hi) return;
    if (v1 < lo || v1 > hi) move_end(v1 < lo ? lo : hi, v1, a1, b1, v2, a2, b2);
    if (v2 < lo || v2 > hi) move_end(v2 < lo ? lo : hi, v2, a2, b2, v1, a1, b1);
}

}  // namespace

double section_grid_first(double mn, double k) {
    // The first multiple of k above mn: (floor(mn / k) + 1) k. For a
    // negative minimum the remainder is negative and the multiple below it
    // already lies inside.
    const double r = std::fmod(mn, k);
    // With k = 10, a minimum of 25 gives 30 and -25 gives -20. A minimum that is itself a multiple
    // is passed over: 30 gives 40.
    return mn - r + (r < 0 ? 0.0 : k);
}

// Clips to lo..hi along axis k (1 = x, 2 = y, 3 = z) with the ends ordered so that a is the lower
// one, then restores the caller's order. False means wholly outside; a k outside 1 to 3 returns
// true with nothing changed.
bool ORDSEG(float& xa, float& ya, float& za, float& xb, float& yb, float& zb, float lo, float hi, int k) {
    if (k < 1 || k > 3) return true;
    float* a[3] = {&xa, &ya, &za};
    float* b[3] = {&xb, &yb, &zb};
    const int i = k - 1;
    const bool swapped = *a[i] > *b[i];
    if (swapped)
        for (int j = 0; j < 3; ++j) std::swap(*a[j], *b[j]);
    const float va = *a[i], vb = *b[i];
    if (vb < lo || va > hi) return false;  // the ends stay exchanged
    if (!(lo <= va && vb <= hi)) {
        if (va <= lo) {
            const float t = vb != va ? (lo - va) / (vb - va) : 0.0f;
            for (int j = 0; j < 3; ++j)
                if (j != i) *a[j] = *a[j] + t * (*b[j] - *a[j]);
            *a[i] = lo;
        }
        if (*b[i] >= hi) {
            // The upper end is measured from the lower one as already moved. With limits 0 to 10,
            // x from -5 to 15 and y from 0 to 20, the first cut gives y = 5 at x = 0, and this one
            // y = 5 + 2/3 * 15 = 15 at x = 10.
            const float a0 = *a[i];
            const float t = *b[i] != a0 ? (hi - a0) / (*b[i] - a0) : 1.0f;
            for (int j = 0; j < 3; ++j)
                if (j != i) *b[j] = *a[j] + t * (*b[j] - *a[j]);
            *b[i] = hi;
        }
    }
    if (swapped)
        for (int j = 0; j < 3; ++j) std::swap(*a[j], *b[j]);
    return true;
}

// inside becomes 0 for a segment wholly beyond one limit, whose ends then stay as given. It is -1
// after clipping, and also for a k outside 1 to 3.
void SFRAME3(float& xa, float& ya, float& za, float& xb, float& yb, float& zb, float lo, float hi, int& inside,
             int k) {
    inside = -1;
    if (k < 1 || k > 3) return;
    float* a[3] = {&xa, &ya, &za};
    float* b[3] = {&xb, &yb, &zb};
    const int i = k - 1, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
    if ((*a[i] < lo && *b[i] < lo) || (*a[i] > hi && *b[i] > hi)) {
        inside = 0;
        return;
    }
    clip_ends(lo, hi, *a[i], *b[i], *a[j1], *b[j1], *a[j2], *b[j2]);
}

// The flag runs opposite to SFRAME3: here -1 means wholly outside with nothing changed, and 0
// means clipped or already fitting.
void CLIPSEGF(float lo, float hi, float& v1, float& v2, int& flag, float& a1, float& a2, float& b1, float& b2) {
    if ((v1 < lo && v2 < lo) || (v1 > hi && v2 > hi)) {
        flag = -1;
        return;
    }
    flag = 0;
    clip_ends(lo, hi, v1, v2, a1, a2, b1, b2);
}

// Reports nothing: a segment wholly outside comes back as a single point on the limit, so a caller
// that has to drop such segments needs CLIPSEGF.
void CLIPSEG(float lo, float hi, float& v1, float& v2, float& a1, float& a2, float& b1, float& b2) {
    clip_ends(lo, hi, v1, v2, a1, a2, b1, b2);
}

// Divides the line into n equal pieces and draws every other one, starting with the first. An odd
// n therefore puts a dash at both ends: 31 gives 16 dashes and 15 gaps. With n at 0 or below, just
// the closing move is made.
void Plot::AXTICK(int iunit, float xa, float ya, float xb, float yb, int n) {
    if (n > 0) {
        const float dx = xb - xa, dy = yb - ya;
        const float step = std::sqrt(dx * dx + dy * dy) / static_cast<float>(n);
        const float th = std::atan2(dy, dx);
        const float sx = step * std::cos(th), sy = step * std::sin(th);
        const auto px = [&](int k) { return xa + static_cast<float>(k) * sx; };
        const auto py = [&](int k) { return ya + static_cast<float>(k) * sy; };
        for (int k = 0; k + 1 <= n; k += 2) {
            PLTMOVE(iunit, 3, px(k), py(k));
            PLTMOVE(iunit, 1, px(k + 1), py(k + 1));
            if (k + 2 <= n) PLTMOVE(iunit, 3, px(k + 2), py(k + 2));
        }
    }
    PLTMOVE(iunit, 3, xb, yb);
}

void Plot::AXLABEL(int iunit, float& xa, float& ya, float& xb, float& yb, double value, float ang, float tsize,
                   std::string_view text, int ltext) {
    // An almost vertical line is made exactly vertical, so that the swap below goes by y and not
    // by a stray difference in x. After it, a is the left end, or the lower one, and the label
    // starts there.
    if (std::fabs(xb - xa) < 0.01f) xb = xa;
    if (xb < xa || (xb == xa && yb <= ya)) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    float v = static_cast<float>(value);
    int n = 0, iback = 0;
    GETCHR(v, n, iback, -1);
    // Offsets count character widths of CHRRAT * tsize from the label start: n digits, a blank,
    // three characters of text, a blank. For 5000, n is 4, the text starts at 5 and the line at 9.
    const float g = static_cast<float>(n + 1) * CHRRAT * tsize;
    const float q = static_cast<float>(n + 5) * CHRRAT * tsize;
    const float len = std::sqrt((xb - xa) * (xb - xa) + (yb - ya) * (yb - ya));
    if (q < len) {
        // Angles count clockwise from the y axis, so text runs along (sin, cos). Folding them
        // below 180 keeps it running rightwards or straight up, away from the end chosen by the
        // swap.
        const float a = ang >= 180.0f ? ang - 180.0f : ang;
        const float s = std::sin(a / 57.29578f), c = std::cos(a / 57.29578f);
        xa = xa + 2.0f * s * CHRRAT * tsize;
        ya = ya + 2.0f * c * CHRRAT * tsize;
        const float nx = xa + 0.5f * c * CHRRAT * tsize;
        const float ny = ya - 0.5f * s * CHRRAT * tsize;
        pltnum(iunit, nx, ny, a, -1, static_cast<float>(value));
        const std::string_view t = text.substr(0, std::min<std::size_t>(text.size(), std::max(ltext, 0)));
        pltsym(iunit, nx + g * s, ny + g * c, a, 3, t);
        xa = xa + q * s;
        ya = ya + q * c;
    }
    PLTMOVE(iunit, 3, xa, ya);
    PLTMOVE(iunit, 1, xb, yb);
}

// Stacks the plan strip from 0 to w, a gap of 8 text heights for the coordinates, and the
// elevation band. The strip's room is kept even when iplan is not 1. The length l is taken before
// getchrdp rounds the end points, so the frame fits the unrounded section.
void Plot::SECFRAME(double& x1, double& y1, double& x2, double& y2, float h, float w, int igrid, float gridint,
                    int iplan, int iunit, int ptitle, int pplan, int pline, int pcoord, int pgrid, int pframe,
                    std::string_view title) {
    const float dx = static_cast<float>(x2 - x1), dy = static_cast<float>(y2 - y1);
    const float l = std::sqrt(dx * dx + dy * dy);
    const float y0 = 8.0f * h + w;
    const float y1t = y0 + section.S * (section.ZTOP - section.ZBOT);
    const float cw = CHRRAT;

    // Elevation band.
    PLTPEN(iunit, pframe);
    PLTMOVE(iunit, 3, 0, y0);
    PLTMOVE(iunit, 1, 0, y1t);
    PLTMOVE(iunit, 2, l, y1t);
    PLTMOVE(iunit, 2, l, y0);
    PLTMOVE(iunit, 2, 0, y0);
    // Plan strip with the section line dashed along its middle.
    if (iplan == 1) {
        PLTMOVE(iunit, 3, 0, w);
        PLTMOVE(iunit, 1, l, w);
        PLTMOVE(iunit, 2, l, 0);
        PLTMOVE(iunit, 2, 0, 0);
        PLTMOVE(iunit, 2, 0, w);
        AXTICK(iunit, 0, w / 2.0f, l, w / 2.0f, 31);
    }
    // Titles.
    PLTPEN(iunit, ptitle);
    PLTSIZE(iunit, h);
    const int nt = static_cast<int>(title.size());
    pltsym(iunit, l - static_cast<float>(nt + 1) * cw * h, y1t - 1.5f * h, 90, nt, title);
    if (iplan == 1) {
        PLTPEN(iunit, pplan);
        pltsym(iunit, l - 10.0f * cw * h, w - 1.5f * h, 90, 9, "PLAN VIEW");
        PLTPEN(iunit, pline);
        pltsym(iunit, l - 13.0f * cw * h, w / 2.0f - 1.5f * h, 90, 12, "SECTION LINE");
    }
    // End-point coordinates, rounded in place to one decimal.
    PLTPEN(iunit, pcoord);
    int n = 0, b1 = 0, b2 = 0, b = 0;
    getchrdp(x1, n, b1, 1);
    getchrdp(y1, n, b2, 1);
    const int m = std::max(b1, b2);
    const float ye = y0 - 3.0f * h, yn = y0 - 1.5f * h;
    const float xe = static_cast<float>(m - b1) * h;
    pltnumdp(iunit, xe, ye, 90, 1, x1);
    // With b1 places before the point and one decimal, the number takes b1 + 2 places, and the
    // letter follows after one blank: for 1234.5 it starts 7 widths on.
    pltsym(iunit, xe + static_cast<float>(b1 + 3) * cw * h, ye, 90, 1, "E");
    const float xn = static_cast<float>(m - b2) * h;
    pltnumdp(iunit, xn, yn, 90, 1, y1);
    pltsym(iunit, xn + static_cast<float>(b2 + 3) * cw * h, yn, 90, 1, "N");
    getchrdp(x2, n, b, 1);
    pltnumdp(iunit, l - static_cast<float>(n + 2) * cw * h, ye, 90, 1, x2);
    pltsym(iunit, l - cw * h, ye, 90, 1, "E");
    getchrdp(y2, n, b, 1);
    pltnumdp(iunit, l - static_cast<float>(n + 2) * cw * h, yn, 90, 1, y2);
    pltsym(iunit, l - cw * h, yn, 90, 1, "N");
    // World grid of the plan strip: one window cell of L by W turned so that
    // its x axis runs along the section line, which lies at y = W/2.
    if (iplan == 1 && igrid == 1) {
        // The bearing counts clockwise from north: a section due east has bearing 90 and r = 0,
        // one due north r = 270. The origin then moves half the strip height at right angles to
        // the line, for r = 0 to (x1, y1 - w/2).
        const float bearing = std::atan2(dx, dy) * 57.29578f;
        float r = bearing - 90.0f;
        if (r < 0) r += 360.0f;
        if (r > 360.0f) r -= 360.0f;
        const double xo = x1 - static_cast<double>((w / 2.0f) * std::sin(r / 57.29578f));
        const double yo = y1 - static_cast<double>((w / 2.0f) * std::cos(r / 57.29578f));
        PLTPEN(iunit, pgrid);
        SECGRID(iunit, 1, 1, 1, 1, l, w, xo, yo, r, gridint, h);
    }
}

void Plot::SECLBL(double x1, double y1, double x2, double y2, float zint, float h, float w, int iunit) {
    if (!(zint > 0)) return;  // no interval, no lines
    const float l = section_length(x1, y1, x2, y2);
    const float y0 = 8.0f * h + w;
    const float ytop = y0 + section.S * (section.ZTOP - section.ZBOT);
    // The lines above the bottom edge, also below elevation 0.
    const auto first = static_cast<std::int64_t>(std::floor(section.ZBOT / zint + 1.0f));
    const auto last = static_cast<std::int64_t>(std::floor(section.ZTOP / zint + 1.0f));
    const float cw = CHRRAT;
    for (std::int64_t i = first; i <= last; ++i) {
        float z = static_cast<float>(i) * zint;
        // y has to be taken before GETCHR, which rounds z in place to a whole number: a line at
        // 2.5 stays there though its label reads 3.
        const float y = y0 + section.S * (z - section.ZBOT);
        // last can lie past the top: with ZTOP = 50 and zint = 10, both 50, on the frame edge, and
        // 60 are passed over here.
        if (y >= ytop) continue;
        int n = 0, b = 0;
        GETCHR(z, n, b, -1);
        pltnum(iunit, h, y - 0.5f * cw * h, 90, -1, z);
        pltsym(iunit, h + static_cast<float>(n) * cw * h, y - 0.5f * cw * h, 90, 4, " EL ");
        PLTMOVE(iunit, 3, h + static_cast<float>(n + 4) * cw * h, y);
        PLTMOVE(iunit, 1, l, y);
    }
}

void Plot::SECGRID(int iunit, int ic1, int ic2, int ir1, int ir2, float xsize, float ysize, double xorig,
                   double yorig, float rot, float gridint, float tsize) {
    const float k = gridint;
    PLTSIZE(iunit, tsize);
    // An interval this small draws no grid (its loops would never end); the
    // labels' text height is in force all the same.
    if (!(k >= 0.1f)) return;
    double xw = 0, yw = 0;
    int nc = 0, nr = 0;
    PLANWIN(ic1, ic2, ir1, ir2, xorig, yorig, rot, xsize, ysize, xw, yw, nc, nr);
    const float wx = static_cast<float>(nc) * xsize, wy = static_cast<float>(nr) * ysize;
    const double cx[4] = {0, 0, wx, wx}, cy[4] = {0, wy, wy, 0};
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (int c = 0; c < 4; ++c) {
        double x = cx[c], y = cy[c], z = 0;
        geom::LOC2WLD(xw, yw, 0, rot, x, y, z);
        if (c == 0 || x < xmin) xmin = x;
        if (c == 0 || x > xmax) xmax = x;
        if (c == 0 || y < ymin) ymin = y;
        if (c == 0 || y > ymax) ymax = y;
    }
    const double xfirst = section_grid_first(xmin, k), yfirst = section_grid_first(ymin, k);

    // A world segment turned into the window and clipped to it.
    const auto draw = [&](double ax, double ay, double bx, double by, double value, float ang, const char* text) {
        // World values are turned in double and narrowed once they are local to the window. A line
        // strictly between the window's extreme corners crosses it, so apart from rounding neither
        // ORDSEG call meets its wholly-outside case.
        double az = 0, bz = 0;
        geom::WLD2LOC(xw, yw, 0, rot, ax, ay, az);
        geom::WLD2LOC(xw, yw, 0, rot, bx, by, bz);
        float xa = static_cast<float>(ax), ya = static_cast<float>(ay), za = static_cast<float>(az);
        float xb = static_cast<float>(bx), yb = static_cast<float>(by), zb = static_cast<float>(bz);
        ORDSEG(xa, ya, za, xb, yb, zb, 0, wx, 1);
        ORDSEG(xa, ya, za, xb, yb, zb, 0, wy, 2);
        AXLABEL(iunit, xa, ya, xb, yb, value, ang, tsize, text, 4);
    };
    // A line of constant y has bearing 90 in the world; taking off the window's rotation gives its
    // plot angle. A rot of 120 gives -30, then 330, which AXLABEL folds to 150.
    float ang = 90.0f - rot;
    if (ang < 0) ang += 360.0f;
    for (std::int64_t i = 0;; ++i) {
        // Each position is counted from the first line, so rounding does not build up from step to
        // step.
        const double y = yfirst + static_cast<double>(static_cast<float>(i) * k);
        if (y >= ymax) break;
        draw(xmin, y, xmax, y, y, ang, " N  ");
    }
    ang = 180.0f - rot;
    if (ang < 0) ang += 360.0f;
    for (std::int64_t i = 0;; ++i) {
        const double x = xfirst + static_cast<double>(static_cast<float>(i) * k);
        if (x >= xmax) break;
        draw(x, ymin, x, ymax, x, ang, " E  ");
    }
}

}  // namespace plot
