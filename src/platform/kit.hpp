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
//     not loaded (recorded, never reported);
//   - for the interactive programs: the window's title, menu (check marks,
//     enabling), toolbar (buttons that send menu numbers), status bar and a
//     split into a dialog pane and a graphics pane; check boxes, real
//     fields with a format and a range, combo boxes, grids and bitmap
//     fields; hiding controls; the blocking message wait (wait_event) with
//     menu, button, mouse, expose, resize, move, close and field events;
//   - drawing into the graphics pane or a bitmap field through one software
//     raster (platform/raster.hpp): drawing area and units, plot area and
//     plot units, colours, line styles, lines, rectangles, markers, texts,
//     exclusive-or mode; the view saved as PNG or BMP, printed, or named
//     through the file-save selector.
//
// The backend decides how all of this reaches the user:
//   terminal   (platform/backends.hpp) status line and questions on the tty;
//   unattended never blocks, boxes to stderr and the log, defaults taken;
//   scripted   tests: queued answers and events, transcript of everything,
//              and (headless) an event script and the window's picture;
//   window     (platform/window/) a real window on the display.
//
// Drawing (interactive programs):
//   k.draw_select_pane(); k.draw_area(0.01f, 0.01f, 0.99f, 0.99f);
//   k.draw_units(0, 0, 100, 50); k.draw_colour(0xFFFFFF); k.draw_clear();
//   k.draw_colour(0xFF0000); k.draw_line(0, 0, 100, 50);
//   for (;;) { platform::Event e = k.wait_event(); ... }
//
// Usage (frame code):
//   auto& k = platform::kit();
//   k.dialog_load(10107); k.dialog_select(10107);
//   k.dialog_show(-1, -1, 0, platform::ShowType::Modeless);
//   k.put_string(1001, "Process Level"); k.put_range(1004, 1, n);
//   k.put_progress(1004, i);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/raster.hpp"

namespace platform {

enum class ShowType { Modal = 1, Modeless = 2, SemiModeless = 3 };

enum class ControlKind {
    Text,
    Edit,
    PushButton,
    DefaultButton,
    ProgressBar,
    List,
    Radio,
    GroupBox,
    CheckBox,
    RealField,  // an edit field holding a real, shown with a format
    Combo,
    Grid,
    Bitmap  // a field the program draws into
};
enum class Align { Left, Centre, Right };

// A grid cell: empty (cleared), a text, or a real shown with its format.
struct GridCell {
    enum class Kind { Empty, Text, Real } kind = Kind::Empty;
    std::string text;  // as shown
    float value = 0;
    bool checked = false;  // cells of the check-box column
};

struct Control {
    int id = 0;
    ControlKind kind = ControlKind::Text;
    std::string text;  // label, edit contents or button caption
    int x = 0, y = 0, w = 0, h = 0;
    Align align = Align::Left;
    bool enabled = true;
    bool visible = true;
    bool checked = false;                // radio buttons and check boxes
    int group = 0;                       // radio buttons of one group share it
    int lo = 0, hi = 100, pos = 0;       // progress bar
    std::vector<std::string> items;      // list and combo box
    int selected = 0;                    // list selection, 1-based, 0 none
    // Real field: the value put last, its format text ("(F10.3)") and the
    // range the value read back is held to.
    float value = 0;
    std::string format = "(F10.3)";
    float range_lo = -3.4e38f, range_hi = 3.4e38f;
    // Grid: columns x rows cells (row-major, 1-based access), the column
    // widths in dialog units, the check-box column (1-based, 0 none), the
    // columns the user may not edit (bit c-1 set).
    int columns = 0, rows = 0;
    std::vector<int> widths;
    std::vector<std::string> headings;
    int check_column = 0;
    unsigned read_only = 0;
    std::vector<GridCell> cells;
    GridCell* cell(int column, int row);
    const GridCell* cell(int column, int row) const;
    // Edit fields: at most `limit` characters kept (0: any number); a spin
    // field is an edit field holding an integer held to spin_lo..spin_hi,
    // `number` the value put last.
    int limit = 0;
    bool spin = false;
    int spin_lo = 0, spin_hi = 32767, number = 0;
    // Grid rows: row r is disabled (greyed, not edited) when row_off[r-1]
    // is set; the current cell (0, 0: none).
    std::vector<bool> row_off;
    int current_column = 0, current_row = 0;
    bool row_enabled(int row) const;
};

// A control of a dialog template: its kind, number, text and place.
inline Control make_control(ControlKind kind, int id, std::string text, int x, int y, int w, int h) {
    Control c;
    c.kind = kind;
    c.id = id;
    c.text = std::move(text);
    c.x = x, c.y = y, c.w = w, c.h = h;
    return c;
}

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
    // Texts of the dialog shown in a fixed-pitch font (columns of a text
    // file line up).
    bool fixed_pitch = false;
    // A page of fields to fill in: the terminal lists every control with
    // its number and value; an unattended run leaves it with Cancel
    // rather than with its default button.
    bool page = false;

