// The contour grid: node values, the cell flags of the current level and
// the marks of the cell sides that lines of the level have passed.
//
// Node (i, j) is column i (eastward) and row j (northward), 1 <= i <= ncol,
// 1 <= j <= nrow; its value belongs to the centre of block (i, j). Cell
// (i, j), 1 <= i < ncol and 1 <= j < nrow, is the square of the nodes
// (i, j), (i, j+1), (i+1, j+1) and (i+1, j). A grid of one column or one
// row has no cells.
//
//   contour::Grid g;
//   g.resize(ncol, nrow);
//   std::ranges::copy(row_values, g.row(j).begin());   // or g.at(i, j) = v
//   // contour_level() and the routines of trace.hpp prepare it on first use
//
// The arrays are sized to the grid and kept across resizes of the same or a
// smaller size; nothing is allocated per level or per line. Values that are
// not finite are taken as the missing value when the grid is prepared, so
// every value compares as a number and no line can run in circles.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace contour {

constexpr float kMissing = -999.99f;

class Grid {
public:
    void resize(int ncol, int nrow);

    int ncol() const { return ncol_; }
    int nrow() const { return nrow_; }
    bool has_cells() const { return ncol_ >= 2 && nrow_ >= 2; }

    // Writable access marks the grid for preparation.
    float& at(int i, int j) {
        prepared_ = false;
        return value_[index(i, j)];
    }
    float at(int i, int j) const { return value_[index(i, j)]; }
    std::span<float> row(int j) {
        prepared_ = false;
        return {value_.data() + index(1, j), static_cast<std::size_t>(ncol_)};
    }

    // Missing for non-finite values and the corner range of every cell,
    // once per grid; done on first use after a change.
    void prepare();
    bool prepared() const { return prepared_; }

    // Cell flag: the level crosses cell (i, j) and no line has passed it.
    bool flagged(int i, int j) const { return (state_[index(i, j)] & kFlag) != 0; }
    void clear_flag(int i, int j) { state_[index(i, j)] &= static_cast<std::uint8_t>(~kFlag); }

    // Flag pass for one level: a cell is flagged exactly when the level lies
    // in (lowest corner, highest corner], a value equal to the level counting
    // as above it. Clears the flags and side marks of the level before and
    // lists the flagged cells. Cells are looked at only in the blocks of
    // kBlock x kBlock cells whose range holds the level.
    void flag_level(float level);
    // The cells flagged by the last flag pass, row by row, as indices.
    std::span<const std::int32_t> crossed_cells() const {
        return {crossed_.data(), static_cast<std::size_t>(crossed_count_)};
    }

    // Marks of the cell sides passed by lines of the current level; side 1
    // left, 2 top, 3 right, 4 bottom of cell (i, j).
    void mark_side(int i, int j, int side) { state_[side_node(i, j, side)] |= side_bit(side); }
    bool side_passed(int i, int j, int side) const { return (state_[side_node(i, j, side)] & side_bit(side)) != 0; }

    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ncol_) + static_cast<std::size_t>(i - 1);
    }
    int column_of(std::int32_t index) const { return index % ncol_ + 1; }
    int row_of(std::int32_t index) const { return index / ncol_ + 1; }

private:
    // One byte per node: the flag of the cell whose first corner it is and
    // the marks of the sides from the node upward and eastward.
    static constexpr std::uint8_t kFlag = 1, kUp = 2, kEast = 4;
    static std::uint8_t side_bit(int side) { return (side == 1 || side == 3) ? kUp : kEast; }
    std::size_t side_node(int i, int j, int side) const {
        return index(side == 3 ? i + 1 : i, side == 2 ? j + 1 : j);
    }

    struct Range {
        float low, high;
        bool holds(float level) const { return low < level && level <= high; }
    };
    static constexpr int kBlock = 8;

    int ncol_ = 0, nrow_ = 0;
    int block_cols_ = 0, block_rows_ = 0;
    bool prepared_ = false;
    std::vector<float> value_;
    std::vector<Range> range_;           // per cell, at its first corner's index
    std::vector<Range> block_range_;     // per block of cells, row by row
    std::vector<std::int32_t> block_hits_;  // blocks of one block row holding the level
    std::vector<std::uint8_t> state_;    // per node
    std::vector<std::int32_t> crossed_;  // flagged cells of the level
    std::int32_t crossed_count_ = 0;
};

}  // namespace contour
