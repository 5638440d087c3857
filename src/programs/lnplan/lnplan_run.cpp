/*
 * Turns the answers, the project and the digitized polylines into plan plots and a scale file.
 * LNPLAN takes one LnplanRun through start, load, open_outputs and draw, in that order, since each
 * step relies on members or files prepared by the earlier ones. For each level, draw_level writes
 * the frame and corners and then offers the polylines one by one to draw_polyline. That method
 * asks accepts for a decision and a pen, shifts the points into window coordinates and leaves
 * clipping and labels to PolylinePlot.
 */
#include "programs/lnplan/lnplan_run.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "plot/plot.hpp"
#include "programs/lnplan/polyline_plot.hpp"
#include "programs/lnplan/polyline_source.hpp"

namespace lnplan {

namespace {

constexpr int kAnswerChannel = 2;
constexpr int kPlotChannel = 4;
constexpr int kScaleChannel = 5;
constexpr const char* kAnswerFile = "LNPLAN.ANS";
constexpr int kRock = 3;

bool allowed_type(std::int32_t t) { return t == 2 || t == 3 || t == 6; }

class LnplanRun {
public:
    explicit LnplanRun(frame::Run& run) : run_(run) {}
    void start();
    void load();
    void open_outputs();
    void draw();

private:
    void draw_level(std::int32_t L);
    void draw_polyline(std::size_t i, float M);
    bool accepts(float E, float V1, float V2, float code, float M, int& P) const;

