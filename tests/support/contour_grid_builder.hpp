// Contour grids for tests and benchmarks: from rows written as on a map,
// random or smooth, and as an ASCII grid (AAIGrid) file for outside
// contouring tools.
//
//   contour::Grid g = support::contour_grid({{0, 0, 0},     // row 3 (north)
//                                            {0, 5, 0},     // row 2
//                                            {0, 0, 0}});   // row 1
//   support::write_aaigrid("g.asc", g, 2.5);   // node (i, j) at ((i - 0.5) 2.5, (j - 0.5) 2.5)
#pragma once

#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "contour/grid.hpp"

namespace support {

// Rows from north to south, as they read on a map: the last row is row 1.
inline contour::Grid contour_grid(const std::vector<std::vector<float>>& rows_north_first) {
    contour::Grid g;
    const int nrow = static_cast<int>(rows_north_first.size());
    const int ncol = nrow > 0 ? static_cast<int>(rows_north_first[0].size()) : 0;
    g.resize(ncol, nrow);
    for (int j = 1; j <= nrow; ++j)
        for (int i = 1; i <= ncol; ++i)
            g.at(i, j) = rows_north_first[static_cast<std::size_t>(nrow - j)].at(static_cast<std::size_t>(i - 1));
    return g;
}

// Uniform random values in [low, high), each at least `gap` away from
// every multiple of `step` (0: no such rule), so that no value equals a
// level of that interval.
inline contour::Grid random_contour_grid(int ncol, int nrow, unsigned seed, float low, float high, float step = 0,
                                         float gap = 0) {
    contour::Grid g;
    g.resize(ncol, nrow);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(low, high);
    for (int j = 1; j <= nrow; ++j)
        for (int i = 1; i <= ncol; ++i) {
            float v = u(rng);
            while (step > 0 && std::fabs(v - step * std::round(v / step)) < gap) v = u(rng);
            g.at(i, j) = v;
        }
    return g;
}

// A smooth surface of hills and valleys with a slope, ncol x nrow nodes,
// values between about 0 and 1000.
inline contour::Grid smooth_contour_grid(int ncol, int nrow) {
    contour::Grid g;
    g.resize(ncol, nrow);
    for (int j = 1; j <= nrow; ++j)
        for (int i = 1; i <= ncol; ++i) {
            const float x = static_cast<float>(i) / static_cast<float>(ncol),
                        y = static_cast<float>(j) / static_cast<float>(nrow);
            g.at(i, j) = 500.0f + 200.0f * x + 100.0f * y + 150.0f * std::sin(9.0f * x) * std::cos(7.0f * y) +
                         60.0f * std::sin(23.0f * x + 17.0f * y) + 25.0f * std::cos(41.0f * x - 37.0f * y);
        }
    return g;
}

// The grid as an ESRI ASCII grid of square cells with its nodes at the cell
// centres of the file: node (i, j) at ((i - 0.5) cell, (j - 0.5) cell).
inline void write_aaigrid(const std::string& name, const contour::Grid& g, double cell) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + name);
    std::fprintf(f, "ncols %d\nnrows %d\nxllcenter %.17g\nyllcenter %.17g\ncellsize %.17g\n", g.ncol(), g.nrow(),
                 0.5 * cell, 0.5 * cell, cell);
    std::string line;
    char num[32];
    for (int j = g.nrow(); j >= 1; --j) {
        line.clear();
        for (int i = 1; i <= g.ncol(); ++i) {
            std::snprintf(num, sizeof num, i > 1 ? " %.9g" : "%.9g", static_cast<double>(g.at(i, j)));
            line += num;
        }
        line += '\n';
        std::fputs(line.c_str(), f);
    }
    if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + name);
}

}  // namespace support
