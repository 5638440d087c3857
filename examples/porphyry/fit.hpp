// A variogram model fitted to the example's composites: a nugget and one
// spherical structure, the model the estimation answers use.
#pragma once

#include <vector>

#include "drilling.hpp"

namespace example {

struct SphericalFit {
    double nugget = 0, sill = 0, range = 0;  // sill of the structure, without the nugget
};

// Omnidirectional experimental variogram of the points in lags of `lag`
// (lag k takes separations in ((k - 0.5) lag, (k + 0.5) lag]) up to
// `max_distance`, then the model by pair-weighted least squares: for every
// trial range from `min_range` to `max_range` in steps of `step` the nugget
// and sill solve the linear problem (nugget held at 0 when it would be
// negative), and the range with the smallest weighted error wins. Nugget
// and sill are rounded to three significant digits, the range to `step`.
SphericalFit fit_spherical(const std::vector<DataPoint>& pts, double lag, double max_distance, double min_range,
                           double max_range, double step);

}  // namespace example