    // Held by reference, so the run must outlive this object.
    frame::Run& run_;
    store::Project P_;
    Answers A_;
    PolylineSource src_;
    plot::Plot plot_;
    PolylinePlot lines_;
    // Both stay 1 in single mode, so that the loop in draw makes exactly one pass.
    std::int32_t first_ = 1, last_ = 1;
    bool by_level_ = false, rock_ = false, close_ = false;
    double XW_ = 0, YW_ = 0;
    int NX_ = 0, NY_ = 0;
    Window window_;
    LineStyle style_;
    std::vector<float> x_, y_;  // the current polyline in plot coordinates
};

void LnplanRun::start() {
    plot_.frame_counter = 0;
    plot_.bench.on = false;
    store::PROJLOAD();
    P_ = store::project();
    if (run_.interactive) platform::PROGOPEN(' ', "Plot Digitized Data in Plan View");
    if (!allowed_type(P_.ITYPE)) platform::stop_with_error("Error in Itype: Must be Surface, Rock, or KVR");

    A_ = decode_answers(frame::load_answers(lnplan_answers(), kAnswerChannel, kAnswerFile,
                                            "ERROR: Cannot open Answerfile LNPLAN.ANS"));
    run_.title = A_.ANSNAME;
    // Has to come before the limits are copied to first_ and last_. In single mode a limit of 0
    // switches its test in accepts off.
    if (A_.XYLIST == 1) A_.MINLEV = 0, A_.MAXLEV = 0;
    // Without a positive gap the labels are spaced by a quarter of the model's width: 100 columns
    // of 20 give 500.
    if (A_.LDIST <= 0.0f) A_.LDIST = static_cast<float>(P_.NCOL) * P_.col_size * 0.25f;

    by_level_ = A_.BYLEVEL != 0;
    rock_ = P_.ITYPE == kRock;
    if (by_level_) first_ = A_.MINLEV, last_ = A_.MAXLEV;
}

// Every input is read and the title block looked at before the old plot
// goes, so that a run that cannot finish leaves the last plot as it was.
void LnplanRun::load() {
    src_ = load_polyline_source(A_, P_, first_, last_);
    // The name comes from the loaded source and not from the answers, where DIGFILE may be blank.
    close_ = closes_polygons(src_.DIGFILE);
    plot::require_titblock();
}

void LnplanRun::open_outputs() {
    // The scale file is tried only after the plot file has been dealt with, and a failure of
    // either stops the run before a new file is opened.
    if (!frame::DELOLD(kPlotFile) || !frame::DELOLD(kScaleFile)) platform::stop_run("overwrite");
    plot_.PLTOPEN(kPlotChannel, kPlotFile);
    fortio::channels().open_text(kScaleChannel, kScaleFile, fortio::Status::New);
}

void LnplanRun::draw() {
    plot_.classes = A_.classes;
    plot_.classes.current = 1;
    // Sets XW_, YW_, NX_ and NY_, which the window below and every draw_level call depend on.
    plot::PLANWIN(A_.IC1, A_.IC2, A_.IR1, A_.IR2, P_.origin_east, P_.origin_north, P_.rotation, P_.col_size,
                  P_.row_size, XW_, YW_, NX_, NY_);
    window_ = {0.0f, static_cast<float>(NX_) * P_.col_size, 0.0f, static_cast<float>(NY_) * P_.row_size};
    // Label heights are given in rows: an LSIZE of 0.5 with rows of 20 makes text 10 high. The
    // smaller cell side sets the size of the cross for one-point polylines.
    style_ = {A_.LSIZE * P_.row_size, A_.LDIST, A_.LABDEC, std::min(P_.col_size, P_.row_size)};
    for (std::int32_t L = first_; L <= last_; ++L) {
        draw_level(L);
        // Called between plots only: levels 3 to 5 advance after 3 and after 4, and PLTEND
        // finishes the last.
        if (L != last_) plot_.PLTNEXT(kPlotChannel);
    }
    plot_.SCLOUT(kScaleChannel);
    plot_.PLTEND(kPlotChannel);
}

void LnplanRun::draw_level(std::int32_t L) {
    const int ch = kPlotChannel;
    const float XSIZE = P_.col_size, YSIZE = P_.row_size, ZSIZE = P_.lev_size;
    const float ZORIG = static_cast<float>(P_.origin_elev);
    const float M = level_middle(P_.origin_elev, ZSIZE, L);
    if (by_level_) {
        // The toe is the bottom of the level: with an origin of 1000 and levels of 10, level 3
        // starts at 1000 + 2 * 10 = 1020.
        const float toe =
            static_cast<float>(P_.origin_elev + static_cast<double>(static_cast<float>(L - 1) * ZSIZE));
        plot_.bench = {true, L, toe, ZSIZE};
        plot_.PLTLEVEL(M, ch);
        plot_.PLTPEN(ch, A_.FRPENS[2]);
        PLTCLEV_LNPLAN(plot_, ch, window_.right, window_.top, L, toe);
    } else {
        plot_.PLTLEVEL(ZORIG, ch);
    }
    // The level title was written at the middle M, so the elevation goes back to the model's base
    // before the frame.
    plot_.PLTLEVEL(ZORIG, ch);
    plot_.PLANFRAME(ch, NX_, NY_, XSIZE, YSIZE, A_.IC1, A_.IC2, A_.IR1, A_.IR2, A_.ANNSIZE * YSIZE,
                    P_.origin_east, P_.origin_north, P_.rotation, A_.IFRAME, A_.ICGRID, A_.GRIDSP, A_.FRPENS);

    // The corners: world positions in an unrotated project, else model ones;
    // the elevation from the model's base.
    double x1 = XW_, y1 = YW_, x2 = 0, y2 = 0;
    if (P_.rotation == 0.0f) {
        int nc = 0, nr = 0;
        // The window just past the last column and row starts where the plotted one ends, so its
        // origin serves as the far corner. The counts nc and nr are not used.
        plot::PLANWIN(A_.IC2 + 1, A_.IC2 + 1, A_.IR2 + 1, A_.IR2 + 1, P_.origin_east, P_.origin_north,
                      P_.rotation, XSIZE, YSIZE, x2, y2, nc, nr);
    } else {
        // Columns 3 to 10 with a width of 20 reach from 2 * 20 = 40 to 10 * 20 = 200.
        x1 = static_cast<double>(static_cast<float>(A_.IC1 - 1) * XSIZE);
        y1 = static_cast<double>(static_cast<float>(A_.IR1 - 1) * YSIZE);
        x2 = static_cast<double>(static_cast<float>(A_.IC2) * XSIZE);
        y2 = static_cast<double>(static_cast<float>(A_.IR2) * YSIZE);
    }
    // Level 3 with a height of 10 gives 2.5 * 10 = 25; single mode gives the middle of the first
    // level, 5.
    const double z = static_cast<double>((by_level_ ? static_cast<float>(L) - 0.5f : 0.5f) * ZSIZE);
    plot_.PLTCORN(ch, x1, y1, z, x2, y2, z);
    plot_.PLTSIZE(ch, style_.label_height);
    plot_.PLTPEN(ch, 1);
    platform::Kit& kit = platform::kit();
    if (run_.interactive) kit.put_string(platform::kStatusPhase, "Plotting Digitized Data");

    const std::size_t n = src_.lines.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (frame::user_aborted()) platform::stop_run("aborted");
        if (run_.interactive && (i + 1) % 100 == 0)
            kit.put_string(platform::kStatusText, "Plot outline " + fortio::fmt_i(static_cast<std::int64_t>(i + 1), 10) +
                                                      " on level " + fortio::fmt_i(L, 4) + " of " +
                                                      fortio::fmt_i(last_ - first_ + 1, 4));
        draw_polyline(i, M);
    }
    // The look at the end of the polylines, or at the header that ends them.
    if (frame::user_aborted()) platform::stop_run("aborted");
    // Tested only after the polylines in memory have been drawn, and once for each level plotted.
    if (src_.bad_header) platform::ERRBOX("ERROR reading digitized input file. Check file type?");

