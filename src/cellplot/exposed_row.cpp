/*
 * Works out, one row at a time, which block a surface exposes in each column, and gathers the item
 * values of those blocks with few record reads. A row is first looked for among the kept rows.
 * Failing that, the surface and mask records give each column its level and shown flag, the shown
 * columns are grouped by level, and each level's records come through a cache of row blocks. The
 * results stay in member arrays that the next row overwrites, so a caller must use a row before
 * reading another.
 */
#include "cellplot/exposed_row.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "store/modelfile.hpp"

namespace cellplot {

namespace {

std::size_t at(int v) { return static_cast<std::size_t>(v); }

constexpr std::size_t kBlockBytes = 1 << 16;
// Memory the kept rows may take.
constexpr std::size_t kKeptBytes = std::size_t(256) << 20;

// Whether rows read for `a` serve `b`: the same window, grid, surfaces,
// levels and snapping, and at least b's items.
bool serves(const UncoverFill& a, const UncoverFill& b) {
    // The item count may be larger in `a` because values lie item after item: a row kept with 5
    // items answers a request for 3 from its first 3 x ncol values.
    return a.IR1 == b.IR1 && a.IR2 == b.IR2 && a.IC1 == b.IC1 && a.IC2 == b.IC2 && a.NROW == b.NROW &&
           a.NCOL == b.NCOL && a.NLEV == b.NLEV && a.ISURF == b.ISURF && a.mask == b.mask && a.ZSIZE == b.ZSIZE &&
           a.ZSTEP == b.ZSTEP && a.items.count >= b.items.count;
}

}  // namespace

bool ExposedRow::take_kept(const UncoverFill& f, int r) {
    if (r < f.IR1 || at(r - f.IR1) >= kept_.size()) return false;
    Kept& k = kept_[at(r - f.IR1)];
    // An empty `shown` marks a slot that was never filled; a kept row has at least two entries
    // there, since ncol is at least 1.
    if (k.shown.empty() || !serves(k.f, f)) return false;
    std::copy(k.topo.begin(), k.topo.end(), topo_.begin());
    std::copy(k.level.begin(), k.level.end(), level_.begin());
    std::copy(k.shown.begin(), k.shown.end(), shown_.begin());
    std::copy(k.values.begin(), k.values.end(), values_.begin());
    return true;
}

void ExposedRow::keep(const UncoverFill& f, int r) {
    if (r < f.IR1 || r > f.IR2) return;
    const std::size_t items = at(std::clamp(f.items.count, 0, kMaxItems));
    // One float, one int and one byte per column entry, then the items' floats: 100 columns and 4
    // items take 101 x 9 + 1600 = 2509 bytes.
    const std::size_t bytes = (ncol_ + 1) * (sizeof(float) + sizeof(int) + 1) + items * ncol_ * sizeof(float);
    if ((kept_rows_ + 1) * bytes > kKeptBytes) return;
    if (kept_.empty()) kept_.resize(at(f.IR2 - f.IR1 + 1));
    Kept& k = kept_[at(r - f.IR1)];
    if (k.shown.empty()) ++kept_rows_;
    k.f = f;
    k.topo.assign(topo_.begin(), topo_.end());
    k.level.assign(level_.begin(), level_.end());
    k.shown.assign(shown_.begin(), shown_.end());
    k.values.assign(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(items * ncol_));
}

const float* ExposedRow::item_row(const UncoverFill& f, int k, int level, int r) {
    Block& b = blocks_[at(k - 1) * at(f.NLEV) + at(level - 1)];
    // A new block has count 0, so this test sends its first request to the file whatever the row.
    if (r < b.first_row || r >= b.first_row + b.count) {
        b.count = 0;  // a failed read leaves nothing to reuse
        b.rows.resize(at(block_rows_) * ncol_);
        // The block is cut at the last row of the model: with NROW 100 and r 98 only 3 rows are
        // read.
        const int count = std::min(block_rows_, f.NROW - r + 1);
        // The rows of a level are records one after another.
        store::read_model_records(kPlanItemChannel + k, b.rows, static_cast<int>(ncol_),
                                  store::model_record(level, r, f.NROW), count);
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
    // With 100 columns, 65536 / 400 gives 163 rows; a row wider than the block size would give 0
    // and is raised to 1.
    block_rows_ = std::max(1, static_cast<int>(kBlockBytes / (ncol_ * sizeof(float))));
    blocks_.resize(at(kMaxItems) * at(nlev));
    // This has to follow the resizing above, because a kept row is copied into these buffers.
    if (take_kept(f, r)) return;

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
        // With ZSIZE 10, a surface of 25 gives q about 2.5 and level 3. The negated test also
        // sends a NaN to the top level, so the cast never meets one.
        const int level = !(q < static_cast<float>(nlev)) ? nlev : q < 1.0f ? 1 : static_cast<int>(q) + 1;
        level_[at(col)] = level;
        bool shown = t > 0.0f;
        if (shown && masked) {
            float& m = mask_[at(col)];
            // Snapping changes topo_ in place, which is what surface() returns. With ZSTEP 5,
            // surface 101 and mask 99 both become 100 and the column is hidden; 103 becomes 105
            // and is shown.
            t = f.ZSTEP * std::round(t / f.ZSTEP);
            m = f.ZSTEP * std::round(m / f.ZSTEP);
            shown = !(std::fabs(t - m) < 0.01f);
        }
        shown_[at(col)] = shown;
        // Counted one place up, so that the running sum below leaves the start of level l at l.
        // Shown levels 2, 1, 2 give starts 0 for level 1 and 1 for level 2.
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
        // `from` is set before l goes up, so the next level starts where this one ended.
        for (int l = 1, from = 0; l <= nlev; from = level_start_[at(l)], ++l) {
            if (from == level_start_[at(l)]) continue;
            const float* vals = item_row(f, k, l, r);
            for (int n = from; n < level_start_[at(l)]; ++n) {
                const int col = by_level_[at(n)];
                // Hidden columns are not written and may hold values of an earlier row, so value()
                // has meaning only where shown() is true.
                out[col - 1] = vals[col - 1];
            }
        }
    }
    if (keeping_) keep(f, r);
}

}  // namespace cellplot
