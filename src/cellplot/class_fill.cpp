/*
 * Draws model blocks as filled rectangles, choosing a pen for each block from its item values and
 * limits and merging neighbours of equal pen. The section fill walks levels and cut cells, taking
 * values from the caller or through a cache of the last record read per channel; the plan fill
 * gets its rows from an ExposedRow and hands finished pens to workers for drawing. Both feed a
 * RunWriter line by line, in the order begin, then block or gap from left to right, then end. In a
 * seam project the section bypasses it and draws each band by itself.
 */
#include "cellplot/class_fill.hpp"

#include <algorithm>
#include <cstddef>

#include "cellplot/exposed_row.hpp"
#include "frame/workers.hpp"
#include "plot/cells.hpp"
#include "plot/rows.hpp"
#include "store/modelfile.hpp"

namespace cellplot {

namespace {

// Channels the fills read, 0 .. kMaskChannel.
constexpr std::size_t kChannels = kMaskChannel + 1;

// Guards the fixed arrays of kMaxItems and the record width; when it fails, the fills return
// without drawing anything.
bool usable(const Items& it, int ncol) {
    return it.count >= 1 && it.count <= kMaxItems && it.fill >= 1 && it.fill <= it.count && ncol >= 1 &&
           ncol <= store::kRowWidth;
}

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// The fill pen of a column of the row read, 0 for none: shown, and every
// item strictly inside its limits, the pit surface's elevation standing
// for its item.
int fill_pen(const plot::Plot& p, const UncoverFill& f, const ExposedRow& row, int col) {
    if (!row.shown(col)) return 0;
    const Items& it = f.items;
    // The limits of the surface item are compared with true elevations, so the origin is added
    // back, in double to keep the sum's precision.
    const double elev = static_cast<double>(row.surface(col)) + f.ZORIG;
    for (int k = 1; k <= it.count; ++k) {
        const float lo = it.COGLOW[at(k - 1)], up = it.COGUP[at(k - 1)];
        // Items count from 1, so an ISURF of 0 matches none of them and each item is then read
        // from its row.
        if (k == f.ISURF) {
            if (!(static_cast<double>(lo) < elev && elev < static_cast<double>(up))) return 0;
        } else {
            const float v = row.value(k, col);
            if (!(lo < v && v < up)) return 0;
        }
    }
    return p.COLORIDX(it.fill == f.ISURF ? static_cast<float>(elev) : row.value(it.fill, col));
}

}  // namespace

bool within_limits(const Items& items, std::span<const float> values, bool missing_exempt) {
    for (int k = 0; k < items.count; ++k) {
        const float v = values[at(k)];
        if (missing_exempt && v == store::kMissing) continue;
        // Written as a negated "inside" test so that a NaN is rejected too; the limits themselves
        // are outside.
        if (!(items.COGLOW[at(k)] < v && v < items.COGUP[at(k)])) return false;
    }
    return true;
}

// ---------------------------------------------------------------- runs

void RunWriter::begin(float bottom, float top) {
    bottom_ = bottom, top_ = top;
    // A run still open here is dropped undrawn, so the line before must have been closed with
    // end().
    start_ = end_ = 0;
    pen_ = kNoRun;
    open_ = false;
}

void RunWriter::block(float x, float width, int pen) {
    if (open_ && pen == pen_) {
        // The run grows by the width alone and x is not looked at, so blocks must come in order
        // and touch. Blocks of width 10 at 0, 10 and 20 with pens 2, 2 and 3 give one rectangle
        // from 0 to 20 in pen 2 and a new run from 20.
        end_ = end_ + width;
        return;
    }
    // The old run must be drawn before its pen and extent are overwritten below.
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
    // The slots outlive a call, so the section fill clears them first: a record kept from an
    // earlier call could belong to another file or have another row length. Slots are indexed by
    // channel number, 0 to 35.
    slots_.resize(kChannels);
    for (Slot& s : slots_) {
        s.rec = 0;
        s.row.resize(at(ncol));
    }
}

std::span<const float> ClassFill::record(int channel, std::int64_t rec, int ncol) {
    Slot& s = slots_[at(channel)];
    // The returned span points into the slot and holds good until another record is read on the
    // same channel; other channels do not disturb it.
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
    // A count larger than either index list is cut down, so the cell loop stays inside both.
    const int ncut = std::min({f.NCUT, static_cast<int>(f.INDEXROW.size()), static_cast<int>(f.INDEXCOL.size())});
    const int nlev = f.seam ? 1 : f.NLEV;
    RunWriter runs(p, f.iunit);
    for (int i = f.ISTART; i <= f.ISTOP; ++i) {
        // No record belongs to a level outside the model.
        if (i < 1 || i > nlev) continue;
        // Heights count from ISTART even when that level is skipped: with ISTART = 0 and 5 high
        // levels, level 1 is drawn from 5 to 10.
        const float y0 = static_cast<float>(i - f.ISTART) * f.level_height;
        runs.begin(y0, y0 + f.level_height);
        for (int j = 1; j <= ncut; ++j) {
            const int row = f.INDEXROW[at(j - 1)], col = f.INDEXCOL[at(j - 1)];
            if (row < 1 || row > f.NROW || col < 1 || col > f.NCOL) {
                // Closing the run here keeps the blocks on both sides of an outside cell from
                // merging across it.
                runs.gap();
                continue;
            }
            const float x = f.XFIRST + static_cast<float>(j - 1) * f.CELLW;
            const std::int64_t rec = store::model_record(i, row, f.NROW);
            // Used only with values from the caller, whose first level must not lie above a drawn
            // one. With values_level = 1, level 2, 30 cut cells and j = 4, the cell's items start
            // at (1 x 30 + 3) x 10 = 330.
            const std::size_t read = (at(i - f.values_level) * at(ncut) + at(j - 1)) * at(kMaxItems);
            // The seam item takes the current seam's code before either source of values is
            // consulted.
            for (int k = 1; k <= it.count; ++k)
                values_[at(k - 1)] = k == f.ISEAMITEM    ? static_cast<float>(f.seam_code)
                                     : !f.values.empty() ? f.values[read + at(k - 1)]
                                                         : record(kSectionItemChannel + k, rec, f.NCOL)[at(col - 1)];
            float y1 = y0, y2 = y0 + f.level_height;
            bool drawn = true;
            if (f.seam) {
                const float topz = record(kSeamTopChannel, rec, f.NCOL)[at(col - 1)];
                // The last seam has no lower surface read; its band goes down to 0, on the same
                // height scale as the window.
                const float botz = f.seam_no < f.NSEAM ? record(kSeamBottomChannel, rec, f.NCOL)[at(col - 1)] : 0.0f;
                float bottom = std::max(f.window_bottom, botz), top = std::min(f.window_top, topz);
                // A fixed thickness is centred on the part of the band inside the window: 10 to 14
                // with FIXTHK = 2 becomes 11 to 13. It may reach past the window's edge, and only
                // a band wholly outside is left out below.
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
                // Missing values pass the limits, so the fill item needs its own test, or a
                // missing value would be given a class pen.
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
    ExposedRow rows;
    RECTFILL_UC(p, f, rows);
}

// The rows are read and their pens chosen in row order on this thread;
// their rectangles are made on the workers and written in row order. A
// row's rectangles take less time than its reading, so two workers keep
// up with it; more would only wait, taking processor time from the reading.
void ClassFill::RECTFILL_UC(plot::Plot& p, const UncoverFill& f, ExposedRow& row) {
    const Items& it = f.items;
    if (!usable(it, f.NCOL) || f.NLEV < 1) return;
    // The window is clipped to the grid for reading only; positions below still count from IR1 and
    // IC1. With IR1 = -1 and YSIZE = 10, row 1 is drawn from (1 + 1) x 10 = 20.
    const int c1 = std::max(f.IC1, 1), c2 = std::min(f.IC2, f.NCOL);
    const int r1 = std::max(f.IR1, 1), r2 = std::min(f.IR2, f.NROW);
    frame::WorkerPool pool(std::min(frame::thread_count(), 3));
    // One pen buffer per slot, so a row being drawn keeps its pens while another is read; a window
    // with no columns gets empty buffers.
    std::vector<std::vector<int>> pens(at(pool.slots()), std::vector<int>(c2 >= c1 ? at(c2 - c1 + 1) : 0));
    plot::draw_on_workers(
        pool, p, f.iunit, std::max(r2 - r1 + 1, 0),
        [&](std::int64_t i, int slot) {
            row.read(f, r1 + static_cast<int>(i));
            std::vector<int>& pen = pens[at(slot)];
            for (int col = c1; col <= c2; ++col) pen[at(col - c1)] = fill_pen(p, f, row, col);
            return true;
        },
        [&](plot::Plot& q, std::int64_t i, int slot) {
            // This part may touch only its slot's pens, the settings and its own plot q: the
            // shared row reader may already hold a later row, and p belongs to the reading thread.
            const std::vector<int>& pen = pens[at(slot)];
            const float y0 = static_cast<float>(r1 + static_cast<int>(i) - f.IR1) * f.YSIZE;
            RunWriter runs(q, f.iunit);
            runs.begin(y0, y0 + f.YSIZE);
            for (int col = c1; col <= c2; ++col) {
                if (pen[at(col - c1)] == 0)
                    runs.gap();
                else
                    runs.block(static_cast<float>(col - f.IC1) * f.XSIZE, f.XSIZE, pen[at(col - c1)]);
            }
            runs.end();
            return true;
        });
}

}  // namespace cellplot
