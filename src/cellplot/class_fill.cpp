#include "cellplot/class_fill.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "plot/cells.hpp"
#include "store/modelfile.hpp"

namespace cellplot {

namespace {

// Channels the fills read, 0 .. kMaskChannel.
constexpr std::size_t kChannels = kMaskChannel + 1;

bool usable(const Items& it, int ncol) {
    return it.count >= 1 && it.count <= kMaxItems && it.fill >= 1 && it.fill <= it.count && ncol >= 1 &&
           ncol <= store::kRowWidth;
}

std::size_t at(int v) { return static_cast<std::size_t>(v); }

}  // namespace

bool within_limits(const Items& items, std::span<const float> values, bool missing_exempt) {
    for (int k = 0; k < items.count; ++k) {
        const float v = values[at(k)];
        if (missing_exempt && v == store::kMissing) continue;
        if (!(items.COGLOW[at(k)] < v && v < items.COGUP[at(k)])) return false;
    }
    return true;
}

// ---------------------------------------------------------------- runs

void RunWriter::begin(float bottom, float top) {
    bottom_ = bottom, top_ = top;
    start_ = end_ = 0;
    pen_ = kNoRun;
    open_ = false;
}

void RunWriter::block(float x, float width, int pen) {
    if (open_ && pen == pen_) {
        end_ = end_ + width;
        return;
    }
    gap();
    pen_ = pen, start_ = x, end_ = x + width;
    open_ = true;
}

void RunWriter::gap() {
    if (open_) plot::PLOTRECT(p_, start_, bottom_, end_, top_, iunit_, pen_);
    open_ = false;
    pen_ = kNoRun;
}

// ---------------------------------------------------------------- records

void ClassFill::forget(int ncol) {
    slots_.resize(kChannels);
    for (Slot& s : slots_) {
        s.rec = 0;
        s.row.resize(at(ncol));
    }
}

std::span<const float> ClassFill::record(int channel, std::int64_t rec, int ncol) {
    Slot& s = slots_[at(channel)];
    if (s.rec != rec) {
        s.rec = 0;  // a failed read leaves nothing to reuse
        store::MODRREC(channel, s.row, ncol, rec, 1);
        s.rec = rec;
    }
    return s.row;
}

// ---------------------------------------------------------------- section

void ClassFill::RECTFILL_SV(plot::Plot& p, const SectionFill& f) {
    const Items& it = f.items;
    if (!usable(it, f.NCOL)) return;
    forget(f.NCOL);
    const int ncut = std::min({f.NCUT, static_cast<int>(f.INDEXROW.size()), static_cast<int>(f.INDEXCOL.size())});
    const int nlev = f.seam ? 1 : f.NLEV;
    RunWriter runs(p, f.iunit);
    for (int i = f.ISTART; i <= f.ISTOP; ++i) {
        // No record belongs to a level outside the model.
        if (i < 1 || i > nlev) continue;
        const float y0 = static_cast<float>(i - f.ISTART) * f.level_height;
        runs.begin(y0, y0 + f.level_height);
        for (int j = 1; j <= ncut; ++j) {
            const int row = f.INDEXROW[at(j - 1)], col = f.INDEXCOL[at(j - 1)];
            if (row < 1 || row > f.NROW || col < 1 || col > f.NCOL) {
                runs.gap();
                continue;
            }
            const float x = f.XFIRST + static_cast<float>(j - 1) * f.CELLW;
            const std::int64_t rec = store::model_record(i, row, f.NROW);
            for (int k = 1; k <= it.count; ++k)
                values_[at(k - 1)] = k == f.ISEAMITEM || ((f.seam_code_items >> (k - 1)) & 1u) != 0
                                         ? static_cast<float>(f.seam_code)
                                         : record(kSectionItemChannel + k, rec, f.NCOL)[at(col - 1)];
            float y1 = y0, y2 = y0 + f.level_height;
            bool drawn = true;
            if (f.seam) {
                const float topz = record(kSeamTopChannel, rec, f.NCOL)[at(col - 1)];
                const float botz = f.seam_no < f.NSEAM ? record(kSeamBottomChannel, rec, f.NCOL)[at(col - 1)] : 0.0f;
                float bottom = std::max(f.window_bottom, botz), top = std::min(f.window_top, topz);
                if (f.IFIXTHK == 1) {
                    const float mid = (bottom + top) / 2.0f;
                    bottom = mid - f.FIXTHK / 2.0f;
                    top = bottom + f.FIXTHK;
                }
                drawn = !(bottom >= top || top <= f.window_bottom || bottom >= f.window_top);
                y1 = (bottom - f.window_bottom) * f.VSCALE;
                y2 = (top - f.window_bottom) * f.VSCALE;
            }
            int pen = 0;
            if (drawn && within_limits(it, values_, true)) {
                const float v = values_[at(it.fill - 1)];
                if (v != store::kMissing) pen = p.COLORIDX(v);
            }
            if (f.seam) {
                // Seam bands are drawn cell by cell.
                if (pen != 0) plot::PLOTRECT(p, x, y1, x + f.CELLW, y2, f.iunit, pen);
            } else if (pen == 0) {
                runs.gap();
            } else {
                runs.block(x, f.CELLW, pen);
            }
        }
        runs.end();
    }
}

// ---------------------------------------------------------------- plan

void ClassFill::RECTFILL_UC(plot::Plot& p, const UncoverFill& f) {
    const Items& it = f.items;
    if (!usable(it, f.NCOL) || f.NLEV < 1) return;
    forget(f.NCOL);
    const std::size_t ncol = at(f.NCOL);
    topo_.resize(ncol + 1);
    mask_.resize(ncol + 1);
    trec_.resize(ncol + 1);
    shown_.resize(ncol + 1);
    by_level_.resize(ncol);
    level_start_.resize(at(f.NLEV) + 2);
    row_values_.resize(at(kMaxItems) * ncol);
    const int surface = f.ISURF == 0 ? kPitChannel : kPlanItemChannel + f.ISURF;
    const bool masked = f.mask >= 0;
    const int c1 = std::max(f.IC1, 1), c2 = std::min(f.IC2, f.NCOL);
    const auto value = [&](int k, int col) -> float& { return row_values_[at(k - 1) * ncol + at(col - 1)]; };
    RunWriter runs(p, f.iunit);
    for (int r = std::max(f.IR1, 1); r <= std::min(f.IR2, f.NROW); ++r) {
        const auto pit = record(surface, r, f.NCOL);
        std::copy(pit.begin(), pit.end(), topo_.begin() + 1);
        if (masked) {
            const auto m = record(kMaskChannel, r, f.NCOL);
            std::copy(m.begin(), m.end(), mask_.begin() + 1);
        }
        // The block just below the surface, and whether it is shown at all.
        std::fill(level_start_.begin(), level_start_.end(), 0);
        for (int col = c1; col <= c2; ++col) {
            float& t = topo_[at(col)];
            const float q = (t - 0.0001f) / f.ZSIZE;
            const int level = !(q < static_cast<float>(f.NLEV)) ? f.NLEV : q < 1.0f ? 1 : static_cast<int>(q) + 1;
            trec_[at(col)] = store::model_record(level, r, f.NROW);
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
        // The shown columns by level, so that each item record of the row
        // is read once.
        for (int l = 1; l <= f.NLEV + 1; ++l) level_start_[at(l)] += level_start_[at(l - 1)];
        for (int col = c1; col <= c2; ++col)
            if (shown_[at(col)]) {
                const int level = static_cast<int>((trec_[at(col)] - r) / f.NROW) + 1;
                by_level_[at(level_start_[at(level)]++)] = col;
            }
        // level_start_[l] is now where level l + 1 begins.
        for (int k = 1; k <= it.count; ++k) {
            if (k == f.ISURF) continue;
            for (int l = 1, from = 0; l <= f.NLEV; from = level_start_[at(l)], ++l) {
                if (from == level_start_[at(l)]) continue;
                const auto vals = record(kPlanItemChannel + k, store::model_record(l, r, f.NROW), f.NCOL);
                for (int n = from; n < level_start_[at(l)]; ++n) {
                    const int col = by_level_[at(n)];
                    value(k, col) = vals[at(col - 1)];
                }
            }
        }

        const float y0 = static_cast<float>(r - f.IR1) * f.YSIZE;
        runs.begin(y0, y0 + f.YSIZE);
        for (int col = c1; col <= c2; ++col) {
            int pen = 0;
            if (shown_[at(col)]) {
                const float t = topo_[at(col)];
                const double elev = static_cast<double>(t) + f.ZORIG;
                bool inside = true;
                for (int k = 1; k <= it.count && inside; ++k) {
                    const float lo = it.COGLOW[at(k - 1)], up = it.COGUP[at(k - 1)];
                    if (k == f.ISURF) {
                        inside = static_cast<double>(lo) < elev && elev < static_cast<double>(up);
                    } else {
                        const float v = value(k, col);
                        inside = lo < v && v < up;
                    }
                }
                if (inside) pen = p.COLORIDX(it.fill == f.ISURF ? static_cast<float>(elev) : value(it.fill, col));
            }
            if (pen == 0)
                runs.gap();
            else
                runs.block(static_cast<float>(col - f.IC1) * f.XSIZE, f.XSIZE, pen);
        }
        runs.end();
    }
}

}  // namespace cellplot
