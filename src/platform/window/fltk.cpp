// The kit's headers come first: FLTK brings in X headers whose macros
// (None, Expose, ...) would clash with the kit's names.
#include "fortio/path.hpp"
#include "platform/backends.hpp"
#include "platform/stop.hpp"
#include "platform/window/window.hpp"
#include "platform/window/host.hpp"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Table.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>


namespace platform::window {

namespace {

class Fltk;

// A raster shown as it is, one pixel per screen pixel.
class RasterView : public Fl_Widget {
public:
    // The view starts without a picture; build or view_changed sets the pointer to a raster that
    // this widget does not own.
    RasterView(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    const Raster* image = nullptr;
    Fltk* owner = nullptr;
    // Set for the main window's view alone. handle() turns mouse input into events there; a Bitmap
    // control in a dialog leaves it false and stays passive.
    bool pane = false;
    void draw() override {
        fl_color(FL_WHITE);
        fl_rectf(x(), y(), w(), h());
        if (!image || image->width() == 0 || image->height() == 0) return;
        rgb_ = image->rgb();
        // The smaller of widget and image limits what is drawn, but the row step stays that of the
        // whole image: a view 100 pixels wide on an image 300 wide draws 300 bytes of each row and
        // steps 900.
        fl_draw_image(rgb_.data(), x(), y(), std::min(w(), image->width()), std::min(h(), image->height()), 3,
                      image->width() * 3);
    }
    int handle(int ev) override;

private:
    std::vector<unsigned char> rgb_;
};

// A grid control drawn from the kit's record.
class GridView : public Fl_Table {
public:
    GridView(int x, int y, int w, int h, Fltk* owner, int dialog, const Control& c)
        : Fl_Table(x, y, w, h), owner_(owner), dialog_(dialog), id_(c.id) {
        // Fl_Table's constructor leaves the table open for children. Without end() the widgets
        // made next would land in the grid instead of the dialog.
        end();
        refresh(c);
    }
    void refresh(const Control& c) {
        // The grid keeps a pointer into the dialog's record, not a copy, so the record has to stay
        // in place until the next refresh or until the widget is gone.
        control_ = &c;
        typed.clear();  // the record holds the cells now
        rows(c.rows);
        cols(c.columns);
        row_height_all(dialog_px_y(8));
        // Columns without a width in the record get 40 before conversion to pixels: with three
        // columns and widths {20, 30}, the third takes 40.
        for (int i = 0; i < c.columns; ++i)
            col_width(i, dialog_px_x(i < static_cast<int>(c.widths.size()) ? c.widths[static_cast<std::size_t>(i)] : 40));
        redraw();
    }

protected:
    void draw_cell(TableContext ctx, int r, int c, int x, int y, int w, int h) override {
        // The font is set once at the start of a page, and the cells drawn after it use it.
        if (ctx == CONTEXT_STARTPAGE) fl_font(fixed_pitch ? FL_COURIER : FL_HELVETICA, 12);
        if (ctx != CONTEXT_CELL || !control_) return;
        // FLTK counts rows and columns from 0, the record from 1, hence the + 1 wherever the two
        // meet.
        const GridCell* g = control_->cell(c + 1, r + 1);
        fl_push_clip(x, y, w, h);
        fl_color(FL_WHITE);
        fl_rectf(x, y, w, h);
        fl_color(FL_LIGHT2);
        fl_rect(x, y, w, h);
        fl_color(control_->enabled && control_->row_enabled(r + 1) ? FL_BLACK : FL_INACTIVE_COLOR);
        // The order of the branches decides what a cell shows: a check column draws its box and
        // the record's text, then text typed here hides the record's, and the record comes last.
        // Typed text is aligned left even over a real number, since it has not been read as one
        // yet.
        if (g && c + 1 == control_->check_column) {
            fl_rect(x + 3, y + (h - 11) / 2, 11, 11);
            if (g->checked) fl_draw("x", x + 5, y + (h + 8) / 2);
            fl_draw(g->text.c_str(), x + 18, y, w - 20, h, FL_ALIGN_LEFT);
        } else if (auto t = typed.find({c + 1, r + 1}); t != typed.end()) {
            fl_draw(t->second.c_str(), x + 2, y, w - 4, h, FL_ALIGN_LEFT);
        } else if (g && g->kind != GridCell::Kind::Empty) {
            fl_draw(g->text.c_str(), x + 2, y, w - 4, h,
                    g->kind == GridCell::Kind::Real ? FL_ALIGN_RIGHT : FL_ALIGN_LEFT);
        }
        // Balances fl_push_clip. The early return above comes before the push, so it leaves the
        // clip stack as it was.
        fl_pop_clip();
    }
    int handle(int ev) override;

public:
    bool fixed_pitch = false;  // the dialog's texts in a fixed-pitch font
    bool modal = false;        // typed cells reach the record when the dialog closes
    std::map<std::pair<int, int>, std::string> typed;  // (column, row): text typed into a cell

private:
    Fltk* owner_;
    int dialog_, id_;
    const Control* control_ = nullptr;
};

// An edit field whose Enter reaches its callback also when the text was
// left as it was: an empty line is an answer too.
class EnterField : public Fl_Input {
public:
    using Fl_Input::Fl_Input;
    int handle(int ev) override {
        // Changed text is left to Fl_Input, which runs the callback itself under the when() flags
        // that build sets, so one Enter does not call back twice.
        if (ev == FL_KEYBOARD && !changed() && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            do_callback();
            return 1;
        }
        return Fl_Input::handle(ev);
    }
};

// Callback data of a widget: which dialog and control it shows.
struct Tag {
    Fltk* owner;
    // The tag of a dialog's own window has control 0; its callback reads just the dialog number.
    int dialog, control;
};

// One dialog on the screen: its widgets by control number.
struct View {
    const Dialog* dialog = nullptr;
    std::deque<Tag> tags;            // stable addresses for the callbacks
    Fl_Group* group = nullptr;       // the dialog pane's group or its own window
    Fl_Window* window = nullptr;     // a window of its own (owned)
    // Controls numbered 0 are not entered here, so they can't be refreshed or collected by number
    // later.
    std::map<int, Fl_Widget*> widgets;
    // Stays -1 while the dialog waits. pressed() and closed() write it, and the loop in run_modal
    // reads it.
    int pressed = -1;                // modal loops: the button that closed it
    bool modal = false;
};

// Tells the backend of moves and sizes that come from outside the kit, through resized().
class MainWin : public Fl_Double_Window {
public:
    MainWin(int x, int y, int w, int h, Fltk* owner) : Fl_Double_Window(x, y, w, h), owner_(owner) {}
    void resize(int x, int y, int w, int h) override;
    bool quiet = false;  // the kit itself moved or sized the window

private:
    Fltk* owner_;
};

// Shows the kit's records in FLTK widgets and turns what the user does into events. The window and
// dialog calls bring a record to the screen; widget callbacks queue events, which peek_event and
// wait_event hand out in order. A modal dialog is the exception: its buttons end the loop in
// run_modal, and its fields are read back by collect. Views and images are pointers to the
// caller's objects, which must live as long as they are shown.
class Fltk : public Backend {
public:
    // FLTK wants the visual chosen before the first window is shown.
    Fltk() { Fl::visual(FL_RGB); }
    ~Fltk() override {
        // A dialog in the pane has a null window here, so delete does nothing for it; its widgets
        // go with main_, which deletes its children.
        for (auto& [id, v] : views_) delete v.window;
        delete main_;
    }

