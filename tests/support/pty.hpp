// Runs a built program on a pseudo-terminal, typing each step's text once
// the program has shown the step's prompt:
//
//   auto r = support::run_on_terminal(support::bin("frmtest"), {}, dir.path(), 80,
//                                     {{"Abort Run?", "y\n"}});
//   EXPECT_NE(r.screen.find("..."), std::string::npos);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace support {

struct Step {
    std::string wait_for;  // text the program must have shown
    std::string send;      // what the user types then
};

struct PtyRun {
    int status = -1;
    std::string screen;  // everything the program wrote to the terminal
    bool timed_out = false;
    bool no_terminal = false;  // the system has no pseudo-terminals to give
};

// Runs `exe` in `cwd` on a terminal `cols` wide; a step whose prompt does
// not appear within ten seconds ends the run (timed_out).
PtyRun run_on_terminal(const std::string& exe, const std::vector<std::string>& args, const std::filesystem::path& cwd,
                       int cols, const std::vector<Step>& steps);

}  // namespace support
