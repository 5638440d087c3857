// Labelled model and grid files for tests.
//
//   support::set_grid(store::project(), 4, 3, 2, 10, 10, 5);      // NCOL, NROW, NLEV, sizes
//   support::write_model("G107", 4, 3, 2, [](int c, int r, int l) { return c + 10 * r + 100 * l; });
//   support::write_surface(store::DBNAME(2, 2, 0, 0), 4, 3, [](int c, int r) { return 300.0f + c; });
//   auto v = support::read_model("G107", 4);                     // every value, file order
//
// Columns, rows and levels are 1-based; record (level - 1) * NROW + row
// holds row `row` of level `level` (the frame's labelled-file layout).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/project.hpp"

namespace support {

using ModelFn = std::function<float(int col, int row, int level)>;
using SurfaceFn = std::function<float(int col, int row)>;

// Grid of the project record: counts and block sizes.
void set_grid(store::Project& p, int ncol, int nrow, int nlev, float col_size = 20, float row_size = 20,
              float lev_size = 10);

// Writes (replaces) a block model of ncol x nrow x nlev values.
void write_model(const std::string& name, int ncol, int nrow, int nlev, const ModelFn& value);
// Writes a surface grid (one level).
void write_surface(const std::string& name, int ncol, int nrow, const SurfaceFn& value);
// A model or grid whose every value is `v`.
void write_constant(const std::string& name, int ncol, int nrow, int nlev, float v);
// A file of exactly `bytes` bytes (sizes that do not fit the grid).
void write_bytes(const std::string& name, std::int64_t bytes);

// The values `value` gives, in file order (level by level, row by row).
std::vector<float> model_values(int ncol, int nrow, int nlev, const ModelFn& value);

// Every value of a labelled file of `ncol` columns, in file order.
std::vector<float> read_model(const std::string& name, int ncol);
// Value at (col, row, level) of a file of ncol x nrow per level.
float model_value(const std::string& name, int ncol, int nrow, int col, int row, int level = 1);

}  // namespace support
