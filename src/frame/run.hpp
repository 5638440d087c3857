// How a program starts and ends: the run record and the helper that runs
// the start and end sequences around the program's own work.
//
//   int main(int argc, char** argv) {
//       frame::ProgramInfo info{"ESTB"};
//       return frame::run_program(argc, argv, info, [](frame::Run& run) {
//           run.output = "ESTB.PRN";                  // COPYOUT and flag file
//           if (!frame::DELOLD(run.output)) platform::stop_run("overwrite");
//           ... project read, answers:  run.title = <64-character run title>;
//           ... report heading; if (run.interactive) platform::PROGOPEN(' ', "Grade Modeling");
//           for (...) {
//               if (frame::user_aborted()) { report line; platform::stop_run("aborted"); }
//               ...
//           }
//       });                                            // returning = completed
//   }
//
// run_program: GETOPTS; chooses the kit backend (the program's window
// backend when the run is interactive and a display is there, else terminal
// when the run is interactive and stderr is a terminal, else unattended,
// unless a test has installed one); opens the log (BO=) for appending; opens the main window;
// deletes the flag file (FL=) that an earlier run left;
// in an unattended run logs an empty line and "Running program NAME"
// (ProgramInfo::log_start); calls INITHOOK when ProgramInfo::hooks; then
// the body. The body decides its own start steps (DELOLD, project read,
// answers, heading, PROGOPEN) in the order it needs.
//
// SIGINT and SIGTERM are caught while run_program lasts: the run ends at its
// next user_aborted() check, or when the body returns, not completed.
//
// The end sequence runs when the body returns (run completed), on
// platform::stop_run() (platform/stop.hpp) and on an exception escaping the body
// (fortio::FileError, std::exception: error box first); it is: DONEHOOK
// (hooks), close program channels 1..94, 96..200 (a failed close is an
// error box and the run is not completed), COPYOUT(output, title),
// PROGCLOSE, FLAGOUT(FL, flag_output or output) only when completed,
// CLOSEALL, close the log. platform::stop_now() skips it.
// Returns the exit status: 0 completed, 1 not completed or completed with
// errors, or stop_now's code.
//
// Library code reads the run through frame::run() and writes the log with
// frame::log_line(text): " " + text on channel 1001 (an empty text writes
// an empty line); without a log file the line goes to the backend's note
// (stderr; the transcript in tests). frame::console_line(text) writes a line
// to standard output and, unchanged, to the log when one is open.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit.hpp"

namespace frame {

struct ProgramInfo {
    std::string name;       // the program's name in capitals, e.g. "ESTB"
    bool log_start = true;  // unattended runs log "Running program NAME"
    bool hooks = false;     // INITHOOK at start, DONEHOOK at the end
    // A program without a batch override takes TF= and ignores it: the run
    // stays interactive (status dialog, abort question) as without it.
    bool batch_template = true;
    // Characters of the flag-file name (FL=) the program takes.
    std::size_t flag_length = 12;
    // A program without a log takes BO= and ignores it: no log file is
    // opened and the main window keeps its interactive size.
    bool log_file = true;
    // Interactive programs: the window backend (platform/window/window.hpp),
    // used when the run is interactive and it finds a display.
    std::function<std::unique_ptr<platform::Backend>()> window_backend = {};
};

struct Run {
    std::string program;
    // Command-line options (GETOPTS), blank-padded: FL 12 (or the program's
    // ProgramInfo::flag_length), TF and BO 128.
    int IX = 0, IY = 0;
    std::string FL, TF, BO;
    bool interactive = true;  // no batch template named
    bool completed = false;   // set by run_program when the body returned
    int first_channel = 0;    // the channel-number variable of the hooks
    // Main output: copied to the run title's second name and, unless
    // flag_output is set, named in the flag file.
    std::string output;
    std::string flag_output;
    std::string title;  // run title (64 characters) once the answers are read
    // Files the run reads under names taken from its answers (a polygon, a
    // point file, an input text): no output name of the run may name one of
    // them (frame::output_name_clash).
    std::vector<std::string> inputs;
    // Set by a program whose report tells how its run ended: the flag file
    // is written at every end through the end sequence, the exit status
    // still says whether the run completed.
    bool flag_at_any_end = false;
    // Set by a program whose run went to its end but met errors that its
    // report states (a pass that failed): the run counts as completed (the
    // flag file is written), the log gets "ERROR: NAME completed with
    // errors, see OUTPUT" and the exit status is 1.
    bool completed_with_errors = false;
};

// The current run (process-wide; a default record outside run_program).
Run& run();

// The log line writer.
void log_line(std::string_view text);
// A line for the console: written as it is to standard output and, when a
// log is open, to the log.
void console_line(std::string_view text);

// True when the run must end as an abort does: a stop signal (SIGINT,
// SIGTERM) arrived, in any run, with one log line; or, in an interactive
// run, ABORTRUN's question was confirmed. Called once per row or item.
bool user_aborted();

int run_program(int argc, char** argv, const ProgramInfo& info, const std::function<void(Run&)>& body);

}  // namespace frame
