// How a run ends early. Library code never calls exit(): a fatal error is
// shown (ERRBOX) and then raises ProgramStop, which the program's main turns
// into the end sequence (or, for the batch-override stop, ends at once).
#pragma once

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

}  // namespace platform
