#include "contour/grid.hpp"

#include <algorithm>

namespace contour {

void Grid::resize(int ncol, int nrow) {
    ncol_ = std::max(ncol, 0);
    nrow_ = std::max(nrow, 0);
    const std::size_t n = static_cast<std::size_t>(ncol_) * static_cast<std::size_t>(nrow_);
    value_.assign(n, kMissing);
    range_.resize(n);
    state_.assign(n, 0);
    crossed_.resize(n);
    crossed_count_ = 0;
    prepared_ = false;
}

void Grid::prepare() {
    for (float& v : value_)
        if (!std::isfinite(v)) v = kMissing;
    for (int j = 1; j < nrow_; ++j) {
        const float* lo = value_.data() + index(1, j);
        const float* up = lo + ncol_;
        Range* r = range_.data() + index(1, j);
        for (int i = 0; i + 1 < ncol_; ++i) {
            r[i].low = std::min(std::min(lo[i], lo[i + 1]), std::min(up[i], up[i + 1]));
            r[i].high = std::max(std::max(lo[i], lo[i + 1]), std::max(up[i], up[i + 1]));
        }
    }
    prepared_ = true;
}

void Grid::flag_level(float level) {
    if (!prepared_) prepare();
    std::int32_t n = 0;
    for (int j = 1; j < nrow_; ++j) {
        const std::int32_t first = static_cast<std::int32_t>(index(1, j));
        const Range* r = range_.data() + first;
        std::uint8_t* s = state_.data() + first;
        for (std::int32_t i = 0; i + 1 < ncol_; ++i) {
            const bool f = r[i].low < level && level <= r[i].high;
            s[i] = f ? kFlag : 0;
            crossed_[static_cast<std::size_t>(n)] = first + i;
            n += f ? 1 : 0;
        }
        s[ncol_ - 1] = 0;  // the right border's side from this node upward
    }
    if (nrow_ > 0) std::fill_n(state_.data() + index(1, nrow_), ncol_, std::uint8_t{0});
    crossed_count_ = n;
}

}  // namespace contour
