/*
 * Holds the state of one main window, its loaded dialogs and its drawing surfaces, and passes
 * changes on to a Backend that shows them. Dialog calls act on the current dialog: ctl finds the
 * control, the call edits it, and changed tells the backend if the dialog is on screen; a failed
 * lookup leaves a code in error_. Events travel the other way: apply writes their effect into the
 * same state before translate_key and wanted decide whether the caller sees them. Drawing calls
 * map units through canvas_ to pixels of the raster that target picks, the pane or a bitmap field,
 * and end in drawn.
 */
#include "platform/kit.hpp"

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "fortio/format.hpp"
#include "fortio/text.hpp"

#include "platform/backends.hpp"
#include "platform/cmdline.hpp"
#include "platform/fileops.hpp"
#include "platform/image_files.hpp"
#include "platform/process.hpp"
#include "platform/resources.hpp"
#include "platform/window_image.hpp"

namespace platform {

// If two controls share an id, the first one is found. The pointer leads into controls, so it must
// not be kept across a change to that container.
Control* Dialog::control(int cid) {
    for (auto& c : controls)
        if (c.id == cid) return &c;
    return nullptr;
}

const Control* Dialog::control(int cid) const {
    for (const auto& c : controls)
        if (c.id == cid) return &c;
    return nullptr;
}

std::vector<const Control*> Dialog::buttons() const {
    std::vector<const Control*> out;
    for (const auto& c : controls)
        if (c.kind == ControlKind::DefaultButton || c.kind == ControlKind::PushButton) out.push_back(&c);
    return out;
}

// Columns and rows count from 1 and cells are stored row by row: with 4 columns, column 2 of row 3
// is index (3 - 1) * 4 + 1 = 9. Outside the grid the result is null.
GridCell* Control::cell(int column, int row) {
    if (column < 1 || row < 1 || column > columns || row > rows) return nullptr;
    return &cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
}

// Dropping const holds only as long as the other overload does nothing but look up.
const GridCell* Control::cell(int column, int row) const { return const_cast<Control*>(this)->cell(column, row); }

// row_off may be shorter than the grid, as it grows only when a row is disabled; a row beyond its
// end counts as enabled.
bool Control::row_enabled(int row) const {
    return row < 1 || row > static_cast<int>(row_off.size()) || !row_off[static_cast<std::size_t>(row - 1)];
}

// An id of 0 stands for no id and finds nothing. Each entry is tested before the items below it,
// and the first match wins.
MenuItem* Menu::item(int id) {
    for (auto& e : entries) {
        if (e.id == id && id != 0) return &e;
        for (auto& i : e.items)
            if (i.id == id && id != 0) return &i;
    }
    return nullptr;
}

const MenuItem* Menu::item(int id) const { return const_cast<Menu*>(this)->item(id); }

// Cuts strips off the window in a fixed order: menu and toolbar from the top, status bar from the
// bottom, dialog pane from the left of what remains. The graphics area gets the rest, and a part
// that is absent keeps its default rectangle.
WindowLayout window_layout(const MainWindow& w) {
    WindowLayout l;
    int y = 0;
    if (!w.menu.entries.empty()) {
        l.menu = {0, y, w.w, kMenuBarHeight};
        y += kMenuBarHeight;
    }
    if (!w.toolbar.empty()) {
        l.toolbar = {0, y, w.w, kToolbarHeight};
        y += kToolbarHeight;
    }
    int bottom = w.h;
    if (w.status_bar) {
        bottom -= kStatusBarHeight;
        l.status = {0, bottom, w.w, kStatusBarHeight};
    }
    // In a window lower than its bars this gives a height of 0 instead of a negative one.
    const int h = std::max(0, bottom - y);
    int left = 0;
    if (w.pane_dialog != 0) {
        // A pane width of 1000 in a window 800 wide becomes 800, which leaves the graphics area a
        // width of 0.
        left = std::clamp(w.pane_width, 0, w.w);
        l.dialog_pane = {0, y, left, h};
    }
    l.graphics = {left, y, std::max(0, w.w - left), h};
    return l;
}

std::optional<Raster> Backend::window_picture(const Kit& k) { return window_image(k); }

void Backend::show_help(const std::string& path) {
    if (!file_exists(path)) {
        note("Help page not found: " + path);
        return;
    }
    if (!open_viewer(path)) note("Help page: " + path);
}

// The one shared instance is built on the first call.
Kit& kit() {
    static Kit k;
    return k;
}

// Passing null clears the flag too, and backend() then makes an unattended backend at the next
// use.
void Kit::set_backend(std::unique_ptr<Backend> b) {
    backend_ = std::move(b);
    explicit_backend_ = backend_ != nullptr;
}

// Differs from set_backend only in leaving explicit_backend_ false, so the two ways of installing
// a backend can be told apart.
void Kit::choose_backend(std::unique_ptr<Backend> b) {
    backend_ = std::move(b);
    explicit_backend_ = false;
}

Backend& Kit::backend() {
    if (!backend_) backend_ = make_unattended_backend();
    return *backend_;
}

// Clears window, dialog, event and canvas state without telling the backend. The backend itself,
// the palette and the plot area are kept.
void Kit::reset() {
    loaded_.clear();
    current_ = 0;
    exit_button_ = 0;
    beep_on_ = false;
    error_ = 0;
    win_ = MainWindow{};
    delivered_ = 0;
    accelerators_.clear();
    ahead_.reset();
    pane_ = Raster();
    fields_.clear();
    canvases_.clear();
    canvas_ = Canvas{};
    target_dialog_ = target_control_ = 0;
    program_dialogs_.clear();
}

// A template with an id that is already registered replaces the earlier one. dialog_load looks
// here before it turns to the resources.
void Kit::use_program_dialogs(std::vector<Dialog> templates) {
    for (Dialog& d : templates) {
        const int id = d.id;
        program_dialogs_[id] = std::move(d);
    }
}

void Kit::window_open(int x, int y, int w, int h, int flags) {
    win_.open = true;
    win_.x = x;
    win_.y = y;
    win_.w = w;
    win_.h = h;
    win_.flags = flags;
    win_.hidden = (flags & kWinHidden) != 0;
    // Without a known screen area the requested position and size stand.
    if (flags & kWinMaximised)
        if (const std::optional<Rect> a = backend().screen_area()) {
            win_.x = a->x, win_.y = a->y, win_.w = a->w, win_.h = a->h;
        }
    // The pane takes its new size before the backend hears of the window.
    pane_resized();
    backend().window_opened(win_);
}

// The comparison matters because window_changed comes through here for titles and status texts as
// well; the pane is touched only when the graphics area has a new size.
void Kit::pane_resized() {
    const Rect g = window_layout(win_).graphics;
    if (g.w != pane_.width() || g.h != pane_.height()) pane_.resize(g.w, g.h, 0xFFFFFF);
}

void Kit::window_changed() {
    pane_resized();
    backend().window_changed(win_);
}

void Kit::window_title(std::string_view title) {
    win_.title = std::string(title);
    window_changed();
}

// If the resource is not found, the present menu stays and error_ is set.
void Kit::window_menu(int id) {
    auto m = resource_menu(id);
    if (!m) {
        error_ = kErrNoResource;
        return;
    }
    window_menu(std::move(*m));
}

void Kit::window_menu(Menu menu) {
    win_.menu = std::move(menu);
    window_changed();
}

// An unknown item is ignored and error_ stays as it was, unlike a missing control in ctl.
void Kit::menu_check(int item, bool on) {
    if (MenuItem* i = win_.menu.item(item)) {
        i->checked = on;
        window_changed();
    }
}

bool Kit::menu_checked(int item) const {
    const MenuItem* i = win_.menu.item(item);
    return i && i->checked;
}

void Kit::menu_enable(int item, bool on) {
    if (MenuItem* i = win_.menu.item(item)) {
        i->enabled = on;
        window_changed();
    }
}

void Kit::menu_text(int item, std::string_view text) {
    if (MenuItem* i = win_.menu.item(item)) {
        i->text = std::string(text);
        window_changed();
    }
}

void Kit::menu_delete(int item) {
    // Menu::item treats 0 as no id, so deleting by 0 could hit whichever item comes first without
    // one.
    if (item == 0) return;
    for (auto& e : win_.menu.entries) {
        for (auto it = e.items.begin(); it != e.items.end(); ++it)
            if (it->id == item) {
                e.items.erase(it);
                window_changed();
                // Returning at once is needed, as the erase has invalidated the iterator. Only
                // items below an entry are searched, not the entries themselves.
                return;
            }
    }
}

void Kit::window_toolbar(std::vector<ToolButton> buttons) {
    win_.toolbar = std::move(buttons);
    window_changed();
}

void Kit::window_status_bar(bool on) {
    win_.status_bar = on;
    window_changed();
}

void Kit::status_text(std::string_view text) {
    win_.status = std::string(text);
    window_changed();
}

void Kit::window_resize(int x, int y, int w, int h) {
    win_.x = x;
    win_.y = y;
    win_.w = std::max(0, w);
    win_.h = std::max(0, h);
    window_changed();
}

// Places a loaded dialog in the left part of the window, or ends the split when id is 0.
void Kit::window_split(int id, int width) {
    if (id != 0) {
        auto it = loaded_.find(id);
        if (it == loaded_.end()) {
            error_ = kErrNoDialog;
            return;
        }
        Dialog& d = it->second;
        // A dialog that is already on screen is taken down first, as its type and position are
        // about to change.
        if (d.shown) backend().dialog_hidden(d);
        d.type = ShowType::Modeless;
        d.x = 0;
        d.y = 0;
        d.shown = true;
        win_.pane_dialog = id;
        win_.pane_width = width;
        // The window goes first, so that the layout already has the dialog pane when the dialog is
        // shown.
        window_changed();
        backend().dialog_shown(d);
        return;
    }
    win_.pane_dialog = 0;
    win_.pane_width = 0;
    window_changed();
}

void Kit::fill_window(std::uint32_t rgb) {
    win_.colour = rgb;
    backend().window_filled(win_);
}

void Kit::process_messages() { backend().process_messages(); }

// current_ is 0 after a reset or an unload, so calls made before the next load or select normally
// end here with kErrNoDialog. The pointer leads into loaded_ and ends with the dialog's entry.
Dialog* Kit::cur() {
    auto it = loaded_.find(current_);
    if (it == loaded_.end()) {
        error_ = kErrNoDialog;
        return nullptr;
    }
    return &it->second;
}

Control* Kit::ctl(int control) {
    Dialog* d = cur();
    // Returning here keeps the kErrNoDialog that cur has set from being replaced by kErrNoControl.
    if (!d) return nullptr;
    Control* c = d->control(control);
    if (!c) error_ = kErrNoControl;
    return c;
}

// Repeats the lookup of cur, which is not const, and sets the same error codes.
const Control* Kit::ctl(int control) const {
    auto it = loaded_.find(current_);
    if (it == loaded_.end()) {
        error_ = kErrNoDialog;
        return nullptr;
    }
    const Control* c = it->second.control(control);
    if (!c) error_ = kErrNoControl;
    return c;
}

const Dialog* Kit::dialog(int id) const {
    auto it = loaded_.find(id);
    return it == loaded_.end() ? nullptr : &it->second;
}

std::vector<int> Kit::shown_dialogs() const {
    std::vector<int> out;
    for (const auto& [id, d] : loaded_)
        if (d.shown) out.push_back(id);
    return out;
}

// A dialog can be filled before it is shown without any calls to the backend, which gets the whole
// dialog in dialog_shown.
void Kit::changed(int control) {
    Dialog* d = cur();
    if (d && d->shown) backend().dialog_changed(*d, control);
}

void Kit::dialog_load(int id) {
    const auto own = program_dialogs_.find(id);
    // The registered template is copied, so edits to the loaded dialog do not reach later loads.
    // Program templates take precedence over resources with the same id.
    auto t = own != program_dialogs_.end() ? std::optional<Dialog>(own->second) : resource_dialog(id);
    if (!t) {
        error_ = kErrNoResource;
        return;
    }
    auto it = loaded_.find(id);
    if (it != loaded_.end() && it->second.shown) backend().dialog_hidden(it->second);
    // Must come before the canvases are erased: draw_select_pane stores the current canvas under
    // this dialog's key and would otherwise put an entry back.
    if (target_dialog_ == id) draw_select_pane();
    std::erase_if(fields_, [id](const auto& f) { return f.first.first == id; });
    std::erase_if(canvases_, [id](const auto& f) { return f.first.first == id; });
    // Loading an id again replaces the dialog with a fresh copy, so earlier texts and choices are
    // gone.
    loaded_[id] = std::move(*t);
    current_ = id;
}

void Kit::dialog_select(int id) {
    if (!loaded_.count(id)) {
        error_ = kErrNoDialog;
        return;
    }
    current_ = id;
}

void Kit::dialog_title(std::string_view caption) {
    Dialog* d = cur();
    if (!d) return;
    d->caption = std::string(caption);
    // The 0 stands in the place of a control id, as the caption belongs to none.
    if (d->shown) backend().dialog_changed(*d, 0);
}

// Acts in two ways: a modal dialog holds the caller inside run_modal until a button ends it, and
// the button goes to exit_button_; other types return as soon as the backend has been told.
void Kit::dialog_show(int x, int y, int focus, ShowType type) {
    Dialog* d = cur();
    if (!d) return;
    d->x = x;
    d->y = y;
    d->focus = focus;
    d->type = type;
    if (type == ShowType::Modal) {
        if (d->shown) backend().dialog_hidden(*d);
        d->shown = true;
        // The id is kept and the dialog looked up again afterwards, because d would dangle if the
        // dialog were unloaded while run_modal was running.
        int id = d->id;
        int b = backend().run_modal(*d);
        exit_button_ = b;
        // The modal dialog is gone from the screen once a button closed it.
        auto it = loaded_.find(id);
        if (it != loaded_.end()) it->second.shown = false;
        return;
    }
    d->shown = true;
    backend().dialog_shown(*d);
}

// The dialog stays loaded and current, so its controls can still be read and it can be shown
// again.
void Kit::dialog_hide() {
    Dialog* d = cur();
    if (!d) return;
    if (d->shown) {
        d->shown = false;
        backend().dialog_hidden(*d);
    }
}

// The backend is told while the dialog still exists; only then are its rasters, canvases and the
// entry itself removed.
void Kit::dialog_unload() {
    Dialog* d = cur();
    if (!d) return;
    if (d->shown) backend().dialog_hidden(*d);
    const int id = current_;
    if (win_.pane_dialog == id) {  // the split ends with its dialog
        win_.pane_dialog = 0;
        win_.pane_width = 0;
        window_changed();
    }
    // As in dialog_load, the pane is selected before the erase so that no canvas is stored again
    // for this dialog.
    if (target_dialog_ == id) draw_select_pane();
    std::erase_if(fields_, [id](const auto& f) { return f.first.first == id; });
    std::erase_if(canvases_, [id](const auto& f) { return f.first.first == id; });
    loaded_.erase(id);
    current_ = 0;
}

void Kit::put_string(int control, std::string_view text) {
    if (Control* c = ctl(control)) {
        // A limit of 0 means no limit; with a limit of 8, "ABCDEFGHIJ" is stored as "ABCDEFGH".
        // The limit counts bytes.
        c->text = std::string(c->limit > 0 ? text.substr(0, static_cast<std::size_t>(c->limit)) : text);
        changed(control);
    }
}

std::string Kit::get_string(int control) const {
    const Control* c = ctl(control);
    return c ? c->text : std::string();
}

void Kit::put_range(int control, int lo, int hi) {
    if (Control* c = ctl(control)) {
        c->lo = lo;
        c->hi = hi;
        // The position is pulled into the new range: 80 becomes 50 when the range is set to 0..50.
        if (c->pos < lo) c->pos = lo;
        if (c->pos > hi) c->pos = hi;
        changed(control);
    }
}

void Kit::put_progress(int control, int pos) {
    if (Control* c = ctl(control)) {
        c->pos = pos < c->lo ? c->lo : (pos > c->hi ? c->hi : pos);
        changed(control);
    }
}

// Checking a radio button first clears its whole group, so it ends as the only one set. Unchecking
// clears just that button and can leave the group with none.
void Kit::check(Dialog& d, Control& c, bool on) {
    if (on && c.kind == ControlKind::Radio) {
        // Radio buttons with the same group number form one group.
        for (auto& o : d.controls)
            if (o.kind == ControlKind::Radio && o.group == c.group) o.checked = false;
    }
    c.checked = on;
}

void Kit::put_checked(int control, bool on) {
    Control* c = ctl(control);
    if (!c) return;
    // cur() cannot be null here, as ctl has just found a control in that dialog.
    check(*cur(), *c, on);
    changed(control);
}

bool Kit::get_checked(int control) const {
    const Control* c = ctl(control);
    return c && c->checked;
}

void Kit::put_list(int control, std::vector<std::string> items, int selected) {
    if (Control* c = ctl(control)) {
        c->items = std::move(items);
        c->selected = selected;
        changed(control);
    }
}

int Kit::get_list_selection(int control) const {
    const Control* c = ctl(control);
    return c ? c->selected : 0;
}

void Kit::enable(int control, bool on) {
    if (Control* c = ctl(control)) {
        c->enabled = on;
        changed(control);
    }
}

void Kit::show_control(int control, bool on) {
    if (Control* c = ctl(control)) {
        c->visible = on;
        changed(control);
    }
}

// Gives the value in a Fortran format without leading blanks: 2.5 in F10.3 is "     2.500" and
// comes back as "2.500". A blank format means F10.3, and one that fortio rejects falls back to
// exponent form.
std::string real_text(float value, std::string_view format) {
    std::string f(fortio::rtrim(format));
    if (f.empty()) f = "(F10.3)";
    std::string t;
    try {
        t = fortio::Format(f).line({value});
    } catch (const fortio::FormatError&) {
        t = fortio::fmt_e(value, 15, 6);
    }
    std::size_t a = t.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a);
}

