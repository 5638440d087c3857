// The start and end of the programs that run outside the run frame (the
// prism conversion, the plotter output, the 3-D viewer): no log, no flag
// file, no batch template and no status dialog; each reads its own
// command-line keys and says through its exit status whether its work was
// done.
//
//   int PRISMGEN(int argc, char** argv) {
//       frame::StandaloneInfo info;
//       info.window_backend = platform::window::make_window_backend;
//       return frame::run_standalone(argc, argv, info, [](frame::Standalone& s) {
//           s.window.flags = 3;  s.window.title = " Plot to 3D Rectangles";
//           s.open_window();               // at (s.IX, s.IY) unless changed
//           ...
//           return true;                   // done: exit status 0
//       });
//   }
//
// run_standalone, in order:
//   1. the process's command line (platform::set_command_line) and the kit
//      reset (its program dialogs forgotten: register them in the body);
//   2. the backend, unless a test installed one: the window backend when
//      info.window_backend finds a display, else the line backend when
//      standard input is a file or a pipe (the commands scripted, see
//      platform/backends.hpp), else the terminal backend when stderr is a
//      terminal, else the unattended one;
//   3. GETOPTS: IX and IY (0 when absent) into the Standalone and into the
//      window record's position; FL, TF and BO are read and not used;
//   4. the body. Its end becomes the exit status: true 0, false 1; a
//      program stop (platform::stop_run, stop_with_error, stop_now) its
//      exit code; any other exception the error box "ERROR: " + its text
//      and 1;
//   5. every channel closed (CLOSEALL) and the kit reset.
// A message already shown is not repeated: a body that returns false has
// said why (box, or a note on stderr).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/kit.hpp"

namespace frame {

// The main window as the program asks for it. A negative position, or a
// width or height of 0 or less, leaves that choice to the kit (the corner
// of the screen, 786 x 492).
struct MainWindowRecord {
    int flags = 0;
    int x = -1, y = -1;
    int width = 786, height = 492;
    std::string title;
};

struct StandaloneInfo {
    // The window backend (platform/window/window.hpp); none: no window.
    std::function<std::unique_ptr<platform::Backend>()> window_backend = {};
};

struct Standalone {
    int IX = 0, IY = 0;  // GETOPTS's window position
    MainWindowRecord window;
    // Opens the main window from the record and sets its title.
    void open_window() const;
};

int run_standalone(int argc, char** argv, const StandaloneInfo& info, const std::function<bool(Standalone&)>& body);

// The window position of the arguments that begin exactly "IX=" or "IY=",
// each argument taken to its first `length` characters and its rest read
// as a free-format integer; a rest that does not read keeps the value, a
// later argument of the same key wins, every other argument is ignored.
void read_window_position(int& IX, int& IY, std::size_t length);

}  // namespace frame
