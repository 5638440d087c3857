#include "programs/uncovr/uncovr_run.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cellplot/class_fill.hpp"
#include "cellplot/exposed_row.hpp"
#include "cellplot/legend.hpp"
#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "frame/workers.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/cells.hpp"
#include "plot/plot.hpp"
#include "plot/rows.hpp"
#include "store/modelfile.hpp"

namespace uncovr {

namespace {

constexpr int kAnswerChannel = 2;
constexpr int kPlotChannel = 3;
constexpr int kScaleChannel = 4;
constexpr const char* kAnswerFile = "UNCOVR.ANS";
constexpr int kPitDesign = 6;
constexpr int kSurfaceKind = 7;  // an item holding the pit surface's elevation

std::size_t at(int v) { return static_cast<std::size_t>(v); }

// The plot title, above the window of width x and height y.
void PLTCLEV_UNCOVR(plot::Plot& p, int iunit, float x, float y, int pit, int mask) {
    const float t = x / 80.0f;
    p.PLTSIZE(iunit, t);
    const float w = t * plot::CHRRAT;
    p.pltsym(iunit, 0.0f, y + t, 90.0f, 24, "EXPOSED BLOCKS FOR CONE ");
    p.pltnum(iunit, 24.0f * w, y + t, 90.0f, -1, static_cast<float>(pit));
    if (mask >= 0) {
        p.pltsym(iunit, 27.0f * w, y + t, 90.0f, 11, " MASKED BY ");
        p.pltnum(iunit, 38.0f * w, y + t, 90.0f, -1, static_cast<float>(mask));
    }
}

// The cells of one window row that the labels use, as read.
struct RowCells {
    int first = 1;  // the window's first column
    std::vector<char> on;
    std::vector<float> tops, vals;  // vals: item k's at (k - 1) x columns
    void take(const cellplot::ExposedRow& row, int c1, int c2, int items);
    bool shown(int col) const { return on[at(col - first)] != 0; }
    float surface(int col) const { return tops[at(col - first)]; }
    float value(int k, int col) const { return vals[at(k - 1) * on.size() + at(col - first)]; }
};

class UncovrRun {
public:
    explicit UncovrRun(frame::Run& run) : run_(run) {}
    void start();
    void open_inputs();
    void open_outputs();
    void draw();
    void finish();

private:
    void open_item(int i);
    bool label_row(plot::Plot& out, const RowCells& row, int r, bool on_worker);

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    plot::Plot plot_;
    float ZSTEP_ = 0.01f;
    int ISURF_ = 0;
    int NITEMS_ = 0;  // the items labelled (after the trim of a fill-only last item)
    int NXWIN_ = 0, NYWIN_ = 0;
    double XW_ = 0, YW_ = 0;
    float H_ = 0, S_ = 0;
    bool along_ = true;  // labels along +x (LABANG 90), else along +y
    cellplot::UncoverFill fill_;
    cellplot::ExposedRow row_;
};

void UncovrRun::start() {
    plot_.frame_counter = 0;
    store::PROJLOAD();
    P_ = store::project();
    if (run_.interactive) platform::PROGOPEN(' ', "Plot Exposed Cells");
    ZSTEP_ = plot::INTSCALE(P_.NLEV, P_.lev_size);
    if (P_.ITYPE != kPitDesign) platform::stop_with_error("ERROR: Itype must be KVR");

    A_ = decode_answers(frame::load_answers(uncovr_answers(), kAnswerChannel, kAnswerFile,
                                            "ERROR: Answerfile UNCOVR.ANS does not exist"));
    run_.title = A_.ANSNAME;
    if (const std::string f = answers_fault(A_, P_); !f.empty()) platform::stop_with_error(f);

    plot_.classes = A_.classes;
    plot::close_colour_classes(plot_.classes, std::span(A_.NUMCUTS).first(at(A_.NITEMS)));
    plot::PLANWIN(A_.IC1, A_.IC2, A_.IR1, A_.IR2, P_.origin_east, P_.origin_north, P_.rotation, P_.col_size,
                  P_.row_size, XW_, YW_, NXWIN_, NYWIN_);
}

// Item i's model file on channel 19 + i; an item of the surface kind then
// has its channel re-opened on the pit surface.
void UncovrRun::open_item(int i) {
    const auto k = at(i - 1);
    const int channel = cellplot::kPlanItemChannel + i;
    const bool rock = A_.ICLAB[k] == 0;
    const int type = rock ? 3 : 5, digit = rock ? 2 : A_.IPLOTVAR[k], label = rock ? 0 : A_.ICLAB[k];
    if (store::DBCHECK(channel, type, digit, label, 0) == 1) platform::stop_run("item file");
    store::DBOPEN(channel, type, digit, label, 0, static_cast<int>(store::model_recl(P_.NCOL)));
    if (A_.IPLOTVAR[k] != kSurfaceKind) return;
    fortio::channels().close(channel);
    if (store::DBCHECK(channel, 2, 2, A_.ISTART, 0) == 1) platform::stop_run("pit surface");
    store::DBOPEN(channel, 2, 2, A_.ISTART, 0, static_cast<int>(store::model_recl(P_.NCOL)));
    ISURF_ = i;
}

// Every file the plot reads is looked at, and opened, before the old plot
// goes, so that a wrong choice leaves the last plot as it was.
void UncovrRun::open_inputs() {
    for (int i = 1; i <= A_.NITEMS; ++i) open_item(i);
    const int recl = static_cast<int>(store::model_recl(P_.NCOL));
    if (ISURF_ == 0) {
        if (store::DBCHECK(cellplot::kPitChannel, 2, 2, A_.ISTART, 0) == 1) platform::stop_run("pit surface");
        store::DBOPEN(cellplot::kPitChannel, 2, 2, A_.ISTART, 0, recl);
    }
    if (A_.ISTOP >= 0) {
        if (store::DBCHECK(cellplot::kMaskChannel, 2, 2, A_.ISTOP, 0) == 1) platform::stop_run("mask surface");
        store::DBOPEN(cellplot::kMaskChannel, 2, 2, A_.ISTOP, 0, recl);
    }
    plot::require_titblock();
}

void UncovrRun::open_outputs() {
    if (!frame::DELOLD(kPlotFile) || !frame::DELOLD(kScaleFile)) platform::stop_run("overwrite");
    plot_.PLTOPEN(kPlotChannel, kPlotFile);
    fortio::channels().open_text(kScaleChannel, kScaleFile, fortio::Status::Replace);
}

void UncovrRun::draw() {
    const int ch = kPlotChannel;
    const float XSIZE = P_.col_size, YSIZE = P_.row_size;
    H_ = A_.LABHT * YSIZE;
    // An angle other than 90 takes the layout of 0.
    along_ = A_.LABANG == 90.0f;
    const int n0 = A_.NITEMS;
    if (n0 != 0) S_ = (along_ ? YSIZE : XSIZE) / static_cast<float>(n0);

    // The corners: world positions in an unrotated project, else local ones.
    double x1 = XW_, y1 = YW_, x2 = 0, y2 = 0;
    if (P_.rotation == 0.0f) {
        int nc = 0, nr = 0;
        plot::PLANWIN(A_.IC2 + 1, A_.IC2 + 1, A_.IR2 + 1, A_.IR2 + 1, P_.origin_east, P_.origin_north, P_.rotation,
                      XSIZE, YSIZE, x2, y2, nc, nr);
    } else {
        x1 = static_cast<double>(static_cast<float>(A_.IC1 - 1) * XSIZE);
        y1 = static_cast<double>(static_cast<float>(A_.IR1 - 1) * YSIZE);
        x2 = static_cast<double>(static_cast<float>(A_.IC2) * XSIZE);
        y2 = static_cast<double>(static_cast<float>(A_.IR2) * YSIZE);
    }
    const double z = static_cast<double>(0.5f * P_.lev_size);
    auto corners = [&] { plot_.PLTCORN(ch, x1, y1, z, x2, y2, z); };

    fill_.iunit = ch;
    fill_.IR1 = A_.IR1, fill_.IR2 = A_.IR2, fill_.IC1 = A_.IC1, fill_.IC2 = A_.IC2;
    fill_.YSIZE = YSIZE, fill_.XSIZE = XSIZE;
    fill_.items.count = n0;
    fill_.items.COGLOW = A_.COGLOW, fill_.items.COGUP = A_.COGUP;
    fill_.NROW = P_.NROW, fill_.NCOL = P_.NCOL;
    fill_.ISURF = ISURF_;
    fill_.ZORIG = P_.origin_elev;
    fill_.ZSIZE = P_.lev_size;
    fill_.NLEV = P_.NLEV;
    fill_.mask = A_.ISTOP;
    fill_.ZSTEP = ZSTEP_;

    // The class fill of the first fill item.
    for (int i = 1; i <= n0; ++i) {
        if (A_.COLORS[at(i - 1)] != -1) continue;
        plot_.classes.current = i;
        fill_.items.fill = i;
        corners();
        // The labels go through the rows again: the fill's reads are kept.
        row_.keep_rows();
        cellplot::ClassFill().RECTFILL_UC(plot_, fill_, row_);
        plot_.STRTMAIN(ch, 0, 0, 0, 3);
        break;
    }

    plot_.PLTPEN(ch, A_.FRPENS[3]);
    plot_.PLTICODE(ch, 35);
    PLTCLEV_UNCOVR(plot_, ch, static_cast<float>(NXWIN_) * XSIZE, static_cast<float>(NYWIN_) * YSIZE, A_.ISTART,
                   A_.ISTOP);
    plot_.PLTICODE(ch, 35);
    plot_.PLANFRAME(ch, NXWIN_, NYWIN_, XSIZE, YSIZE, A_.IC1, A_.IC2, A_.IR1, A_.IR2, H_, P_.origin_east,
                    P_.origin_north, P_.rotation, A_.IFRAME, A_.ICGRID, A_.GRIDSP, A_.FRPENS);

    // A last item drawn only as fill has no labels, no limit row and no test.
    NITEMS_ = n0;
    if (NITEMS_ > 1 && A_.COLORS[at(NITEMS_ - 1)] == -1 && A_.LABPEN[at(NITEMS_ - 1)] == 0) --NITEMS_;
    fill_.items.count = NITEMS_;

    if (NITEMS_ > 0) {
        cellplot::KeyItems key;
        key.NITEMS = NITEMS_;
        key.IPLOTVAR = A_.IPLOTVAR, key.ICLAB = A_.ICLAB, key.IBTOP = A_.IBTOP, key.LABPEN = A_.LABPEN;
        key.COGLOW = A_.COGLOW, key.COGUP = A_.COGUP;
        cellplot::CELLOPT_UNCOVR(plot_, ch, key, NXWIN_, XSIZE, YSIZE, P_.LABGNAM, along_ ? 90.0f : 0.0f,
                                 A_.FRPENS[2], A_.FRPENS[1], A_.IFRAME);
    }

    corners();
    plot_.PLTSIZE(ch, H_);
    plot_.PLTPEN(ch, 1);
    platform::Kit& kit = platform::kit();
    if (run_.interactive) {
        kit.put_range(platform::kStatusBar, A_.IR1, A_.IR2);
        kit.put_string(platform::kStatusPhase, "Processing Row");
        kit.put_string(platform::kStatusText, "Plotting Values");
    }
    // The rows are read, and the status and abort check made, in row order
    // on this thread; their labels are made on the workers and written in
    // row order.
    frame::WorkerPool pool;
    std::vector<RowCells> cells(static_cast<std::size_t>(pool.slots()));
    plot::draw_on_workers(
        pool, plot_, ch, std::max(A_.IR2 - A_.IR1 + 1, 0),
        [&](std::int64_t i, int slot) {
            const int r = A_.IR1 + static_cast<int>(i);
            if (run_.interactive) {
                kit.put_progress(platform::kStatusBar, r);
                kit.put_string(platform::kStatusCounter, fortio::fmt_i(r, 4));
            }
            if (frame::user_aborted()) platform::stop_run("aborted");
            row_.read(fill_, r);
            if (NITEMS_ > 0) cells[at(slot)].take(row_, A_.IC1, A_.IC2, NITEMS_);
            return true;
        },
        [&](plot::Plot& q, std::int64_t i, int slot) {
            return label_row(q, cells[at(slot)], A_.IR1 + static_cast<int>(i), &q != &plot_);
        });
}

void RowCells::take(const cellplot::ExposedRow& row, int c1, int c2, int items) {
    first = c1;
    const std::size_t n = c2 >= c1 ? at(c2 - c1 + 1) : 0;
    on.resize(n);
    tops.resize(n);
    vals.resize(n * at(items));
    for (std::size_t c = 0; c < n; ++c) {
        const int col = c1 + static_cast<int>(c);
        on[c] = row.shown(col);
        if (!on[c]) continue;
        tops[c] = row.surface(col);
        for (int k = 1; k <= items; ++k) vals[at(k - 1) * n + c] = row.value(k, col);
    }
}

// The labels of the shown cells of row r, even rows from the left, odd
// rows from the right. A cell is labelled only when every item lies
// strictly between its limits; a missing value is tested like any other.
// On a worker a label whose number would ask whether to cancel ends the
// row unfinished (false) so that it is made again on this thread.
bool UncovrRun::label_row(plot::Plot& out, const RowCells& row, int r, bool on_worker) {
    if (NITEMS_ == 0) return true;
    const int ch = kPlotChannel;
    const float XSIZE = P_.col_size, YSIZE = P_.row_size;
    const float w = H_ * plot::CHRRAT;
    const bool even = r % 2 == 0;
    std::array<float, kMaxItems> grid{};
    for (int n = 0; n <= A_.IC2 - A_.IC1; ++n) {
        const int j = even ? A_.IC1 + n : A_.IC2 - n;
        if (!row.shown(j)) continue;
        bool inside = true;
        for (int i = 1; i <= NITEMS_ && inside; ++i) {
            const auto k = at(i - 1);
            grid[k] = i == ISURF_ ? static_cast<float>(static_cast<double>(row.surface(j)) + P_.origin_elev)
                                  : row.value(i, j);
            inside = A_.COGLOW[k] < grid[k] && grid[k] < A_.COGUP[k];
        }
        if (!inside) continue;
        const float x0 = static_cast<float>(j - A_.IC1) * XSIZE, y0 = static_cast<float>(r - A_.IR1) * YSIZE;
        for (int i = 1; i <= NITEMS_; ++i) {
            const auto k = at(i - 1);
            if (A_.LABPEN[k] == 0 || grid[k] == store::kMissing) continue;
            if (on_worker && plot::GETCHR_asks(grid[k], A_.IBTOP[k])) return false;
            int pen = A_.LABPEN[k];
            if (A_.COLORS[k] == 1) {
                out.classes.current = i;
                pen = out.COLORIDX(grid[k]);
            }
            out.PLTPEN(ch, pen);
            float rounded = grid[k];
            int n = 0, before = 0;
            plot::GETCHR(rounded, n, before, A_.IBTOP[k]);
            const float slot = static_cast<float>(i - 1) * S_;
            const float half = static_cast<float>(n) * w / 2.0f;
            if (along_)
                out.pltnum(ch, x0 + XSIZE / 2.0f - half, y0 + S_ / 2.0f - H_ / 2.0f + slot, 90.0f, A_.IBTOP[k],
                           grid[k]);
            else
                out.pltnum(ch, x0 + XSIZE - S_ / 2.0f + H_ / 2.0f - slot, y0 + YSIZE / 2.0f - half, 0.0f,
                           A_.IBTOP[k], grid[k]);
        }
    }
    return true;
}

void UncovrRun::finish() {
    plot_.STRTMAIN(kPlotChannel, 0, 0, 0, 3);
    ++plot_.frame_counter;
    plot_.PPFRAME(kPlotChannel);
    plot_.SCLOUT(kScaleChannel);
    plot_.PLTEND(kPlotChannel);
}

}  // namespace

std::string answers_fault(const Answers& a, const store::Project& p) {
    const std::string in = " in UNCOVR.ANS";
    if (a.NITEMS < 0 || a.NITEMS > kMaxItems)
        return "ERROR: Number of items NITEMS " + std::to_string(a.NITEMS) + in + " is not 0 to 10";
    // The project file holds at most 2048 columns, so a window inside the
    // grid is never wider.
    if (const std::string f = frame::window_fault(a.IC1, a.IC2, a.IR1, a.IR2, p.NCOL, p.NROW); !f.empty())
        return "ERROR: " + f + in;
    if (a.ISTART < 0 || a.ISTART > 99)
        return "ERROR: Pit number ISTART " + std::to_string(a.ISTART) + in + " is not 0 to 99";
    if (a.ISTOP > 99) return "ERROR: Mask number ISTOP " + std::to_string(a.ISTOP) + in + " is above 99";
    return "";
}

int UNCOVR(int argc, char** argv) {
    frame::ProgramInfo info{"UNCOVR"};
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        run.output = kPlotFile;
        UncovrRun u(run);
        u.start();
        u.open_inputs();
        u.open_outputs();
        u.draw();
        u.finish();
    });
}

}  // namespace uncovr