    void push(Event e) { events_.push_back(std::move(e)); }

    // --- window ---
    void window_opened(const MainWindow& w) override {
        // The window and its parts are made once; later calls just bring new data. The parts start
        // at 1 by 1 pixel, and layout() gives them their places.
        if (!main_) {
            main_ = new MainWin(w.x, w.y, std::max(1, w.w), std::max(1, w.h), this);
            // With a callback of its own the window does not hide when closed; the program gets a
            // CloseRequest and decides. The user data set here is also what menu_cb and tool_cb
            // read to find the backend.
            main_->callback([](Fl_Widget*, void* me) {
                static_cast<Fltk*>(me)->push(Event{Event::Type::CloseRequest, 0, 0});
            }, this);
            menubar_ = new Fl_Menu_Bar(0, 0, 1, 1);
            // A new group becomes the current one and would take the widgets made next. It is
            // ended at once so that the following parts become children of main_.
            toolbar_ = new Fl_Group(0, 0, 1, 1);
            toolbar_->end();
            toolbar_->box(FL_UP_BOX);
            pane_group_ = new Fl_Group(0, 0, 1, 1);
            pane_group_->end();
            view_ = new RasterView(0, 0, 1, 1);
            view_->pane = true;
            view_->owner = this;
            status_ = new Fl_Box(0, 0, 1, 1);
            status_->box(FL_THIN_DOWN_BOX);
            status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
            main_->end();
            // Without a resizable child FLTK does not stretch the parts when the window changes
            // size, which leaves their places to layout().
            main_->resizable(nullptr);
        }
        window_changed(w);
        if (!w.hidden && !main_->shown()) main_->show();
        Fl::check();
    }

    std::optional<Rect> screen_area() override {
        int X = 0, Y = 0, W = 0, H = 0;
        Fl::screen_work_area(X, Y, W, H);
        // An empty work area counts as unknown.
        if (W <= 0 || H <= 0) return std::nullopt;
        return Rect{X, Y, W, H};
    }

    void window_changed(const MainWindow& w) override {
        if (!main_) return;
        // The copy is read long after this call: layout, the menu, the toolbar and the placing of
        // dialogs use it, and resized() compares against it to tell whether anything changed.
        win_ = w;
        main_->copy_label(w.title.c_str());
        if (main_->x() != w.x || main_->y() != w.y || main_->w() != w.w || main_->h() != w.h) {
            // resize() ends in MainWin::resize, which would take the program's own change for one
            // by the user and lay out the parts once more. quiet holds that back.
            main_->quiet = true;
            main_->resize(w.x, w.y, std::max(1, w.w), std::max(1, w.h));
            main_->quiet = false;
        }
        // Comes before build_toolbar, which places its buttons relative to the toolbar's position.
        layout();
        build_menu();
        build_toolbar();
        status_->copy_label(w.status.c_str());
        // The old pane dialog is dropped here, but the new one is not built: that happens in
        // open(), which puts a dialog into the pane when its number equals win_.pane_dialog. So
        // this call has to come before dialog_shown, or the dialog gets a window of its own. 0
        // stands for no pane dialog.
        if (w.pane_dialog != pane_id_) {
            if (pane_id_ != 0) drop(pane_id_);
            pane_id_ = w.pane_dialog;
        }
        main_->redraw();
        raise_dialogs();
    }

    // Dialog windows stay above the main window (there may be no window
    // manager to keep them there); show() on a shown window raises it.
    void raise_dialogs() {
        for (auto& [id, v] : views_)
            if (v.window && v.window->shown()) v.window->show();
    }

    void layout() {
        const WindowLayout l = window_layout(win_);
        place(menubar_, l.menu);
        place(toolbar_, l.toolbar);
        place(pane_group_, l.dialog_pane);
        // The raster view is hidden rather than deleted, so a null graphics widget brings it back
        // at the next layout.
        if (graphics_) {
            view_->hide();
            place(graphics_, l.graphics);
        } else {
            place(view_, l.graphics);
        }
        place(status_, l.status);
    }

    Fl_Window* main_window() const { return main_; }
    void set_graphics(Fl_Widget* w) {
        graphics_ = w;
        if (main_) layout();
    }

    static void place(Fl_Widget* w, const Rect& r) {
        // A part given no room is hidden, and it returns as soon as a layout gives it some.
        if (r.w <= 0 || r.h <= 0) {
            w->hide();
            return;
        }
        w->resize(r.x, r.y, r.w, r.h);
        w->show();
    }

