/*
 * Finds the neighbouring points for the nodes of a surface grid window and writes them as a sort
 * stream, with a printed report beside it. One NbrgdRun object holds the state of the run, and
 * NBRGD calls its steps one after the other. The answers are decoded and checked first; they
 * select the point and stream files and, together with the search reach, a clip window. Points
 * inside that window are held in memory, and the sweep searches them row by row, limited on
 * request to listed fault zones. Conditions that rule out a run end it through the platform stop
 * calls, not through return values.
 */
#include "programs/nbrgd/nbrgd_run.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/format.hpp"
#include "fortio/freeline.hpp"
#include "fortio/path.hpp"
#include "fortio/record_layout.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "geom/isort.hpp"
#include "geom/rotation.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "presort/point_files.hpp"
#include "programs/nbrgd/nbrgd_answers.hpp"
#include "search2d/grid_sweep.hpp"
#include "search2d/search2d.hpp"
#include "store/definitions.hpp"
#include "store/modelfile.hpp"
#include "store/project.hpp"
#include "store/sortstream.hpp"

namespace nbrgd {

using fortio::fmt_f;
using fortio::fmt_i;
using fortio::FreeLine;

// Kind 1 is topography or a numbered surface, 2 a thickness, 3 a seam. Numbers are filled with
// zeros to a fixed width: kind 3 with number 12 gives NBRGDS0012.TMP and NBGDSS0012.DAT. Another
// kind gives two blank names.
FileNames file_names(std::int32_t kind, std::int32_t number) {
    std::string points, stream;
    switch (kind) {
        case 1:
            if (number == 0) {
                points = "NBRGD.TMP", stream = "NBRGDS.DAT";
            } else {
                points = "NBRGDT" + fmt_i(number, 2, 2) + ".TMP";
                stream = "NBGDST" + fmt_i(number, 2, 2) + ".DAT";
            }
            break;
        case 2:
            points = "NBRGDW" + fmt_i(number, 2, 2) + ".TMP";
            stream = "NBGDSW" + fmt_i(number, 2, 2) + ".DAT";
            break;
        case 3:
            points = "NBRGDS" + fmt_i(number, 4, 4) + ".TMP";
            stream = "NBGDSS" + fmt_i(number, 4, 4) + ".DAT";
            break;
        default: break;
    }
    return {fortio::pad(points, 16), fortio::pad(stream, 15)};
}

namespace {

constexpr int kAnswerChannel = 2;
constexpr int kStreamChannel = 3;
constexpr int kPointChannel = 4;
constexpr int kReportChannel = 5;
constexpr int kFaultChannel = 11;
constexpr int kSeamChannel = 15;
constexpr int kClipChannel = 88;
constexpr const char* kReport = "NBRGD.PRN";
constexpr const char* kClipFile = "GRDE.CLP";
// A fault-zone cell whose value has no 4-byte zone: never listed.
constexpr std::int32_t kNoZone = 0;

// INLIST: `value` is one of list(1..m), m the smaller of n and the place
// before the first entry below 1.
bool INLIST(const std::array<std::int32_t, kFaultZones>& list, std::int32_t value, int n) {
    // In a list of 3, 7, 0, 5 the values 3 and 7 are found but 5 is not, as the 0 ends the list.
    // For the same reason a value of 0 or less can never match, which is what kNoZone relies on.
    for (int i = 0; i < std::min(n, kFaultZones); ++i) {
        if (list[static_cast<std::size_t>(i)] < 1) return false;
        if (list[static_cast<std::size_t>(i)] == value) return true;
    }
    return false;
}

// The zone of a fault-zone cell: its value truncated toward zero.
std::int32_t zone_of(float v) {
    const float t = std::trunc(v);
    // Converting a float outside the 32-bit range is undefined in C++, so such values are turned
    // away first. Written as a negated test, it catches NaN as well.
    if (!(t >= -2147483648.0f && t < 2147483648.0f)) return kNoZone;
    return static_cast<std::int32_t>(t);
}

class NbrgdRun {
public:
    NbrgdRun(frame::Run& run, const Options& opt) : run_(run), opt_(opt) {}

    void start();
    void fault_model();
    void report_summary();
    void open_points();
    void geometry();
    void read_points();
    void sweep();
    void complete();

private:
    void out(const std::string& line) { fortio::channels().text(kReportChannel).write_line(line); }
    void check_answers();