void Kit::put_real(int control, float value, std::string_view format) {
    Control* c = ctl(control);
    if (!c) return;
    c->value = value;
    // A format given once stays with the control; later calls with a blank one go on using it.
    if (!fortio::rtrim(format).empty()) c->format = std::string(fortio::rtrim(format));
    c->text = real_text(value, c->format);
    changed(control);
}

// The text comes before the stored value because apply changes only the text when the user types.
// Blanks are dropped wherever they stand, so "1 000" reads as 1000. Empty or unreadable text gives
// the stored value, and the result is held to the control's range.
float Kit::get_real(int control) const {
    const Control* c = ctl(control);
    if (!c) return 0;
    std::string t;
    for (char ch : c->text)
        if (ch != ' ') t.push_back(ch);
    float v = c->value;
    // v is set again so that the result does not depend on what a failed decode left in it.
    if (!t.empty() && !fortio::decode_real(t, 0, nullptr, &v)) v = c->value;
    return std::clamp(v, c->range_lo, c->range_hi);
}

void Kit::put_real_range(int control, float lo, float hi) {
    if (Control* c = ctl(control)) {
        // The bounds are put in order because std::clamp in get_real needs the lower one first.
        // The text is left alone; the range takes effect when the value is read.
        c->range_lo = std::min(lo, hi);
        c->range_hi = std::max(lo, hi);
    }
}