    void build_menu() {
        menubar_->clear();
        for (const auto& e : win_.menu.entries) {
            const std::string top = escape(e.text);
            // A top entry without items is a command itself rather than an empty submenu.
            if (e.items.empty()) {
                add_item(top, e, 0);
                continue;
            }
            for (std::size_t i = 0; i < e.items.size(); ++i) {
                const MenuItem& it = e.items[i];
                if (it.id == 0 && it.text.empty()) continue;
                // An item with number 0 and no text is a separator. FLTK draws the line as a flag
                // of the item before it: Open, separator, Exit becomes Open with FL_MENU_DIVIDER,
                // then Exit. A separator in first place has no item before it and draws nothing.
                const bool divider = i + 1 < e.items.size() && e.items[i + 1].id == 0 && e.items[i + 1].text.empty();
                // The slash added here is the one that makes a submenu; slashes inside the names
                // are escaped.
                add_item(top + "/" + escape(it.text), it, divider ? FL_MENU_DIVIDER : 0);
            }
        }
    }

    void add_item(const std::string& path, const MenuItem& it, int flags) {
        int f = flags;
        if (!it.enabled) f |= FL_MENU_INACTIVE;
        // Choosing a toggle item makes FLTK flip its mark by itself. The record's state counts
        // again when build_menu next runs.
        if (it.checked) f |= FL_MENU_TOGGLE | FL_MENU_VALUE;
        // The command number travels in the pointer value itself, so there is nothing to allocate
        // or free; menu_cb casts it back.
        menubar_->add(path.c_str(), 0, menu_cb, reinterpret_cast<void*>(static_cast<long>(it.id)), f);
        static_cast<void>(this);
    }

    static void menu_cb(Fl_Widget* w, void* id) {
        auto* me = static_cast<Fltk*>(w->window()->user_data());
        me->push(Event{Event::Type::Menu, 0, static_cast<int>(reinterpret_cast<long>(id))});
    }

    // "&" marks the accelerator for both; "/" would start a submenu.
    static std::string escape(const std::string& s) {
        std::string o;
        for (char c : s) {
            // The backslash is FLTK's own quoting sign in menu paths, and a leading underscore
            // would ask for a divider. "A_B/C" becomes "A\_B\/C" and is shown as written. Combo
            // items pass through here too, since Fl_Choice reads them as menu paths.
            if (c == '/' || c == '\\' || c == '_') o.push_back('\\');
            o.push_back(c);
        }
        return o;
    }

    void build_toolbar() {
        toolbar_->clear();
        toolbar_->begin();
        int x = toolbar_->x() + 4;
        for (const auto& b : win_.toolbar) {
            // Seven pixels a character and 10 for the edges, at least 24: "Open" gets 4 * 7 + 10 =
            // 38, and a single letter would get 17 and is raised to 24.
            const int bw = std::max(24, static_cast<int>(b.label.size()) * 7 + 10);
            auto* btn = new Fl_Button(x, toolbar_->y() + 3, bw, kToolbarHeight - 6);
            btn->copy_label(b.label.c_str());
            btn->labelsize(11);
            btn->callback(tool_cb, reinterpret_cast<void*>(static_cast<long>(b.command)));
            x += bw + 3;
        }
        toolbar_->end();
        // Ending the toolbar makes its parent current again. Clearing it keeps widgets made later
        // from joining the main window unasked.
        Fl_Group::current(nullptr);
    }

    static void tool_cb(Fl_Widget* w, void* id) {
        auto* me = static_cast<Fltk*>(w->window()->user_data());
        // A tool button sends the same event as a menu item, so the program handles one command in
        // one place.
        me->push(Event{Event::Type::Menu, 0, static_cast<int>(reinterpret_cast<long>(id))});
    }

    void resized(int x, int y, int w, int h) {
        // Size and place are compared separately with the last known ones: dragging the upper left
        // corner queues a Resize and then a Move, and a call that changes nothing queues nothing.
        // win_ is updated before layout(), which reads it.
        if (w != win_.w || h != win_.h) {
            win_.w = w, win_.h = h;
            layout();
            Event e{Event::Type::Resize, 0, 0};
            e.width = w, e.height = h;
            push(e);
        }
        if (x != win_.x || y != win_.y) {
            win_.x = x, win_.y = y;
            Event e{Event::Type::Move, 0, 0};
            e.left = x, e.top = y;
            push(e);
        }
    }

    // --- dialogs ---
    int run_modal(Dialog& d) override {
        View& v = open(d, true);
        // Has to be set before the window is shown. Besides keeping input from the other windows,
        // it is the mark by which pressed() and closed() know that this loop is waiting for an
        // answer.
        v.window->set_modal();
        v.window->show();
        while (v.pressed < 0 && v.window->shown() && stop_requested() == 0) Fl::wait();
        // The window was hidden or the run was asked to stop before any button was pressed.
        if (v.pressed < 0) v.pressed = kClosed;
        // The number is copied because drop() destroys the view that `v` refers to. collect()
        // reads the widgets, so it has to come before drop(). It runs whichever button was
        // pressed, so after Cancel too the record holds what was typed.
        const int b = v.pressed;
        collect(d, v);
        drop(d.id);
        return b;
    }

    int message_box(const MessageBox& box) override {
        Dialog d = box_dialog(box);
        // Views are filed by dialog number, and open() drops the one already filed under it. The
        // box goes under -1.
        d.id = -1;
        fit_box(d);
        return run_modal(d);
    }

    void dialog_shown(const Dialog& d) override {
        // Returns without waiting: the answers of a dialog shown this way arrive as events. One in
        // the pane has no window and is drawn with the main window.
        View& v = open(d, false);
        if (v.window) v.window->show();
        if (main_) main_->redraw();
        raise_dialogs();
    }

