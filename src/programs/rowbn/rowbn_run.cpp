/*
 * Sweeps the chosen window of the project's grid and writes the points found near each node to a
 * sort stream. The answers supply the window and the search, the point file supplies the
 * coordinates, and sweep_grid joins the two. The steps share their data through one run object and
 * must keep their order: the report needs the answers that start() decodes, and the sweep needs
 * the search setup, the open stream and the loaded points. A step that cannot go on ends the run
 * itself.
 */
#include "programs/rowbn/rowbn_run.hpp"

#include <string>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/run.hpp"
#include "frame/runframe.hpp"
#include "gradethk/chain.hpp"
#include "gradethk/point_files.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "platform/timetext.hpp"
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

private:
    void out(const std::string& line) { fortio::channels().text(kReportChannel).write_line(line); }

    frame::Run& run_;
    Options opt_;
    store::Project P_;
    search2d::GridSearchAnswers A_;
    std::string start_date_, start_time_;
    search2d::SearchSetup setup_;
    search2d::PresortStream out_{kStreamChannel};
    // Refers to the stream inside out_, so out_ must be declared, and thereby built, first.
    store::SortStream& stream_ = out_.stream;
    gradethk::PointSet points_;
    int page_ = 1;
};

// The project comes first because its column and row counts are needed to test the window. Answers
// that are refused end the run here, before the report and the sort stream are opened.
void RowbnRun::start() {
    P_ = gradethk::open_chain_project("Grade-Thickness Presort");
    start_time_ = platform::TIMEGET();
    start_date_ = platform::DATEGET();

    const frame::AnswerTable& table = rowbn_answers();
    frame::open_answer_set(table, kAnswerChannel, "ROWBN.ANS", "ERROR: Answerfile ROWBN.ANS does not exist");
    gradethk::open_point_file(kPointChannel);
    search2d::decode_grid_search(frame::read_current_answers(table, kAnswerChannel), A_);
    run_.title = A_.IRUN;
    if (const std::string why = search2d::search_refusal(A_, P_.NCOL, P_.NROW); !why.empty())
        platform::stop_with_error("ERROR: " + why + " in ROWBN.ANS");
}

void RowbnRun::report_summary() {
    gradethk::open_parameter_report(kReportChannel, kReport, P_, A_.ANSNAME,
                                    " SUMMARY OF GRADE THICKNESS MODELLING PRESORT PARAMETERS", page_, start_date_,
                                    start_time_);
    for (const std::string& line : search2d::search_report_lines(A_, false)) out(line);
}

void RowbnRun::open_stream() {
    // ISO 1 searches through the anisotropy; ISO 2 prints it and searches
    // isotropically.
    setup_ = search2d::setup_search(A_, P_.rotation);
    if (out_.open(fortio::pad(gradethk::kStreamFile, 15)) != 0)
        platform::stop_with_error("ERROR: Could not open sort file - ROWBN");
}

// PREP2D_RB: every point of ROWBN.TMP.
void RowbnRun::read_points() {
    points_ = gradethk::load_points(kPointChannel, opt_.max_points, "Number of data points exceeds maximum");
    // An empty point set ends the run, as the sweep would have nothing to search.
    if (points_.size() == 0) platform::stop_with_error("No input data was found");
}

void RowbnRun::sweep() {
    stream_.SORTOUT(1);
    auto& k = platform::kit();
    k.put_string(platform::kStatusText, "Sorting Data");
    k.put_string(platform::kStatusPhase, "Process Row");
    k.put_range(platform::kStatusBar, A_.IR1, A_.IR2);
    search2d::SweepHooks hooks;
    // Called with the row number during the sweep. The user's abort is noticed here, so a request
    // made within a row waits for the next call.
    hooks.row = [&](std::int32_t row) {
        k.put_progress(platform::kStatusBar, row);
        k.put_string(platform::kStatusCounter, fmt_i(row, 5));
        if (frame::user_aborted()) platform::stop_run("aborted at the user's request");
    };
    // The counts and block sizes describe the whole project grid; IC1 to IC2 and IR1 to IR2 cut
    // out the window to be swept.
    const search2d::SweepGrid grid{P_.NCOL, P_.NROW, P_.col_size, P_.row_size, A_.IC1, A_.IC2, A_.IR1, A_.IR2};
    search2d::sweep_grid(grid, setup_, points_.X, points_.Y, stream_, hooks);
}

void RowbnRun::complete() {
    // The stream is ended before the completion line is written, so that line stands only in the
    // report of a run that got through its output.
    out_.end();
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
        r.start();
        r.report_summary();
        r.open_stream();
        r.read_points();
        r.sweep();
        r.complete();
    });
}

}  // namespace rowbn