    frame::Run& run_;
    Options opt_;
    store::Project P_;
    Answers A_;
    std::string IRUN_ = std::string(64, ' ');
    std::string start_date_, start_time_;
    FileNames names_;
    float XMIN_ = 0, XMAX_ = 0, YMIN_ = 0, YMAX_ = 0;
    search2d::SearchSetup setup_;
    search2d::PresortStream out_{kStreamChannel};
    // Refers into out_, so it must stay declared after it: members are initialized in the order of
    // their declaration.
    store::SortStream& stream_ = out_.stream;
    std::vector<float> X_, Y_;
    std::int32_t NPTS_ = 0;
    int page_ = 1;
};

void NbrgdRun::start() {
    store::PROJLOAD();
    P_ = store::project();
    if (run_.interactive) platform::PROGOPEN(' ', "Surface Modeling Presort");
    if (P_.ITYPE != 2) platform::stop_with_error("ERROR: Itype must be Surface");
    start_time_ = platform::TIMEGET();
    start_date_ = platform::DATEGET();

    const frame::AnswerTable& table = nbrgd_answers();
    frame::open_answer_set(table, kAnswerChannel, "NBRGD.ANS", "ERROR: Answer file NBRGD.ANS does not exist.");
    // Batch values are applied through the answer channel before the record is read, so A_ already
    // contains them. Reading first would miss them.
    frame::apply_batch_override(table, kAnswerChannel);
    A_ = decode_answers(frame::read_current_answers(table, kAnswerChannel));
    run_.title = A_.ANSNAME;
    // The run frame keeps the whole ANSNAME as title, while the report prints what STRIPAMP puts
    // into IRUN_.
    frame::STRIPAMP(A_.ANSNAME, IRUN_);
    check_answers();
}

// What the searches cannot do is refused before anything is written.
void NbrgdRun::check_answers() {
    auto refuse = [](const std::string& what) { platform::stop_with_error("ERROR: " + what + " in NBRGD.ANS"); };
    if (const std::string why = search2d::search_refusal(A_, P_.NCOL, P_.NROW); !why.empty()) refuse(why);
    // Without this test a wrong MODTYPE would fall into the default case of report_summary and be
    // handled as a seam.
    if (A_.MODTYPE < 1 || A_.MODTYPE > 3) refuse("Point kind MODTYPE " + std::to_string(A_.MODTYPE) + " is not 1 to 3");
}

// Opens the fault-zone model only for USEFAULT = 1, the same condition under which sweep reads
// from its channel; the two tests must stay alike.
void NbrgdRun::fault_model() {
    if (A_.USEFAULT != 1) return;
    if (store::DBCHECK(kFaultChannel, 16, 2, 0, 0) != 0) platform::stop_run("fault-zone model check failed");
    store::DBOPEN(kFaultChannel, 16, 2, 0, 0, static_cast<int>(store::model_recl(P_.NCOL)));
}

void NbrgdRun::report_summary() {
    // The old report has to be gone first, because the open below asks for a new file.
    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite NBRGD.PRN");
    fortio::channels().open_text(kReportChannel, kReport, fortio::Status::New);
    frame::RPTHEAD(P_, IRUN_, kReportChannel);
    frame::PRTHEAD(kReportChannel, page_);

    out("");
    out(" SUMMARY OF SURFACE MODELLING PRESORT PARAMETERS");
    out("");
    out(" RUN: " + fortio::pad(IRUN_, 64));
    out("");
    out("");
    out(" Date and time started   : " + start_date_ + "  " + start_time_);
    for (const std::string& line : search2d::search_report_lines(A_, true)) out(line);

    // Besides writing the heading, each case sets names_, which open_points and geometry need
    // later. This step can therefore not be dropped or moved behind them.
    switch (A_.MODTYPE) {
        case 1:
            out("");
            out(A_.MODLABEL == 0 ? " Presort for Original Topography"
                                 : " Presort for Surface Number " + fmt_i(A_.MODLABEL, 2));
            out("");
            names_ = file_names(1, A_.MODLABEL);
            break;
        case 2:
            out("");
            out(" Presort for Thickness Number " + fmt_i(A_.MODLABEL, 2));
            out("");
            names_ = file_names(2, A_.MODLABEL);
            break;
        default: {
            store::SeamList seams;
            // Without a hierarchy every seam code reads 0: no seam to presort.
            const bool defined = fortio::exists_any_case(store::defs::kSeamFile);
            store::SEAMREAD(kSeamChannel, seams);
            // The run stops in either case; the box with the explanation is left out when
            // seam_mode is 1.
            if (!defined) {
                if (P_.seam_mode != 1) platform::ERRBOX("ERROR: You must Define Seam Hierarchy");
                platform::stop_run("no seam hierarchy");
            }
            if (A_.MODLABEL < 1 || A_.MODLABEL > seams.count)
                platform::stop_with_error("ERROR: Seam " + std::to_string(A_.MODLABEL) +
                                          " of MODLABEL in NBRGD.ANS is not in the seam hierarchy");
            // MODLABEL is a position in the hierarchy, counted from 1, but the files are named by
            // the seam's code. Position 2 holding code 15 leads to NBRGDS0015.TMP, not
            // NBRGDS0002.TMP.
            const auto s = static_cast<std::size_t>(A_.MODLABEL - 1);
            out("");
            out(" *** Presort for Top of Seam ");
            out(" " + fortio::pad(seams.names[s], 64));
            out("");
            names_ = file_names(3, seams.codes[s]);
            break;
        }
    }
    if (A_.USEFAULT == 1) {
        out("");
        out(" NOTE: Only these Fault Zones will be modelled:");
        for (std::int32_t z : A_.FAULTZONE)
            if (z > 0) out(FreeLine().num(z).str());
        out("");
    }
}

void NbrgdRun::open_points() {
    // The names are padded to a fixed width, so the trailing blanks must go before the file is
    // looked up.
    const std::string file(fortio::rtrim(names_.points));
    if (!fortio::find_existing(file)) platform::stop_with_error("ERROR: The file " + file + " does not exist");
    fortio::channels().open_direct(kPointChannel, file, fortio::Status::Old, presort::SurfacePointRec::kSize);
}

void NbrgdRun::geometry() {
    setup_ = search2d::setup_search(A_, P_.rotation);
    const float hx = setup_.HX, hy = setup_.HY;

    if (out_.open(names_.stream) != 0)
        platform::stop_with_error("ERROR: Could not open sort file - NBRGD program");

    // The window spans the outer edges of the chosen columns and rows, widened by HX and HY so
    // that points just outside can still be neighbours. With columns 3 to 5 of size 10 and HX =
    // 25, x runs from 2 * 10 - 25 = -5 to 5 * 10 + 25 = 75. These are grid coordinates; the
    // project origin is not added.
    XMIN_ = static_cast<float>(A_.IC1 - 1) * P_.col_size - hx;
    XMAX_ = static_cast<float>(A_.IC2) * P_.col_size + hx;
    YMIN_ = static_cast<float>(A_.IR1 - 1) * P_.row_size - hy;
    YMAX_ = static_cast<float>(A_.IR2) * P_.row_size + hy;
    // One record of four 4-byte reals in the order XMIN, XMAX, YMIN, YMAX. The file is closed at
    // once, so it is complete before the points are read.
    std::array<std::byte, 16> rec{};
    fortio::put_f32(rec, 0, XMIN_);
    fortio::put_f32(rec, 4, XMAX_);
    fortio::put_f32(rec, 8, YMIN_);
    fortio::put_f32(rec, 12, YMAX_);
    auto& ch = fortio::channels();
    ch.open_seq(kClipChannel, kClipFile, fortio::Status::Replace).write_record(rec);
    ch.close(kClipChannel);
}

// PREP2D: the points of the clip window, numbered by their rank among them.
void NbrgdRun::read_points() {
    if (run_.interactive) platform::kit().put_string(platform::kStatusText, "Reading Input Data");
    auto& f = fortio::channels().direct(kPointChannel);
    const std::int64_t records = f.records();
    X_.clear();
    Y_.clear();
    // Reserves for the smaller of file size and point limit, so a huge file with few points in the
    // window does not claim memory for all its records.
    X_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(records, opt_.max_points)));
    Y_.reserve(X_.capacity());
    std::array<std::byte, presort::SurfacePointRec::kSize> rec{};
    presort::SurfacePointRec p;
    // Direct records count from 1, and the first read that fails ends the loop.
    for (std::int64_t r = 1; f.read(r, rec); ++r) {
        fortio::layout::decode(rec, p);
        // Points on the border belong to the window. The negated form also drops a point with a
        // NaN coordinate, which would pass a test for being outside.
        if (!(p.x >= XMIN_ && p.x <= XMAX_ && p.y >= YMIN_ && p.y <= YMAX_)) continue;
        // Tested before the point is added: exactly max_points points are accepted, and the next
        // one inside the window stops the run.
        if (static_cast<std::int32_t>(X_.size()) >= opt_.max_points)
            platform::stop_with_error(
                "Number of topo points exceeds the maximum allowedChange your row/column search ranges.");
        X_.push_back(p.x);
        Y_.push_back(p.y);
    }
    NPTS_ = static_cast<std::int32_t>(X_.size());
    // An empty row or column window searches no node and needs no point.
    const bool searched = A_.IR1 <= A_.IR2 && A_.IC1 <= A_.IC2;
    if (NPTS_ == 0 && searched) platform::stop_with_error("ERROR: No data found. Check search parameters");
}