void Kit::put_grid_size(int control, int columns, int rows) {
    Control* c = ctl(control);
    if (!c) return;
    columns = std::max(0, columns);
    rows = std::max(0, rows);
    std::vector<GridCell> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    // Copies the part that the old and new grids share. c->cell works with the old column count,
    // so c->columns may change only after this loop: going from 3 to 4 columns moves column 2 of
    // row 2 from index 4 to 5.
    for (int r = 1; r <= std::min(rows, c->rows); ++r)
        for (int col = 1; col <= std::min(columns, c->columns); ++col)
            cells[static_cast<std::size_t>((r - 1) * columns + (col - 1))] = *c->cell(col, r);
    c->cells = std::move(cells);
    c->columns = columns;
    c->rows = rows;
    // Cut to the new height, so that rows added again later start out enabled.
    if (c->row_off.size() > static_cast<std::size_t>(rows)) c->row_off.resize(static_cast<std::size_t>(rows));
    changed(control);
}

void Kit::enable_grid_row(int control, int row, bool on) {
    Control* c = ctl(control);
    if (!c) return;
    if (row < 1 || row > c->rows) {
        error_ = kErrNoControl;
        return;
    }
    if (c->row_off.size() < static_cast<std::size_t>(row)) {
        // A row beyond the end of row_off is enabled already. Disabling row 5 of a grid with an
        // empty list makes five entries, the first four of them still enabled.
        if (on) return;
        c->row_off.resize(static_cast<std::size_t>(row), false);
    }
    c->row_off[static_cast<std::size_t>(row - 1)] = !on;
    changed(control);
}

