// Our own window and dialog layer: what the run frame and the boxes expect
// of a GUI kit, rendered by one of three backends.
//
// Model:
//   - one main window record (position, size, flags, hidden);
//   - dialogs loaded by number from the resource set (platform/resources.hpp),
//     each a list of controls (texts, edit fields, buttons, progress bar,
//     list, radio buttons); one of the loaded dialogs is "current" and every
//     dialog operation acts on it;
//   - show types modal (blocks until a button is pressed; the pressed button
//     becomes the exit button), modeless and semi-modeless (the program goes
//     on; a press waits as a pending event until peek_event takes it);
//   - message boxes with buttons, icon, default button and title;
//   - the beep switch; a last-error code for operations on dialogs that are
//     not loaded (recorded, never reported).
//
// The backend decides how all of this reaches the user:
//   terminal   (platform/backends.hpp) status line and questions on the tty;
//   unattended never blocks, boxes to stderr and the log, defaults taken;
//   scripted   tests: queued answers and events, transcript of everything.
//
// Usage (frame code):
//   auto& k = platform::kit();
//   k.dialog_load(10107); k.dialog_select(10107);
//   k.dialog_show(-1, -1, 0, platform::ShowType::Modeless);
//   k.put_string(1001, "Process Level"); k.put_range(1004, 1, n);
//   k.put_progress(1004, i);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ShowType { Modal = 1, Modeless = 2, SemiModeless = 3 };

enum class ControlKind { Text, Edit, PushButton, DefaultButton, ProgressBar, List, Radio, GroupBox };
enum class Align { Left, Centre, Right };

struct Control {
    int id = 0;
    ControlKind kind = ControlKind::Text;
    std::string text;  // label, edit contents or button caption
    int x = 0, y = 0, w = 0, h = 0;
    Align align = Align::Left;
    bool enabled = true;
    bool checked = false;                // radio buttons
    int lo = 0, hi = 100, pos = 0;       // progress bar
    std::vector<std::string> items;      // list
    int selected = 0;                    // list selection, 1-based, 0 none
};

struct Dialog {
    int id = 0;
    std::string caption;
    int w = 0, h = 0;
    std::vector<Control> controls;
    // state while loaded
    bool shown = false;
    ShowType type = ShowType::Modeless;
    int x = -1, y = -1;  // -1, -1: the kit's default position
    int focus = 0;

    Control* control(int id);
    const Control* control(int id) const;
    // Push buttons (default first) in the order of the template.
    std::vector<const Control*> buttons() const;
};

// Window flags: bit 128 creates the window hidden; bit 64 fixes its size.
constexpr int kWinFixedSize = 64;
constexpr int kWinHidden = 128;

struct MainWindow {
    bool open = false;
    int x = 0, y = 0, w = 0, h = 0;
    int flags = 0;
    bool hidden = false;
    std::uint32_t colour = 0xFFFFFF;  // last colour the drawing area was filled with
};

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel };
enum class Icon { None, Information, Exclamation, Question, Stop };

// Button values (the identifiers of the resource set's push buttons).
constexpr int kOK = 1;
constexpr int kCancel = 2;
constexpr int kRetry = 4;
constexpr int kYes = 6;
constexpr int kNo = 7;
// Exit button of a dialog that was closed by its window's close request.
constexpr int kClosed = 0;

struct MessageBox {
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    int default_button = kOK;  // a button value
    std::string message;       // lines separated by "\r"
    std::string title;
};

struct Event {
    enum class Type { PushButton, CloseRequest } type = Type::PushButton;
    int dialog = 0;  // dialog the event belongs to
    int value = 0;   // the button
};

// Kit error codes (last_error).
constexpr int kErrNoDialog = 1;      // operation on a dialog that is not loaded / no current dialog
constexpr int kErrNoResource = 2;    // dialog number not in the resource set
constexpr int kErrNoControl = 3;     // control not in the current dialog