    Control* control(int id);
    const Control* control(int id) const;
    // Push buttons (default first) in the order of the template.
    std::vector<const Control*> buttons() const;
};

// Window flags: bit 128 creates the window hidden; bit 64 fixes its size;
// bit 8 opens it maximised: over the screen's work area where the backend
// knows one (Backend::screen_area), else at the size asked for.
constexpr int kWinMaximised = 8;
constexpr int kWinFixedSize = 64;
constexpr int kWinHidden = 128;

// Menu of the main window: top-level entries with their items; an item
// with id 0 and no text is a separator.
struct MenuItem {
    int id = 0;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::vector<MenuItem> items;  // of a top-level entry
};

struct Menu {
    int id = 0;
    std::vector<MenuItem> entries;
    MenuItem* item(int id);
    const MenuItem* item(int id) const;
};

// A toolbar button sends its menu number.
struct ToolButton {
    int command = 0;
    std::string label;  // short text shown on the button
};

// Pixel rectangle inside the window's client area.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct MainWindow {
    bool open = false;
    int x = 0, y = 0, w = 0, h = 0;  // position and client size in pixels
    int flags = 0;
    bool hidden = false;
    std::uint32_t colour = 0xFFFFFF;  // last colour the drawing area was filled with
    std::string title;
    Menu menu;  // no entries: no menu bar
    std::vector<ToolButton> toolbar;
    bool status_bar = false;
    std::string status;
    // Split: the dialog shown in the left pane (0: no split) and the pane's
    // width in pixels; the graphics pane takes the rest.
    int pane_dialog = 0;
    int pane_width = 0;
};

// Where the bars and panes of a window lie, the same for every backend.
struct WindowLayout {
    Rect menu, toolbar, dialog_pane, graphics, status;
};
constexpr int kMenuBarHeight = 24;
constexpr int kToolbarHeight = 28;
constexpr int kStatusBarHeight = 22;
WindowLayout window_layout(const MainWindow& w);
// Dialog units to pixels (both backends lay dialogs out alike).
constexpr int dialog_px_x(int units) { return units * 3 / 2; }
constexpr int dialog_px_y(int units) { return units * 7 / 4; }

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

// What the user did. The numbers are the kit's event codes.
// A change to a field, carried by an Event (outside it: a class nested in
// the one whose member holds it in std::optional is not yet default
// constructible there for clang).
struct FieldEdit {
    std::optional<std::string> text;
    int selected = -1;  // list or combo, 1-based
    int checked = -1;   // check box, radio button or grid cell: 0 or 1
    int column = 0, row = 0;  // grid cell
};

// Keys of KeyDown events (Event::value): the cursor keys, Page Up and
// Down and F1-F12 by these codes; a letter or digit by its upper-case
// character. Event::modifiers holds the keys held with it.
constexpr int kKeyUp = 0x101, kKeyDown = 0x102, kKeyLeft = 0x103, kKeyRight = 0x104;
constexpr int kKeyPageUp = 0x105, kKeyPageDown = 0x106;
constexpr int kKeyF1 = 0x111;  // F1 to F12: kKeyF1 + 0 to 11
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

// A key that sends a menu command (the window's accelerator table).
struct Accelerator {
    int key = 0;
    int modifiers = 0;
    int command = 0;
};

