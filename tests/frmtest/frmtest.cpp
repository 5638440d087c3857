/*
 * Runs a short job through the shared run frame and reports the values it was given. FRMTEST hands
 * body to frame::run_program as a callback, and body passes the output name and title back through
 * the shared Run record. Inside body the project is loaded before the answers, and both before the
 * report is opened, so a stop while loading leaves no new report begun.
 */
#include "frmtest.hpp"

#include <string>

#include "fortio/channels.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "frame/report.hpp"
#include "frame/runframe.hpp"
#include "platform/boxes.hpp"
#include "platform/clock.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "store/project.hpp"

namespace frmtest {

const frame::AnswerTable& frmtest_answers() {
    namespace ans = frame::ans;
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The offsets must fit the record: ANSNAME fills bytes 4 to 67, hence NLEVS at
    // 68, and twenty JCODE values of four bytes from 76 end at 156, within the 160.
    static const frame::AnswerTable t{"FRMTEST", 160, {
        ans::text("ANSNAME", 4, 64),
        ans::integer("NLEVS", 68, ans::lim(1, "1"), ans::NLEV),
        ans::real("FACTOR", 72, ans::lim(0, "0."), ans::NONE),
        ans::integer("JCODE", 76, ans::lim(-1, "-1"), ans::lim(99, "99")).array(20),
    }};
    return t;
}

void body(frame::Run& run) {
    auto& k = platform::kit();
    run.output = "FRMTEST.PRN";
    // Must come before the open below, which asks for a new file.
    if (!frame::DELOLD(run.output)) platform::stop_run("cannot overwrite " + run.output);

    store::PROJLOAD();
    const store::Project& p = store::project();
    const frame::AnswerRecord answers = frame::load_answers(frmtest_answers(), kAnswers, "FRMTEST.ANS",
                                                            "ERROR: Answerfile FRMTEST.ANS does not exist");
    run.title = answers.get_text("ANSNAME");
    std::string printable;
    // The heading gets the text left in printable, while the run record has the title as it was
    // read.
    frame::STRIPAMP(run.title, printable);

    auto& report = fortio::channels().open_text(kReport, run.output, fortio::Status::New);
    frame::RPTHEAD(p, printable, kReport);
    int page = 1;
    frame::PRTHEAD(kReport, page);
    report.write_line(" FRAME TEST");
    report.write_line(" PROJECT : " + p.title);
    report.write_line(
        " GRID    : " + std::to_string(p.NCOL) + " x " + std::to_string(p.NROW) + " x " + std::to_string(p.NLEV) +
        " BLOCKS OF " + std::string(fortio::trim(fortio::fmt_f(p.col_size, 12, 2))) + " x " +
        std::string(fortio::trim(fortio::fmt_f(p.row_size, 12, 2))) + " x " +
        std::string(fortio::trim(fortio::fmt_f(p.lev_size, 12, 2))) + " " + std::string(fortio::rtrim(p.unit)));
    report.write_line(" NLEVS = " + std::to_string(answers.get_int("NLEVS")));
    report.write_line(" FACTOR = " + std::string(fortio::trim(fortio::fmt_f(answers.get_real("FACTOR"), 15, 4))));
    // Elements of an array answer count from 1; the first three of the twenty are printed.
    for (int i = 1; i <= 3; ++i)
        report.write_line(" JCODE(" + std::to_string(i) + ") = " + std::to_string(answers.get_int("JCODE", i)));
    report.write_line("");

    if (run.interactive) platform::PROGOPEN(' ', "Frame Test");
    k.put_string(platform::kStatusPhase, "Process Item");
    k.put_string(platform::kStatusText, "Frame test items");
    k.put_range(platform::kStatusBar, 1, kItems);
    for (int i = 1; i <= kItems; ++i) {
        // Tested before the item is reported, so a cancel seen at i = 3 leaves the lines of items
        // 1 and 2, then the cancel line, and no end line.
        if (frame::user_aborted()) {
            report.write_line(" *** Run cancelled at user request! ***");
            platform::stop_run("cancelled at user request");
        }
        k.put_string(platform::kStatusCounter, std::to_string(i));
        k.put_progress(platform::kStatusBar, i);
        report.write_line(" ITEM " + std::to_string(i) + " OF " + std::to_string(kItems));
        if (!run.interactive) frame::log_line("Item " + std::to_string(i) + " of " + std::to_string(kItems));
        // Interactive runs pause so the status dialog can be seen and used.
        if (run.interactive) platform::clock().sleep(0.4);
    }
    report.write_line(" END OF FRAME TEST");
}

int FRMTEST(int argc, char** argv) { return frame::run_program(argc, argv, frame::ProgramInfo{"FRMTEST"}, body); }

}  // namespace frmtest
