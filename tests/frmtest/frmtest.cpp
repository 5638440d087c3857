#include "frmtest.hpp"

#include <string>

#include "fortio/channels.hpp"
#include "fortio/text.hpp"
#include "frame/boxes.hpp"
#include "frame/runframe.hpp"
#include "frame/stop.hpp"
#include "platform/clock.hpp"
#include "platform/kit.hpp"

namespace frmtest {

void body(frame::Run& run) {
    auto& k = platform::kit();
    run.output = "FRMTEST.PRN";
    if (!frame::DELOLD(run.output)) frame::stop_run("cannot overwrite " + run.output);

    run.title = fortio::pad("Frame test &FRMCOPY&", 64);
    std::string printable;
    frame::STRIPAMP(run.title, printable);

    auto& report = fortio::channels().open_text(kReport, run.output, fortio::Status::New);
    report.write_line(" FRAME TEST");
    report.write_line(" RUNTIME TITLE : " + printable);
    report.write_line("");

    if (run.interactive) frame::PROGOPEN(' ', "Frame Test");
    k.put_string(frame::kStatusPhase, "Process Item");
    k.put_string(frame::kStatusText, "Frame test items");
    k.put_range(frame::kStatusBar, 1, kItems);
    for (int i = 1; i <= kItems; ++i) {
        if (frame::user_aborted()) {
            report.write_line(" *** Run cancelled at user request! ***");
            frame::stop_run("cancelled at user request");
        }
        k.put_string(frame::kStatusCounter, std::to_string(i));
        k.put_progress(frame::kStatusBar, i);
        report.write_line(" ITEM " + std::to_string(i) + " OF " + std::to_string(kItems));
        if (!run.interactive) frame::log_line("Item " + std::to_string(i) + " of " + std::to_string(kItems));
        // Interactive runs pause so the status dialog can be seen and used.
        if (run.interactive) platform::clock().sleep(0.4);
    }
    report.write_line(" END OF FRAME TEST");
}

int FRMTEST(int argc, char** argv) { return frame::run_program(argc, argv, frame::ProgramInfo{"FRMTEST"}, body); }

}  // namespace frmtest