struct Event {
    enum class Type {
        Menu = 1,          // value: the menu number (also toolbar buttons)
        PushButton = 2,    // value: the button
        KeyDown = 3,       // value: the key (kKey...), modifiers
        MouseDown = 4,     // value: mouse button, 1 left, 3 right; x, y
        MouseUp = 5,       // as MouseDown
        MouseMove = 6,     // x, y
        Expose = 7,        // the view must be drawn again
        Resize = 8,        // width, height: the new client size
        CloseRequest = 9,  // the window's close box
        FieldChanged = 10, // value: field left, entered: field entered
        MouseWheel = 11,   // value: +1 turned away from the user, -1 toward
        Move = 12          // left, top: the new position
    } type = Type::PushButton;
    Event() = default;
    Event(Type t, int d, int v) : type(t), dialog(d), value(v) {}
    int dialog = 0;  // dialog the event belongs to
    int value = 0;   // button, menu number, mouse button or field left
    int entered = 0;
    // Mouse position: pixels of the graphics pane from the backend; the kit
    // turns them into the drawing units of the pane.
    float x = 0, y = 0;
    int left = 0, top = 0, width = 0, height = 0;
    int modifiers = 0;  // KeyDown: kShift, kCtrl, kAlt
    // What the user changed in field `value` (applied by the kit to its
    // record before the event is delivered).
    using Edit = FieldEdit;
    std::optional<Edit> edit;
};

// Kit error codes (last_error).
constexpr int kErrNoDialog = 1;      // operation on a dialog that is not loaded / no current dialog
constexpr int kErrNoResource = 2;    // dialog number not in the resource set
constexpr int kErrNoControl = 3;     // control not in the current dialog

class Kit;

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
    // True when wait_event would give an event without waiting.
    virtual bool event_pending() { return false; }
    // The screen's work area, where there is a screen.
    virtual std::optional<Rect> screen_area() { return std::nullopt; }
    virtual void beep() {}
    virtual void process_messages() {}
    virtual void window_filled(const MainWindow&) {}
    // A line for the user outside any dialog (log lines when no log file
    // is named).
    virtual void note(std::string_view line) = 0;
    // Shows a help page: a viewer when there is a display, else its path as
    // a note.
    virtual void show_help(const std::string& path);
    // The window's title, menu, toolbar, status bar, size or split changed.
    virtual void window_changed(const MainWindow&) {}
    // The picture of the graphics pane (dialog 0) or of a bitmap field
    // changed; `image` stays valid while the kit holds it.
    virtual void view_changed(const Raster& /*image*/, int /*dialog*/, int /*control*/) {}
    // The next event, waiting for it. A backend with nobody to ask returns
    // a close request.
    virtual Event wait_event(const Kit&) { return Event{Event::Type::CloseRequest, 0, 0}; }
    // File-save selector; nullopt when the user cancels (and where nobody
    // can be asked). `filter` is "Name|*.EXT|Name|*.EXT|".
    virtual std::optional<std::string> choose_save_file(const std::string& /*filter*/, const std::string& /*title*/,
                                                        const std::string& /*suggested*/) {
        return std::nullopt;
    }
    // File-open selector, asking before it accepts a name that does not
    // exist; nullopt when the user cancels (and where nobody can be asked).
    // `start` is the name the selector starts from.
    virtual std::optional<std::string> choose_open_file(const std::string& /*filter*/, const std::string& /*title*/,
                                                        const std::string& /*start*/) {
        return std::nullopt;
    }
    // The picture of the whole window as the user sees it; the headless
    // backend draws it from the kit's records (platform/window_image.hpp).
    virtual std::optional<Raster> window_picture(const Kit& k);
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

// Drawing state of one target (the graphics pane or a bitmap field).
struct Canvas {
    float ax1 = 0, ay1 = 0, ax2 = 1, ay2 = 1;  // drawing area, fractions of the target
    float ux1 = 0, uy1 = 0, ux2 = 1, uy2 = 1;  // units at the area's left, bottom, right, top
    std::uint32_t colour = 0;
    LineStyle style = LineStyle::Solid;
    int thickness = 0;  // tenths of a pixel; below 10 one pixel
    bool xor_mode = false;
    float text_width = 0.01f, text_height = 0.03f;  // fractions of the area
    float text_degrees = 0;
    Align justify = Align::Left;
    int marker_size = 7;  // pixels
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
    // Unloads every dialog, closes the window and forgets the program's own
    // dialogs (start of a run); the backend stays.
    void reset();
    // A program's own resource set: dialog templates it registers at its
    // start (after reset), which dialog_load finds before the shared set of
    // platform/resources.hpp; a number both sets hold is the program's.
    //   k.use_program_dialogs({my_screen_101()});  k.dialog_load(101);
    void use_program_dialogs(std::vector<Dialog> templates);