    void dialog_changed(const Dialog& d, int control) override {
        auto it = views_.find(d.id);
        if (it == views_.end()) return;
        View& v = it->second;
        // The record may be at another address than at the last call, so the pointer is taken anew
        // before the callbacks read it.
        v.dialog = &d;
        // Control 0 means the whole dialog, its caption included; another number refreshes that
        // control alone.
        if (control == 0) {
            if (v.window) v.window->copy_label(d.caption.c_str());
            for (const auto& c : d.controls) refresh(v, c);
            return;
        }
        if (const Control* c = d.control(control)) refresh(v, *c);
    }

    void dialog_hidden(const Dialog& d) override { drop(d.id); }

    void view_changed(const Raster& image, int dialog, int control) override {
        // Two zeros name the main window's view, other numbers a Bitmap control in a dialog.
        if (dialog == 0 && control == 0) {
            view_->image = &image;
            view_->damage(FL_DAMAGE_ALL);
            return;
        }
        // Noted even when the dialog is not open: build() fetches the picture through image_of, so
        // it may be set before the dialog is shown. drop() leaves the entry, so the raster has to
        // outlive the dialog's window as well.
        images_[{dialog, control}] = &image;
        auto it = views_.find(dialog);
        if (it == views_.end()) return;
        auto w = it->second.widgets.find(control);
        if (w == it->second.widgets.end()) return;
        // The cast is not checked. The control has to be a Bitmap, the kind for which build()
        // makes a RasterView.
        static_cast<RasterView*>(w->second)->image = &image;
        w->second->damage(FL_DAMAGE_ALL);
    }

    std::optional<Event> peek_event() override {
        Fl::check();
        return take();
    }

    Event wait_event(const Kit& k) override {
        // Until view_changed names a picture, the main view shows the kit's pane.
        if (main_ && !view_->image) view_->image = &k.pane();
        // Events already queued go out before a stop request is looked at. Fl::wait() may return
        // without an event, for example after a redraw, hence the loop.
        while (events_.empty()) {
            // No window left, or SIGINT or SIGTERM asked the run to stop.
            if (!Fl::first_window() || stop_requested() != 0) return Event{Event::Type::CloseRequest, 0, 0};
            Fl::wait();
        }
        // The loop ends here with something in the queue, so take() has a value.
        return *take();
    }

    bool event_pending() override {
        Fl::check();
        return !events_.empty();
    }
    void process_messages() override { Fl::check(); }
    void beep() override { fl_beep(); }

    void note(std::string_view line) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(stderr);
    }

