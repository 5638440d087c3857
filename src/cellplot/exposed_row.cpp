#include "cellplot/exposed_row.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "store/modelfile.hpp"

namespace cellplot {

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

constexpr std::size_t kBlockBytes = 1 << 16;

}  // namespace

const float* ExposedRow::item_row(const UncoverFill& f, int k, int level, int r) {
    Block& b = blocks_[at(k - 1) * at(f.NLEV) + at(level - 1)];
    if (r < b.first_row || r >= b.first_row + b.count) {
        b.count = 0;  // a failed read leaves nothing to reuse
        b.rows.resize(at(block_rows_) * ncol_);
        const int count = std::min(block_rows_, f.NROW - r + 1);
        for (int i = 0; i < count; ++i)
            store::MODRREC(kPlanItemChannel + k, std::span(b.rows).subspan(at(i) * ncol_, ncol_),
                           static_cast<int>(ncol_), store::model_record(level, r + i, f.NROW), 1);
        b.first_row = r, b.count = count;
    }
    return b.rows.data() + at(r - b.first_row) * ncol_;
}

void ExposedRow::read(const UncoverFill& f, int r) {
    const int ncol = std::max(f.NCOL, 1), nlev = std::max(f.NLEV, 1);
    ncol_ = at(ncol);
    topo_.resize(ncol_ + 1);
    mask_.resize(ncol_ + 1);
    record_.resize(ncol_);
    level_.resize(ncol_ + 1);
    shown_.assign(ncol_ + 1, 0);
    by_level_.resize(ncol_);
    level_start_.assign(at(nlev) + 2, 0);
    values_.resize(at(kMaxItems) * ncol_);
    block_rows_ = std::max(1, static_cast<int>(kBlockBytes / (ncol_ * sizeof(float))));
    blocks_.resize(at(kMaxItems) * at(nlev));

    const int surface = f.ISURF == 0 ? kPitChannel : kPlanItemChannel + f.ISURF;
    const bool masked = f.mask >= 0;
    store::MODRREC(surface, record_, ncol, r, 1);
    std::copy(record_.begin(), record_.end(), topo_.begin() + 1);
    if (masked) {
        store::MODRREC(kMaskChannel, record_, ncol, r, 1);
        std::copy(record_.begin(), record_.end(), mask_.begin() + 1);
    }

    const int c1 = std::max(f.IC1, 1), c2 = std::min(f.IC2, ncol);
    for (int col = c1; col <= c2; ++col) {
        float& t = topo_[at(col)];
        // The level from the surface as read, before any snapping.
        const float q = (t - 0.0001f) / f.ZSIZE;
        const int level = !(q < static_cast<float>(nlev)) ? nlev : q < 1.0f ? 1 : static_cast<int>(q) + 1;
        level_[at(col)] = level;
        bool shown = t > 0.0f;
        if (shown && masked) {
            float& m = mask_[at(col)];
            t = f.ZSTEP * std::round(t / f.ZSTEP);
            m = f.ZSTEP * std::round(m / f.ZSTEP);
            shown = !(std::fabs(t - m) < 0.01f);
        }
        shown_[at(col)] = shown;
        if (shown) ++level_start_[at(level) + 1];
    }

    // The shown columns grouped by level: level l's columns are
    // by_level_[start(l) .. start(l + 1)).
    for (int l = 1; l <= nlev + 1; ++l) level_start_[at(l)] += level_start_[at(l - 1)];
    for (int col = c1; col <= c2; ++col)
        if (shown_[at(col)]) by_level_[at(level_start_[at(level_[at(col)])]++)] = col;
    // level_start_[l] is now where level l + 1 begins.
    const int count = std::clamp(f.items.count, 0, kMaxItems);
    for (int k = 1; k <= count; ++k) {
        if (k == f.ISURF) continue;
        float* out = values_.data() + at(k - 1) * ncol_;
        for (int l = 1, from = 0; l <= nlev; from = level_start_[at(l)], ++l) {
            if (from == level_start_[at(l)]) continue;
            const float* vals = item_row(f, k, l, r);
            for (int n = from; n < level_start_[at(l)]; ++n) {
                const int col = by_level_[at(n)];
                out[col - 1] = vals[col - 1];
            }
        }
    }
}

}  // namespace cellplot
