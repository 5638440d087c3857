/*
 * Small helpers for plotting that keep no state: some send pen and symbol calls to the Plot they
 * are given, the others work only on the values passed in.
 */
#include "plot/cells.hpp"

#include <algorithm>
#include <cstddef>

namespace plot {

// The smallest step from 0.01 up, by tens, that brings 2nv within 32767: n = 100 and v = 500 give
// 10.
float INTSCALE(int n, float v) {
    const float t = static_cast<float>(n) * 2.0f * v;
    float p = 0.01f;
    while (t / p > 32767.0f) p = p * 10.0f;
    return p;
}

void PLOTRECT(Plot& p, float x1, float y1, float x2, float y2, int iunit, int ipen) {
    // An empty, reversed or NaN width draws nothing.
    if (!(x2 > x1)) return;
    p.PLTPEN(iunit, ipen);
    p.PLTICODE(iunit, 15);
    p.PLTXY(iunit, x1, y1);
    p.PLTXY(iunit, x2, y2);
}

void INFINIT(Plot& p, int iunit, float x, float y, float size, int isign) {
    if (isign != 1 && isign != -1) return;
    p.pltsym(iunit, x, y, 90.0f, 1, isign == 1 ? "+" : "-");
    const float xo = x + (2.0f * size) * CHRRAT;
    const float yo = y + size * 0.2f;
    p.pltsym(iunit, xo, yo, 90.0f, 1, "o");
    p.pltsym(iunit, xo + (size * 5.0f) / 7.0f, yo, 90.0f, 1, "o");
}

// Overwrites in place: dst keeps its length and its tail.
void CHCOPYN(std::string& dst, std::string_view src, int n) {
    if (n <= 0) return;
    const std::size_t k = std::min({static_cast<std::size_t>(n), dst.size(), src.size()});
    std::copy_n(src.begin(), k, dst.begin());
}

void close_colour_classes(ColourClasses& c, std::span<const std::int32_t> numcuts) {
    const std::size_t items = std::min(numcuts.size(), static_cast<std::size_t>(kClassSets));
    for (std::size_t k = 0; k < items; ++k) {
        const int used = std::clamp(numcuts[k], 0, kThresholds);
        // A full set has no slot left for the closing threshold.
        if (used < kThresholds) c.thresholds[k][static_cast<std::size_t>(used)] = kLastThreshold;
    }
}

}  // namespace plot
