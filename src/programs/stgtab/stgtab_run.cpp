/*
 * Runs STGTAB from its input files to the finished report. run_stgtab loads the project and pit
 * design, decodes the answers, checks them, sums the ton files and passes the sums to
 * write_report. The steps depend on each other in that order, and frame::run_program supplies the
 * frame around them.
 */
#include "programs/stgtab/stgtab_run.hpp"

#include "fortio/channels.hpp"
#include "frame/answers.hpp"
#include "frame/run.hpp"
#include "platform/boxes.hpp"
#include "platform/stop.hpp"
#include "programs/stgtab/category_sums.hpp"
#include "programs/stgtab/stgtab_answers.hpp"
#include "programs/stgtab/stgtab_report.hpp"
#include "reserves/pit_design.hpp"
#include "store/project.hpp"

namespace stgtab {

namespace {

// Shares its number with kReportChannel; the pit design is read before write_report opens the
// report on it.
constexpr int kPitDesignChannel = 11;
constexpr int kAnswerChannel = 2;
constexpr const char* kAnswerError = "ERROR: Could not open/read STGTAB.ANS";

void run_stgtab(frame::Run& run) {
    run.output = kReport;
    store::PROJLOAD();
    const store::Project project = store::project();
    if (run.interactive) platform::PROGOPEN(' ', "Calculate KVR Reserves from Matrix");

    const auto kvr = reserves::read_pit_design(kPitDesignChannel);
    if (!kvr) platform::stop_with_error("ERROR: Answerfile KVR.ANS not found");

    const frame::AnswerTable& table = stgtab_answers();
    frame::open_answer_set(table, kAnswerChannel, kAnswerFile, kAnswerError);
    // Must come before the answers are read, so that decode_answers sees the batch values.
    frame::apply_batch_override(table, kAnswerChannel);
    const Answers a = decode_answers(frame::read_current_answers(table, kAnswerChannel));
    fortio::channels().close(kAnswerChannel);
    run.title = a.ANSNAME;

    // Checked before CategorySums is built from the same answers and level count.
    check_inputs(*kvr, a, project.NLEV);
    CategorySums sums(*kvr, a, project.NLEV, project.origin_elev, project.lev_size);
    sums.open_ton_files();
    sums.sum(run.interactive);
    write_report(project, *kvr, a, sums);
}

}  // namespace

int STGTAB(int argc, char** argv) {
    frame::ProgramInfo info{"STGTAB"};
    return frame::run_program(argc, argv, info, run_stgtab);
}

}  // namespace stgtab
