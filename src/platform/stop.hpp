// How a run ends early. Library code never calls exit(): a fatal error is
// shown (ERRBOX) and then raises ProgramStop, which the program's main turns
// into the end sequence (or, for the batch-override stop, ends at once).
#pragma once

#include <signal.h>

#include <string>

namespace platform {

struct ProgramStop {
    enum class Kind {
        EndSequence,  // close files, copy output, no flag file, non-zero exit
        Immediate,    // batch override errors, log failure: no end sequence
    };
    Kind kind = Kind::EndSequence;
    int exit_code = 1;
    std::string reason;  // for the log and tests; already shown to the user
};

// The run goes to its end sequence as not completed.
[[noreturn]] void stop_run(std::string reason = {});
// Shows `message` in an error box (ERRBOX), then stop_run with it as the
// reason: how library code ends a run on a fatal error.
[[noreturn]] void stop_with_error(const std::string& message);
// The program stops at once, skipping the end sequence.
[[noreturn]] void stop_now(int exit_code, std::string reason = {});

// Requests from outside to end the run: SIGINT and SIGTERM while a run
// catches them. A handler only records the request; the program ends its
// run at its next check (frame::user_aborted) as an abort does; a second
// one before that has its usual effect. A program waiting in a window gives
// way: its modal dialog closes, its wait for events ends as a close request.
// catch_stop_signals installs the handlers and forgets an earlier request;
// release_stop_signals puts back the actions there were before.
void catch_stop_signals();
void release_stop_signals();
// Records a request (safe inside a signal handler).
void request_stop(int signal);
// The signal of the recorded request, 0 when there is none.
int stop_requested();

// While it lives, the calling thread takes no signals; threads it starts
// meanwhile keep that for their whole life. Helper threads are started so,
// and a request from outside then reaches a thread that waits for it (a
// question on the terminal gives way) and acts on it.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;  // the thread's signal mask
};

}  // namespace platform