    std::optional<std::string> choose_save_file(const std::string& filter, const std::string& title,
                                                const std::string& suggested) override {
        Fl_Native_File_Chooser fc;
        fc.type(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
        fc.title(title.c_str());
        const std::string f = fltk_filter(filter);
        fc.filter(f.c_str());
        fc.preset_file(suggested.c_str());
        fc.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
        // show() gives 0 for a choice, 1 for Cancel and -1 for an error. The last two and an empty
        // name mean no file.
        if (fc.show() != 0 || !fc.filename() || !*fc.filename()) return std::nullopt;
        return std::string(fc.filename());
    }

    std::optional<std::string> choose_open_file(const std::string& filter, const std::string& title,
                                                const std::string& start) override {
        Fl_Native_File_Chooser fc;
        fc.type(Fl_Native_File_Chooser::BROWSE_FILE);
        fc.title(title.c_str());
        const std::string f = fltk_filter(filter);
        fc.filter(f.c_str());
        fc.preset_file(start.c_str());
        // Answering No opens the chooser again. The loop is left by a file that exists, by a name
        // the user confirms, or by Cancel.
        for (;;) {
            if (fc.show() != 0 || !fc.filename() || !*fc.filename()) return std::nullopt;
            const std::string name = fc.filename();
            // A name typed into the chooser that names no file is taken
            // only once the user says so.
            if (fortio::exists_any_case(name) ||
                fl_choice("%s\nThis file does not exist. Use this name anyway?", "No", "Yes", nullptr, name.c_str()) == 1)
                return name;
        }
    }

    // The main window as FLTK draws it, with the dialog windows over it at
    // their places (drawn off the screen, so nothing covering the window and
    // no pending expose changes the picture).
    std::optional<Raster> window_picture(const Kit&) override {
        if (!main_ || !main_->shown()) return std::nullopt;
        const int w = main_->w(), h = main_->h();
        auto* surface = new Fl_Image_Surface(w, h);
        // From here drawing goes to the surface instead of the screen, until the display device is
        // made current again below. Leaving that out would send later drawing to a deleted
        // surface.
        surface->set_current();
        surface->draw(main_);
        // Dialog positions are on the screen, the picture starts at the main window's corner: a
        // dialog at x 350 over a window at x 100 is drawn at 250.
        for (auto& [id, v] : views_)
            if (v.window && v.window->shown()) surface->draw(v.window, v.window->x() - main_->x(), v.window->y() - main_->y());
        // The image is a separate object that the caller owns, so the surface can go before its
        // pixels are read.
        Fl_RGB_Image* img = surface->image();
        delete surface;
        Fl_Display_Device::display_device()->set_current();
        if (!img) return std::nullopt;
        Raster r(w, h);
        const auto* data = reinterpret_cast<const unsigned char*>(img->data()[0]);
        // A line size of 0 means rows without padding: an RGB image 100 pixels wide then steps 300
        // bytes a row.
        const int depth = img->d(), line = img->ld() ? img->ld() : img->w() * img->d();
        for (int y = 0; y < std::min(h, img->h()); ++y)
            for (int x = 0; x < std::min(w, img->w()); ++x) {
                const unsigned char* p = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(line) +
                                         static_cast<std::size_t>(x) * static_cast<std::size_t>(depth);
                // The bytes are packed as red, green, blue from the top: 255, 128, 0 gives
                // 0xFF8000. With fewer than three channels the first one is a grey and is
                // repeated, 0x80 giving 0x808080.
                r.colour = depth >= 3 ? (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]
                                      : (std::uint32_t(p[0]) * 0x010101u);
                r.fill_rect(x, y, x, y);
            }
        delete img;
        return r;
    }

    // --- widgets of a dialog ---
    void field_edit(int dialog, int id, Event::Edit ed, bool button = false) {
        Event e{button ? Event::Type::PushButton : Event::Type::FieldChanged, dialog, id};
        // The control with the focus now, which need not be the edited one: a field left by a
        // click elsewhere may report the control clicked.
        e.entered = focused(dialog);
        e.edit = std::move(ed);
        push(e);
    }

    // A check box or radio button clicked; a radio button stays on and
    // turns the others of its group off.
    void toggled(int dialog, int id, Fl_Button* b) {
        auto it = views_.find(dialog);
        if (it != views_.end() && it->second.dialog) {
            const Control* c = it->second.dialog->control(id);
            if (c && c->kind == ControlKind::Radio) {
                // The button is a toggle in FLTK, so a click on one already on has just turned it
                // off.
                b->value(1);
                for (const auto& o : it->second.dialog->controls) {
                    // The other buttons of the group are cleared on the screen without events of
                    // their own; the program learns of the one clicked.
                    if (o.kind != ControlKind::Radio || o.group != c->group || o.id == id) continue;
                    auto w = it->second.widgets.find(o.id);
                    if (w != it->second.widgets.end()) static_cast<Fl_Button*>(w->second)->value(0);
                }
            }
        }
        Event::Edit ed;
        // Read after the correction above, so a radio button reports 1 on every click.
        ed.checked = b->value() ? 1 : 0;
        field_edit(dialog, id, ed);
    }

    // The control of a dialog that holds the keyboard focus; 0 none.
    int focused(int dialog) const {
        auto it = views_.find(dialog);
        if (it == views_.end()) return 0;
        // A list or grid consists of several widgets, and the focus may be on one inside it;
        // inside() counts that as the control.
        for (const auto& [id, w] : it->second.widgets)
            if (w && (Fl::focus() == w || (Fl::focus() && Fl::focus()->inside(w)))) return id;
        return 0;
    }

    void pressed(int dialog, int id) {
        auto it = views_.find(dialog);
        // A modal dialog needs no event and no flush: the number ends the loop in run_modal, and
        // collect() reads the fields.
        if (it != views_.end() && it->second.window && it->second.window->modal()) {
            it->second.pressed = id;
            return;
        }
        // The field events are queued first, so the program has the texts by the time it handles
        // the button.
        flush_fields(dialog);
        push(Event{Event::Type::PushButton, dialog, id});
    }

    // The default button of a dialog pressed (Enter in one of its fields).
    void default_pressed(int dialog) {
        auto it = views_.find(dialog);
        if (it == views_.end() || !it->second.dialog) return;
        // The first enabled default button in the record's order wins. Without one, Enter does
        // nothing more than report the field.
        for (const auto& c : it->second.dialog->controls)
            if (c.kind == ControlKind::DefaultButton && c.enabled) {
                pressed(dialog, c.id);
                return;
            }
    }

    // Texts typed but not yet left travel before the button that uses them.
    void flush_fields(int dialog) {
        auto it = views_.find(dialog);
        if (it == views_.end() || !it->second.dialog) return;
        for (const auto& c : it->second.dialog->controls) {
            if (c.kind != ControlKind::Edit && c.kind != ControlKind::RealField) continue;
            auto w = it->second.widgets.find(c.id);
            if (w == it->second.widgets.end()) continue;
            const char* now = static_cast<Fl_Input*>(w->second)->value();
            // A field whose widget agrees with the record queues nothing. The record is not
            // written here; that is up to whoever takes the event.
            if (c.text != now) {
                Event::Edit ed;
                ed.text = std::string(now);
                Event e{Event::Type::FieldChanged, dialog, c.id};
                e.entered = c.id;
                e.edit = ed;
                push(e);
            }
        }
    }

    void closed(int dialog) {
        auto it = views_.find(dialog);
        if (it != views_.end() && it->second.window && it->second.window->modal()) {
            it->second.pressed = kClosed;
            return;
        }
        // Closing the window counts as its Cancel button. The window stays on the screen until the
        // program answers with dialog_hidden.
        push(Event{Event::Type::PushButton, dialog, kCancel});
    }

    const Raster* image_of(int dialog, int control) const {
        auto it = images_.find({dialog, control});
        return it == images_.end() ? nullptr : it->second;
    }

private:
    std::optional<Event> take() {
        if (events_.empty()) return std::nullopt;
        Event e = std::move(events_.front());
        events_.pop_front();
        return e;
    }

    View& open(const Dialog& d, bool modal) {
        // A dialog shown again is rebuilt from its record, so nothing of its former widgets
        // remains.
        drop(d.id);
        // References into a std::map stay valid when other entries come and go, so run_modal can
        // hold this one while further dialogs open and close.
        View& v = views_[d.id];
        v.dialog = &d;
        v.modal = modal;
        // The widgets take their places from the dialog as shown; the
        // callbacks read the kit's record.
        const Dialog shown = as_shown(d);
        const int w = dialog_px_x(shown.w), h = dialog_px_y(shown.h);
        // A modal dialog gets a window even if it is the pane's, because run_modal waits on that
        // window.
        if (!modal && d.id == win_.pane_dialog && main_) {
            v.group = pane_group_;
            pane_group_->clear();
            pane_group_->begin();
        } else {
            Fl_Group::current(nullptr);  // a window of its own, not a child of the main window
            // A negative position means centred on the main window: a dialog 300 pixels wide over
            // a window at x 100 and 800 wide goes to 100 + (800 - 300) / 2 = 350. Others count
            // from the main window's corner.
            int x = d.x >= 0 ? d.x + win_.x : win_.x + (win_.w - w) / 2;
            int y = d.y >= 0 ? d.y + win_.y : win_.y + (win_.h - h) / 2;
            v.window = new Fl_Double_Window(x, y, std::max(1, w), std::max(1, h));
            v.window->copy_label(d.caption.empty() ? " " : d.caption.c_str());
            v.window->callback([](Fl_Widget*, void* t) {
                auto* tag = static_cast<Tag*>(t);
                tag->owner->closed(tag->dialog);
            }, tag(v, 0));
            v.group = v.window;
        }
        // FLTK places widgets relative to the window around them. Those in the pane need the
        // pane's own offset, while in a separate window they count from 0.
        const int ox = v.group->x() * (v.window ? 0 : 1), oy = v.group->y() * (v.window ? 0 : 1);
        // The record and the shown copy are read by the same index, so as_shown must keep the
        // controls' number and order. Widgets get their content from the record and their place
        // from the copy.
        for (std::size_t i = 0; i < d.controls.size(); ++i) build(v, d.controls[i], shown.controls[i], ox, oy);
        v.group->end();
        Fl_Group::current(nullptr);
        if (v.group == pane_group_) pane_group_->redraw();
        return v;
    }

    void drop(int id) {
        auto it = views_.find(id);
        if (it == views_.end()) return;
        if (it->second.window) {
            it->second.window->hide();
            // The deletion is put off until FLTK is back in its event loop, because drop() can run
            // while a callback of this window is still active.
            Fl::delete_widget(it->second.window);
        } else if (it->second.group == pane_group_) {
            pane_group_->clear();
            pane_group_->redraw();
        }
        // The tags go with the view, so its widgets are hidden or deleted before this. An unknown
        // number has returned above, which lets open() call drop() without looking first.
        views_.erase(it);
    }

    void* tag(View& v, int control) {
        // The dialog number comes from v.dialog, which open() sets before it asks for the first
        // tag. The address is good until the view is dropped.
        v.tags.push_back({this, v.dialog->id, control});
        return &v.tags.back();
    }

    // The widget of control `c`, at the place `at` gives it.
    void build(View& v, const Control& c, const Control& at, int ox, int oy) {
        const int x = ox + dialog_px_x(at.x), y = oy + dialog_px_y(at.y);
        // A control with no size in the record still gets one pixel.
        const int w = std::max(1, dialog_px_x(at.w)), h = std::max(1, dialog_px_y(at.h));
        const int did = v.dialog->id;
        Fl_Widget* wd = nullptr;
        switch (c.kind) {
            case ControlKind::Text: {
                auto* b = new Fl_Box(x, y, w, std::max(h, 14));
                const Fl_Align a = c.align == Align::Centre ? FL_ALIGN_CENTER
                                   : c.align == Align::Right ? FL_ALIGN_RIGHT
                                                             : FL_ALIGN_LEFT;
                b->align(a | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_TOP);
                b->labelsize(12);
                wd = b;
                break;
            }
            case ControlKind::Edit:
            case ControlKind::RealField: {
                auto* in = new EnterField(x, y, w, h);
                in->textsize(12);
                if (c.limit > 0) in->maximum_size(c.limit);
                if (v.dialog->fixed_pitch) in->textfont(FL_COURIER);
                // The callback runs when the field is left or on Enter, not at each key. Text
                // still being typed is therefore unknown to the program, which is why flush_fields
                // exists.
                in->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
                in->callback([](Fl_Widget* wi, void* t) {
                    auto* tag = static_cast<Tag*>(t);
                    // Enter in an untouched field arrives here too, through EnterField. It reports
                    // no change and goes straight on to the default button.
                    if (wi->changed()) {
                        Event::Edit ed;
                        ed.text = std::string(static_cast<Fl_Input*>(wi)->value());
                        tag->owner->field_edit(tag->dialog, tag->control, ed);
                    }
                    // Enter in a field presses the dialog's default button,
                    // which the field would otherwise keep from it.
                    if (Fl::event() == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter))
                        tag->owner->default_pressed(tag->dialog);
                }, tag(v, c.id));
                wd = in;
                break;
            }
            case ControlKind::PushButton:
            case ControlKind::DefaultButton: {
                Fl_Button* b = c.kind == ControlKind::DefaultButton ? new Fl_Return_Button(x, y, w, h)
                                                                    : new Fl_Button(x, y, w, h);
                b->labelsize(12);
                b->callback([](Fl_Widget*, void* t) {
                    auto* tag = static_cast<Tag*>(t);
                    tag->owner->pressed(tag->dialog, tag->control);
                }, tag(v, c.id));
                wd = b;
                break;
            }
            case ControlKind::CheckBox:
            case ControlKind::Radio: {
                // Round and check buttons are unrelated classes to the compiler, so one branch is
                // cast to their common base.
                Fl_Button* b = c.kind == ControlKind::Radio ? static_cast<Fl_Button*>(new Fl_Round_Button(x, y, w, h))
                                                            : new Fl_Check_Button(x, y, w, h);
                b->labelsize(12);
                b->callback([](Fl_Widget* wi, void* t) {
                    auto* tag = static_cast<Tag*>(t);
                    tag->owner->toggled(tag->dialog, tag->control, static_cast<Fl_Button*>(wi));
                }, tag(v, c.id));
                wd = b;
                break;
            }
            case ControlKind::GroupBox: {
                auto* b = new Fl_Box(FL_ENGRAVED_FRAME, x, y, w, h, nullptr);
                b->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
                b->labelsize(12);
                wd = b;
                break;
            }
            case ControlKind::List: {
                auto* l = new Fl_Hold_Browser(x, y, w, h);
                l->textsize(12);
                l->callback([](Fl_Widget* wi, void* t) {
                    auto* tag = static_cast<Tag*>(t);
                    Event::Edit ed;
                    // Browser lines count from 1 and 0 means none, just as in the record, so the
                    // number is passed as it is.
                    ed.selected = static_cast<Fl_Hold_Browser*>(wi)->value();
                    tag->owner->field_edit(tag->dialog, tag->control, ed);
                }, tag(v, c.id));
                wd = l;
                break;
            }
            case ControlKind::Combo: {
                auto* ch = new Fl_Choice(x, y, w, h);
                ch->textsize(12);
                ch->callback([](Fl_Widget* wi, void* t) {
                    auto* tag = static_cast<Tag*>(t);
                    Event::Edit ed;
                    // Fl_Choice counts from 0 with -1 for none, the record from 1 with 0 for none;
                    // show() subtracts what is added here.
                    ed.selected = static_cast<Fl_Choice*>(wi)->value() + 1;
                    tag->owner->field_edit(tag->dialog, tag->control, ed);
                }, tag(v, c.id));
                wd = ch;
                break;
            }
            case ControlKind::ProgressBar: wd = new Fl_Progress(x, y, w, h); break;
            case ControlKind::Grid: {
                auto* g = new GridView(x, y, w, h, this, did, c);
                g->fixed_pitch = v.dialog->fixed_pitch;
                // Tells the grid whether to send typed cells as events or to hold them for
                // collect().
                g->modal = v.modal;
                wd = g;
                break;
            }
            case ControlKind::Bitmap: {
                auto* b = new RasterView(x, y, w, h);
                b->image = image_of(did, c.id);
                wd = b;
                break;
            }
        }
        // Giving a widget the focus can change FLTK's current group: each
        // widget is put into its dialog explicitly.
        if (wd->parent() != v.group) v.group->add(wd);
        if (c.id != 0) v.widgets[c.id] = wd;
        // Up to here the widget has a place but no content. The same function fills it now and on
        // later changes.
        show(v, c, wd);
    }