void NbrgdRun::sweep() {
    stream_.SORTOUT(1);
    auto& k = platform::kit();
    if (run_.interactive) {
        k.put_range(platform::kStatusBar, A_.IR1, A_.IR2);
        k.put_string(platform::kStatusPhase, "Processing Row");
        k.put_string(platform::kStatusText, "Sorting Data");
    }
    // Zones of the current row, shared by two hooks: the row hook loads it and the skip hook looks
    // up columns in it. The row hook must therefore run before the columns of that row are tested.
    std::vector<float> FZONE(static_cast<std::size_t>(store::kRowWidth), 0.0f);
    search2d::SweepHooks hooks;
    hooks.row = [&](std::int32_t row) {
        if (run_.interactive) {
            k.put_progress(platform::kStatusBar, row);
            k.put_string(platform::kStatusCounter, fortio::pad(fmt_i(row, 4), 64));
            // An abort is noticed only here, once per row and only in an interactive run.
            if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
        }
        if (A_.USEFAULT == 1) store::MODRREC(kFaultChannel, FZONE, P_.NCOL, row, 1);
    };
    // The skip hook is set only when fault zones are in use. Columns count from 1, and a cell
    // without a usable zone becomes 0, which INLIST never finds, so its node is skipped.
    if (A_.USEFAULT == 1)
        hooks.skip = [&](std::int32_t col) {
            return !INLIST(A_.FAULTZONE, zone_of(FZONE[static_cast<std::size_t>(col - 1)]), kFaultZones);
        };
    // A node without neighbours leaves a warning in the report; the hook itself does not stop the
    // run.
    hooks.none = [&](std::int32_t row, std::int32_t col) {
        out(FreeLine().text("WARNING: No data found - row/column ").num(row).num(col).str());
    };
    const search2d::SweepGrid grid{P_.NCOL, P_.NROW, P_.col_size, P_.row_size, A_.IC1, A_.IC2, A_.IR1, A_.IR2};
    // The hooks capture local variables by reference, so they must not be kept beyond this call.
    search2d::sweep_grid(grid, setup_, X_, Y_, stream_, hooks);
}

void NbrgdRun::complete() {
    // The stream is ended before the time is taken, so the completion line is written only after
    // that work.
    out_.end();
    out("");
    out(" Date and time completed : " + platform::DATEGET() + "  " + platform::TIMEGET());
}

}  // namespace

int NBRGD(int argc, char** argv, const Options& opt) {
    frame::ProgramInfo info{"NBRGD"};
    info.hooks = true;
    return frame::run_program(argc, argv, info, [&](frame::Run& run) {
        run.output = kReport;
        NbrgdRun r(run, opt);
        // The order of the steps is fixed by the members they fill: start sets P_ and A_ for all
        // that follow, report_summary opens the report and sets names_, geometry sets the window
        // for read_points and the search setup for sweep, and sweep needs the points in X_ and Y_.
        r.start();
        r.fault_model();
        r.report_summary();
        r.open_points();
        r.geometry();
        r.read_points();
        r.sweep();
        r.complete();
    });
}

}  // namespace nbrgd
