#include "programs/rowbn/rowbn_run.hpp"

#include <array>
#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/path.hpp"
#include "fortio/record_layout.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "gradethk/point_files.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
#include "presort/point_files.hpp"
#include "search2d/grid_answers.hpp"
#include "search2d/grid_sweep.hpp"
#include "store/project.hpp"
#include "store/sortstream.hpp"

namespace rowbn {

const frame::AnswerTable& rowbn_answers() {
    static const frame::AnswerTable t{"ROWBN", kAnswerRecordLength, search2d::grid_search_fields(false, {})};
    return t;
}

namespace {

using fortio::fmt_f;
using fortio::fmt_i;

constexpr int kAnswerChannel = 2;
constexpr int kStreamChannel = 3;
constexpr int kPointChannel = 4;
constexpr int kReportChannel = 5;
constexpr const char* kReport = "ROWBN.PRN";

class RowbnRun {
public:
    RowbnRun(frame::Run& run, const Options& opt) : run_(run), opt_(opt) {}

    void start();
    void report_summary();
    void open_stream();
    void read_points();
    void sweep();
    void complete();
    // An early end: a stream without its end mark is of no use to anyone.
    void discard_stream() {
        if (stream_open_ && !stream_ended_) fortio::channels().close_quietly(kStreamChannel, true);
    }

private:
    void out(const std::string& line) { fortio::channels().text(kReportChannel).write_line(line); }

