/*
 * Runs the 3-D viewer from its answer record to its last event. start() fills the Viewer step by
 * step, and the order matters because later steps use what earlier ones left there. event_loop()
 * then passes events to handle(), which changes the view, the mode or the shown parts and marks
 * the frame stale; redraw() clears that mark. The Viewer carries the state between these
 * functions, except the menu check marks, which live in the kit. A null w.gl means that the run
 * goes on without drawing.
 */
#include "programs/orbvue/orbvue.hpp"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "fortio/channels.hpp"
#include "fortio/files.hpp"
#include "fortio/text.hpp"
#include "frame/standalone.hpp"
#include "frame/userfiles.hpp"
#include "platform/kit.hpp"
#include "platform/stop.hpp"
#include "programs/orbvue/charset.hpp"
#include "store/project.hpp"

namespace orbvue {

namespace {

using platform::Event;

constexpr std::size_t kArgumentLength = 128;
constexpr std::size_t kWindowTitleLength = 512;
constexpr int kWindowFlags = 47;  // title bar, minimize and maximize boxes, maximised, status bar
constexpr const char* kSaveFilter =
    "Windows PNG File (*.PNG)|*.PNG|Windows Bitmap File (*.BMP)|*.BMP|All Files|*.*|";

void box(const std::string& text, const std::string& title) {
    platform::kit().message_box(platform::Buttons::OK, platform::Icon::Exclamation, platform::kOK, text, title);
}

// ORBVUE.ANS cannot be read: said on stderr and in a box, then the run
// stops with a non-zero status.
[[noreturn]] void unreadable(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    // The flush puts the text out before the box and the stop.
    std::fflush(stderr);
    box(text, "ERROR");
    platform::stop_run(text);
}

// Record 1, or the record its pointer names.
frame::AnswerRecord read_answers() {
    // The record is read into one buffer: with pointer 7 in record 1, record 7 replaces its bytes.
    // Only this one step is followed; the pointer of the second record is not looked at. A pointer
    // below 1 fails without a read, and n keeps the number for the message.
    auto& ch = fortio::channels();
    frame::AnswerRecord rec(orbvue_answers());
    try {
        fortio::DirectFile& f = ch.open_direct(kAnswerChannel, kAnswerFile, fortio::Status::Old, kAnswerRecordLength);
        std::int32_t n = 1;
        bool ok = f.read(1, rec.bytes());
        if (ok && rec.pointer() != 1) {
            n = rec.pointer();
            ok = n >= 1 && f.read(n, rec.bytes());
        }
        // Closed before the test, because unreadable() does not return.
        ch.close(kAnswerChannel);
        if (!ok)
            unreadable("ERROR: " + std::string(kAnswerFile) + " holds no answer record " + std::to_string(n) + " of " +
                       std::to_string(kAnswerRecordLength) + " bytes");
    } catch (const fortio::FileError& e) {
        // The error may come from the open itself or from a later read, so the channel may or may
        // not be open here.
        ch.close_quietly(kAnswerChannel);
        unreadable("ERROR: Cannot open " + std::string(kAnswerFile) + ": " + e.reason());
    }
    return rec;
}

// Takes XOFF, YOFF and ZOFF as they stand, so start() calls it only after moving the shift back by
// whole blocks.
DisplaySet display_set(const Answers& a) {
    DisplaySet set;
    set.files = a.FILES;
    set.fcolor = a.FCOLOR;
    set.xoff = a.XOFF;
    set.yoff = a.YOFF;
    set.zoff = a.ZOFF;
    return set;
}

// Needs the open window, whose layout gives the size of the pane. With no maker in the host, or a
// pane without area, w.gl stays null and redraw() draws nothing.
void make_gl(Viewer& w, const Host& host) {
    auto& k = platform::kit();
    if (!host.gl_view) return;
    const platform::Rect g = platform::window_layout(k.window()).graphics;
    if (g.w > 0 && g.h > 0) w.gl = host.gl_view(k.backend(), g.w, g.h);
}

// A cancelled dialog or a missing GL view ends this without a file. A stale frame is drawn first,
// so that the picture shows the current view and not the one before the last change.
void save_picture(Viewer& w) {
    auto& k = platform::kit();
    const std::optional<std::string> name = k.choose_save_file(kSaveFilter, "Select BMP Output File", "PLOT.BMP");
    if (!name || !w.gl) return;
    if (w.stale) redraw(w);
    std::string error;
    if (!w.gl->save(*name, error)) box("ERROR: " + error, "ERROR");
}

// The menu check mark is the only record of what is shown here: it is read, inverted and passed
// on. Parts count from 1, so command 40053 less 40050 is part 3. handle() has already checked the
// command's range.
void toggle_part(Viewer& w, int command) {
    auto& k = platform::kit();
    const bool s = !k.menu_checked(command);
    k.menu_check(command, s);
    w.scene.show_part(command - (kShowFirst - 1), s);
}

void mouse_pixels(const Event& e, int& x, int& y) { platform::kit().units_to_pixels(e.x, e.y, x, y); }

// One event; false at the end of the run.
bool handle(Viewer& w, const Event& e) {
    auto& k = platform::kit();
    switch (e.type) {
        case Event::Type::KeyDown:
            switch (e.value) {
                case platform::kKeyUp: turn(w.view, w.scene, 5.0f, 1); break;
                case platform::kKeyDown: turn(w.view, w.scene, -5.0f, 1); break;
                case platform::kKeyRight: turn(w.view, w.scene, -5.0f, 2); break;
                case platform::kKeyLeft: turn(w.view, w.scene, 5.0f, 2); break;
                case platform::kKeyPageUp: nearer(w.view); break;
                case platform::kKeyPageDown: farther(w.view); break;
                // Other keys change nothing, so they return before the stale mark is set.
                default: return true;
            }
            w.stale = true;
            return true;
        case Event::Type::Menu:
            if (e.value == kUnlit || e.value == kShaded) {
                // Unlit and Shaded exclude each other: the check of the one not chosen is cleared,
                // then the chosen one is set.
                k.menu_check(e.value == kUnlit ? kShaded : kUnlit, false);
                w.mode = e.value == kUnlit ? platform::kDrawUnlit : platform::kDrawShaded;
                k.menu_check(e.value, true);
                w.stale = true;
            } else if (e.value >= kShowFirst && e.value < kShowFirst + kShowItems) {
                toggle_part(w, e.value);
                w.stale = true;
            } else if (e.value == kSave) {
                save_picture(w);
            } else if (e.value == kHelp) {
                frame::HELPEDIT("ORBVUE", "QX");
            } else if (e.value == kExit) {
                return false;
            }
            return true;
        case Event::Type::MouseDown:
            if (e.value != 1) return true;
            // The press switches on the delivery of moves and releases, and the release switches
            // it off again. The press position becomes the point from which the first move is
            // measured, so a new drag does not jump from where the last one ended.
            k.deliver(Event::Type::MouseMove, true);
            k.deliver(Event::Type::MouseUp, true);
            mouse_pixels(e, w.X0, w.Y0);
            return true;
        case Event::Type::MouseWheel:
            if (e.value > 0) nearer(w.view);
            else farther(w.view);
            w.stale = true;
            return true;
        case Event::Type::MouseUp:
            if (e.value != 1) return true;
            k.deliver(Event::Type::MouseMove, false);
            k.deliver(Event::Type::MouseUp, false);
            return true;
        // One pixel turns one degree. A move from (100, 50) to (110, 45) turns -10 degrees about
        // axis 2, then -5 about axis 1. The position is stored afterwards, so each event adds only
        // its own difference.
        case Event::Type::MouseMove: {
            int x = 0, y = 0;
            mouse_pixels(e, x, y);
            turn(w.view, w.scene, static_cast<float>(w.X0 - x), 2);
            turn(w.view, w.scene, static_cast<float>(y - w.Y0), 1);
            w.X0 = x;
            w.Y0 = y;
            w.stale = true;
            return true;
        }
        case Event::Type::Resize: {
            const platform::Rect g = platform::window_layout(k.window()).graphics;
            // A pane without area leaves the GL view at its last size; the frame is still owed.
            if (w.gl && g.w > 0 && g.h > 0) w.gl->resize(g.w, g.h);
            w.stale = true;
            return true;
        }
        case Event::Type::Expose: w.stale = true; return true;
        case Event::Type::CloseRequest: return false;
        default: return true;
    }
}

}  // namespace

// The number is the position in the list, blank titles included, so it agrees with the part
// number: titles "A", " " and "C" give "  F1=A  F3=C".
std::string window_title(const std::vector<std::string>& titles) {
    std::string t = "Strativa 3-D Display";
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const std::string_view title = fortio::trim(titles[i]);
        if (!title.empty()) t += "  F" + std::to_string(i + 1) + "=" + std::string(title);
    }
    if (t.size() > kWindowTitleLength) t.resize(kWindowTitleLength);
    return t;
}

