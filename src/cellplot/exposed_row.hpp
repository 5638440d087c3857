// The blocks a pit surface exposes along one row of a plan, as UNCOVR's
// class fill (RECTFILL_UC) and its value labels read them.
//
// For each column of the window the exposed block is the one the surface
// passes through (a surface within 0.0001 above a bench boundary exposes
// the block below it; one above the model the top block). A column is
// shown when its surface lies above 0 and, with a mask surface, when the
// two surfaces snapped to ZSTEP still differ by 0.01 or more. The items of
// the shown columns are read by level, so that every exposed record of an
// item is read once however many columns it serves: a level's records are
// read a block of rows at a time (about 64 KiB) and kept while the rows
// that follow use them.
//
//   cellplot::ExposedRow row;
//   for (int r = f.IR1; r <= f.IR2; ++r) {
//       row.read(f, r);
//       for (int col = f.IC1; col <= f.IC2; ++col)
//           if (row.shown(col)) use(row.surface(col), row.value(2, col));
//   }
#pragma once

#include <cstdint>
#include <vector>

#include "cellplot/class_fill.hpp"

namespace cellplot {

class ExposedRow {
public:
    // Row r of the window of `f`: the pit surface (channel 30, or that of
    // item ISURF), the mask (channel 35) when f.mask is 0 or more, and the
    // values of items 1 .. f.items.count but ISURF. A record that cannot
    // be read stops the run. The blocks kept belong to the files open on
    // the item channels: forget() when those change.
    void read(const UncoverFill& f, int r);

    bool shown(int col) const { return shown_[static_cast<std::size_t>(col)] != 0; }
    // The pit surface above the origin, snapped to ZSTEP when masked.
    float surface(int col) const { return topo_[static_cast<std::size_t>(col)]; }
    // Item k's value in the exposed block of a shown column.
    float value(int k, int col) const {
        return values_[static_cast<std::size_t>(k - 1) * ncol_ + static_cast<std::size_t>(col - 1)];
    }
    // The level of the exposed block of a column of the window.
    int level(int col) const { return level_[static_cast<std::size_t>(col)]; }

    // From now on the rows read are kept (while they fit in a budget of
    // memory), and a later read of a kept row of the same window, surfaces
    // and levels, with no more items, takes it back instead of reading it
    // again: for a plot that goes through the rows twice, the fill and the
    // labels.
    void keep_rows() { keeping_ = true; }

    void forget() {
        blocks_.clear();
        kept_.clear();
        kept_rows_ = 0;
    }

private:
    // Rows first_row .. first_row + count - 1 of one level of one item.
    struct Block {
        int first_row = 0, count = 0;
        std::vector<float> rows;
    };
    // Record (level, r) of item k from its block, read when not held.
    const float* item_row(const UncoverFill& f, int k, int level, int r);

    // What read() leaves of a row, and the fill it was read for.
    struct Kept {
        UncoverFill f;
        std::vector<float> topo, values;
        std::vector<int> level;
        std::vector<char> shown;
    };
    bool take_kept(const UncoverFill& f, int r);
    void keep(const UncoverFill& f, int r);

    std::vector<Block> blocks_;  // item k, level l at (k - 1) x NLEV + l - 1
    bool keeping_ = false;
    std::vector<Kept> kept_;  // row r at r - IR1
    std::size_t kept_rows_ = 0;
    int block_rows_ = 1;
    std::size_t ncol_ = 0;
    std::vector<float> topo_, mask_, record_, values_;
    std::vector<int> level_, by_level_, level_start_;
    std::vector<char> shown_;
};

}  // namespace cellplot