    frame::Run& run_;
    Options opt_;
    store::Project P_;
    search2d::GridSearchAnswers A_;
    std::string start_date_, start_time_;
    search2d::SearchSetup setup_;
    store::SortStream stream_;
    bool stream_open_ = false, stream_ended_ = false;
    std::vector<float> X_, Y_;
    int page_ = 1;
};

void RowbnRun::start() {
    store::PROJLOAD();
    P_ = store::project();
    platform::PROGOPEN(' ', "Grade-Thickness Presort");
    if (P_.ITYPE != 8) platform::stop_with_error("ERROR: Itype must be Grade Thickness");
    start_time_ = platform::TIMEGET();
    start_date_ = platform::DATEGET();

    const frame::AnswerTable& table = rowbn_answers();
    frame::open_answer_set(table, kAnswerChannel, "ROWBN.ANS", "ERROR: Answerfile ROWBN.ANS does not exist");
    const std::string points(gradethk::kPointFile);
    if (!fortio::find_existing(points)) platform::stop_with_error("ERROR: Data file ROWBN.TMP does not exist");
    fortio::channels().open_direct(kPointChannel, points, fortio::Status::Old, presort::SurfacePointRec::kSize);
    search2d::decode_grid_search(frame::read_current_answers(table, kAnswerChannel), A_);
    run_.title = A_.IRUN;
    if (const std::string why = search2d::search_refusal(A_, P_.NCOL, P_.NROW); !why.empty())
        platform::stop_with_error("ERROR: " + why + " in ROWBN.ANS");
}

void RowbnRun::report_summary() {
    if (!frame::DELOLD(kReport)) platform::stop_run("cannot overwrite ROWBN.PRN");
    fortio::channels().open_text(kReportChannel, kReport, fortio::Status::New);
    frame::RPTHEAD(P_, A_.ANSNAME, kReportChannel);
    frame::PRTHEAD(kReportChannel, page_);

    out("");
    out(" SUMMARY OF GRADE THICKNESS MODELLING PRESORT PARAMETERS");
    out("");
    out(" RUN: " + fortio::pad(A_.ANSNAME, 64));
    out("");
    out("");
    out(" Date and time started   : " + start_date_ + "  " + start_time_);
    if (A_.IOPT == 1) {
        out("");
        out(" Search type:  Nearest " + fmt_i(A_.ISECTPT, 3) + " points.");
    } else if (A_.IOPT == 2) {
        out("");
        out(" Search type:  Octant search, maximum of " + fmt_i(A_.ISECTPT, 3) + " points" + " per sector.");
    }
    if (A_.IOPT != 1 && A_.ISECTPT > search2d::kMaxPerSector)
        out(" WARNING: The octant search holds at most " + std::to_string(search2d::kMaxPerSector) +
            " points per sector; " + std::to_string(search2d::kMaxPerSector) + " are used.");
    out("");
    out(" Range specified  : " + fmt_f(A_.RANGE, 10, 2));
    out("");
    if (A_.ISO == 0) {
        out(" Search specified is ISOTROPIC");
    } else {
        out(" Search anisotropies specified as: ");
        out("");
        out("     Primary axis = " + fmt_f(A_.AX[0], 10, 2));
        out("   Secondary axis = " + fmt_f(A_.AX[1], 10, 2));
        out("");
        out(" Rotation angle to primary axis = " + fmt_f(A_.AROT[0], 7, 1));
    }
    out("");
    out(" Interpolate rows    " + fmt_i(A_.IR1, 4) + " to " + fmt_i(A_.IR2, 4));
    out("");
    out(" Interpolate columns " + fmt_i(A_.IC1, 4) + " to " + fmt_i(A_.IC2, 4));
}

void RowbnRun::open_stream() {
    // ISO 1 searches through the anisotropy; ISO 2 prints it and searches
    // isotropically.
    setup_ = search2d::setup_search(A_, P_.rotation);
    if (stream_.BUFFINIT(store::SortStream::Write, fortio::pad(gradethk::kStreamFile, 15), kStreamChannel) != 0)
        platform::stop_with_error("ERROR: Could not open sort file - ROWBN");
    stream_open_ = true;
}

// PREP2D_RB: every point of ROWBN.TMP; the value is not needed here.
void RowbnRun::read_points() {
    auto& f = fortio::channels().direct(kPointChannel);
    const std::int64_t records = f.records();
    const auto room = static_cast<std::size_t>(std::min<std::int64_t>(records, opt_.max_points));
    X_.reserve(room);
    Y_.reserve(room);
    std::array<std::byte, presort::SurfacePointRec::kSize> rec{};
    presort::SurfacePointRec p;
    for (std::int64_t r = 1; f.read(r, rec); ++r) {
        if (static_cast<std::int64_t>(X_.size()) >= opt_.max_points)
            platform::stop_with_error("Number of data points exceeds maximum");
        fortio::layout::decode(rec, p);
        X_.push_back(p.x);
        Y_.push_back(p.y);
    }
    if (X_.empty()) platform::stop_with_error("No input data was found");
}

void RowbnRun::sweep() {
    stream_.SORTOUT(1);
    auto& k = platform::kit();
    k.put_string(platform::kStatusText, "Sorting Data");
    k.put_string(platform::kStatusPhase, "Process Row");
    k.put_range(platform::kStatusBar, A_.IR1, A_.IR2);
    search2d::SweepHooks hooks;
    hooks.row = [&](std::int32_t row) {
        k.put_progress(platform::kStatusBar, row);
        k.put_string(platform::kStatusCounter, fmt_i(row, 5));
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
    };
    const search2d::SweepGrid grid{P_.NCOL, P_.NROW, P_.col_size, P_.row_size, A_.IC1, A_.IC2, A_.IR1, A_.IR2};
    search2d::sweep_grid(grid, setup_, X_, Y_, stream_, hooks);
}

void RowbnRun::complete() {
    stream_.SORTEND();
    stream_ended_ = true;
    out("");
    out(" Date and time completed : " + platform::DATEGET() + "  " + platform::TIMEGET());
}

}  // namespace

int ROWBN(int argc, char** argv, const Options& opt) {
    frame::ProgramInfo info{"ROWBN"};
    info.batch_template = false;
    info.log_start = false;
    return frame::run_program(argc, argv, info, [&](frame::Run& run) {
        run.output = kReport;
        RowbnRun r(run, opt);
        try {
            r.start();
            r.report_summary();
            r.open_stream();
            r.read_points();
            r.sweep();
            r.complete();
        } catch (...) {
            r.discard_stream();
            throw;
        }
    });
}

}  // namespace rowbn