void redraw(Viewer& w) {
    // Cleared even without a GL view; otherwise event_loop() would call this again before each
    // wait.
    w.stale = false;
    if (w.gl) DRAW3D(w.view, w.scene, w.mode, *w.gl);
}

bool start(frame::Standalone& s, const Host& host, Viewer& w) {
    auto& k = platform::kit();
    // 1-2: the kit; of the project only its block sizes.
    w.used.fill(0);
    k.beep_switch(true);
    // Has to come before store::project() is read for the block sizes.
    store::PROJLOAD();
    const store::Project& P = store::project();
    const float col_size = P.col_size, row_size = P.row_size, lev_size = P.lev_size;
    // 3-5: the answers, the view, the stroke characters (kept for the
    // labels of the display files).
    w.answers = answers_of(read_answers());
    Answers& a = w.answers;
    w.view = make_view(a.VIEWX, a.VIEWY, a.VIEWDIST, a.BKCOLOR);
    static_cast<void>(READCHAR());
    // 6: the shift moved back by whole blocks.
    a.XOFF = a.XOFF - static_cast<float>(a.ICOFF) * col_size;
    // With YOFF 100, IROFF 3 and rows of 10 the shift becomes 70.
    a.YOFF = a.YOFF - static_cast<float>(a.IROFF) * row_size;
    a.ZOFF = a.ZOFF - static_cast<float>(a.ILOFF) * lev_size;
    // 7: the counting pass.
    const DisplaySet set = display_set(a);
    // The set was copied after the shift was moved, and the same copy goes to BUILD3D, so both
    // passes see the same files and offsets. w.used holds marks after this call and material
    // numbers after BUILD3D.
    w.counts = COUNT3D(set, w.used);
    // 8-10: the window.
    int IX = -1, IY = -1;
    frame::read_window_position(IX, IY, kArgumentLength);
    k.window_menu(viewer_menu());
    k.window_accelerators(viewer_keys());
    k.window_status_bar(true);
    s.window.flags = kWindowFlags;
    s.window.x = IX;
    s.window.y = IY;
    s.window.width = 0;
    s.window.height = 0;
    s.window.title = window_title(a.TITLES);
    // Menu, keys, status bar, flags and title are handed over before the window opens; the status
    // text and the GL view come after it.
    s.open_window();
    k.status_text(kStatusText);
    // 11-13: the palette, the GL view, the "Show" items.
    frame::READPAL();
    make_gl(w, host);
    for (int i = 1; i <= a.NFILES; ++i)
        k.menu_text(kShowFirst + i - 1, fortio::rtrim(a.TITLES[static_cast<std::size_t>(i - 1)]));
    // With 3 files the commands from 40054 on are deleted.
    for (int i = a.NFILES + 1; i <= kMaxDisplayFiles; ++i) k.menu_delete(kShowFirst + i - 1);
    // 14-15: the scene and the first frame.
    BUILD3D(set, w.used, w.counts, w.scene);
    // Must follow BUILD3D, since it keeps the transformation of the built scene, which turn() puts
    // back after each turn.
    reset_turn(w.view, w.scene);
    redraw(w);
    // 16: a display file that could not be opened ends the run here.
    if (w.counts.open_failed) {
        box("ERROR: Could not open one or more of the input files!", "ERROR");
        // False makes run() skip the event loop.
        return false;
    }
    return true;
}

void event_loop(Viewer& w) {
    auto& k = platform::kit();
    for (;;) {
        // Drawing waits until no event is pending, so a burst of mouse moves adds up in the view
        // and costs one frame. The draw comes before the wait, so an owed frame is not held up
        // until the next event.
        if (w.stale && !k.event_pending()) redraw(w);
        if (!handle(w, k.wait_event())) return;
    }
}

bool run(frame::Standalone& s, const Host& host, Viewer& w) {
    if (!start(s, host, w)) return false;
    event_loop(w);
    return true;
}

int ORBVUE(int argc, char** argv, const Host& host) {
    frame::StandaloneInfo info;
    info.window_backend = host.window_backend;
    // The Viewer lives inside the call, so its scene and GL view are released before
    // run_standalone returns.
    return frame::run_standalone(argc, argv, info, [&](frame::Standalone& s) {
        Viewer w;
        return run(s, host, w);
    });
}

}  // namespace orbvue