    void refresh(View& v, const Control& c) {
        auto it = c.id == 0 ? v.widgets.end() : v.widgets.find(c.id);
        if (it != v.widgets.end() && it->second) show(v, c, it->second);
    }

    // The control's record shown in its widget.
    void show(View& v, const Control& c, Fl_Widget* w) {
        switch (c.kind) {
            case ControlKind::Text:
            case ControlKind::GroupBox:
            case ControlKind::PushButton:
            case ControlKind::DefaultButton: {
                // Labels break lines at a newline, the record at a carriage return: "One\rTwo" is
                // shown on two lines.
                std::string t = c.text;
                for (auto& ch : t)
                    if (ch == '\r') ch = '\n';
                w->copy_label(t.c_str());
                break;
            }
            case ControlKind::Edit:
            case ControlKind::RealField: static_cast<Fl_Input*>(w)->value(c.text.c_str()); break;
            case ControlKind::CheckBox:
            case ControlKind::Radio:
                w->copy_label(c.text.c_str());
                static_cast<Fl_Button*>(w)->value(c.checked ? 1 : 0);
                break;
            case ControlKind::List: {
                auto* l = static_cast<Fl_Hold_Browser*>(w);
                l->clear();
                for (const auto& i : c.items) l->add(i.c_str());
                // Clearing the list also clears its selection, so the line is selected after the
                // items are back.
                l->value(c.selected);
                break;
            }
            case ControlKind::Combo: {
                auto* ch = static_cast<Fl_Choice*>(w);
                ch->clear();
                for (const auto& i : c.items) ch->add(escape(i).c_str());
                ch->value(c.selected - 1);
                break;
            }
            case ControlKind::ProgressBar: {
                auto* p = static_cast<Fl_Progress*>(w);
                p->minimum(static_cast<float>(c.lo));
                p->maximum(static_cast<float>(c.hi));
                p->value(static_cast<float>(c.pos));
                break;
            }
            case ControlKind::Grid: static_cast<GridView*>(w)->refresh(c); break;
            // The picture does not come from the record: build() and view_changed set it.
            case ControlKind::Bitmap: break;
        }
        if (c.enabled) w->activate(); else w->deactivate();
        if (c.visible) w->show(); else w->hide();
        w->redraw();
        // Comes after showing and activating, because FLTK gives no focus to a hidden or inactive
        // widget.
        if (v.dialog && v.dialog->focus == c.id && c.visible && c.enabled) {
            w->take_focus();
            // A field that the program gives the focus holds its text
            // selected: what the user types replaces it (the blank or the
            // message the program left there), as a line typed does.
            if (c.kind == ControlKind::Edit || c.kind == ControlKind::RealField) {
                auto* in = static_cast<Fl_Input*>(w);
                in->position(in->size(), 0);
            }
        }
    }

