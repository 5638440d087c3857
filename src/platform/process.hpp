// Child processes: started from an argument vector (never through a shell)
// and waited for.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ChildResult {
    bool started = false;  // false: the program could not be started
    int status = -1;       // exit status; 128 + signal when killed
    bool timed_out = false;  // killed when its time limit passed
};

// Runs argv[0] with the arguments and waits for it to end. A program name
// without "/" is looked for in `folder` first (when given), then on PATH.
// Standard input is /dev/null; output and errors go where the caller's go.
// With a `time_limit` above 0 (seconds of real time) a child still running
// when it passes is killed (SIGKILL) and the result is timed out.
ChildResult run_child(const std::vector<std::string>& argv, const std::string& folder = {}, double time_limit = 0);

// The path of a program on PATH; empty when there is none.
std::string find_program(const std::string& name);

// Starts a viewer for a file (xdg-open when a display is there) and waits
// for the launcher; false when none could be started.
bool open_viewer(const std::string& path);

}  // namespace platform