bool Kit::grid_row_enabled(int control, int row) const {
    const Control* c = ctl(control);
    return c && c->row_enabled(row);
}

void Kit::put_grid_current(int control, int column, int row) {
    if (Control* c = ctl(control)) {
        c->current_column = column;
        c->current_row = row;
        changed(control);
    }
}

void Kit::put_int(int control, int value) {
    Control* c = ctl(control);
    if (!c) return;
    c->number = value;
    c->text = std::to_string(value);
    changed(control);
}

// Reads the text when it is a plain whole number and falls back to the stored number otherwise, as
// for "1.5", "12a" or blanks inside the digits. The result is held to the spin range, or to 32
// bits when the control has none: with a spin range of 1..10, "25" gives 10.
int Kit::get_int(int control) const {
    const Control* c = ctl(control);
    if (!c) return 0;
    long long v = c->number;
    std::size_t a = c->text.find_first_not_of(' ');
    std::size_t b = c->text.find_last_not_of(' ');
    if (a != std::string::npos) {
        const std::string t = c->text.substr(a, b - a + 1);
        std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
        // At most ten digits are accepted, which keeps std::stoll from overflowing: "9999999999"
        // is read and then cut to 2147483647, while eleven digits give the stored number.
        if (i < t.size() && t.size() - i <= 10 && t.find_first_not_of("0123456789", i) == std::string::npos)
            v = std::stoll(t);
    }
    if (!c->spin) return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    return static_cast<int>(std::clamp<long long>(v, c->spin_lo, c->spin_hi));
}

GridCell* Kit::grid_cell(int control, int column, int row) {
    Control* c = ctl(control);
    GridCell* g = c ? c->cell(column, row) : nullptr;
    // If the control itself is missing, ctl has already set the code.
    if (c && !g) error_ = kErrNoControl;  // a cell outside the grid
    return g;
}

const GridCell* Kit::grid_cell(int control, int column, int row) const {
    const Control* c = ctl(control);
    const GridCell* g = c ? c->cell(column, row) : nullptr;
    if (c && !g) error_ = kErrNoControl;
    return g;
}

void Kit::put_cell(int control, int column, int row, std::string_view text) {
    if (GridCell* g = grid_cell(control, column, row)) {
        g->kind = GridCell::Kind::Text;
        g->text = std::string(text);
        changed(control);
    }
}

// The format is used for the text alone and not kept with the cell, unlike in put_real.
void Kit::put_cell_real(int control, int column, int row, float value, std::string_view format) {
    if (GridCell* g = grid_cell(control, column, row)) {
        g->kind = GridCell::Kind::Real;
        g->value = value;
        g->text = real_text(value, format);
        changed(control);
    }
}