    // What the user changed in a modal dialog, back into its record.
    void collect(Dialog& d, View& v) {
        for (auto& c : d.controls) {
            auto it = v.widgets.find(c.id);
            // Controls without a number have no entry and are passed over.
            if (it == v.widgets.end()) continue;
            Fl_Widget* w = it->second;
            switch (c.kind) {
                case ControlKind::Edit:
                case ControlKind::RealField: c.text = static_cast<Fl_Input*>(w)->value(); break;
                case ControlKind::CheckBox:
                case ControlKind::Radio: c.checked = static_cast<Fl_Button*>(w)->value() != 0; break;
                case ControlKind::List: c.selected = static_cast<Fl_Hold_Browser*>(w)->value(); break;
                case ControlKind::Combo: c.selected = static_cast<Fl_Choice*>(w)->value() + 1; break;
                case ControlKind::Grid:
                    // Typed cells reach the record here, (column, row) counted from 1. One whose
                    // cell is missing or whose row is disabled is left out. The cell's kind
                    // becomes Text even where it held a number, so the program has to read the
                    // value itself.
                    for (const auto& [at, text] : static_cast<GridView*>(w)->typed)
                        if (GridCell* g = c.cell(at.first, at.second); g && c.row_enabled(at.second)) {
                            g->kind = GridCell::Kind::Text;
                            g->text = text;
                        }
                    break;
                default: break;
            }
        }
    }

