// ORBVUE: the 3-D viewer. Shows the display files of its answer set in one
// window, turned with the mouse or the cursor keys, zoomed with the wheel
// or Page Up and Down, each file shown or hidden from the "Show" menu,
// unlit or shaded, the picture saved as PNG or BMP. It writes nothing but
// the pictures the user saves, and never its answer set.
//
// The run (ORBVUE) starts outside the run frame (frame/standalone.hpp):
// the project's block sizes, ORBVUE.ANS, the view, the stroke character
// set, the shift moved back by whole blocks, the counting pass, "IX=" and
// "IY=", the maximised window with its title, menu and status bar, the
// screen palette, the GL view, the "Show" items, the building pass and the
// first frame; then the event loop until "Exit" or a close request (exit
// status 0). A display file that could not be opened ends the run after
// the first frame with a box (exit status 1).
//
// The GL view comes from the host: the window backend's GL pane in the
// installed program, an offscreen buffer in tests and headless runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/answers.hpp"
#include "frame/standalone.hpp"
#include "platform/kit.hpp"
#include "platform/scene3d.hpp"
#include "platform/view3d.hpp"
#include "programs/orbvue/display.hpp"
#include "programs/orbvue/view.hpp"

namespace orbvue {

// --- answers ---------------------------------------------------------------
inline constexpr std::size_t kAnswerRecordLength = 57408;
inline constexpr int kAnswerChannel = 1;
inline constexpr const char* kAnswerFile = "ORBVUE.ANS";
inline constexpr std::size_t kTitleLength = 20;

// RECLEN (68), NFILES (72), FILES(105) (76, 512 each), TITLES(105) (53836,
// 20 each), FCOLOR(105) (55936), XOFF YOFF ZOFF (56356), VIEWX (56368),
// VIEWDIST (56372), VIEWY (56376), BKCOLOR (56404), ICOFF IROFF ILOFF
// (56420); the rest is carried unread.
const frame::AnswerTable& orbvue_answers();

struct Answers {
    std::int32_t NFILES = 0;
    std::vector<std::string> FILES, TITLES;  // 1..NFILES at [0..NFILES-1], as stored
    std::array<std::int32_t, kMaxDisplayFiles + 1> FCOLOR{};  // [0] unused
    float XOFF = 0, YOFF = 0, ZOFF = 0;
    float VIEWX = 0, VIEWDIST = 0, VIEWY = 0;
    std::int32_t BKCOLOR = 0;
    std::int32_t ICOFF = 0, IROFF = 0, ILOFF = 0;
};
// The answers of a record. An NFILES outside 0..105 is refused: a box,
// then the run stops.
Answers answers_of(const frame::AnswerRecord& rec);

// --- menu ------------------------------------------------------------------
inline constexpr int kMenu = 30001;
inline constexpr int kSave = 40004, kExit = 40003, kUnlit = 40023, kShaded = 40024, kHelp = 40017;
inline constexpr int kShowFirst = 40051, kShowItems = 15;  // "File1".."File15": 40051..40065
// Menu 30001 and its accelerator table (F1-F12, Alt+U, Alt+S).
platform::Menu viewer_menu();
std::vector<platform::Accelerator> viewer_keys();

// "Strativa 3-D Display" and "  F<i>=<title>" for each non-blank title,
// cut at 512 characters.
std::string window_title(const std::vector<std::string>& titles);

// --- the run ---------------------------------------------------------------
inline constexpr const char* kStatusText =
    "Click and drag with mouse or use cursor keys to rotate. Mouse wheel or Page Up/Down to zoom";

struct Host {
    // The window backend (platform/window/window.hpp); none: no window.
    std::function<std::unique_ptr<platform::Backend>()> window_backend;
    // The GL view of the open window's graphics pane, width x height
    // pixels, on the backend in use; nullptr where there is none (nothing
    // is then drawn).
    std::function<std::unique_ptr<platform::GlView>(platform::Backend&, int width, int height)> gl_view;
};

// The run's state, alive for the whole run.
struct Viewer {
    Answers answers;
    UsedColours used{};
    SceneCounts counts;
    platform::Scene scene;
    View view;
    int mode = platform::kDrawUnlit;
    std::unique_ptr<platform::GlView> gl;
    int X0 = 0, Y0 = 0;   // the last mouse position of a drag
    bool stale = false;   // a frame is owed
};

// The start (steps 1 to 16) and, unless a display file could not be
// opened (false), the event loop until "Exit" or a close request (true).
bool run(frame::Standalone& s, const Host& host, Viewer& w);
// The start alone: false when a display file could not be opened (the box
// shown after the first frame).
bool start(frame::Standalone& s, const Host& host, Viewer& w);
// The event loop: each event applied as it comes, one frame drawn when a
// frame is owed and no event waits; returns at "Exit" or a close request.
void event_loop(Viewer& w);
// One frame now.
void redraw(Viewer& w);

int ORBVUE(int argc, char** argv, const Host& host);

}  // namespace orbvue
