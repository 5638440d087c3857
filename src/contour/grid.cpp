/*
 * Finds which cells a contour level crosses without looking at every cell. prepare reduces the
 * nodes to corner ranges per cell and per block of cells, and flag_level uses the block ranges to
 * skip ahead, then tests single cells. The list of flagged cells doubles as the record of what the
 * next pass must wipe.
 */
#include "contour/grid.hpp"

#include <algorithm>
#include <limits>

namespace contour {

void Grid::resize(int ncol, int nrow) {
    ncol_ = std::max(ncol, 0);
    nrow_ = std::max(nrow, 0);
    const std::size_t n = static_cast<std::size_t>(ncol_) * static_cast<std::size_t>(nrow_);
    value_.assign(n, kMissing);
    range_.resize(n);
    // Rounds ncol - 1 cells up to whole blocks: 9 columns make 8 cells and one block, 10 columns
    // make two.
    block_cols_ = ncol_ > 1 ? (ncol_ - 2) / kBlock + 1 : 0;
    block_rows_ = nrow_ > 1 ? (nrow_ - 2) / kBlock + 1 : 0;
    block_range_.resize(static_cast<std::size_t>(block_cols_) * static_cast<std::size_t>(block_rows_));
    block_hits_.resize(static_cast<std::size_t>(block_cols_));
    state_.assign(n, 0);
    crossed_.resize(n);
    // Old entries are indices for the former column count, so the next flag pass must not clear by
    // them.
    crossed_count_ = 0;
    prepared_ = false;
}

void Grid::prepare() {
    // This goes before the ranges, since min and max give order-dependent results on values that
    // are not numbers.
    for (float& v : value_)
        if (!std::isfinite(v)) v = kMissing;
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::fill(block_range_.begin(), block_range_.end(), Range{inf, -inf});
    for (int j = 1; j < nrow_; ++j) {
        const float* lo = value_.data() + index(1, j);
        const float* up = lo + ncol_;
        Range* r = range_.data() + index(1, j);
        for (int i = 0; i + 1 < ncol_; ++i) {
            r[i].low = std::min(std::min(lo[i], lo[i + 1]), std::min(up[i], up[i + 1]));
            r[i].high = std::max(std::max(lo[i], lo[i + 1]), std::max(up[i], up[i + 1]));
            Range& b = block_range_[static_cast<std::size_t>((j - 1) / kBlock * block_cols_ + i / kBlock)];
            b.low = std::min(b.low, r[i].low);
            b.high = std::max(b.high, r[i].high);
        }
    }
    prepared_ = true;
}

void Grid::flag_level(float level) {
    if (!prepared_) prepare();
    // Flags and marks lie only on the cells flagged last time and on the
    // sides of those cells.
    for (std::int32_t k = 0; k < crossed_count_; ++k) {
        const auto cell = static_cast<std::size_t>(crossed_[static_cast<std::size_t>(k)]);
        state_[cell] = 0;
        state_[cell + 1] = 0;
        state_[cell + static_cast<std::size_t>(ncol_)] = 0;
    }
    std::int32_t n = 0;
    for (int bj = 0; bj < block_rows_; ++bj) {
        int hits = 0;
        // A block range encloses the ranges of its cells, so a level it does not hold crosses none
        // of them.
        for (int bi = 0; bi < block_cols_; ++bi)
            if (block_range_[static_cast<std::size_t>(bj * block_cols_ + bi)].holds(level))
                block_hits_[static_cast<std::size_t>(hits++)] = bi;
        if (hits == 0) continue;
        const int j_end = std::min(bj * kBlock + kBlock, nrow_ - 1);
        for (int j = bj * kBlock + 1; j <= j_end; ++j) {
            const auto first = static_cast<std::int32_t>(index(1, j));
            const Range* r = range_.data() + first;
            for (int h = 0; h < hits; ++h) {
                const int i0 = block_hits_[static_cast<std::size_t>(h)] * kBlock;
                const int i_end = std::min(i0 + kBlock, ncol_ - 1);
                for (int i = i0; i < i_end; ++i) {
                    const bool f = r[i].holds(level);
                    state_[static_cast<std::size_t>(first + i)] = f ? kFlag : 0;
                    // Written for every cell looked at, but n moves on only for a flagged one, so
                    // the next write replaces the others. n stays within the number of cells seen,
                    // which is below the list's size.
                    crossed_[static_cast<std::size_t>(n)] = first + i;
                    n += f ? 1 : 0;
                }
            }
        }
    }
    crossed_count_ = n;
}

}  // namespace contour
