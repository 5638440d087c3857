/*
 * Runs a variogram calculation from project and answer set to a results file and a printed report.
 * body() drives one GamvrRun through start, phase1, statistics and phase2, and the order matters:
 * start reads the answers and opens the outputs, phase1 loads the points and gathers the lag sums
 * of each direction, statistics takes mean and variance from the points, and phase2 writes these
 * with the lag results. Directions count from 1, and phase2 finds a direction's sums under the
 * number phase1 gave it.
 */
#include "programs/gamvr/gamvr_run.hpp"

#include <algorithm>
#include <array>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/runframe.hpp"
#include "frame/workers.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/gamvr/gamvr_data.hpp"
#include "store/definitions.hpp"
#include "store/drillhole.hpp"
#include "store/polygon.hpp"
#include "store/project.hpp"
#include "variogram/display.hpp"
#include "variogram/gamvr_answers.hpp"
#include "variogram/results.hpp"

namespace gamvr {

using fortio::fmt_f;
using fortio::fmt_i;
using fortio::pad;

// The answer-set and results names are blank-padded to 15 and must be trimmed before use as file
// names. For a type not listed the result is false and `out` stays as it was.
bool project_kind(std::int32_t itype, std::int32_t seam_flag, ProjectKind& out) {
    switch (itype) {
        case 2: out = {pad("GAMVRT.ANS", 15), pad("VARVALT", 15), "Calculate Topography Variogram"}; return true;
        case 5:
            out = {pad("GAMVR.ANS", 15), pad("VARVAL", 15),
                   seam_flag != 0 ? "Calculate Quality Variogram" : "Calculate Grade Variogram"};
            return true;
        case 11: out = {pad("GAMVRK.ANS", 15), pad("VARVALK", 15), "Calculate I-K Variogram"}; return true;
        default: return false;
    }
}

namespace {

constexpr int kMaxSet = 999;

// The status dialog while a direction is searched (interactive runs) and
// the check for a request to stop (every run).
class DialogProgress : public variogram::Progress {
public:
    explicit DialogProgress(bool dialog) : dialog_(dialog) {}
    void sorting() override {
        if (dialog_) platform::kit().put_string(platform::kStatusText, " Sorting data points");
    }
    void search_started() override {
        if (dialog_) platform::kit().put_range(platform::kStatusBar, 0, 100);
    }
    // A true return carries the user's request to stop back to the search; phase1 then sees
    // Aborted.
    bool step(int percent) override {
        if (dialog_) platform::kit().put_progress(platform::kStatusBar, percent);
        return frame::user_aborted();
    }

private:
    bool dialog_;
};

// Holds the run and the options by reference, so both must outlive the object. The answers, points
// and sums kept here are what the four public methods hand on to each other.
class GamvrRun {
public:
    GamvrRun(frame::Run& run, const Options& opt) : run_(run), opt_(opt), pts_(opt.max_points) {}

    void start();
    void phase1();
    void statistics();
    void phase2();

private:
    void read_answers(const ProjectKind& kind);
    void check_answers();
    void open_outputs();
    void report_opening();
    void load_points(int d);
    void write_direction(int d);
    void parameter_block(int d);
    // Needs the report channel, so it can be used once open_outputs has run.
    void out(const std::string& line) { fortio::channels().text(kReportChannel).write_line(line); }
    std::string label(std::int32_t k) const { return store::label_name(LABNAM_, k); }
    variogram::Direction& dir(int d) { return A_.dir[static_cast<std::size_t>(d - 1)]; }
    // Surface points have no collar or depth: a down-hole direction of a
    // topography run stays empty (its block says so).
    bool not_searched(int d) { return topo_ && dir(d).DOWNHOLE == 1; }

