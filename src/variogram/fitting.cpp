/*
 * Turns mouse drags into new model values, picks number formats with enough decimals for small
 * values and samples the nested model into points for drawing. The functions work on their
 * arguments alone and keep no state between calls.
 */
#include "variogram/fitting.hpp"

#include <algorithm>
#include <cmath>

namespace variogram {

float display_factor(float YMAX) { return YMAX < 0.001f ? 1000000.0f : 1.0f; }

float drag_value(float VS, float limit, float dy) {
    if (dy < 0.0f) return std::max(0.0f, VS + 4.0f * dy * VS);
    return std::min(limit, VS + 2.0f * dy * (limit - VS));
}

float drag_range(float RS, float limit, float dx) {
    if (dx < 0.0f) return std::max(0.0f, RS + 2.0f * dx * RS);
    return std::min(limit, RS + 2.0f * dx * (limit - RS));
}

namespace {

std::string decimals(int d) { return "(F15." + std::to_string(std::min(d, 9)) + ")"; }

}  // namespace

std::string value_format(float top) {
    // The negated test also sends a NaN to the default, so log10 sees positive values only. For
    // top = 0.005, log10 is about -2.3, trunc gives -2 and decimals(4) returns "(F15.4)".
    if (!(top > 0.0f)) return "(F15.3)";
    const int e = static_cast<int>(std::trunc(std::log10(top)));
    return e < 0 ? decimals(2 - e) : "(F15.3)";
}

std::string distance_format(float XMAX) {
    if (!(XMAX > 0.0f)) return "(F15.2)";
    const int f = static_cast<int>(std::trunc(std::log10(XMAX)));
    return f < 1 ? decimals(2 - f) : "(F15.2)";
}

void model_curve(float XMAX, const NestedModel& m, ModelCurve& out) {
    out.x.resize(kCurvePoints);
    out.y.resize(kCurvePoints);
    for (int j = 0; j < kCurvePoints; ++j) {
        const float h = XMAX * static_cast<float>(j) / static_cast<float>(kCurvePoints);
        out.x[static_cast<std::size_t>(j)] = h;
        out.y[static_cast<std::size_t>(j)] = GAMVAL(h, m);
    }
}

}  // namespace variogram
