/*
 * Gives confidence codes to the blocks inside a window of rows, columns and levels, and writes
 * them as a model, or as one grid per seam in a seam project. PrvcodRun carries the state from
 * step to step: the answers give the window and the rotation, these give a search box, the box
 * limits the composites selected, and a grid over those points serves the searches. A worker pool
 * then takes each level row by row. The steps depend on the order in which PRVCOD calls them,
 * since later ones use the fields and open channels left by earlier ones.
 */
#include "programs/prvcod/prvcod_run.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "confcode/points.hpp"
#include "confcode/search.hpp"
#include "confcode/select.hpp"
#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "frame/workers.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "programs/prvcod/prvcod_answers.hpp"
#include "store/definitions.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"

namespace prvcod {

namespace {

using fortio::fmt_f;
using fortio::fmt_i;

// Closed once the answers are read, then lent to SEAMREAD and CLASSLOAD in start.
constexpr int kAnswerChannel = 2;
constexpr int kHeaderChannel = 3;
constexpr int kIntervalChannel = 4;
constexpr int kRockChannel = 5;
constexpr int kWorkChannel = 7;
constexpr int kReportChannel = 8;
constexpr int kOutputChannel = 9;
constexpr const char* kAnswerFile = "PRVCOD.ANS";
constexpr const char* kReport = "PRVCOD.PRN";
constexpr int kMaxColumns = 2048;

// The buffers of one row in flight, as wide as the project.
struct alignas(64) RowSlot {
    // At least one element is kept, so the buffers are not empty even for a column count of 0.
    explicit RowSlot(int ncol) {
        const auto n = static_cast<std::size_t>(std::max(ncol, 1));
        ROCK.assign(n, 0.0f);
        CATEGORY.assign(n, 0.0f);
    }
    std::vector<float> ROCK, CATEGORY;
    // Set by prepare when the user aborts, so that work leaves the row alone and finish ends the
    // run.
    bool cancelled = false;
};

// Looks at no more than the 20 places of the table even if n is larger; an n of 0 or less finds
// nothing.
bool listed(const std::array<std::int32_t, kMaxCodes>& codes, int n, std::int64_t code) {
    for (int k = 0; k < std::min(n, kMaxCodes); ++k)
        if (codes[static_cast<std::size_t>(k)] == code) return true;
    return false;
}

class PrvcodRun {
public:
    // The capacity of the point table is settled here; select compares the number of selected
    // composites with it.
    PrvcodRun(frame::Run& run, const Options& opt) : run_(run), opt_(opt), points_(opt.max_points) {}

    void start();
    void prepare_output();
    void select();
    void clear_output();
    void bucket_grid();
    void block_loop();
    void complete();

private:
    void out(const std::string& line) { fortio::channels().text(kReportChannel).write_line(line); }
    void summary();
    // Used for both the block and the data rock codes.
    void code_lines(int count, const std::array<std::int32_t, kMaxCodes>& codes);
    void too_many_points();
    void zero_records(std::int64_t records);
    void classify_row(int L, int j, RowSlot& s, confcode::Searcher& searcher) const;

