// The kit's headers first (FLTK brings in X macros).
#include "platform/window/gl/gl_view.hpp"

#include "platform/gl3d/renderer.hpp"
#include "platform/window/host.hpp"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>

#include <functional>
#include <utility>
#include <vector>

namespace platform::window {

namespace {

// The kit's key code of an FLTK key, 0 for keys it has none for.
int key_code(int key) {
    switch (key) {
        case FL_Up: return kKeyUp;
        case FL_Down: return kKeyDown;
        case FL_Left: return kKeyLeft;
        case FL_Right: return kKeyRight;
        case FL_Page_Up: return kKeyPageUp;
        case FL_Page_Down: return kKeyPageDown;
        default: break;
    }
    if (key >= FL_F + 1 && key <= FL_F + 12) return kKeyF1 + (key - FL_F - 1);
    if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
    if (key >= '0' && key <= '9') return key;
    return 0;
}

class Pane : public Fl_Gl_Window {
public:
    Pane(Backend& b, int x, int y, int w, int h) : Fl_Gl_Window(x, y, w, h), backend_(b) {
        mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
    }
    // FLTK's own redraws (expose, new size) become the program's.
    void draw() override { post(backend_, Event{Event::Type::Expose, 0, 0}); }
    int handle(int ev) override {
        Event e;
        switch (ev) {
            case FL_ENTER:
            case FL_FOCUS:
            case FL_UNFOCUS: return 1;
            case FL_PUSH:
                take_focus();
                e.type = Event::Type::MouseDown;
                break;
            case FL_RELEASE: e.type = Event::Type::MouseUp; break;
            case FL_DRAG:
            case FL_MOVE: e.type = Event::Type::MouseMove; break;
            case FL_MOUSEWHEEL:
                if (Fl::event_dy() == 0) return 0;
                post(backend_, Event{Event::Type::MouseWheel, 0, Fl::event_dy() < 0 ? 1 : -1});
                return 1;
            case FL_KEYBOARD:
            case FL_SHORTCUT: {
                const int code = key_code(Fl::event_key());
                if (code == 0) return 0;
                Event k{Event::Type::KeyDown, 0, code};
                const int state = Fl::event_state();
                k.modifiers = ((state & FL_SHIFT) ? kShift : 0) | ((state & FL_CTRL) ? kCtrl : 0) |
                              ((state & FL_ALT) ? kAlt : 0);
                post(backend_, k);
                return 1;
            }
            default: return Fl_Gl_Window::handle(ev);
        }
        if (ev == FL_PUSH || ev == FL_RELEASE) e.value = Fl::event_button() == FL_RIGHT_MOUSE ? 3 : 1;
        e.x = static_cast<float>(Fl::event_x());
        e.y = static_cast<float>(Fl::event_y());
        post(backend_, e);
        return 1;
    }

private:
    Backend& backend_;
};

class WindowView : public GlView {
public:
    WindowView(Backend& b, Fl_Window* main) : backend_(b), main_(main) {
        main_->begin();
        pane_ = new Pane(b, 0, 0, 1, 1);
        main_->end();
        set_graphics_widget(b, pane_);
        pane_->show();
        Fl::check();
        gl_ = gl3d::Renderer([this] { pane_->swap_buffers(); });
    }
    ~WindowView() override {
        set_graphics_widget(backend_, nullptr);
        main_->remove(pane_);
        delete pane_;
    }
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;

    void resize(int, int) override {}  // the pane follows the window's layout
    // The front buffer of a window cannot be trusted (covered parts, a
    // server that keeps none): the last frame is drawn again into the back
    // buffer, read there and not shown.
    RgbImage picture() override {
        current();
        for (const auto& call : shown_) call();
        glReadBuffer(GL_BACK);
        return gl3d::read_frame(pane_->w(), pane_->h());
    }
    void viewpoint(Vec3 eye, Vec3 target, Vec3 up) override {
        current();
        frame_.clear();
        record([=, this] { gl_.viewpoint(eye, target, up); });
    }
    void clear_color(float r, float g, float b, float a) override {
        record([=, this] { gl_.clear_color(r, g, b, a); });
    }
    void light0(LightParam param, const std::array<float, 4>& value) override {
        record([=, this] { gl_.light0(param, value); });
    }
    void enable(GlCap cap) override {
        record([=, this] { gl_.enable(cap); });
    }
    void depth_func_lequal() override {
        record([this] { gl_.depth_func_lequal(); });
    }
    void draw(const Scene& scene, int mode) override {
        record([this, &scene, mode] { gl_.draw(scene, mode); });
    }
    void swap() override {
        shown_.swap(frame_);
        gl_.swap();
    }

private:
    void current() {
        pane_->make_current();
        gl_.resize(pane_->w(), pane_->h());
    }
    // A call of the frame being drawn: made now and kept.
    template <class F>
    void record(F&& f) {
        f();
        frame_.emplace_back(std::forward<F>(f));
    }
    // The calls of the frame being drawn and of the frame on the screen
    // (the scene outlives the view: the program owns both for the run).
    std::vector<std::function<void()>> frame_, shown_;

    Backend& backend_;
    Fl_Window* main_;
    Pane* pane_ = nullptr;
    gl3d::Renderer gl_;
};

}  // namespace

std::unique_ptr<GlView> make_gl_view(Backend& b) {
    Fl_Window* main = main_window(b);
    if (!main || !main->shown()) return nullptr;
    return std::make_unique<WindowView>(b, main);
}

}  // namespace platform::window