    frame::Run& run_;
    const Options& opt_;
    store::Project P_;
    variogram::GamvrAnswers A_;
    std::string title_;  // of the progress dialog
    bool topo_ = false;
    std::int32_t surface_kind_ = 0, surface_number_ = 0;
    std::string results_name_;
    store::LabelTable LABNAM_;
    std::int32_t nlabels_ = 0, nholes_ = 0;
    store::ClassState classes_;
    std::string poly_title_ = std::string(64, ' ');
    store::SeamList seams_;
    bool seams_read_ = false;
    variogram::Points pts_;
    variogram::LagSums sums_;
    variogram::SearchSettings settings_;
    // Down-hole directions of a topography run: not searched.
    variogram::DataStats stats_;
    int page_ = 1;
};

void GamvrRun::start() {
    store::PROJLOAD();
    P_ = store::project();
    ProjectKind kind;
    if (!project_kind(P_.ITYPE, P_.seam_mode, kind)) platform::stop_with_error("ERROR: Itype must be surface or grade");
    title_ = kind.title;
    topo_ = P_.ITYPE == 2;

    read_answers(kind);

    // Loaded now because RDATA later asks INPOLY about candidate points.
    if (A_.IPOLY == 1) {
        std::int32_t status = 0;
        std::array<float, 4> box{};
        store::RDPOLY(kPolygonChannel, fortio::rtrim(A_.POLYNAM), P_.origin_east, P_.origin_north, P_.rotation,
                      poly_title_, status, box);
    }
    A_.ITITL = A_.ANSNAME;
    run_.title = A_.ANSNAME;
    // In a topography run these two answers carry the surface kind and number. They are moved out
    // and cleared, because a kind of 1 left in ILOG would be reported as a log transformation, and
    // IMATCH could turn on rock matching.
    if (topo_) {
        surface_kind_ = A_.ILOG;
        surface_number_ = A_.IMATCH_word;
        A_.ILOG = 0;
        A_.IMATCH_word = 0;
        A_.IMATCH = false;
    }
    variogram::results_file_name(kind.results_base, A_.ISET, 15, results_name_);

    const int ncode = std::clamp(A_.NCODE, 0, variogram::kMaxCodes);
    // Without matching answers, each listed code may pair with each other one: with 3 codes the
    // first 3 x 3 entries become true. In a run without codes the points have index 1, hence
    // MATCH[0][0].
    if (!A_.IMATCH) {
        for (int i = 0; i < ncode; ++i)
            for (int j = 0; j < ncode; ++j) A_.MATCH[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = true;
        if (ncode == 0) A_.MATCH[0][0] = true;
    }
    if (A_.IDTYPE == 1) {
        LABNAM_ = P_.LABSNAM;
        nlabels_ = P_.n_sample_labels;
        nholes_ = P_.sample_holes;
    } else {
        LABNAM_ = P_.LABCNAM;
        nlabels_ = P_.n_composite_labels;
        nholes_ = P_.composite_holes;
    }
    // Has to wait until nlabels_ is set, since the label numbers are checked against it.
    check_answers();

    open_outputs();
    frame::RPTHEAD(P_, A_.ITITL, kReportChannel);
    if (!topo_) {
        // Reuses the answer channel, which read_answers has closed.
        classes_ = store::CLASSLOAD(kAnswerChannel, kReportChannel, P_.sample_holes, P_.composite_holes);
        platform::DLGSHOW();
    }
    if (run_.interactive) platform::PROGOPEN(' ', title_);
    report_opening();

    // Copied after MATCH has been filled in above, since the search is given settings_ and not the
    // answers.
    settings_.TILTTYPE = A_.TILTTYPE;
    settings_.MATCH = A_.MATCH;
    settings_.IVTYPE = A_.IVTYPE;
    settings_.rotation = P_.rotation;
    sums_ = variogram::LagSums(A_.IVTYPE);
}

// Record 1 serves twice: as answer set 1 and as holder of the pointer to the set to use. A pointer
// of 7 makes record 7 the answers, 1 keeps the record already read, and a value below 1 or above
// 999 ends the run.
void GamvrRun::read_answers(const ProjectKind& kind) {
    const frame::AnswerTable& table = variogram::gamvr_answers();
    const std::string file(fortio::rtrim(kind.answer_set));
    frame::open_answer_set(table, kAnswerChannel, file, "ERROR: Answer file " + kind.answer_set + " does not exist");
    frame::apply_batch_override(table, kAnswerChannel);
    auto& f = fortio::channels().direct(kAnswerChannel);
    frame::AnswerRecord rec(table);
    if (!f.read(1, rec.bytes()))
        platform::stop_with_error("ERROR: Answer file " + kind.answer_set + " holds no answers");
    const std::int32_t n = rec.pointer();
    if (n < 1) platform::stop_with_error("ERROR: Answer set number " + std::to_string(n) + " must be 1 or more");
    if (n > kMaxSet) platform::stop_with_error("Too many answers for variogram program");
    if (n != 1) {
        frame::AnswerRecord cur(table);
        if (!f.read(n, cur.bytes()))
            platform::stop_with_error("ERROR: Answer set " + std::to_string(n) + " does not exist in " + file);
        cur.set_pointer(n);  // the number read from record 1 stays
        rec = cur;
    }
    fortio::channels().close(kAnswerChannel);
    A_ = variogram::decode_gamvr_answers(rec);
}

// Answers the run cannot work with are refused before any output is touched.
void GamvrRun::check_answers() {
    // Checked for topography runs too, as dir() and VTITL are indexed up to NUMDIR.
    if (A_.NUMDIR > variogram::kMaxDirections)
        platform::stop_with_error(variogram::too_many_directions(A_.NUMDIR));
    if (topo_) return;
    store::check_data_label("IVALAB", A_.IVALAB, nlabels_);
    // The label is also checked with matching alone, because parameter_block prints its name then.
    const bool rock_label_used = A_.NCODE != 0 || A_.IMATCH;
    if (rock_label_used && A_.IRKLAB != 0) store::check_data_label("IRKLAB", A_.IRKLAB, nlabels_);
}

// Each old file is deleted before the opening, because Status::New asks for a name not yet in use;
// a file that cannot be deleted ends the run.
void GamvrRun::open_outputs() {
    auto& ch = fortio::channels();
    if (!frame::DELOLD(fortio::rtrim(results_name_))) platform::stop_run("cannot overwrite the results file");
    ch.open_text(kResultsChannel, fortio::rtrim(results_name_), fortio::Status::New);
    if (!frame::DELOLD(kReportFile)) platform::stop_run("cannot overwrite the report");
    ch.open_text(kReportChannel, kReportFile, fortio::Status::New);
    // Only this run's report is copied and named in the flag file.
    run_.output = kReportFile;
}

void GamvrRun::report_opening() {
    if (A_.ILIMIT == 1) {
        out("");
        out("Variogram calculations are limited to samples falling within the following model limits:");
        // Coordinates are printed only for an unrotated model: in a rotated one an edge runs
        // across eastings and northings and has no single value.
        if (P_.rotation == 0.0f) {
            static const fortio::Format f("(A25,I4,1X,F15.3)");
            // The coordinate `cells` whole cells from the origin. A minimum passes one cell less
            // to get its near edge, a maximum its own number to get the far edge: with origin 5000
            // and size 20, rows 3 to 5 give 5040 and 5100.
            auto edge = [](double origin, std::int32_t cells, float size) {
                return origin + static_cast<double>(static_cast<float>(cells) * size);
            };
            out(f.line({"   Minimum Row/Northing =", A_.IROW1, edge(P_.origin_north, A_.IROW1 - 1, P_.row_size)}));
            out(f.line({"   Maximum Row/Northing =", A_.IROW2, edge(P_.origin_north, A_.IROW2, P_.row_size)}));
            out(f.line({" Minimum Column/Easting =", A_.ICOL1, edge(P_.origin_east, A_.ICOL1 - 1, P_.col_size)}));
            out(f.line({" Maximum Column/Easting =", A_.ICOL2, edge(P_.origin_east, A_.ICOL2, P_.col_size)}));
            out(f.line({"Minimum Level/Elevation =", A_.ILEV1, edge(P_.origin_elev, A_.ILEV1 - 1, P_.lev_size)}));
            out(f.line({"Maximum Level/Elevation =", A_.ILEV2, edge(P_.origin_elev, A_.ILEV2, P_.lev_size)}));
        } else {
            out("   Minimum Row = " + fmt_i(A_.IROW1, 4));
            out("   Maximum Row = " + fmt_i(A_.IROW2, 4));
            out("Minimum Column = " + fmt_i(A_.ICOL1, 4));
            out("Maximum Column = " + fmt_i(A_.ICOL2, 4));
            out(" Minimum Level = " + fmt_i(A_.ILEV1, 4));
            out(" Maximum Level = " + fmt_i(A_.ILEV2, 4));
        }
    }
    if (A_.IPOLY == 1) {
        out("");
        out("Variogram calculations are limited to samples falling within the following polygon file limit:");
        out("     " + std::string(fortio::rtrim(poly_title_)));
    }
}

// Leaves in pts_ the points of direction d in the coordinates to be searched. Surface points are
// read from their file again for each direction. Drill-hole points go through RDATA once, at
// direction 1, and later come from the work file, so direction 1 must be loaded first.
void GamvrRun::load_points(int d) {
    if (topo_) {
        // The file name of kind 3 needs the seam codes; one reading serves all directions.
        if (surface_kind_ == 3 && !seams_read_) {
            store::SEAMREAD(kSeamChannel, seams_);
            seams_read_ = true;
        }
        const std::string name = surface_file_name(surface_kind_, surface_number_, seams_);
        // A blank name means an unknown surface kind: no heading is printed, and
        // read_surface_points ends the run.
        if (fortio::len_trim(name) > 0) {
            const std::string source = " *** Calculate Variogram from Prepared";
            out("");
            if (surface_kind_ == 1 && surface_number_ == 0)
                out(source + " Data for Original Topography");
            else if (surface_kind_ == 1)
                out(source + " Data for Surface Number " + fmt_i(surface_number_, 2));
            else if (surface_kind_ == 2)
                out(source + " Data for Thickness Number " + fmt_i(surface_number_, 2));
            else {
                out(source);
                const bool listed = surface_number_ >= 1 && surface_number_ <= store::defs::kMaxSeams;
                out(pad(listed ? seams_.names[static_cast<std::size_t>(surface_number_ - 1)] : std::string(), 64));
            }
        }
        const std::int64_t nonfinite = read_surface_points(name, A_, opt_.max_points, pts_);
        // Each direction reads the same file, so the count is reported once.
        if (d == 1 && nonfinite > 0) out(" " + store::nonfinite_line(nonfinite, "surface points"));
        settings_.MATCH[0][0] = true;
        return;
    }
    if (d == 1) {
        DataSource src;
        src.n_holes = nholes_;
        src.n_labels = nlabels_;
        src.classes = &classes_;
        src.max_points = opt_.max_points;
        std::int64_t nonfinite = 0;
        if (RDATA(A_, P_, src, pts_, &nonfinite) != 0) platform::stop_run("data selection failed");
        if (nonfinite > 0) out(" " + store::nonfinite_line(nonfinite, "drill-hole data"));
        // Written before down-hole coordinates can replace X, Y and Z, so that the file keeps the
        // local model coordinates even when direction 1 is down-hole.
        write_work_file(pts_);
    } else {
        read_work_file(pts_);
    }
    if (dir(d).DOWNHOLE == 1) use_down_hole_coordinates(pts_);
}

void GamvrRun::phase1() {
    DialogProgress dialog(run_.interactive);
    variogram::Progress* progress = &dialog;
    // Pool and buffers are created once and lent to the search of each direction. A thread option
    // of 0 or less takes the count from the frame.
    frame::WorkerPool pool(opt_.threads > 0 ? opt_.threads : frame::thread_count());
    variogram::SearchBuffers buffers;
    for (int d = 1; d <= A_.NUMDIR; ++d) {
        const variogram::Limits limits = variogram::setup_direction(dir(d));
        load_points(d);
        // Fewer than two points form no pair. The test also covers a direction that is then not
        // searched.
        if (pts_.N < 2) platform::stop_with_error("Insufficient data found to calculate variogram");
        // Skipped after the load, so that pts_ still has the data for statistics. The search adds
        // nothing to sums_ for this direction, yet phase2 writes its block.
        if (not_searched(d)) continue;
        if (variogram::search_direction(pts_, dir(d), limits, settings_, sums_, d,
                                        progress, &pool, &buffers) == variogram::SearchResult::Aborted)
            platform::stop_run("aborted");
    }
}

void GamvrRun::statistics() {
    fortio::channels().close(kWorkChannel);
    if (run_.interactive) platform::kit().put_string(platform::kStatusText, " Calculate Statistics");
    // The origin elevation is passed as offset for surface kind 1 alone; thickness, seam and
    // drill-hole values use 0.
    const double offset = topo_ && surface_kind_ == 1 ? P_.origin_elev : 0.0;
    // pts_ holds the last direction's load, which is enough: the directions differ in coordinates,
    // not in values.
    stats_ = variogram::data_statistics(pts_.V.data(), pts_.N, offset);
}

// A second pass over the directions, because each block contains the mean and variance, known only
// after statistics.
void GamvrRun::phase2() {
    for (int d = 1; d <= A_.NUMDIR; ++d) write_direction(d);
}

void GamvrRun::write_direction(int d) {
    frame::PRTHEAD(kReportChannel, page_);
    const variogram::LagTable lags = variogram::lag_results(sums_, d);
    const variogram::Direction& D = dir(d);
    auto& res = fortio::channels().text(kResultsChannel);
    res.write_line(variogram::results_title_line(A_.VTITL[static_cast<std::size_t>(d - 1)], !topo_ && A_.IDTYPE == 1,
                                                 label(A_.IVALAB)));
    res.write_line(variogram::results_mean_line(stats_.mean));
    res.write_line(variogram::results_variance_line(stats_.variance));
    // KLAG tells a reader of the results file how many lag lines follow. The loop below writes
    // exactly that many and skips no lag, so the two must change together.
    res.write_line(variogram::results_count_line(pts_.N, D.KLAG, D.ANG, D.DIP, D.TILT));
    parameter_block(d);
    out(variogram::report_lag_header());
    out("");
    for (int k = 1; k <= D.KLAG; ++k) {
        const variogram::LagResult& r = lags[static_cast<std::size_t>(k - 1)];
        res.write_line(variogram::results_lag_line(k, r));
        out(variogram::report_lag_row(k, D.CLASS, r));
    }
}

// Prints the answers as start left them, so a topography run shows no log transformation and no
// matching table, whatever its answer record held.
void GamvrRun::parameter_block(int d) {
    const variogram::Direction& D = dir(d);
    out("");
    out(" VARIOGRAM TITLE    : " + pad(A_.VTITL[static_cast<std::size_t>(d - 1)], 64));
    if (A_.IVTYPE == variogram::kRelative) out(" ***NOTE: PAIR-WISE RELATIVE VARIOGRAM HAS BEEN CALCULATED***");
    if (not_searched(d))
        out(" ***WARNING: DOWN-HOLE DIRECTION NOT CALCULATED FOR TOPOGRAPHIC DATA***");
    if (topo_) {
        out("");
        out(" TYPE OF INPUT DATA : TOPOGRAPHIC DATA");
    } else if (A_.IDTYPE == 1) {
        out("");
        out(" TYPE OF INPUT DATA : SAMPLE " + label(A_.IVALAB));
    } else if (A_.IDTYPE == 4) {
        out("");
        out(" TYPE OF INPUT DATA : COMPOSITED " + label(A_.IVALAB));
    }
    // Other tilt types print no orientation. Type 1 calls the third angle a tilt, type 2 a rake.
    if (A_.TILTTYPE == 1 || A_.TILTTYPE == 2) {
        out("");
        out(" VARIOGRAM ORIENTATION");
        out("  " + std::string(" BEARING     = ") + fmt_f(D.ANG, 6, 2) + "   " + " PLUNGE      = " +
            fmt_f(D.DIP, 6, 2) + "   " + (A_.TILTTYPE == 1 ? " TILT        = " : " RAKE        = ") +
            fmt_f(D.TILT, 6, 2));
    }
    out(" VARIOGRAM WINDOW PARAMETERS");
    out("   PRIMARY (X) = " + fmt_f(D.XWIN, 6, 2) + " ANGLE " + fmt_f(D.XBAND, 7, 2) + " BAND");
    if (!topo_) out("   NORMAL  (Z) = " + fmt_f(D.ZWIN, 6, 2) + " ANGLE " + fmt_f(D.ZBAND, 7, 2) + " BAND");
    out("");

    // Bounds the loops over ICODE and MATCH; a negative NCODE prints no codes.
    const int ncode = std::clamp(A_.NCODE, 0, variogram::kMaxCodes);
    auto codes_line = [&] {
        std::string s(8, ' ');
        for (int i = 0; i < ncode; ++i) s += fmt_i(A_.ICODE[static_cast<std::size_t>(i)], 5);
        return s;
    };
    auto label_line = [&] {
        out(" ROCK CODE COMES FROM LABEL " + (A_.IRKLAB != 0 ? label(A_.IRKLAB) : std::string("ROCK  ")));
    };
    // One row for each code, one column for each possible partner: with codes 10 and 20, T F in
    // the row of 10 means that 10 pairs with 10 but not with 20.
    if (A_.IMATCH) {
        out(" ROCK TYPE MATCHING PARAMETERS");
        out(codes_line());
        for (int i = 0; i < ncode; ++i) {
            std::string row = " " + fmt_i(A_.ICODE[static_cast<std::size_t>(i)], 6);
            for (int j = 0; j < ncode; ++j)
                row += A_.MATCH[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] ? "    T" : "    F";
            out(row);
        }
        label_line();
    } else if (A_.NCODE < 1) {
        out(" NO ROCK CODE LIMITS WERE USED");
        out("");
    } else {
        out(P_.ITYPE == 5 && P_.seam_mode == 1 ? " INPUT SEAM CODES MUST MATCH ONE OF THE FOLLOWING"
                                               : " INPUT ROCK CODES MUST MATCH ONE OF THE FOLLOWING");
        out(codes_line());
        label_line();
    }

    if (A_.ICOG == 0) out(" NO CUT-OFF VALUES WERE ENTERED");
    if (A_.ICOG == 1) {
        out(" LOWER CUT-OFF VALUE = " + fmt_f(A_.COGMIN, 15, 5));
        out(" UPPER CUT-OFF VALUE = " + fmt_f(A_.COGMAX, 15, 5));
    }
    if (A_.ILOG == 0) out(" NO LOG TRANSFORMATIONS WERE SELECTED");
    if (A_.ILOG == 1) out(" LOG TRANSFORMATIONS WERE SELECTED - THIRD PARAMETER = " + fmt_f(A_.THIRD, 15, 5));

    out("");
    // With ILOG 1 RDATA has stored log(v + THIRD), so mean and variance refer to the logarithms.
    // Both are figures of the whole point set and repeat for each direction.
    out(" MEAN VALUE OF VARIOGRAM DATA = " + fmt_f(stats_.mean, 15, 5));
    out(" VARIANCE OF VARIOGRAM DATA   = " + fmt_f(stats_.variance, 15, 5));
    out(" NUMBER OF DATA VALUES USED   = " + fmt_i(pts_.N, 9));
    out("");
}

}  // namespace

void body(frame::Run& run, const Options& opt) {
    GamvrRun g(run, opt);
    g.start();
    g.phase1();
    g.statistics();
    g.phase2();
}

// opt is captured by reference, so the frame must call the body before GAMVR returns.
int GAMVR(int argc, char** argv, const Options& opt) {
    return frame::run_program(argc, argv, frame::ProgramInfo{"GAMVR"}, [&opt](frame::Run& run) { body(run, opt); });
}

}  // namespace gamvr