    if (!by_level_) plot_.PLTLEVEL(ZORIG, ch);
    plot_.STRTMAIN(ch, 0, 0, 0, 3);
    ++plot_.frame_counter;
    plot_.PPFRAME(ch);
}

// Whether the polyline is drawn on plot L (middle M), and its pen.
bool LnplanRun::accepts(float E, float V1, float V2, float code, float M, int& P) const {
    // P counts only when the result is true: level mode leaves it alone on a refusal, but single
    // mode sets it before testing the limits.
    if (by_level_) {
        if (rock_) {
            // Relies on V1 not exceeding V2, which draw_polyline arranges. Both ends belong to the
            // range, so a middle equal to V2 is accepted.
            if (!(V1 <= M && M <= V2)) return false;
            P = A_.ROCKCOLOR == 1 ? plot_.COLORIDX(code) : A_.CONTPEN;
            return true;
        }
        // With a middle of 1005, an offset of 5 and a ZTOL of 0.5, elevations from 1009.5 to
        // 1010.5 match.
        for (std::size_t k = 0; k < static_cast<std::size_t>(kOffsets); ++k)
            if (A_.ENABLE[k] == 1 && std::fabs(E - (M + A_.OFFSET[k])) <= A_.ZTOL) {
                P = A_.LINEPEN[k];
                return true;
            }
        return false;
    }
    const std::int64_t K = single_level(E, P_.origin_elev, P_.lev_size);
    // Here a CONTPEN other than 0 also overrides the rock colours, whereas in level mode ROCKCOLOR
    // is looked at first. Without it, contour pens repeat every four levels: level 5 gets (5 - 1)
    // % 4 + 1 = 1.
    if (A_.CONTPEN != 0)
        P = A_.CONTPEN;
    else if (!rock_)
        P = static_cast<int>((K - 1) % 4 + 1);
    else
        P = A_.ROCKCOLOR == 1 ? plot_.COLORIDX(code) : A_.CONTPEN;
    return !(A_.MINLEV != 0 && K < A_.MINLEV) && !(A_.MAXLEV != 0 && K > A_.MAXLEV);
}

void LnplanRun::draw_polyline(std::size_t i, float M) {
    const int ch = kPlotChannel;
    const store::PolygonHeader& h = src_.lines.headers[i];
    float V1 = h.first, V2 = h.second;
    float E = V1;
    // A rock header holds two elevations in either order. They are sorted for the range test, and
    // their midpoint stands for the polygon's elevation.
    if (rock_) {
        if (V1 > V2) std::swap(V1, V2);
        E = (V1 + V2) / 2.0f;
    }
    plot_.PLTLEVEL(E, ch);
    int P = 0;
    if (!accepts(E, V1, V2, h.code, M, P)) return;
    if (run_.interactive) platform::kit().put_string(platform::kStatusCounter, " Plot value " + fortio::fmt_f(E, 10, 2));
    plot_.PLTPEN(ch, P);

    const auto xs = src_.lines.xs(i), ys = src_.lines.ys(i);
    const std::size_t n = xs.size();
    // One place more than the points, for the closing point. The buffers are reused between
    // polylines, so only the first m entries are valid later.
    x_.resize(n + 1);
    y_.resize(n + 1);
    for (std::size_t j = 0; j < n; ++j) {
        double x = xs[j], y = ys[j], z = 0;
        // Converted in double and narrowed only once relative to the window, because a float
        // carries about seven digits and would lose the fractions of large world coordinates.
        geom::WLD2LOC(XW_, YW_, P_.origin_elev, P_.rotation, x, y, z);
        x_[j] = static_cast<float>(x);
        y_[j] = static_cast<float>(y);
    }
    // A polygon is closed on its first point; one without points stays empty.
    std::size_t m = n;
    // A single point also gains a second one here, so it is then plotted as a line of zero length
    // and not as a cross.
    if (close_ && n >= 1) {
        x_[n] = x_[0], y_[n] = y_[0];
        m = n + 1;
    }
    // Rock polygons are labelled with their code, other polylines with their elevation.
    const float value = rock_ ? h.code : E;
    lines_.PLOTCONT_LNPLAN(plot_, ch, std::span<const float>(x_).first(m), std::span<const float>(y_).first(m),
                           window_, style_, value);
}

}  // namespace

std::int64_t single_level(float E, double origin_elev, float bench) {
    // With an origin of 1000 and a bench of 10, 1025 gives 2.5, cut to 2, and so level 3; 985
    // gives -1.5, cut to -1, and so level 2.
    const double q = std::trunc((static_cast<double>(E) - origin_elev) / static_cast<double>(bench));
    // Far beyond any level count: held where the level limits still see it.
    const double a = std::fabs(q);
    // A NaN quotient fails the comparison and is held at 1e15 too, which keeps the integer
    // conversion defined.
    const double held = a <= 1e15 ? a : 1e15;
    return static_cast<std::int64_t>(held) + 1;
}

bool closes_polygons(const std::string& DIGFILE) {
    // Trailing blanks of the padded name are dropped; otherwise the match is exact, including case
    // and any path in front.
    const std::string_view name = fortio::rtrim(DIGFILE);
    return name == "POLY.RKP" || name == "FAULTZON.RKP";
}

int LNPLAN(int argc, char** argv) {
    frame::ProgramInfo info{"LNPLAN"};
    return frame::run_program(argc, argv, info, [](frame::Run& run) {
        run.output = kPlotFile;
        LnplanRun r(run);
        r.start();
        r.load();
        r.open_outputs();
        r.draw();
    });
}

}  // namespace lnplan