    frame::Run& run_;
    Options opt_;
    store::Project P_;
    Answers A_;
    // True when the project's seam_mode is 1. Levels then stand for places in the seam list, no
    // rock model is read and each seam has its own output grid.
    bool seam_ = false;
    store::SeamList seams_;
    std::string started_date_, started_time_;
    // Identity until prepare_output builds it from the angles and axis ratios. Selection, search
    // box and block centres must all use this same matrix, or distances would mix two frames.
    geom::Mat3 M_{1, 0, 0, 0, 1, 0, 0, 0, 1};
    presort::Window box_;
    confcode::PointTable points_;
};

// Loads the project and the answers, checks them, and writes the opening pages of the report. The
// checks come before summary because it indexes the project's label names with LABEL.
void PrvcodRun::start() {
    store::PROJLOAD();
    P_ = store::project();
    seam_ = P_.seam_mode == 1;
    started_time_ = platform::TIMEGET();
    started_date_ = platform::DATEGET();
    // Tested before the old report is deleted below, so a missing answer file stops the run with
    // the earlier report still in place.
    if (!fortio::exists_any_case(kAnswerFile)) platform::stop_with_error("ERROR: The file PRVCOD.ANS does not exist");
    const frame::AnswerTable& table = prvcod_answers();
    frame::open_answer_set(table, kAnswerChannel, kAnswerFile, "ERROR: The file PRVCOD.ANS does not exist");
    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite PRVCOD.PRN");
    fortio::channels().open_text(kReportChannel, kReport, fortio::Status::New);
    A_ = decode_answers(frame::read_current_answers(table, kAnswerChannel));
    // Frees the channel, which is passed on to SEAMREAD and CLASSLOAD further down.
    fortio::channels().close(kAnswerChannel);
    run_.title = A_.ANSNAME;

    // Counts and indexes that would reach beyond their tables (a seam
    // project uses no rock-code list).
    if (!seam_ && (A_.NCODE > kMaxCodes || A_.MCODE > kMaxCodes))
        platform::stop_with_error("ERROR: PRVCOD.ANS lists more than 20 rock codes");
    if (A_.MAXPTS < 1 || A_.MAXPTS > confcode::kMaxKept)
        platform::stop_with_error("ERROR: The maximum number of points in PRVCOD.ANS must be 1 to 64, not " +
                                  std::to_string(A_.MAXPTS));
    if (A_.LABEL < 1 || A_.LABEL > P_.n_composite_labels)
        platform::stop_with_error("ERROR: Label " + std::to_string(A_.LABEL) +
                                  " in PRVCOD.ANS is not a composite label (1 to " +
                                  std::to_string(P_.n_composite_labels) + ")");
    if (P_.NCOL > kMaxColumns) platform::stop_with_error("ERROR: PRVCOD handles at most 2048 columns");

    if (seam_) {
        // A count of 0 stands for all codes, so the summary prints ( ALL ) for both lists in a
        // seam project.
        A_.NCODE = 0;
        A_.MCODE = 0;
        store::SEAMREAD(kAnswerChannel, seams_);
        // Without a hierarchy SEAMREAD has said so; there are no seams to code.
        if (seams_.count < 1 || seams_.codes[0] <= 0) platform::stop_run("no seam hierarchy");
        // The level window of the answers gives way to the whole seam list: with 6 seams, L runs
        // from 1 to 6 and seam L has the code seams_.codes[L - 1].
        A_.IL1 = 1;
        A_.IL2 = seams_.count;
    }

    frame::RPTHEAD(P_, A_.TITLE, kReportChannel);
    store::CLASSLOAD(kAnswerChannel, kReportChannel, P_.sample_holes, P_.composite_holes);
    platform::PROGOPEN(' ', "Assign Confidence Codes");
    int page = 2;
    frame::PRTHEAD(kReportChannel, page);
    summary();
}

void PrvcodRun::code_lines(int count, const std::array<std::int32_t, kMaxCodes>& codes) {
    // No codes listed means no restriction, the same reading classify_row gives to NCODE.
    if (count < 1) {
        out("     ( ALL )");
        return;
    }
    std::string line = "     ";
    // Four columns per code after five blanks: 12 and 7 add two blanks and 12, then three blanks
    // and 7.
    for (int k = 0; k < std::min(count, kMaxCodes); ++k) line += fmt_i(codes[static_cast<std::size_t>(k)], 4);
    out(line);
}

// Must run before prepare_output, which replaces the axis lengths printed here by their ratios.
void PrvcodRun::summary() {
    out("");
    out(" SUMMARY OF GRADE MODELLING PRESORT PARAMETERS");
    out("");
    out(" RUN: " + fortio::pad(A_.TITLE, 64));
    out("");
    out("");
    out(" Date and time started   : " + fortio::pad(started_date_, 11) + "  " + fortio::pad(started_time_, 8));
    out("");
    out(" Presort is for COMPOSITES");
    out("");
    out(" Label of item to be interpolated: " +
        fortio::pad(P_.LABCNAM[static_cast<std::size_t>(A_.LABEL - 1)], 6));
    // Any other search type prints no line of its own.
    if (A_.ISEARCH == 1) {
        out("");
        out(" Search type:  Nearest " + fmt_i(A_.MAXPTS, 3) + " points.");
    } else if (A_.ISEARCH == 2) {
        out("");
        out(" Search type:  Sector search, maximum of " + fmt_i(A_.MAXPTS, 3) + " points per sector.");
    }
    out("");
    out(" Range specified  : " + fmt_f(A_.RANGE, 10, 2));
    if (A_.ISO != 0) {
        out("");
        out(" Search anisotropies specified as: ");
        out("");
        static const char* const kAxes[3] = {"     Primary axis = ", "   Secondary axis = ", "    Tertiary axis = "};
        static const char* const kAngles[3] = {"         Rotation = ", "              Dip = ",
                                               "            Twist = "};
        for (std::size_t k = 0; k < 3; ++k) out(kAxes[k] + fmt_f(A_.AX[k], 10, 2));
        out("");
        out(" Rotation parameters: ");
        out("");
        for (std::size_t k = 0; k < 3; ++k) out(kAngles[k] + fmt_f(A_.ANGLES[k], 10, 2));
    } else {
        out("");
        out(" Search specified is ISOTROPIC");
    }
    out("");
    out(" Block rock codes to interpolate into: ");
    code_lines(A_.NCODE, A_.ICODE);
    out("");
    out(" Data rock codes to use: ");
    code_lines(A_.MCODE, A_.JCODE);
    out("");
    out(" Interpolate rows    " + fmt_i(A_.IR1, 4) + " to " + fmt_i(A_.IR2, 4));
    out("");
    out(" Interpolate columns " + fmt_i(A_.IC1, 4) + " to " + fmt_i(A_.IC2, 4));
    out("");
    out(" Interpolate levels  " + fmt_i(A_.IL1, 4) + " to " + fmt_i(A_.IL2, 4));
}

// Writes rows of zeros to records 1 up to the given count on the output channel, which the caller
// must have opened.
void PrvcodRun::zero_records(std::int64_t records) {
    platform::kit().put_string(platform::kStatusText, "Initialize Values");
    // One row of zeros serves for all the records.
    const std::vector<float> zeros(static_cast<std::size_t>(P_.NCOL), 0.0f);
    for (std::int64_t r = 1; r <= records; ++r) store::MODWREC(kOutputChannel, zeros, P_.NCOL, r);
}

void PrvcodRun::prepare_output() {
    // The work file is opened as new, so one left by an earlier run has to go first.
    if (!frame::DELOLD(confcode::kWorkFile)) platform::stop_run("cannot overwrite PRVCOD.TMP");
    fortio::channels().open_direct(kWorkChannel, confcode::kWorkFile, fortio::Status::New,
                                   confcode::WorkRec::kSize);

    // The axes become ratios to the primary one: 200, 100 and 50 turn into 1, 0.5 and 0.25. AX[0]
    // is the divisor of both and so is set to 1 last.
    A_.AX[1] = A_.AX[1] / A_.AX[0];
    A_.AX[2] = A_.AX[2] / A_.AX[0];
    A_.AX[0] = 1.0f;
    geom::Mat3 back;
    geom::ROTMAT(A_.ANGLES[0], A_.ANGLES[1], A_.ANGLES[2], A_.AX[0], A_.AX[1], A_.AX[2], M_, back);

    const float xs = P_.col_size, ys = P_.row_size, zs = P_.lev_size;
    // The box runs from the near edge of the first block to the far edge of the last. With columns
    // 3 to 5 of size 10 it spans 20 to 50.
    std::array<float, 3> lo{static_cast<float>(A_.IC1 - 1) * xs, static_cast<float>(A_.IR1 - 1) * ys,
                            static_cast<float>(A_.IL1 - 1) * zs};
    std::array<float, 3> hi{static_cast<float>(A_.IC2) * xs, static_cast<float>(A_.IR2) * ys,
                            static_cast<float>(A_.IL2) * zs};
    // Seams sit one level apart from the bottom: the box reaches the top
    // level and, with more seams than levels, the top seam.
    if (seam_) hi[2] = static_cast<float>(std::max(P_.NLEV, seams_.count)) * zs;
    // A tenth of the largest block side: sides of 10, 10 and 5 give a margin of 1.
    const float margin = 0.1f * std::max({xs, ys, zs});
    box_ = confcode::search_box(M_, lo, hi, A_.RANGE, margin);

    // The rock model stays open for block_loop, which reads one record per row. Seam projects skip
    // both this and the reading.
    if (!seam_) {
        if (store::DBCHECK(kRockChannel, 3, 2, 0, 0) != 0) platform::stop_run("R200 check failed");
        const int recl = static_cast<int>(store::model_recl(P_.NCOL));
        store::DBOPEN(kRockChannel, 3, 2, 0, 0, recl);
    }
}

// Explains the limit in the report before stopping, since the error box only points there. The
// count printed is the full number selected, not the number that fitted.
void PrvcodRun::too_many_points() {
    out("");
    out(" MAXIMUM NUMBER OF SAMPLES THAT CAN BE PROCESSED AT ONCE ");
    out(" FOR THIS PROGRAM IS " + fmt_i(points_.capacity(), 8));
    out("");
    out(" YOUR SEARCH PARAMETERS SELECT " + fmt_i(points_.selected(), 10) + " SAMPLES.");
    out("");
    out(" YOU MUST LIMIT THE NUMBER OF SAMPLES FOUND BY:");
    out("");
    out("     1) COMPOSITING TO A LARGER COMPOSITE SIZE.");
    out("     2) MODELLING ONE ROCK UNIT AT A TIME.");
    out("     3) MODELLING ONLY A SMALL RANGE OF ROWS/COLUMNS/LEVELS.");
    platform::stop_with_error("ERROR: Maximum samples exceeded.  See print file");
}

// Gathers the project, answers, seam list and box into one Selection for PREP3D_PC, which fills
// points_. It needs M_ and box_ from prepare_output and the work channel opened there.
void PrvcodRun::select() {
    confcode::Selection in;
    in.header_channel = kHeaderChannel;
    in.interval_channel = kIntervalChannel;
    in.work_channel = kWorkChannel;
    in.nlabels = P_.n_composite_labels;
    in.label = A_.LABEL;
    in.M = M_;
    in.ncodes = A_.MCODE;
    in.JCODE = A_.JCODE;
    in.seam = seam_;
    in.SCODES = seams_.codes;
    in.nseams = seams_.count;
    in.ZSIZE = P_.lev_size;
    in.first_level = A_.IL1;
    in.last_level = A_.IL2;
    in.holes = P_.composite_holes;
    in.origin_east = P_.origin_east;
    in.origin_north = P_.origin_north;
    in.origin_elev = P_.origin_elev;
    in.rotation = P_.rotation;
    in.box = box_;
    if (!confcode::PREP3D_PC(points_, in)) platform::stop_run("no composites selected");
    // selected() can exceed capacity(), so success alone does not mean that all the composites
    // fitted.
    if (points_.selected() > points_.capacity()) too_many_points();
}

// The output model is cleared only once the composites are selected: a run
// that finds none (or too many) leaves the earlier model as it was. A seam
// project clears each seam's grid in the block loop.
void PrvcodRun::clear_output() {
    if (seam_) return;
    // Left open for block_loop, which writes its rows over the zeros; levels outside the window
    // keep them.
    store::DBOPEN(kOutputChannel, 5, A_.MODTYPE, A_.LABOUT, 0, static_cast<int>(store::model_recl(P_.NCOL)));
    // One record per row and level: 100 rows and 40 levels make 4000. The product is taken in 64
    // bits so that a large model does not overflow.
    zero_records(std::int64_t{P_.NROW} * P_.NLEV);
}

// Must follow select, which fills the points, and come before block_loop, whose searchers work on
// points_.
void PrvcodRun::bucket_grid() {
    points_.build_grid(box_, A_.RANGE);
    auto& k = platform::kit();
    k.put_string(platform::kStatusPhase, "Process Level");
    k.put_string(platform::kStatusText, "Performing Fast Sort");
    k.put_range(platform::kStatusBar, A_.IL1, A_.IL2);
}

// Fills s.CATEGORY with the codes of row j on level L. It is const and writes only to the slot and
// the searcher it is given, so workers can share the run object as long as each has its own of
// both.
void PrvcodRun::classify_row(int L, int j, RowSlot& s, confcode::Searcher& searcher) const {
    const int ncol = P_.NCOL;
    // Slots are reused from row to row, so the codes of the previous row must go first. Rows and
    // blocks passed over below are then written as 0.
    std::fill_n(s.CATEGORY.begin(), ncol, 0.0f);
    if (j < A_.IR1 || j > A_.IR2) return;
    const float xs = P_.col_size, ys = P_.row_size, zs = P_.lev_size;
    // Centre of the row: with a row size of 10, row 3 lies at 30 - 5 = 25.
    const float y = static_cast<float>(j) * ys - 0.5f * ys;
    const float z = static_cast<float>(L) * zs - 0.5f * zs;
    // The column window is clipped to the model, which keeps i - 1 inside the row buffers.
    for (int i = std::max(A_.IC1, 1); i <= std::min(A_.IC2, ncol); ++i) {
        if (!seam_) {
            const float rock = s.ROCK[static_cast<std::size_t>(i - 1)];
            // A rock value of 0 leaves the block at 0 even when no rock codes are listed.
            if (rock == 0.0f) continue;
            if (A_.NCODE > 0) {
                // Rounds a positive code held as a real to the nearest integer: 11.6 becomes 12.1
                // and then 12.
                const float c = std::trunc(rock + 0.5f);
                // The size test comes first because converting a real too large for the integer
                // type is undefined. Written with the negation, it turns away a NaN as well.
                if (!(std::fabs(c) < 2.0e9f) || !listed(A_.ICODE, A_.NCODE, static_cast<std::int64_t>(c))) continue;
            }
        }
        confcode::Centre c;
        // lx and ly keep the column and row position as it is, while X, Y and Z are turned by M_
        // into the frame of the search.
        c.lx = static_cast<float>(i) * xs - 0.5f * xs;
        c.ly = y;
        c.X = c.lx, c.Y = y, c.Z = z;
        geom::ROTATE3(M_, c.X, c.Y, c.Z);
        // Stays 0 unless CLOSE_PC sets another code.
        int code = 0;
        searcher.CLOSE_PC(c, A_.MAXPTS, A_.RANGE, A_.limits, code);
        s.CATEGORY[static_cast<std::size_t>(i - 1)] = static_cast<float>(code);
    }
}

// Runs the levels one after another and the rows of a level through the pool. Model reads and
// writes sit in prepare and finish, the search in work.
void PrvcodRun::block_loop() {
    // A thread count in the options takes precedence over the frame's own.
    frame::WorkerPool pool(opt_.threads > 0 ? opt_.threads : frame::thread_count());
    const int ncol = P_.NCOL, nrow = P_.NROW;
    std::vector<RowSlot> slots(static_cast<std::size_t>(pool.slots()), RowSlot(ncol));
    std::vector<std::unique_ptr<confcode::Searcher>> searchers;
    // One searcher per worker, not per slot: work picks it by worker number and the row buffers by
    // slot number.
    for (int w = 0; w < pool.threads(); ++w) searchers.push_back(std::make_unique<confcode::Searcher>(points_));
    // Declared outside the loop because the three lambdas capture it by reference; it must not
    // change while pool.run is busy with a level.
    int L = 0;

    const auto prepare = [&](std::int64_t i, int slot) {
        RowSlot& s = slots[static_cast<std::size_t>(slot)];
        s.cancelled = frame::user_aborted();
        if (s.cancelled) return false;
        // The pool counts rows from 0, the model from 1.
        const int j = static_cast<int>(i) + 1;
        if (!seam_) store::MODRREC(kRockChannel, s.ROCK, ncol, store::model_record(L, j, nrow), 1);
        return true;
    };
    const auto work = [&](std::int64_t i, int slot, int worker) {
        RowSlot& s = slots[static_cast<std::size_t>(slot)];
        if (s.cancelled) return;
        classify_row(L, static_cast<int>(i) + 1, s, *searchers[static_cast<std::size_t>(worker)]);
    };
    const auto finish = [&](std::int64_t i, int slot) {
        RowSlot& s = slots[static_cast<std::size_t>(slot)];
        if (s.cancelled) platform::stop_run("aborted at the user's request");
        const int j = static_cast<int>(i) + 1;
        // A seam grid has its own file, so the record is just the row number; the block model
        // holds all levels and needs the level in the record number too.
        store::MODWREC(kOutputChannel, s.CATEGORY, ncol, seam_ ? j : store::model_record(L, j, nrow));
    };

    auto& k = platform::kit();
    // An IL1 greater than IL2 classifies nothing.
    for (L = A_.IL1; L <= A_.IL2; ++L) {
        if (seam_) {
            store::DBOPEN(kOutputChannel, 15, A_.MODTYPE, A_.LABOUT, seams_.codes[static_cast<std::size_t>(L - 1)],
                          static_cast<int>(store::model_recl(ncol)));
            // The grid is cleared before its rows are written, one record per row.
            zero_records(nrow);
        }
        k.put_progress(platform::kStatusBar, L);
        k.put_string(platform::kStatusCounter, fmt_i(L, 4) + " of " + fmt_i(A_.IL2, 4));
        pool.run(nrow, prepare, work, finish);
        // The next seam opens its grid on the same channel, so this one has to be closed first.
        if (seam_) fortio::channels().close(kOutputChannel);
    }
}

// Closes the report with the limits that were handed to each search and the time of completion.
// They are printed last, so a run stopped earlier has no such page.
void PrvcodRun::complete() {
    int page = 2;
    frame::PRTHEAD(kReportChannel, page);
    static const char* const kLabels[3][2] = {
        {"    Proven Interpolation Limit:", "    Proven Extrapolation Limit:"},
        {"  Probable Interpolation Limit:", "  Probable Extrapolation Limit:"},
        {"  Possible Interpolation Limit:", "  Possible Extrapolation Limit:"},
    };
    for (std::size_t a = 0; a < 3; ++a) {
        out("");
        out(kLabels[a][0] + fmt_f(A_.limits.RINT[a], 10, 1));
        out(kLabels[a][1] + fmt_f(A_.limits.REXT[a], 10, 1));
    }
    // Fetched together so that date and time belong to the same moment as nearly as possible.
    const std::string time = platform::TIMEGET(), date = platform::DATEGET();
    out("");
    out(" Date and time completed : " + fortio::pad(date, 11) + "  " + fortio::pad(time, 8));
}

}  // namespace

// The run object lives inside the callback, so its tables last just as long as the steps. The
// steps return nothing: a failure stops the run from within, and a step may rely on the earlier
// ones having succeeded.
int PRVCOD(int argc, char** argv, const Options& opt) {
    frame::ProgramInfo info{"PRVCOD"};
    info.batch_template = false;  // TF= is read and not used
    return frame::run_program(argc, argv, info, [&](frame::Run& run) {
        run.output = kReport;
        PrvcodRun r(run, opt);
        r.start();
        r.prepare_output();
        r.select();
        r.clear_output();
        r.bucket_grid();
        r.block_loop();
        r.complete();
    });
}

}  // namespace prvcod