// Puts the whole cell back to its defaults, so kind, value and check mark go together with the
// text.
void Kit::clear_cell(int control, int column, int row) {
    if (GridCell* g = grid_cell(control, column, row)) {
        *g = GridCell{};
        changed(control);
    }
}

void Kit::put_cell_checked(int control, int column, int row, bool on) {
    if (GridCell* g = grid_cell(control, column, row)) {
        g->checked = on;
        changed(control);
    }
}

std::string Kit::get_cell(int control, int column, int row) const {
    const GridCell* g = grid_cell(control, column, row);
    return g ? g->text : std::string();
}

bool Kit::get_cell_checked(int control, int column, int row) const {
    const GridCell* g = grid_cell(control, column, row);
    return g && g->checked;
}

// Checks the control before storing it, so a wrong id leaves the focus where it was.
void Kit::put_focus(int control) {
    Dialog* d = cur();
    if (!d) return;
    if (!d->control(control)) {
        error_ = kErrNoControl;
        return;
    }
    d->focus = control;
    changed(control);
}

int Kit::focus() const {
    auto it = loaded_.find(current_);
    return it == loaded_.end() ? 0 : it->second.focus;
}

int Kit::message_box(Buttons buttons, Icon icon, int default_button, std::string_view message,
                     std::string_view title) {
    MessageBox box{buttons, icon, default_button, std::string(message), std::string(title)};
    // exit_button_ is shared with modal dialogs, so a message box replaces the button that ended
    // the last one.
    exit_button_ = backend().message_box(box);
    return exit_button_;
}

void Kit::beep() {
    if (beep_on_) backend().beep();
}

int Kit::graphics_info(int code) const {
    if (code == 30) return display_.colours;
    if (code == 42) return display_.true_colour ? 1 : 0;
    return 0;
}

void Kit::define_palette(int entry, int red, int green, int blue) {
    if (entry < 0 || entry >= static_cast<int>(palette_.size())) return;
    // Each part is cut to 0..255 and packed with red highest: (300, 128, -5) becomes 0xFF8000.
    auto lim = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    palette_[static_cast<std::size_t>(entry)] = (lim(red) << 16) | (lim(green) << 8) | lim(blue);
}

int Kit::os_info(int code) const {
    if (code == 2) return static_cast<int>(arguments().size());
    if (code == 17) {
        struct statvfs vs {};
        if (::statvfs(".", &vs) != 0) return 0;
        // f_bavail counts blocks of f_frsize bytes that ordinary users may fill: 1000000 blocks of
        // 4096 bytes are 4000000 kB. The next line caps the figure at the largest int.
        unsigned long long kb = static_cast<unsigned long long>(vs.f_bavail) * vs.f_frsize / 1024;
        return kb > 2147483647ULL ? 2147483647 : static_cast<int>(kb);
    }
    return 0;
}

// Code 0 is the program's name and 1 upwards its arguments, whose count is os_info(2). Other codes
// give an empty text.
std::string Kit::os_text(int code) const {
    if (code == 0) return program_name();
    const auto& a = arguments();
    if (code >= 1 && code <= static_cast<int>(a.size())) return a[static_cast<std::size_t>(code - 1)];
    return {};
}

// Each event is applied even if translate_key then drops it, and the loop goes on to the next one.
// Unlike wait_event, it does not ask wanted.
std::optional<Event> Kit::peek_event() {
    for (;;) {
        auto e = backend().peek_event();
        if (!e) return e;
        apply(*e);
        if (translate_key(*e)) return e;
    }
}

// Shift+Up and Shift+Down as Page Up and Page Down, other cursor keys with
// a modifier dropped (false), then the accelerator table.
bool Kit::translate_key(Event& e) const {
    if (e.type != Event::Type::KeyDown) return true;
    // Relies on the cursor keys having consecutive codes from kKeyUp to kKeyPageDown.
    const bool cursor = e.value >= kKeyUp && e.value <= kKeyPageDown;
    if (cursor && e.modifiers == kShift && (e.value == kKeyUp || e.value == kKeyDown)) {
        e.value = e.value == kKeyUp ? kKeyPageUp : kKeyPageDown;
        // With the modifier cleared, an accelerator set for plain Page Up or Page Down matches as
        // well.
        e.modifiers = 0;
    } else if (cursor && e.modifiers != 0) {
        return false;
    }
    for (const Accelerator& a : accelerators_)
        if (a.key == e.value && a.modifiers == e.modifiers) {
            const int command = a.command;
            // The key press is replaced as a whole, so the caller sees the same kind of event as
            // for a menu choice. The first matching accelerator wins.
            e = Event{Event::Type::Menu, 0, command};
            break;
        }
    return true;
}

// Keeps one bit per event type in delivered_. Only the three types listed in wanted depend on it.
void Kit::deliver(Event::Type type, bool on) {
    const unsigned bit = 1u << static_cast<int>(type);
    delivered_ = on ? (delivered_ | bit) : (delivered_ & ~bit);
}

bool Kit::wanted(const Event& e) const {
    constexpr unsigned asked = (1u << static_cast<int>(Event::Type::FieldChanged)) |
                               (1u << static_cast<int>(Event::Type::MouseUp)) |
                               (1u << static_cast<int>(Event::Type::MouseMove));
    const unsigned bit = 1u << static_cast<int>(e.type);
    // Types outside asked pass at once; those inside it pass only after deliver has switched them
    // on. An event held back here has already changed the kit's state through apply.
    return !(asked & bit) || (delivered_ & bit);
}

Event Kit::wait_event() {
    // An event held in ahead_ has been applied and filtered by event_pending. Applying it again
    // would convert its mouse position twice.
    if (ahead_) {
        Event e = std::move(*ahead_);
        ahead_.reset();
        return e;
    }
    for (;;) {
        Event e = backend().wait_event(*this);
        apply(e);
        if (translate_key(e) && wanted(e)) return e;
    }
}