    static std::string fltk_filter(const std::string& filter) {
        // "Name|*.EXT|Name|*.EXT|" -> "Name\t*.EXT\nName\t*.EXT"
        std::vector<std::string> parts;
        std::string cur;
        for (char c : filter) {
            if (c == '|') {
                parts.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(c);
            }
        }
        // The last part counts even without a closing bar.
        if (!cur.empty()) parts.push_back(cur);
        std::string out;
        // Parts are taken in pairs, and a name left without a pattern is dropped:
        // "Text|*.TXT|Rest" gives one line, "Text\t*.TXT".
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            if (!out.empty()) out += "\n";
            out += parts[i] + "\t" + parts[i + 1];
        }
        return out;
    }

    MainWin* main_ = nullptr;
    Fl_Menu_Bar* menubar_ = nullptr;
    Fl_Group* toolbar_ = nullptr;
    Fl_Group* pane_group_ = nullptr;
    RasterView* view_ = nullptr;
    Fl_Widget* graphics_ = nullptr;  // shown instead of view_ (the GL view)
    Fl_Box* status_ = nullptr;
    MainWindow win_;
    // The dialog that was in the pane at the last window_changed, kept to notice a change; 0 for
    // none.
    int pane_id_ = 0;
    std::map<int, View> views_;
    // Pictures of Bitmap controls by (dialog, control), borrowed from the caller.
    std::map<std::pair<int, int>, const Raster*> images_;
    std::deque<Event> events_;
};

int RasterView::handle(int ev) {
    if (!pane || !owner) return Fl_Widget::handle(ev);
    Event e;
    switch (ev) {
        case FL_ENTER: return 1;  // so that moves arrive
        case FL_PUSH: e.type = Event::Type::MouseDown; break;
        case FL_RELEASE: e.type = Event::Type::MouseUp; break;
        case FL_DRAG:
        case FL_MOVE: e.type = Event::Type::MouseMove; break;
        default: return Fl_Widget::handle(ev);
    }
    // The right button is 3; left and middle both count as 1. Moves carry no button.
    if (ev == FL_PUSH || ev == FL_RELEASE) e.value = Fl::event_button() == FL_RIGHT_MOUSE ? 3 : 1;
    // FLTK gives the mouse in window coordinates, the event counts from the view's corner: 210 in
    // a view at x 200 becomes 10.
    e.x = static_cast<float>(Fl::event_x() - x());
    e.y = static_cast<float>(Fl::event_y() - y());
    owner->push(e);
    // Taking the push makes FLTK send the drags and the release here too, even when the mouse
    // leaves the view.
    return 1;
}

int GridView::handle(int ev) {
    // A check_column of 0 means the grid has none.
    if (ev == FL_PUSH && control_ && control_->check_column > 0 && control_->enabled) {
        int r = -1, c = -1;
        ResizeFlag flag = RESIZE_NONE;
        if (cursor2rowcol(r, c, flag) == CONTEXT_CELL && c + 1 == control_->check_column) {
            const GridCell* g = control_->cell(c + 1, r + 1);
            Event::Edit ed;
            ed.column = c + 1;
            ed.row = r + 1;
            // The event carries the state wanted, the opposite of the present one. The record is
            // not touched here, so the mark changes when the program writes it and refreshes the
            // grid.
            ed.checked = g && g->checked ? 0 : 1;
            owner_->field_edit(dialog_, id_, ed);
            redraw();
            return 1;
        }
    }
    // A double click on a cell the user may edit asks for its new text.
    if (ev == FL_PUSH && control_ && control_->enabled && Fl::event_clicks() > 0) {
        int r = -1, c = -1;
        ResizeFlag flag = RESIZE_NONE;
        // Bit c of read_only locks the column that the record counts as c + 1: a mask of 5, binary
        // 101, locks columns 1 and 3.
        if (cursor2rowcol(r, c, flag) == CONTEXT_CELL && c + 1 != control_->check_column &&
            !(control_->read_only & (1u << c)) && control_->row_enabled(r + 1)) {
            const GridCell* g = control_->cell(c + 1, r + 1);
            auto t = typed.find({c + 1, r + 1});
            // The box opens with what the cell shows: text typed before, else the record's, else
            // nothing.
            const std::string now = t != typed.end() ? t->second : (g ? g->text : std::string());
            // Cancel gives a null pointer and leaves the cell alone, whereas an empty text is
            // taken as a new value.
            if (const char* text = fl_input("%s", now.c_str(), "Value")) {
                typed[{c + 1, r + 1}] = text;
                // Outside a modal dialog the text goes out as an event at once, and `typed` keeps
                // it visible until the record is refreshed.
                if (!modal) {
                    Event::Edit ed;
                    ed.column = c + 1;
                    ed.row = r + 1;
                    ed.text = std::string(text);
                    owner_->field_edit(dialog_, id_, ed);
                }
                redraw();
            }
            return 1;
        }
    }
    return Fl_Table::handle(ev);
}

void MainWin::resize(int x, int y, int w, int h) {
    // The window takes its new size first, then the backend lays out the parts and queues the
    // events.
    Fl_Double_Window::resize(x, y, w, h);
    if (!quiet) owner_->resized(x, y, w, h);
}

}  // namespace

Fl_Window* main_window(Backend& b) {
    auto* f = dynamic_cast<Fltk*>(&b);
    // Null for another kind of backend, and also before window_opened has made the window.
    return f ? f->main_window() : nullptr;
}

void set_graphics_widget(Backend& b, Fl_Widget* w) {
    // Other backends have no graphics widget, and the call does nothing for them.
    if (auto* f = dynamic_cast<Fltk*>(&b)) f->set_graphics(w);
}

void post(Backend& b, Event e) {
    // The event joins the end of the queue that the widgets use, so it is handled after what the
    // user did before it.
    if (auto* f = dynamic_cast<Fltk*>(&b)) f->push(std::move(e));
}

std::unique_ptr<Backend> make_window_backend() {
    // Tested before any FLTK call, because FLTK ends the program when it can't open the display. A
    // null result leaves the caller free to take another backend.
    if (!display_available()) return nullptr;
    return std::make_unique<Fltk>();
}

}  // namespace platform::window
