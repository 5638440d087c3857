// The arithmetic of the interactive fitter: display factor, drag limits,
// the values a mouse drag gives, the number formats of dragged values and
// the 500-point model curve.
//
//   float f = variogram::display_factor(YMAX);            // 1 or 1,000,000
//   float v = variogram::drag_value(VS, limit, dy);       // dy: fraction of the drawing area
//   std::string fmt = variogram::value_format(YMAX * f);  // "(F15.3)" ...
//
// Drags: downward (dy < 0) a quarter of the area takes a value to 0,
// upward half the area takes it to its limit; ranges the same to the left
// and right with half the area either way.
#pragma once

#include <string>
#include <vector>

#include "variogram/model.hpp"

namespace variogram {

constexpr int kCurvePoints = 500;
constexpr int kPanelStructures = 4;

// 1,000,000 when the largest value is below 0.001, else 1.
float display_factor(float YMAX);

float drag_value(float VS, float limit, float dy);
float drag_range(float RS, float limit, float dx);

// "(F15.d)" for values (nugget and sills) up to `top` and for distances up
// to XMAX; an empty direction (top or XMAX 0 or less) has the default
// three and two decimals.
std::string value_format(float top);
std::string distance_format(float XMAX);

// The curve at h = XMAX * (j - 1) / 500, j = 1..500 (sized once: a drag
// recomputes it on every mouse move).
struct ModelCurve {
    std::vector<float> x, y;
};
void model_curve(float XMAX, const NestedModel& m, ModelCurve& out);

}  // namespace variogram