// Takes events from the backend until one is fit for the caller, and holds that one for
// wait_event. Events that are dropped on the way still take effect, so the answer can be false
// although the backend had some.
bool Kit::event_pending() {
    while (!ahead_ && backend().event_pending()) {
        Event e = backend().wait_event(*this);
        apply(e);
        if (translate_key(e) && wanted(e)) ahead_ = std::move(e);
    }
    return ahead_.has_value();
}

// Brings the stored state in line with an event: window geometry, mouse position, focus and edits.
// It does not call changed, as the edit comes from the backend itself.
void Kit::apply(Event& e) {
    switch (e.type) {
        case Event::Type::Resize:
            win_.w = e.width;
            win_.h = e.height;
            pane_resized();
            break;
        case Event::Type::Move:
            win_.x = e.left;
            win_.y = e.top;
            break;
        case Event::Type::MouseDown:
        case Event::Type::MouseUp:
        case Event::Type::MouseMove: {
            // Pane pixels to the pane's drawing units.
            const Canvas& c = (target_dialog_ == 0 && target_control_ == 0) ? canvas_ : canvases_[{0, 0}];
            const double W = pane_.width(), H = pane_.height();
            // The area's vertical fractions count from the bottom but pixel rows from the top,
            // hence 1 - ay.
            const double x0 = c.ax1 * W, x1 = c.ax2 * W, yb = (1.0 - c.ay1) * H, yt = (1.0 - c.ay2) * H;
            // The half moves the point to the pixel's centre: in a pane 200 wide with units 0..10
            // over its full width, column 50 becomes 50.5 / 200 * 10 = 2.525.
            const double px = e.x + 0.5, py = e.y + 0.5;
            e.x = x1 != x0 ? static_cast<float>(c.ux1 + (px - x0) / (x1 - x0) * (c.ux2 - c.ux1)) : c.ux1;
            e.y = yb != yt ? static_cast<float>(c.uy1 + (yb - py) / (yb - yt) * (c.uy2 - c.uy1)) : c.uy1;
            break;
        }
        default: break;
    }
    if (!e.edit) {
        if (e.type == Event::Type::FieldChanged) {
            auto it = loaded_.find(e.dialog);
            if (it != loaded_.end()) it->second.focus = e.entered;
        }
        return;
    }
    auto it = loaded_.find(e.dialog);
    // An event may name a dialog that is no longer loaded; its edit is dropped.
    if (it == loaded_.end()) return;
    Dialog& d = it->second;
    if (e.type == Event::Type::FieldChanged) d.focus = e.entered;
    Control* c = d.control(e.value);
    if (!c) return;
    const Event::Edit& ed = *e.edit;
    if (c->kind == ControlKind::Grid) {
        if (!c->row_enabled(ed.row)) return;  // a disabled row takes no edits
        if (GridCell* g = c->cell(ed.column, ed.row)) {
            // An edit carries only what changed: a missing text or a negative checked or selected
            // leaves that part alone.
            if (ed.text) {
                g->kind = GridCell::Kind::Text;
                g->text = *ed.text;
            }
            if (ed.checked >= 0) g->checked = ed.checked != 0;
        }
        return;
    }
    if (ed.text) c->text = c->limit > 0 ? ed.text->substr(0, static_cast<std::size_t>(c->limit)) : *ed.text;
    if (ed.selected >= 0) c->selected = ed.selected;
    // Going through check makes a user's click on a radio button clear the rest of its group.
    if (ed.checked >= 0) check(d, *c, ed.checked != 0);
}

// --- drawing ---

Raster* Kit::target() {
    // Dialog 0 and control 0 together mean the pane. For a field without a raster the result is
    // null, and drawing calls then do nothing.
    if (target_dialog_ == 0 && target_control_ == 0) return &pane_;
    auto it = fields_.find({target_dialog_, target_control_});
    return it == fields_.end() ? nullptr : &it->second;
}

const Raster* Kit::field_image(int dialog, int control) const {
    auto it = fields_.find({dialog, control});
    return it == fields_.end() ? nullptr : &it->second;
}

void Kit::draw_select_pane() {
    if (target_dialog_ == 0 && target_control_ == 0) return;
    // canvas_ is a working copy: it is stored under the old target's key before the pane's own
    // settings are fetched, so each target keeps its colours, units and styles.
    canvases_[{target_dialog_, target_control_}] = canvas_;
    target_dialog_ = target_control_ = 0;
    auto it = canvases_.find({0, 0});
    canvas_ = it == canvases_.end() ? Canvas{} : it->second;
}

void Kit::draw_select_field(int control) {
    Control* c = ctl(control);
    if (!c) return;
    if (c->kind != ControlKind::Bitmap) {
        error_ = kErrNoControl;
        return;
    }
    const std::pair<int, int> key{current_, control};
    // The raster is made on the first selection, in the control's size as pixels, and kept
    // afterwards, so selecting the field again continues the same picture.
    if (!fields_.count(key)) fields_[key].resize(dialog_px_x(c->w), dialog_px_y(c->h), 0xFFFFFF);
    // Stored before the target changes, since the key must still be that of the old target. It
    // also comes before the lookup below, so reselecting the same field gets its own settings
    // back.
    canvases_[{target_dialog_, target_control_}] = canvas_;
    target_dialog_ = current_;
    target_control_ = control;
    auto it = canvases_.find(key);
    canvas_ = it == canvases_.end() ? Canvas{} : it->second;
}

// The corners may come in any order and are cut to the fractions 0..1: x values 0.9 and -0.2 give
// an area from 0 to 0.9.
void Kit::draw_area(float x1, float y1, float x2, float y2) {
    canvas_.ax1 = std::clamp(std::min(x1, x2), 0.0f, 1.0f);
    canvas_.ax2 = std::clamp(std::max(x1, x2), 0.0f, 1.0f);
    canvas_.ay1 = std::clamp(std::min(y1, y2), 0.0f, 1.0f);
    canvas_.ay2 = std::clamp(std::max(y1, y2), 0.0f, 1.0f);
}

