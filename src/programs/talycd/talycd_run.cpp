/*
 * Counts how often each rock code occurs in a block model or in drill-hole intervals, within a
 * window of columns, rows and levels and an optional polygon. TalycdRun carries the project,
 * answers, code table and open channels through start, open_source, count and complete, which must
 * run in that order. Both counting paths turn a value into an integer code with code_of and enter
 * it in the same CodeTable. complete() then sorts that table and prints it. A polygon that could
 * not be read lets the count finish but changes the exit status.
 */
#include "programs/talycd/talycd_run.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/path.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/talycd/code_table.hpp"
#include "programs/talycd/talycd_answers.hpp"
#include "store/definitions.hpp"
#include "store/drillhole.hpp"
#include "store/modelfile.hpp"
#include "store/polygon.hpp"
#include "store/project.hpp"

namespace talycd {

namespace {

using fortio::fmt_i;
using fortio::FreeLine;

constexpr int kReportChannel = 2;
constexpr int kAnswerChannel = 4;
constexpr int kPolygonChannel = 5;
constexpr int kListChannel = 6;
constexpr int kModelChannel = 11;  // also the header file
constexpr int kIntervalChannel = 12;
constexpr const char* kReport = "TALYCD.PRN";
// Passing this number of codes only brings up a warning at the end; the table itself takes up to
// 999.
constexpr std::int32_t kKvrLimit = 500;

// The values are those stored in ISOURCE. The range check in read_answers needs Samples to stay
// the lowest and BlockModel the highest.
enum Source : std::int32_t { Samples = 1, Composites = 2, BlockModel = 3 };

class TalycdRun {
public:
    // Makes room for the largest level, kRowWidth by kRowWidth, once, so the same buffer serves
    // all levels.
    explicit TalycdRun(frame::Run& run) : run_(run), level_(static_cast<std::size_t>(store::kRowWidth) * store::kRowWidth) {}

    void start();
    void open_source();
    void count() {
        if (A_.ISOURCE == BlockModel)
            count_blocks();
        else
            count_intervals();
    }
    void complete();
    bool limits_applied() const { return limits_applied_; }

private:
    void read_answers();
    void count_blocks();
    void count_intervals();
    void out(const std::string& line) { fortio::channels().text(kReportChannel).write_line(line); }
    void status(std::string_view phase, std::int32_t lo, std::int32_t hi);
    void abort_check();
    // Called when the table refuses a code, since the counts would be incomplete from there on.
    void full_table() { platform::stop_run("more rock codes than the table holds"); }
    bool whole_model_window() const;
    void MODOPENTL(int channel, const std::string& name, int& error);

