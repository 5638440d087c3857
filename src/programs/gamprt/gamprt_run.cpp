/*
 * Prints calculated variograms to a report file, one page for each direction whose IOPT is not 1.
 * GAMPRT hands body to the run frame, and body calls start and then directions. start loads the
 * project and both sets of answers, settles which options apply and opens the report. directions
 * then takes the result blocks in turn, prepares their lags and passes them to print_page, so it
 * depends on all that start has set up.
 */
#include "programs/gamprt/gamprt_run.hpp"

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/answers.hpp"
#include "frame/report.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "store/project.hpp"
#include "variogram/display.hpp"

namespace gamprt {

namespace {

class GamprtRun {
public:
    explicit GamprtRun(frame::Run& run) : run_(run) {}
    void start();
    void directions();

private:
    void direction(int d);

    frame::Run& run_;
    store::Project P_;
    variogram::VariogramRun vr_;
    variogram::DisplayAnswers A_;
    variogram::Preparation prep_;
    std::string ZTITL_;
    // Goes to print_page by reference, so the count carries on from one direction to the next.
    int page_ = 1;
};

void GamprtRun::start() {
    store::PROJLOAD();
    P_ = store::project();
    variogram::DisplayKind kind;
    if (!variogram::display_kind(P_.ITYPE, kind)) {
        platform::PROGOPEN(' ', "Print variogram results");
        platform::stop_with_error(std::string(variogram::kWrongProjectType));
    }
    platform::PROGOPEN(' ', kind.title);
    std::string name_error = "ERROR write FILEIN_55 (gamprt)";
    if (P_.ITYPE == 2) name_error = "ERROR write FILEIN_52 (gamprt)";
    if (P_.ITYPE == 11) name_error = "ERROR write FILEIN_56 (gamprt)";
    vr_ = variogram::open_variogram_run(kind, kVariogramAnswerChannel, kResultsChannel, name_error);
    // Types 2 and 11 are taken as ILOG 0 whatever the run's answers say, which also forces IRELAT
    // to 0 below.
    if (P_.ITYPE == 2 || P_.ITYPE == 11) vr_.answers.ILOG = 0;

    const frame::AnswerTable& table = variogram::gamprt_answers();
    frame::open_answer_set(table, kPrintAnswerChannel, kAnswerFile, "ERROR: Answerfile GAMPRT.ANS does not exist");
    A_ = variogram::decode_display_answers(frame::read_current_answers(table, kPrintAnswerChannel));
    fortio::channels().close(kPrintAnswerChannel);
    // The relative print is of log variograms only; a correlogram is shown
    // as calculated, its negative values at 0.
    if (vr_.answers.ILOG == 0 || vr_.answers.IVTYPE == variogram::kCorrelogram) A_.IRELAT = 0;
    // Filled after the corrections to ILOG and IRELAT, so that the preparation and the page work
    // from the same settings.
    prep_.kind = vr_.answers.IVTYPE;
    prep_.ILOG = vr_.answers.ILOG;
    prep_.IRELAT = A_.IRELAT;
    prep_.topography = P_.ITYPE == 2;
    ZTITL_ = A_.ANSNAME;
    run_.title = A_.ANSNAME;

    // The report is opened with Status::New, so an old one has to be gone first.
    if (!frame::DELOLD(kReportFile)) platform::stop_run("cannot overwrite the report");
    fortio::channels().open_text(kReportChannel, kReportFile, fortio::Status::New);
    run_.output = kReportFile;
    platform::kit().put_string(platform::kStatusCounter, "Printing Variogram");
    frame::RPTHEAD(P_, ZTITL_, kReportChannel);
}

void GamprtRun::directions() {
    for (int d = 1; d <= vr_.answers.NUMDIR; ++d) direction(d);
}

void GamprtRun::direction(int d) {
    const variogram::Direction& D = vr_.answers.dir[static_cast<std::size_t>(d - 1)];
    // Read before the IOPT test, so a direction left out of the print still takes its turn on the
    // results channel.
    variogram::ResultsBlock b = variogram::read_direction(kResultsChannel, d, D.KLAG, vr_.results_name);
    if (A_.IOPT[static_cast<std::size_t>(d - 1)] == 1) return;
    const float V = variogram::display_variance(A_.IAUTOVAR, A_.VARIANCE, b.variance);
    variogram::prepare_direction(b.lag, D.KLAG, prep_, V);
    // Holds pointers to the local b and to members, so it must not outlive this call.
    PageInputs in;
    in.d = d;
    in.run = &vr_.answers;
    in.answers = &A_;
    in.ZTITL = ZTITL_;
    in.lags = &b.lag;
    in.V = V;
    in.unit = P_.unit;
    print_page(kReportChannel, page_, in);
}

}  // namespace

void body(frame::Run& run) {
    GamprtRun g(run);
    g.start();
    g.directions();
}

int GAMPRT(int argc, char** argv) {
    frame::ProgramInfo info{"GAMPRT"};
    info.log_start = false;
    info.batch_template = false;  // TF= is taken and ignored
    return frame::run_program(argc, argv, info, body);
}

}  // namespace gamprt
