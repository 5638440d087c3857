/*
 * Draws what surrounds the cells of a section: surface profile, elevation lines, end coordinates,
 * ticks and numbers. Each function writes straight to the plot in the same section coordinates and
 * keeps nothing between calls; only the tick function calls another one here, to add the numbers.
 * Texts are placed by counting their characters beforehand, so a count must use the same number of
 * decimals as the number drawn. Pen and text size set here stay in force after the return.
 */
#include "cellplot/section_axes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fortio/channels.hpp"
#include "geom/rotation.hpp"
#include "store/modelfile.hpp"

namespace cellplot {

namespace {

constexpr int kTopoSteps = 10240;
constexpr float kHalfChar = 0.5f * plot::CHRRAT;

// Characters of a whole number's label, its sign included.
int whole_chars(float v) {
    // The -1 matches the decimals given to pltnum for whole numbers below; the two must change
    // together.
    int n = 0, before = 0;
    plot::GETCHR(v, n, before, -1);
    return n;
}

}  // namespace

// X1 to Y2 go in as world coordinates and come back local and trimmed, so a caller that still
// needs the world end points has to pass copies. When the grid fails its check they come back
// unchanged.
void PTOPO_SV(plot::Plot& p, int iunit, double& X1, double& Y1, double& X2, double& Y2, float ZB, float ZT,
              int NCOL, int NROW, double XORIG, double YORIG, float ROT, float XSIZE, float YSIZE, int topo_unit,
              float VSCALE) {
    if (store::DBCHECK_SHARED(topo_unit, 2, 2, 0, 0) == 1) return;
    store::DBOPEN(topo_unit, 2, 2, 0, 0, store::RECL4(NCOL * 4));
    // One read of the grid serves the 10,241 samples.
    store::SurfaceGrid grid;
    grid.load(topo_unit, NCOL, NROW);
    // Closed as soon as the grid is in memory, so the early return in the sampling loop leaves no
    // channel open.
    fortio::channels().close(topo_unit);

    double z1 = 0.0, z2 = 0.0;
    geom::WLD2LOC(XORIG, YORIG, 0.0, ROT, X1, Y1, z1);
    geom::WLD2LOC(XORIG, YORIG, 0.0, ROT, X2, Y2, z2);
    // Taken before the trimming, because distances are measured from the untrimmed end point.
    const float xs = static_cast<float>(X1), ys = static_cast<float>(Y1);
    // Only between the first and last cell centres; a line wholly outside
    // is left as it is and finds no values.
    int inside = 0;
    // With 100 columns of 20 the stretch runs from 10 to 1990, the centres of the first and last
    // cells.
    sections::TRIM_SV(X1, Y1, X2, Y2, 0.5f * XSIZE, (static_cast<float>(NCOL) - 0.5f) * XSIZE, inside, 1);
    sections::TRIM_SV(X1, Y1, X2, Y2, 0.5f * YSIZE, (static_cast<float>(NROW) - 0.5f) * YSIZE, inside, 2);

    const float xa = static_cast<float>(X1), ya = static_cast<float>(Y1);
    // The length trimmed off the start. A line along x from 0 that now begins at 10 has d0 = 10,
    // so its first sample is plotted at 10 and not at the section's edge.
    const float d0 = std::sqrt((xa - xs) * (xa - xs) + (ya - ys) * (ya - ys));
    const float dx = static_cast<float>((X2 - X1) / kTopoSteps);
    const float dy = static_cast<float>((Y2 - Y1) / kTopoSteps);
    int code = 3;
    for (int b = 0; b <= kTopoSteps; ++b) {
        const float fb = static_cast<float>(b);
        // Each sample is worked from the start point and not added to the one before, so rounding
        // does not build up over the steps.
        const float x = xa + fb * dx, y = ya + fb * dy;
        float z = 0.0f;
        int no_value = 0, error = 0;
        store::TOPOZ(z, x, y, no_value, error, grid, XSIZE, YSIZE, 0.0);
        if (error == 1) return;
        // The code is left as it is here, unlike in the window test below; that is why the line
        // bridges a gap in the grid but breaks at the window's edge.
        if (no_value == 1) continue;
        if (z > ZT || z < ZB) {
            code = 3;
            continue;
        }
        const float d = d0 + std::sqrt((fb * dx) * (fb * dx) + (fb * dy) * (fb * dy));
        p.PLTMOVE(iunit, code, d, (z - ZB) * VSCALE);
        // Samples in, in, out, in are drawn with codes 3, 1, none, 3.
        code = code == 3 ? 1 : 2;
    }
}

void PLTELEV_SV(plot::Plot& p, int iunit, double X1, double Y1, float ZBOT, double X2, double Y2, float ZTOP,
                float ELEVINT, float H2, float VSCALE) {
    if (!(ELEVINT > 0.0f)) return;  // no step, no lines
    const float l = static_cast<float>(std::sqrt((X2 - X1) * (X2 - X1) + (Y2 - Y1) * (Y2 - Y1)));
    // A bottom of 95 with step 10 gives floor(10.5) = 10, so the first line is at 100. A bottom of
    // -25 gives floor(-1.5) = -2 and -20, where a plain cast would give -1 and miss that line.
    const auto first = static_cast<std::int64_t>(std::floor(ZBOT / ELEVINT + 1.0f));
    // This can be one multiple above the window: a top of 130 gives 14, so 140, which the test in
    // the loop drops.
    const auto last = static_cast<std::int64_t>(std::floor(ZTOP / ELEVINT + 1.0f));
    const float u = H2 * kHalfChar;
    const float top = (ZTOP - ZBOT) * VSCALE;
    for (std::int64_t i = first; i <= last; ++i) {
        const float z = static_cast<float>(i) * ELEVINT;
        const float y = (z - ZBOT) * VSCALE;
        if (!(u < y && y < top - u)) continue;
        const int n = whole_chars(z);
        p.pltnum(iunit, H2, y - u, 90.0f, -1, z);
        p.pltsym(iunit, H2 + static_cast<float>(n) * H2 * plot::CHRRAT, y - u, 90.0f, 4, " EL ");
        // The line starts after the n characters of the number and the 4 of " EL ", counted from
        // the same left margin H2.
        p.PLTMOVE(iunit, 3, H2 + static_cast<float>(n + 4) * H2 * plot::CHRRAT, y);
        p.PLTMOVE(iunit, 1, l, y);
    }
}

void PLTB_SV(plot::Plot& p, double EASTMIN, double NORTHMIN, double EASTMAX, double NORTHMAX, float H1,
             const std::array<std::int32_t, 5>& FRPENS, int iunit, int IFRAME) {
    const float dx = static_cast<float>(EASTMAX - EASTMIN), dy = static_cast<float>(NORTHMAX - NORTHMIN);
    const float l = std::sqrt(dx * dx + dy * dy);
    const float yb = IFRAME > 1 ? -6.0f * H1 : 0.0f;
    p.PLTSIZE(iunit, H1);
    p.PLTPEN(iunit, FRPENS[0]);
    // Characters of a coordinate with 1 decimal, and of its integer part.
    auto widths = [](double v, int& chars, int& before) { plot::getchrdp(v, chars, before, 1); };
    int n = 0, w1 = 0, w2 = 0;
    widths(EASTMIN, n, w1);
    widths(NORTHMIN, n, w2);
    const int g = std::max(w1, w2);
    const float cw = H1 * plot::CHRRAT;

    const float ye = yb - 3.0f * H1, yn = yb - 1.5f * H1;
    // The coordinate with the shorter integer part starts further right, by one text height for
    // each character it lacks: with 5 and 7 characters, 2 x H1.
    const float xe = static_cast<float>(g - w1) * H1;
    p.pltnumdp(iunit, xe, ye, 90.0f, 1, EASTMIN);
    // The 3 stands for the decimal point, the one decimal and a blank.
    p.pltsym(iunit, xe + static_cast<float>(w1 + 3) * cw, ye, 90.0f, 1, "E");
    const float xn = static_cast<float>(g - w2) * H1;
    p.pltnumdp(iunit, xn, yn, 90.0f, 1, NORTHMIN);
    p.pltsym(iunit, xn + static_cast<float>(w2 + 3) * cw, yn, 90.0f, 1, "N");

    // The right-hand pair ends at the section's end.
    int before = 0;
    widths(EASTMAX, n, before);
    // Here n is the width of the whole number; the 2 more are for the blank and the letter, so the
    // letter ends exactly at l.
    p.pltnumdp(iunit, l - static_cast<float>(n + 2) * cw, ye, 90.0f, 1, EASTMAX);
    p.pltsym(iunit, l - cw, ye, 90.0f, 1, "E");
    widths(NORTHMAX, n, before);
    p.pltnumdp(iunit, l - static_cast<float>(n + 2) * cw, yn, 90.0f, 1, NORTHMAX);
    p.pltsym(iunit, l - cw, yn, 90.0f, 1, "N");
}

void TICPLTX_SV(plot::Plot& p, int iunit, const sections::CutCells& cut, const SectionLevels& lev, int number_pen,
                float SECLEN, float box_height, int tick_pen) {
    const int m = cut.NCUT;
    const int nl = lev.ISTOP - lev.ISTART + 1;
    const float t = std::min(cut.CELLW, lev.level_height) * 0.5f * 0.25f;
    if (tick_pen != 0) {
        auto xat = [&](int i) { return cut.XFIRST + static_cast<float>(i) * cut.CELLW; };
        auto yat = [&](int i) { return static_cast<float>(i) * lev.level_height; };
        // The m cells have m + 1 boundaries, so the loop includes both ends. The four runs go once
        // round the box: below, up the right side, back along the top and down the left side.
        for (int i = 0; i <= m; ++i) {
            p.PLTMOVE(iunit, 3, xat(i), 0.0f);
            p.PLTMOVE(iunit, 1, xat(i), -t);
        }
        if (!lev.seam)
            for (int i = 0; i <= nl; ++i) {
                p.PLTMOVE(iunit, 3, SECLEN, yat(i));
                p.PLTMOVE(iunit, 1, SECLEN + t, yat(i));
            }
        const float top = lev.seam ? box_height : static_cast<float>(nl) * lev.level_height;
        for (int i = m; i >= 0; --i) {
            p.PLTMOVE(iunit, 3, xat(i), top);
            p.PLTMOVE(iunit, 1, xat(i), top + t);
        }
        if (!lev.seam)
            for (int i = nl; i >= 0; --i) {
                p.PLTMOVE(iunit, 3, 0.0f, yat(i));
                p.PLTMOVE(iunit, 1, -t, yat(i));
            }
    }
    // Numbers do not depend on the ticks; with tick_pen 0 they are still drawn.
    if (number_pen != 0) {
        p.PLTPEN(iunit, number_pen);
        SIDELABX(p, iunit, cut, lev);
    }
}

void SIDELABX(plot::Plot& p, int iunit, const sections::CutCells& cut, const SectionLevels& lev) {
    // With CHRRAT 6/7, a cell 24 wide gives s = 7 and characters 6 wide, four to the cell; a level
    // height of 10 would hold s to 5.
    const float s = std::min(cut.CELLW / (4.0f * plot::CHRRAT), lev.level_height * 0.5f);
    p.PLTSIZE(iunit, s);
    const float w = s * plot::CHRRAT;
    auto centred = [&](int j, float v) {
        const float d = static_cast<float>(whole_chars(v));
        // Cell j ends at XFIRST + j x CELLW, so half a cell back is its centre. With XFIRST 0,
        // cells 24 wide and characters 6 wide, a two-character number in cell 2 starts at 36 - 6 =
        // 30.
        return cut.XFIRST + static_cast<float>(j) * cut.CELLW - cut.CELLW / 2.0f - d * w / 2.0f;
    };
    for (int j = 1; j <= cut.NCUT; ++j) {
        const auto k = static_cast<std::size_t>(j - 1);
        const float row = static_cast<float>(cut.INDEXROW[k]), col = static_cast<float>(cut.INDEXCOL[k]);
        p.pltnum(iunit, centred(j, row), -1.3f * s, 90.0f, -1, row);
        p.pltnum(iunit, centred(j, col), -2.6f * s, 90.0f, -1, col);
    }
    const float mid = cut.XFIRST + static_cast<float>(cut.NCUT) * cut.CELLW / 2.0f - cut.CELLW / 2.0f;
    p.pltsym(iunit, mid - 3.0f * w / 2.0f, -4.5f * s, 90.0f, 3, "ROW");
    p.pltsym(iunit, mid - 6.0f * w / 2.0f, -6.0f * s, 90.0f, 6, "COLUMN");
    if (lev.seam) return;
    const int nl = lev.ISTOP - lev.ISTART + 1;
    for (int e = 1; e <= nl; ++e) {
        // The lowest level drawn is ISTART: with ISTART 5 the bottom row is numbered 5.
        const float v = static_cast<float>(lev.ISTART + e - 1);
        const float y = static_cast<float>(e) * lev.level_height - lev.level_height / 2.0f - s / 2.0f;
        // Taking off the number's own width makes every number end at the same distance from the
        // box, however many digits it has.
        p.pltnum(iunit, -static_cast<float>(whole_chars(v)) * w - s / 3.0f, y, 90.0f, -1, v);
    }
}

}  // namespace cellplot