    frame::Run& run_;
    store::Project P_;
    Answers A_;
    CodeTable table_;
    std::vector<float> level_;  // MROCK: kRowWidth x kRowWidth
    std::array<float, store::kMaxLabels> VAL_{};
    // Filled only for samples and composites; the block count does not use it.
    store::ClassState classes_;
    std::string poly_title_ = std::string(64, ' ');
    std::int32_t poly_status_ = store::PolygonStore::Missing;
    bool list_open_ = false;
    // The list file is opened before the report, so a failure is kept here until start() can write
    // the warning.
    bool list_failed_ = false;
    // Cleared when a requested polygon could not be read; TALYCD turns that into exit status 1.
    bool limits_applied_ = true;
    std::int64_t uncoded_ = 0;  // values without a 4-byte code
    int page_ = 1;
};

// The code of a value: trunc(value + 0.5); false when it does not fit a
// 4-byte integer (not a number, infinite or beyond its range).
bool code_of(float v, std::int32_t& code) {
    // Rounds positive values to the nearest code: 2.4 gives 2.9 and so 2, while 2.5 gives 3.
    // Truncation goes toward zero, so -2.6 gives -2.1 and so -2.
    const float c = std::trunc(v + 0.5f);
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // refused too. The upper bound is exclusive because a float cannot hold 2147483647 exactly,
    // and converting a value outside the range would be undefined.
    if (!(c >= -2147483648.0f && c < 2147483648.0f)) return false;
    code = static_cast<std::int32_t>(c);
    return true;
}

// Needs P_ to be loaded already, since the label and window checks compare against the project.
void TalycdRun::read_answers() {
    const frame::AnswerTable& table = talycd_answers();
    frame::open_answer_set(table, kAnswerChannel, "TALYCD.ANS", "ERROR: The file TALYCD.ANS does not exist");
    A_ = decode_answers(frame::read_current_answers(table, kAnswerChannel));
    // Frees the channel, which start() uses again for CLASSLOAD.
    fortio::channels().close(kAnswerChannel);

    if (A_.ISOURCE < Samples || A_.ISOURCE > BlockModel)
        platform::stop_with_error("ERROR: Rock count source " + std::to_string(A_.ISOURCE) +
                                  " in TALYCD.ANS must be 1 (samples), 2 (composites) or 3 (block model)");
    if (A_.ISOURCE != BlockModel) {
        const std::int32_t n = A_.ISOURCE == Samples ? P_.n_sample_labels : P_.n_composite_labels;
        // Label 0 is valid and means that the rock code of the interval itself is counted.
        if (A_.IALTLAB < 0 || A_.IALTLAB > n)
            platform::stop_with_error("ERROR: Alternate label " + std::to_string(A_.IALTLAB) +
                                      " in TALYCD.ANS is not a label of the " +
                                      (A_.ISOURCE == Samples ? "samples" : "composites"));
    } else {
        // The block-model window never reaches outside the model.
        A_.ICOL1 = std::max(A_.ICOL1, 1), A_.ICOL2 = std::min(A_.ICOL2, P_.NCOL);
        // Each bound is cut on its own: a maximum row of 500 in a model of 200 rows becomes 200.
        // If a minimum ends up above its maximum, the loops in count_blocks simply have nothing to
        // visit.
        A_.IROW1 = std::max(A_.IROW1, 1), A_.IROW2 = std::min(A_.IROW2, P_.NROW);
        A_.ILEV1 = std::max(A_.ILEV1, 1), A_.ILEV2 = std::min(A_.ILEV2, P_.NLEV);
    }
}

// The project comes first because read_answers and RDPOLY need it. The list file and polygon are
// tried before the report exists, so their outcome is stored and reported later.
void TalycdRun::start() {
    store::PROJLOAD();
    P_ = store::project();
    read_answers();
    run_.title = A_.ANSNAME;

    // A list name shorter than two characters counts as no list at all.
    if (A_.ILIST == 1 && fortio::len_trim(A_.LISTNAM) >= 2) {
        // The list is an extra, so failing to open it does not stop the run.
        try {
            fortio::channels().open_text(kListChannel, fortio::rtrim(A_.LISTNAM), fortio::Status::Replace);
            list_open_ = true;
        } catch (const fortio::FileError&) {
            list_failed_ = true;
        }
    }
    // INPOLY is later given just a point, so the polygon has to be read before counting starts.
    // The status is examined in open_source.
    if (A_.IPOLY == 1) {
        std::array<float, 4> box{};
        store::RDPOLY(kPolygonChannel, A_.POLYNAM, P_.origin_east, P_.origin_north, P_.rotation, poly_title_,
                      poly_status_, box);
    }

    // The report is opened as a new file, so an old one must be gone first.
    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite TALYCD.PRN");
    fortio::channels().open_text(kReportChannel, kReport, fortio::Status::New);
    std::string printable;
    frame::STRIPAMP(A_.ANSNAME, printable);
    frame::RPTHEAD(P_, printable, kReportChannel);
    if (A_.ISOURCE != BlockModel)
        classes_ = store::CLASSLOAD(kAnswerChannel, kReportChannel, P_.sample_holes, P_.composite_holes);
    platform::PROGOPEN(' ', "Count Rock Codes");
    table_.clear();
    frame::PRTHEAD(kReportChannel, page_);
    if (list_failed_) out(" WARNING: Cannot open rock code list file " + std::string(fortio::rtrim(A_.LISTNAM)));
}

// Compares the file size with the one expected for the project's columns, rows and levels before
// opening. On a mismatch it sets error to 1 after the message and leaves the channel closed; the
// caller then ends the run.
void TalycdRun::MODOPENTL(int channel, const std::string& name, int& error) {
    error = 0;
    const std::string file(fortio::rtrim(name));
    const std::int64_t want = store::model_bytes(P_.NCOL, P_.NROW, P_.NLEV);
    // The empty name is tested first, so FILESIZE is not asked about it.
    if (file.empty() || store::FILESIZE(file) != want) {
        error = 1;
        std::string text = " ERROR: The file size for " + file + " is zero, or not\r" +
                           " compatible with the current project limits.  This is\r" +
                           " a fatal error, and the program will now terminate.\r" +
                           " Check your input choices and be sure you have selected\r" +
                           " a compatible file and that the file exists.";
        if (text.size() > 512) text.resize(512);
        platform::ERRBOX(text);
        return;
    }
    fortio::channels().open_direct(channel, file, fortio::Status::Old,
                                   static_cast<std::size_t>(store::model_recl(P_.NCOL)));
}

// Opens the data for the chosen source and prints the limits in force. The record lengths used
// here depend on the project's column and label counts, so they must agree with the reads made
// while counting.
void TalycdRun::open_source() {
    // IALTLAB is 1-based, so label 1 is element 0 of the name list. Without an alternate label the
    // text stays empty and is not printed.
    const std::string alt_label =
        A_.IALTLAB >= 1 ? fortio::pad(A_.ISOURCE == Samples ? P_.LABSNAM[static_cast<std::size_t>(A_.IALTLAB - 1)]
                                                            : P_.LABCNAM[static_cast<std::size_t>(A_.IALTLAB - 1)],
                                      6)
                        : std::string();
    switch (A_.ISOURCE) {
        case BlockModel:
            if (A_.IALTFILE != 1) {
                out(FreeLine().text("ROCK COUNT FOR BLOCK MODEL (R200)").str());
                if (store::DBCHECK(kModelChannel, 3, 2, 0, 0) != 0) platform::stop_run("R200 check failed");
                store::DBOPEN(kModelChannel, 3, 2, 0, 0, static_cast<int>(store::model_recl(P_.NCOL)));
            } else {
                out(FreeLine().text("ROCK COUNT FOR ALTERNATE FILE ").text(fortio::rtrim(A_.ALTNAM)).str());
                int error = 0;
                MODOPENTL(kModelChannel, A_.ALTNAM, error);
                if (error == 1) platform::stop_run("alternate model file refused");
            }
            break;
        case Samples:
            out(A_.IALTLAB >= 1 ? FreeLine().text("COUNT FOR ALTERNATE SAMPLE LABEL ").text(alt_label).str()
                                : FreeLine().text("ROCK COUNT FOR SAMPLES ").str());
            break;
        // Only composites are left here, as read_answers has refused values outside 1 to 3.
        default:
            out(A_.IALTLAB >= 1 ? FreeLine().text("COUNT FOR ALTERNATE COMPOSITE LABEL ").text(alt_label).str()
                                : FreeLine().text("ROCK COUNT FOR COMPOSITES ").str());
            break;
    }

    out(" SEARCH LIMITS SPECIFIED: ");
    out("");
    out("     MINIMUM COLUMN: " + fmt_i(A_.ICOL1, 4));
    out("     MAXIMUM COLUMN: " + fmt_i(A_.ICOL2, 4));
    out("        MINIMUM ROW: " + fmt_i(A_.IROW1, 4));
    out("        MAXIMUM ROW: " + fmt_i(A_.IROW2, 4));
    out("      MINIMUM LEVEL: " + fmt_i(A_.ILEV1, 4));
    out("      MAXIMUM LEVEL: " + fmt_i(A_.ILEV2, 4));
    out("");

    if (A_.ISOURCE != BlockModel) {
        // The data type is 1 for samples and 4 for composites, and both the header and interval
        // files are opened with it.
        const int data_type = A_.ISOURCE == Samples ? 1 : 4;
        if (store::DBEXIST(data_type) != 0) platform::stop_run("drill-hole database missing");
        out("");
        out(" DRILL HOLE RECORD LIMITS: ");
        out("");
        out("      STARTING RECORD: " + fmt_i(A_.IHOLE1, 6));
        out("        ENDING RECORD: " + fmt_i(A_.IHOLE2, 6));
        out("");
        out("");
        // Sets the interval record length; count_intervals passes the same label count to
        // Readlabel.
        const int nlabels = A_.ISOURCE == Samples ? P_.n_sample_labels : P_.n_composite_labels;
        store::DBOPEN(kModelChannel, data_type, 1, 0, 0, static_cast<int>(store::dh::kHeaderRecl));
        store::DBOPEN(kIntervalChannel, data_type, 2, 0, 0, static_cast<int>(store::dh::interval_recl(nlabels)));
    }

    if (A_.IPOLY == 1) {
        out("");
        if (poly_status_ == store::PolygonStore::Read) {
            out(FreeLine().text("POLYGON LIMITING FILE USED: ").text(fortio::rtrim(poly_title_)).str());
        } else {
            // The count goes on without the limit; the report, the log and
            // the exit status say that it was not applied.
            const std::string text = poly_status_ == store::PolygonStore::Missing
                                         ? "ERROR: The polygon limit file does not exist"
                                         : "ERROR: Cannot read polygon limit file";
            out(FreeLine().text(text).str());
            frame::log_line(text);
            limits_applied_ = false;
        }
        out("");
    }
}

// The range must suit the progress values that follow: level numbers from count_blocks,
// percentages from count_intervals.
void TalycdRun::status(std::string_view phase, std::int32_t lo, std::int32_t hi) {
    auto& k = platform::kit();
    k.put_string(platform::kStatusText, "Counting Codes");
    k.put_string(platform::kStatusPhase, std::string(phase));
    k.put_range(platform::kStatusBar, lo, hi);
}

void TalycdRun::abort_check() {
    if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
}

// Holds one level in memory at a time and visits the window inside it. An abort request is looked
// at once per level, before the level is read.
void TalycdRun::count_blocks() {
    status("Process Level", A_.ILEV1, A_.ILEV2);
    const bool poly = A_.IPOLY == 1;
    for (std::int32_t L = A_.ILEV1; L <= A_.ILEV2; ++L) {
        auto& k = platform::kit();
        k.put_progress(platform::kStatusBar, L);
        k.put_string(platform::kStatusCounter, fmt_i(L, 4));
        abort_check();
        store::MODREAD(kModelChannel, level_, P_.NCOL, P_.NROW, L);
        for (std::int32_t r = A_.IROW1; r <= A_.IROW2; ++r) {
            // Rows lie kRowWidth apart whatever the model's column count, so row 3 starts at
            // element 2 x kRowWidth.
            const float* row = level_.data() + static_cast<std::size_t>(r - 1) * store::kRowWidth;
            // The polygon test uses block centres in model coordinates: row 3 with a row size of
            // 20 gives 2.5 x 20 = 50.
            const float y = (static_cast<float>(r) - 0.5f) * P_.row_size;
            for (std::int32_t c = A_.ICOL1; c <= A_.ICOL2; ++c) {
                if (poly && !store::INPOLY((static_cast<float>(c) - 0.5f) * P_.col_size, y)) continue;
                std::int32_t code = 0;
                // The sign is dropped, so -12 and 12 count as the same code. Intervals keep their
                // sign.
                if (!code_of(std::fabs(row[c - 1]), code)) {
                    ++uncoded_;
                    continue;
                }
                if (!table_.count(code, c, r, L)) full_table();
            }
        }
    }
}

// True only when the bounds equal the model limits exactly; a wider window typed for drill holes
// does not qualify.
bool TalycdRun::whole_model_window() const {
    return A_.ICOL1 == 1 && A_.IROW1 == 1 && A_.ILEV1 == 1 && A_.ICOL2 == P_.NCOL && A_.IROW2 == P_.NROW &&
           A_.ILEV2 == P_.NLEV;
}

// Places an interval by the midpoint of its two ends and counts it if hole class, record range,
// polygon and window all admit it. Cheap tests on the hole come before its intervals are read.
void TalycdRun::count_intervals() {
    const bool samples = A_.ISOURCE == Samples;
    const std::int32_t N = samples ? P_.sample_holes : P_.composite_holes;
    const int nlabels = samples ? P_.n_sample_labels : P_.n_composite_labels;
    // Keeps progress updates few: 2500 holes give a step of 100 and so 25 updates. Abort requests
    // are checked at the same pace.
    const std::int32_t step = N <= 100 ? 1 : N <= 1000 ? 10 : N <= 10000 ? 100 : 1000;
    const bool whole = whole_model_window();
    const bool poly = A_.IPOLY == 1;
    status("Process Hole", 1, 100);

    store::DhReadState st;
    for (std::int32_t i = 1; i <= N; ++i) {
        // The call passes no hole number, so the headers are read in turn, including those of
        // holes skipped further down.
        store::HoleHeader h = store::Readhead(st, kModelChannel);
        if (i % step == 0) {
            auto& k = platform::kit();
            // Multiplied in 64 bits, since i x 100 would overflow 32 bits above 21474836 holes.
            k.put_progress(platform::kStatusBar, static_cast<int>(std::int64_t{i} * 100 / N));
            k.put_string(platform::kStatusCounter, h.name);
            abort_check();
        }
        // Brings the class into 1 to 30 before GETCLASS sees it: 0 becomes 1 and 45 becomes 30.
        h.hole_class = std::clamp(h.hole_class, 1, 30);
        // With no classes loaded, holes of any class pass. After an error box the hole is not
        // skipped but goes on to the record range test.
        if (classes_.n_classes > 0) {
            const store::ClassTest t = store::GETCLASS(classes_, h.hole_class);
            if (t.error != 0)
                platform::ERRBOX("DH CLASS ERROR");
            else if (!t.selected)
                continue;
        }
        if (i < A_.IHOLE1 || i > A_.IHOLE2) continue;

        // Set once per hole; the loop does not change it, so moving to the next record is left to
        // Readlabel.
        std::int32_t rec = h.first_interval;
        for (std::int32_t n = 0; n < h.n_intervals; ++n) {
            float from = 0, to = 0, rock = 0;
            store::Readlabel(kIntervalChannel, nlabels, from, to, rec, rock, VAL_);
            const float v = A_.IALTLAB >= 1 ? VAL_[static_cast<std::size_t>(A_.IALTLAB - 1)] : rock;
            // Drops intervals of zero or reversed length, and those with a NaN depth. The test
            // stands after Readlabel because the record has to be read in any case.
            if (!(to > from)) continue;
            store::HolePoint a = store::READSURV(st, h.east, h.north, h.elev, h.azimuth, h.dip, from);
            store::HolePoint b = store::READSURV(st, h.east, h.north, h.elev, h.azimuth, h.dip, to);
            // Both ends are turned into model coordinates in place; the polygon test and the block
            // indices below work in those.
            geom::WLD2LOC(P_.origin_east, P_.origin_north, P_.origin_elev, P_.rotation, a.east, a.north, a.elev);
            geom::WLD2LOC(P_.origin_east, P_.origin_north, P_.origin_elev, P_.rotation, b.east, b.north, b.elev);
            // This is the middle of the straight line between the ends, which on a bent hole
            // differs from the point at half depth.
            const double x = (a.east + b.east) / 2.0, y = (a.north + b.north) / 2.0, z = (a.elev + b.elev) / 2.0;
            if (poly && !store::INPOLY(static_cast<float>(x), static_cast<float>(y))) continue;
            // Indices in 8 bytes, truncated toward zero; outside the model
            // they count in the nearest edge block only with the whole-model
            // window.
            auto index = [](double v, float size) {
                // With a block size of 20, 45 gives 3.25 and so block 3, while -5 gives 0.75 and
                // so 0, just outside the model.
                const double i = std::trunc(v / static_cast<double>(size) + 1.0);
                // A result that is not finite becomes 0, and the clamp keeps the conversion within
                // 64 bits.
                return std::isfinite(i) ? static_cast<std::int64_t>(std::clamp(i, -9.0e18, 9.0e18)) : 0;
            };
            std::int64_t col = index(x, P_.col_size), row = index(y, P_.row_size), lev = index(z, P_.lev_size);
            // Moves points beyond the model to its edge, so index 0 becomes 1. With a smaller
            // window they keep their index and fail the test below.
            if (whole) {
                col = std::clamp<std::int64_t>(col, 1, P_.NCOL);
                row = std::clamp<std::int64_t>(row, 1, P_.NROW);
                lev = std::clamp<std::int64_t>(lev, 1, P_.NLEV);
            }
            // Passing this test also means that the indices fit 32 bits, as the bounds do, so the
            // casts in the count call lose nothing.
            if (col < A_.ICOL1 || col > A_.ICOL2 || row < A_.IROW1 || row > A_.IROW2 || lev < A_.ILEV1 ||
                lev > A_.ILEV2)
                continue;
            std::int32_t code = 0;
            if (!code_of(v, code)) {
                ++uncoded_;
                continue;
            }
            if (!table_.count(code, static_cast<std::int32_t>(col), static_cast<std::int32_t>(row),
                              static_cast<std::int32_t>(lev)))
                full_table();
        }
    }
}

// Sorts first, so the report and the list file both show ascending codes. Nothing may be counted
// after this.
void TalycdRun::complete() {
    table_.sort();
    const std::int32_t n = table_.size();
    out("      NUMBER OF ROCK TYPES FOUND =" + fmt_i(n, 5));
    out("");
    out("");
    out(std::string("      ") + "     CODE      COUNT   " + "   MINCOL   MAXCOL   MINROW   MAXROW" + "   MINLEV   MAXLEV");
    out("");
    out("");
    auto& ch = fortio::channels();
    // The list file starts with the number of codes, followed by one code per line.
    if (list_open_) ch.text(kListChannel).write_line(FreeLine().num(n).str());
    for (std::int32_t i = 1; i <= n; ++i) {
        const CodeEntry& e = table_.entry(i);
        if (list_open_) ch.text(kListChannel).write_line(FreeLine().num(e.IROCK).str());
        out("      " + fmt_i(e.IROCK, 9) + fmt_i(e.ICOUNT, 12) + fmt_i(e.MINCOL, 9) + fmt_i(e.MXCOL, 9) +
            fmt_i(e.MINROW, 9) + fmt_i(e.MXROW, 9) + fmt_i(e.MINLEV, 9) + fmt_i(e.MXLEV, 9));
    }
    out("");
    // Sums the table only; values without a usable code are left out and appear in the warning
    // below.
    out("         TOTAL" + fmt_i(table_.total(), 12));
    if (uncoded_ > 0)
        out(" WARNING: " + std::to_string(uncoded_) +
            " values were not counted: not a number or too large for a rock code");
    if (list_open_) ch.close(kListChannel);
    // Exactly 500 codes give no warning; 501 do.
    if (n > kKvrLimit) platform::ERRBOX("WARNING: Number of rock codes exceeds KVR limit");
}

}  // namespace

int TALYCD(int argc, char** argv) {
    frame::ProgramInfo info{"TALYCD"};
    // The answer table has no batch names, so there is nothing to put in a template.
    info.batch_template = false;
    // Kept outside the lambda because the TalycdRun object is gone when run_program returns. If
    // the run stops early it stays true and rc alone decides.
    bool limits_applied = true;
    const int rc = frame::run_program(argc, argv, info, [&](frame::Run& run) {
        run.output = kReport;
        TalycdRun t(run);
        t.start();
        t.open_source();
        t.count();
        t.complete();
        limits_applied = t.limits_applied();
    });
    // Turns a successful run with an unapplied polygon into 1; a nonzero rc passes through
    // unchanged.
    return rc == 0 && !limits_applied ? 1 : rc;
}

}  // namespace talycd