    // Main window.
    void window_open(int x, int y, int w, int h, int flags);
    const MainWindow& window() const { return win_; }
    void fill_window(std::uint32_t rgb);
    void process_messages();
    void window_title(std::string_view title);
    // Menu of the resource set (or given), its items' check marks and enabling.
    void window_menu(int id);
    void window_menu(Menu menu);
    void menu_check(int item, bool on);
    bool menu_checked(int item) const;
    void menu_enable(int item, bool on);
    // An item's text replaced, or the item removed; an item the menu does
    // not hold is ignored.
    void menu_text(int item, std::string_view text);
    void menu_delete(int item);
    // Keys that send menu commands, whether or not the menu still holds
    // the item. Before they are looked up, Shift+Up and Shift+Down become
    // Page Up and Page Down; other cursor keys held with Shift, Ctrl or
    // Alt are not delivered.
    void window_accelerators(std::vector<Accelerator> keys) { accelerators_ = std::move(keys); }
    void window_toolbar(std::vector<ToolButton> buttons);
    void window_status_bar(bool on);
    void status_text(std::string_view text);
    // New position and client size; the graphics pane is cleared to white.
    void window_resize(int x, int y, int w, int h);
    // Splits the window: dialog `id` (loaded) in a left pane `width` pixels
    // wide, shown there modeless, the graphics pane beside it. 0 ends the split.
    void window_split(int id, int width);

    // Dialogs.
    void dialog_load(int id);
    void dialog_select(int id);
    int current_dialog() const { return current_; }
    bool dialog_loaded(int id) const { return loaded_.count(id) != 0; }
    const Dialog* dialog(int id) const;
    // Loaded dialogs on the screen, by number.
    std::vector<int> shown_dialogs() const;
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
    void show_control(int control, bool on);
    // Check boxes use put_checked / get_checked; combo boxes put_list and
    // get_list_selection.
    // Real field: the value shown with the format text (blank: rfmt's
    // "(F10.3)"); reading decodes the field's text, holds it to the range,
    // and gives the last value put when the text is not a number.
    void put_real(int control, float value, std::string_view format = {});
    float get_real(int control) const;
    void put_real_range(int control, float lo, float hi);
    // Grids: size, cells (column, row from 1), cleared cells, check boxes.
    void put_grid_size(int control, int columns, int rows);
    void put_cell(int control, int column, int row, std::string_view text);
    void put_cell_real(int control, int column, int row, float value, std::string_view format);
    void clear_cell(int control, int column, int row);
    void put_cell_checked(int control, int column, int row, bool on);
    std::string get_cell(int control, int column, int row) const;
    bool get_cell_checked(int control, int column, int row) const;
    // Spin field: reading gives the field's integer held to its range, or
    // the last value put when the text is not a number.
    void put_int(int control, int value);
    int get_int(int control) const;
    // Grid rows enabled or disabled, and the grid's current cell.
    void enable_grid_row(int control, int row, bool on);
    bool grid_row_enabled(int control, int row) const;
    void put_grid_current(int control, int column, int row);
    // The control that has the input focus in the current dialog.
    void put_focus(int control);
    int focus() const;
    // Button pressed to leave the last modal dialog or message box.
    int exit_button() const { return exit_button_; }

    // Message box; returns the pressed button (also the exit button).
    int message_box(Buttons buttons, Icon icon, int default_button, std::string_view message,
                    std::string_view title);
    void beep_switch(bool on) { beep_on_ = on; }
    void beep();

    // The pending event, without waiting.
    std::optional<Event> peek_event();
    // The next event, waiting for it; nested loops (a picker inside a
    // screen's loop) simply wait again. Field changes, mouse releases and
    // mouse moves are delivered only once asked for.
    Event wait_event();
    void deliver(Event::Type type, bool on);
    // True when wait_event has an event to give without waiting (taken from
    // the backend now and kept for it): a program that draws once the
    // queue is empty asks this before it waits.
    bool event_pending();