// The ends are not sorted, so giving the larger value first turns an axis round.
void Kit::draw_units(float x1, float y1, float x2, float y2) {
    canvas_.ux1 = x1, canvas_.uy1 = y1, canvas_.ux2 = x2, canvas_.uy2 = y2;
}

// Only stores the area; it takes effect at the next plot_units, so it has to be called first.
void Kit::plot_area(float x1, float y1, float x2, float y2) {
    plot_area_ = {x1, y1, x2, y2};
}

void Kit::plot_units(float x1, float y1, float x2, float y2) {
    // Units of the whole drawing area such that (x1, y1)..(x2, y2) fill the
    // plot area.
    const auto& a = plot_area_;
    const float fw = a[2] - a[0], fh = a[3] - a[1];
    if (fw == 0.0f || fh == 0.0f) return;
    // sx is the number of units across the whole area. With a plot area from 0.1 to 0.9 and x from
    // 0 to 100, sx is 125, so the units run from -12.5 to 112.5 and 0 falls at 0.1.
    const float sx = (x2 - x1) / fw, sy = (y2 - y1) / fh;
    canvas_.ux1 = x1 - a[0] * sx;
    canvas_.ux2 = canvas_.ux1 + sx;
    canvas_.uy1 = y1 - a[1] * sy;
    canvas_.uy2 = canvas_.uy1 + sy;
}

// An axis whose two ends are equal gives 0 instead of dividing by zero.
void Kit::units_to_area(float x, float y, float& fx, float& fy) const {
    const Canvas& c = canvas_;
    fx = c.ux2 != c.ux1 ? (x - c.ux1) / (c.ux2 - c.ux1) : 0.0f;
    fy = c.uy2 != c.uy1 ? (y - c.uy1) / (c.uy2 - c.uy1) : 0.0f;
}

// The result counts from the drawing area's lower left corner with y upwards, whereas to_pixel
// gives raster positions with y downwards.
void Kit::units_to_pixels(float x, float y, int& px, int& py) const {
    float fx = 0, fy = 0;
    units_to_area(x, y, fx, fy);
    const Canvas& c = canvas_;
    const Raster* t = const_cast<Kit*>(this)->target();
    const double W = t ? t->width() : 0, H = t ? t->height() : 0;
    px = static_cast<int>(std::floor(fx * (c.ax2 - c.ax1) * W));
    py = static_cast<int>(std::floor(fy * (c.ay2 - c.ay1) * H));
}

void Kit::area_to_units(float fx, float fy, float& x, float& y) const {
    const Canvas& c = canvas_;
    x = c.ux1 + fx * (c.ux2 - c.ux1);
    y = c.uy1 + fy * (c.uy2 - c.uy1);
}

// Maps units to raster pixels in double precision: on a 200 x 100 raster with full area and units
// 0..10 both ways, (5, 2.5) gives (100, 75). Points outside the units are not cut off and land
// outside the area.
PixelPoint Kit::to_pixel(float x, float y) const {
    const Raster* r = const_cast<Kit*>(this)->target();
    const double W = r ? r->width() : 0, H = r ? r->height() : 0;
    const Canvas& c = canvas_;
    const double x0 = c.ax1 * W, x1 = c.ax2 * W, yb = (1.0 - c.ay1) * H, yt = (1.0 - c.ay2) * H;
    const double fx = c.ux2 != c.ux1 ? (static_cast<double>(x) - c.ux1) / (static_cast<double>(c.ux2) - c.ux1) : 0;
    const double fy = c.uy2 != c.uy1 ? (static_cast<double>(y) - c.uy1) / (static_cast<double>(c.uy2) - c.uy1) : 0;
    return {x0 + fx * (x1 - x0), yb - fy * (yb - yt)};
}

void Kit::drawn() {
    if (const Raster* r = target()) backend().view_changed(*r, target_dialog_, target_control_);
}

namespace {

void pen(Raster& r, const Canvas& c) {
    r.colour = c.colour;
    r.xor_mode = c.xor_mode;
    r.style = c.style;
    // The canvas keeps thickness in tenths of a pixel, rounded here to at least one: 14 gives 1,
    // 15 gives 2 and 0 gives 1.
    r.thickness = std::max(1, (c.thickness + 5) / 10);
}

}  // namespace

void Kit::draw_clear() {
    Raster* r = target();
    if (!r) return;
    pen(*r, canvas_);
    const Canvas& c = canvas_;
    const double W = r->width(), H = r->height();
    // fill_rect gets its last column and row inclusive, hence the - 1: half of a raster 101 wide
    // ends at 50.5, which rounds up to 51 and gives columns 0 to 50.
    const int x0 = static_cast<int>(std::floor(c.ax1 * W)), x1 = static_cast<int>(std::ceil(c.ax2 * W)) - 1;
    const int y0 = static_cast<int>(std::floor((1.0 - c.ay2) * H)), y1 = static_cast<int>(std::ceil((1.0 - c.ay1) * H)) - 1;
    // Clearing has to replace the pixels, so xor is off for this fill; canvas_ keeps its setting,
    // and the next call to pen restores it.
    r->xor_mode = false;
    r->fill_rect(x0, y0, x1, y1);
    drawn();
}

void Kit::draw_colour(std::uint32_t rgb) { canvas_.colour = rgb & 0xFFFFFF; }

