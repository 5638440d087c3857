#include "platform/kit.hpp"

#include <sys/statvfs.h>

#include "platform/backends.hpp"
#include "platform/cmdline.hpp"
#include "platform/fileops.hpp"
#include "platform/process.hpp"
#include "platform/resources.hpp"

namespace platform {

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

void Backend::show_help(const std::string& path) {
    if (!file_exists(path)) {
        note("Help page not found: " + path);
        return;
    }
    if (!open_viewer(path)) note("Help page: " + path);
}

Kit& kit() {
    static Kit k;
    return k;
}

void Kit::set_backend(std::unique_ptr<Backend> b) {
    backend_ = std::move(b);
    explicit_backend_ = backend_ != nullptr;
}

void Kit::choose_backend(std::unique_ptr<Backend> b) {
    backend_ = std::move(b);
    explicit_backend_ = false;
}

Backend& Kit::backend() {
    if (!backend_) backend_ = make_unattended_backend();
    return *backend_;
}

void Kit::reset() {
    loaded_.clear();
    current_ = 0;
    exit_button_ = 0;
    beep_on_ = false;
    error_ = 0;
    win_ = MainWindow{};
}

void Kit::window_open(int x, int y, int w, int h, int flags) {
    win_.open = true;
    win_.x = x;
    win_.y = y;
    win_.w = w;
    win_.h = h;
    win_.flags = flags;
    win_.hidden = (flags & kWinHidden) != 0;
    backend().window_opened(win_);
}

void Kit::fill_window(std::uint32_t rgb) {
    win_.colour = rgb;
    backend().window_filled(win_);
}

void Kit::process_messages() { backend().process_messages(); }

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
    if (!d) return nullptr;
    Control* c = d->control(control);
    if (!c) error_ = kErrNoControl;
    return c;
}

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

void Kit::changed(int control) {
    Dialog* d = cur();
    if (d && d->shown) backend().dialog_changed(*d, control);
}

void Kit::dialog_load(int id) {
    auto t = resource_dialog(id);
    if (!t) {
        error_ = kErrNoResource;
        return;
    }
    auto it = loaded_.find(id);
    if (it != loaded_.end() && it->second.shown) backend().dialog_hidden(it->second);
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
    if (d->shown) backend().dialog_changed(*d, 0);
}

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

void Kit::dialog_hide() {
    Dialog* d = cur();
    if (!d) return;
    if (d->shown) {
        d->shown = false;
        backend().dialog_hidden(*d);
    }
}

void Kit::dialog_unload() {
    Dialog* d = cur();
    if (!d) return;
    if (d->shown) backend().dialog_hidden(*d);
    loaded_.erase(current_);
    current_ = 0;
}

void Kit::put_string(int control, std::string_view text) {
    if (Control* c = ctl(control)) {
        c->text = std::string(text);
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

void Kit::put_checked(int control, bool on) {
    Control* c = ctl(control);
    if (!c) return;
    if (on && c->kind == ControlKind::Radio) {
        // Radio buttons of a dialog form one group.
        for (auto& o : cur()->controls)
            if (o.kind == ControlKind::Radio) o.checked = false;
    }
    c->checked = on;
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

int Kit::message_box(Buttons buttons, Icon icon, int default_button, std::string_view message,
                     std::string_view title) {
    MessageBox box{buttons, icon, default_button, std::string(message), std::string(title)};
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
    auto lim = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    palette_[static_cast<std::size_t>(entry)] = (lim(red) << 16) | (lim(green) << 8) | lim(blue);
}

int Kit::os_info(int code) const {
    if (code == 2) return static_cast<int>(arguments().size());
    if (code == 17) {
        struct statvfs vs {};
        if (::statvfs(".", &vs) != 0) return 0;
        unsigned long long kb = static_cast<unsigned long long>(vs.f_bavail) * vs.f_frsize / 1024;
        return kb > 2147483647ULL ? 2147483647 : static_cast<int>(kb);
    }
    return 0;
}

std::string Kit::os_text(int code) const {
    if (code == 0) return program_name();
    const auto& a = arguments();
    if (code >= 1 && code <= static_cast<int>(a.size())) return a[static_cast<std::size_t>(code - 1)];
    return {};
}

std::optional<Event> Kit::peek_event() { return backend().peek_event(); }

}  // namespace platform