class Backend {
public:
    virtual ~Backend() = default;
    virtual void window_opened(const MainWindow&) {}
    // Runs a modal dialog; may change the controls (list selection, radio
    // buttons, edit texts) as the user does. Returns the pressed button.
    virtual int run_modal(Dialog& d) = 0;
    virtual int message_box(const MessageBox& box) = 0;
    // A modeless or semi-modeless dialog appeared, changed or went away.
    virtual void dialog_shown(const Dialog&) {}
    virtual void dialog_changed(const Dialog&, int /*control*/) {}
    virtual void dialog_hidden(const Dialog&) {}
    // The pending event, taken without waiting.
    virtual std::optional<Event> peek_event() = 0;
    virtual void beep() {}
    virtual void process_messages() {}
    virtual void window_filled(const MainWindow&) {}
    // A line for the user outside any dialog (log lines when no log file
    // is named).
    virtual void note(std::string_view line) = 0;
    // Shows a help page: a viewer when there is a display, else its path as
    // a note.
    virtual void show_help(const std::string& path);
    // Where backends that record boxes and answers write log lines.
    void set_log(std::function<void(std::string_view)> log) { log_ = std::move(log); }

protected:
    void log(std::string_view line) const {
        if (log_) log_(line);
    }

private:
    std::function<void(std::string_view)> log_;
};

// What the kit reports about the display (graphics information 30 and 42).
struct Display {
    int colours = 16777216;
    bool true_colour = true;
};

class Kit {
public:
    // The backend; an unattended one until a frame or a test installs another.
    // set_backend (tests) makes the frame keep it; choose_backend (the
    // frame's own choice at the start of a run) does not.
    void set_backend(std::unique_ptr<Backend> b);
    void choose_backend(std::unique_ptr<Backend> b);
    Backend& backend();
    bool backend_installed() const { return explicit_backend_; }
    // Unloads every dialog and closes the window (start of a run); the
    // backend stays.
    void reset();

    // Main window.
    void window_open(int x, int y, int w, int h, int flags);
    const MainWindow& window() const { return win_; }
    void fill_window(std::uint32_t rgb);
    void process_messages();

    // Dialogs.
    void dialog_load(int id);
    void dialog_select(int id);
    int current_dialog() const { return current_; }
    bool dialog_loaded(int id) const { return loaded_.count(id) != 0; }
    const Dialog* dialog(int id) const;
    void dialog_title(std::string_view caption);
    void dialog_show(int x, int y, int focus, ShowType type);
    void dialog_hide();
    void dialog_unload();
    // Controls of the current dialog.
    void put_string(int control, std::string_view text);
    std::string get_string(int control) const;
    void put_range(int control, int lo, int hi);
    void put_progress(int control, int pos);
    void put_checked(int control, bool on);
    bool get_checked(int control) const;
    void put_list(int control, std::vector<std::string> items, int selected);
    int get_list_selection(int control) const;
    void enable(int control, bool on);
    // Button pressed to leave the last modal dialog or message box.
    int exit_button() const { return exit_button_; }

    // Message box; returns the pressed button (also the exit button).
    int message_box(Buttons buttons, Icon icon, int default_button, std::string_view message,
                    std::string_view title);
    void beep_switch(bool on) { beep_on_ = on; }
    void beep();

    // The pending event, without waiting.
    std::optional<Event> peek_event();

    void show_help(const std::string& path) { backend().show_help(path); }

    // Graphics information: 30 the colour count, 42 1 for a true-colour
    // display; 0 for other codes.
    int graphics_info(int code) const;
    Display& display() { return display_; }
    // Colour model: 24-bit (true colour) or the 8-bit palette, whose 256
    // entries hold 0xRRGGBB.
    void colour_model(bool true_colour) { true_colour_model_ = true_colour; }
    bool true_colour_model() const { return true_colour_model_; }
    void define_palette(int entry, int red, int green, int blue);
    const std::vector<std::uint32_t>& palette() const { return palette_; }

    // Operating-system information: 2 the number of command-line arguments,
    // 17 the free space of the working folder's file system in kilobytes;
    // 0 for other codes. Text: code 0 the program, n the n-th argument,
    // blank past the last.
    int os_info(int code) const;
    std::string os_text(int code) const;

    int last_error() const { return error_; }
    void clear_error() { error_ = 0; }

private:
    Dialog* cur();
    Control* ctl(int control);
    const Control* ctl(int control) const;
    void changed(int control);

    std::unique_ptr<Backend> backend_;
    bool explicit_backend_ = false;
    MainWindow win_;
    std::map<int, Dialog> loaded_;
    int current_ = 0;
    int exit_button_ = 0;
    bool beep_on_ = false;
    mutable int error_ = 0;
    Display display_;
    bool true_colour_model_ = true;
    std::vector<std::uint32_t> palette_ = std::vector<std::uint32_t>(256, 0);
};

// The process's kit.
Kit& kit();

}  // namespace platform