void Kit::draw_colour_n(int value) {
    if (!true_colour_model_) {
        canvas_.colour = palette_[static_cast<std::size_t>(value & 255)];
        return;
    }
    const auto v = static_cast<std::uint32_t>(value);
    // The number holds red in its lowest byte while the canvas holds it in the highest, so the two
    // outer bytes swap: 0x102030 becomes 0x302010.
    canvas_.colour = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

void Kit::line_style(LineStyle style, int thickness) {
    canvas_.style = style;
    canvas_.thickness = std::max(0, thickness);
}

void Kit::draw_xor(bool on) { canvas_.xor_mode = on; }

void Kit::draw_line(float x1, float y1, float x2, float y2) {
    Raster* r = target();
    if (!r) return;
    pen(*r, canvas_);
    r->line(to_pixel(x1, y1), to_pixel(x2, y2));
    drawn();
}

void Kit::draw_polyline(const std::vector<float>& xs, const std::vector<float>& ys) {
    Raster* r = target();
    if (!r) return;
    pen(*r, canvas_);
    std::vector<PixelPoint> pts;
    // If the two lists differ in length, the extra values of the longer one are ignored.
    pts.reserve(std::min(xs.size(), ys.size()));
    for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) pts.push_back(to_pixel(xs[i], ys[i]));
    r->polyline(pts);
    drawn();
}

void Kit::draw_rect(float x1, float y1, float x2, float y2, bool filled) {
    Raster* r = target();
    if (!r) return;
    pen(*r, canvas_);
    PixelPoint a = to_pixel(x1, y1), b = to_pixel(x2, y2);
    if (filled) {
        const double lx = std::min(a.x, b.x), hx = std::max(a.x, b.x);
        const double ly = std::min(a.y, b.y), hy = std::max(a.y, b.y);
        const int x0 = static_cast<int>(std::floor(lx)), y0 = static_cast<int>(std::floor(ly));
        // Rectangles that share an edge do not overlap: 0..20 and 20..40 fill columns 0 to 19 and
        // 20 to 39. The max keeps at least one column for a rectangle without width.
        const int xe = std::max(x0, static_cast<int>(std::ceil(hx)) - 1);
        const int ye = std::max(y0, static_cast<int>(std::ceil(hy)) - 1);
        r->fill_rect(x0, y0, xe, ye);
    } else {
        r->frame(a, b);
    }
    drawn();
}

void Kit::draw_marker(float x, float y, Marker kind) {
    Raster* r = target();
    if (!r) return;
    pen(*r, canvas_);
    // The marker's size is in pixels, so it does not change with the units.
    r->marker(to_pixel(x, y), kind, canvas_.marker_size);
    drawn();
}

void Kit::marker_size(int pixels) { canvas_.marker_size = std::max(1, pixels); }

void Kit::text_size(float width, float height) {
    canvas_.text_width = width;
    canvas_.text_height = height;
}

void Kit::text_direction(float degrees) { canvas_.text_degrees = degrees; }

void Kit::text_justify(Align a) { canvas_.justify = a; }

void Kit::draw_text(float x, float y, std::string_view text) {
    Raster* r = target();
    if (!r) return;
    pen(*r, canvas_);
    const Canvas& c = canvas_;
    // Text sizes are fractions of the drawing area: a height of 0.05 in an area 400 pixels high
    // gives 20 pixels.
    const double aw = (c.ax2 - c.ax1) * static_cast<double>(r->width());
    const double ah = (c.ay2 - c.ay1) * static_cast<double>(r->height());
    const int j = c.justify == Align::Centre ? 1 : (c.justify == Align::Right ? 2 : 0);
    r->text(to_pixel(x, y), text, c.text_width * aw, c.text_height * ah, c.text_degrees, j);
    drawn();
}

// Saves the pane even while a field is the drawing target. Any ending other than .BMP, in either
// case, gives PNG data.
bool Kit::save_view(const std::string& path, std::string& error) const {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::vector<std::uint8_t> rgb = pane_.rgb();
    if (pane_.width() == 0 || pane_.height() == 0) {
        error = path + ": the view is empty";
        return false;
    }
    if (ext == ".BMP") return write_bmp(path, pane_.width(), pane_.height(), rgb.data(), error);
    return write_png(path, pane_.width(), pane_.height(), rgb.data(), error);
}

std::optional<std::string> Kit::choose_save_file(const std::string& filter, const std::string& title,
                                                 const std::string& suggested) {
    return backend().choose_save_file(filter, title, suggested);
}

std::optional<std::string> Kit::choose_open_file(const std::string& filter, const std::string& title,
                                                 const std::string& start) {
    return backend().choose_open_file(filter, title, start);
}

// The picture comes from the backend, not from the pane, and is written as PNG whatever the path's
// ending.
bool Kit::save_window(const std::string& path, std::string& error) {
    std::optional<Raster> img = backend().window_picture(*this);
    if (!img || img->width() == 0 || img->height() == 0) {
        error = path + ": no window to picture";
        return false;
    }
    const std::vector<std::uint8_t> rgb = img->rgb();
    return write_png(path, img->width(), img->height(), rgb.data(), error);
}

// Writes the pane to a temporary PNG and runs lp on it, or lpr where lp is not found. True means
// that the command started and ended with status 0.
bool Kit::print_view() {
    std::string command = find_program("lp");
    if (command.empty()) command = find_program("lpr");
    if (command.empty()) {
        message_box(Buttons::OK, Icon::Exclamation, kOK,
                    "Cannot print: no print command (lp or lpr) is installed.", "Print Screen");
        return false;
    }
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "strativa-view-XXXXXX.png").string();
    // The 4 is the length of ".png", which has to stay behind the part that mkstemps fills in.
    int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0) {
        message_box(Buttons::OK, Icon::Exclamation, kOK, "Cannot print: no room for the picture to print.",
                    "Print Screen");
        return false;
    }
    ::close(fd);
    std::string error;
    bool ok = save_view(pattern, error);
    if (ok) {
        ChildResult r = run_child({command, pattern});
        ok = r.started && r.status == 0;
        if (!ok)
            message_box(Buttons::OK, Icon::Exclamation, kOK,
                        "Cannot print: " + command + " ended with status " + std::to_string(r.status) + ".",
                        "Print Screen");
    } else {
        message_box(Buttons::OK, Icon::Exclamation, kOK, "Cannot print: " + error, "Print Screen");
    }
    // The picture is removed whether or not printing worked; passing ec keeps a failed removal
    // from throwing.
    std::filesystem::remove(pattern, ec);
    return ok;
}

}  // namespace platform