    // Drawing: the target (graphics pane, or a bitmap field of the current
    // dialog) and its state; coordinates in the current units.
    void draw_select_pane();
    void draw_select_field(int control);
    void draw_area(float x1, float y1, float x2, float y2);
    void draw_units(float x1, float y1, float x2, float y2);
    // Plot area (fractions of the drawing area) and plot units on it: the
    // drawing units become the plot units extended over the whole area.
    void plot_area(float x1, float y1, float x2, float y2);
    void plot_units(float x1, float y1, float x2, float y2);
    // A point in current units as fractions of the drawing area, and back.
    void units_to_area(float x, float y, float& fx, float& fy) const;
    // A point in current units as whole pixels of the drawing area, rounded
    // down, rows counted from its bottom.
    void units_to_pixels(float x, float y, int& px, int& py) const;
    void area_to_units(float fx, float fy, float& x, float& y) const;
    void draw_clear();  // the drawing area filled with the current colour
    void draw_colour(std::uint32_t rgb);
    // Palette colour: the entry's RGB in the palette colour model, the
    // value itself as 0xBBGGRR-ordered red + 256 green + 65536 blue otherwise.
    void draw_colour_n(int value);
    void line_style(LineStyle style, int thickness);
    void draw_xor(bool on);
    void draw_line(float x1, float y1, float x2, float y2);
    void draw_polyline(const std::vector<float>& xs, const std::vector<float>& ys);
    void draw_rect(float x1, float y1, float x2, float y2, bool filled);
    void draw_marker(float x, float y, Marker kind);
    void marker_size(int pixels);
    // Character width and height as fractions of the drawing area.
    void text_size(float width, float height);
    void text_direction(float degrees);
    void text_justify(Align a);
    void draw_text(float x, float y, std::string_view text);
    const Canvas& canvas() const { return canvas_; }
    // Pictures: the graphics pane and the bitmap fields.
    const Raster& pane() const { return pane_; }
    const Raster* field_image(int dialog, int control) const;
    // The view saved: BMP for a name ending in ".BMP" (any case), else PNG.
    bool save_view(const std::string& path, std::string& error) const;
    // The file selectors. `filter` is the suite's "desc|pattern|...|" text
    // ("QX Data File (*.DAT)|*.dat|All Files|*.*|"). The result is the name
    // the user confirmed, nullopt when nothing was chosen (cancelled, or an
    // unattended run). Saving asks before an existing file is replaced,
    // opening before a name that does not exist is accepted. The window
    // backend shows the system's chooser, the terminal and line backends
    // a path prompt with the question, ScriptedBackend takes its queued
    // answers (answer_save / answer_open, script steps saveas / openas).
    std::optional<std::string> choose_save_file(const std::string& filter, const std::string& title,
                                                const std::string& suggested);
    std::optional<std::string> choose_open_file(const std::string& filter, const std::string& title,
                                                const std::string& start);
    // Prints the view through the system's print command (lp, else lpr),
    // from an argument vector; without one, a message box says so. True
    // when the command took the picture.
    bool print_view();
    // The picture of the whole window saved as PNG (screenshots for tests
    // and for looking at).
    bool save_window(const std::string& path, std::string& error);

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
    void check(Dialog& d, Control& c, bool on);
    GridCell* grid_cell(int control, int column, int row);
    const GridCell* grid_cell(int control, int column, int row) const;
    void apply(Event& e);
    Raster* target();
    PixelPoint to_pixel(float x, float y) const;
    void drawn();
    void pane_resized();
    void window_changed();

    std::unique_ptr<Backend> backend_;
    bool explicit_backend_ = false;
    MainWindow win_;
    std::map<int, Dialog> loaded_;
    std::map<int, Dialog> program_dialogs_;
    int current_ = 0;
    int exit_button_ = 0;
    bool beep_on_ = false;
    mutable int error_ = 0;
    Display display_;
    bool true_colour_model_ = true;
    std::vector<std::uint32_t> palette_ = std::vector<std::uint32_t>(256, 0);
    unsigned delivered_ = 0;  // bits of the event codes asked for
    std::vector<Accelerator> accelerators_;
    bool translate_key(Event& e) const;
    bool wanted(const Event& e) const;
    std::optional<Event> ahead_;  // taken by event_pending, not yet given
    Raster pane_;
    std::map<std::pair<int, int>, Raster> fields_;  // (dialog, control)
    int target_dialog_ = 0, target_control_ = 0;    // 0, 0: the pane
    Canvas canvas_;                                 // of the selected target
    std::array<float, 4> plot_area_{0, 0, 1, 1};
    std::map<std::pair<int, int>, Canvas> canvases_;  // the others
};

// The process's kit.
Kit& kit();

// A real as a field shows it: the format text applied (blank: "(F10.3)"),
// leading blanks removed; asterisks when the format cannot hold it, an E
// form when the format text is not one.
std::string real_text(float value, std::string_view format);

}  // namespace platform
