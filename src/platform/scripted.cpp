#include <algorithm>
#include <cstdio>

#include "platform/backends.hpp"

namespace platform {

namespace {

const char* type_name(ShowType t) {
    switch (t) {
        case ShowType::Modal: return "modal";
        case ShowType::Modeless: return "modeless";
        case ShowType::SemiModeless: return "semi-modeless";
    }
    return "?";
}

const char* buttons_name(Buttons b) {
    switch (b) {
        case Buttons::OK: return "OK";
        case Buttons::OKCancel: return "OKCancel";
        case Buttons::YesNo: return "YesNo";
        case Buttons::YesNoCancel: return "YesNoCancel";
        case Buttons::RetryCancel: return "RetryCancel";
    }
    return "?";
}

const char* icon_name(Icon i) {
    switch (i) {
        case Icon::None: return "";
        case Icon::Information: return " information";
        case Icon::Exclamation: return " exclamation";
        case Icon::Question: return " question";
        case Icon::Stop: return " stop";
    }
    return "";
}

}  // namespace

void ScriptedBackend::answer(int button) {
    answers_.push_back([button](Dialog&) { return button; });
}

void ScriptedBackend::answer(Responder r) { answers_.push_back(std::move(r)); }

void ScriptedBackend::press(int button, int after_peeks) {
    events_.push_back({Event{Event::Type::PushButton, 0, button}, after_peeks});
}

std::string ScriptedBackend::text() const {
    std::string s;
    for (const auto& l : lines_) {
        s += l;
        s += '\n';
    }
    return s;
}

bool ScriptedBackend::contains(std::string_view part) const { return count(part) > 0; }

int ScriptedBackend::count(std::string_view part) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

void ScriptedBackend::window_opened(const MainWindow& w) {
    lines_.push_back("window " + std::to_string(w.x) + "," + std::to_string(w.y) + " " + std::to_string(w.w) + "x" +
                     std::to_string(w.h) + " flags " + std::to_string(w.flags) + (w.hidden ? " hidden" : ""));
}

int ScriptedBackend::run_modal(Dialog& d) {
    std::string line = "modal " + std::to_string(d.id) + " \"" + d.caption + "\" at " + std::to_string(d.x) + "," +
                       std::to_string(d.y) + " focus " + std::to_string(d.focus) + ": " + dialog_text(d);
    int b;
    bool dflt = answers_.empty();
    if (dflt) {
        b = default_button(d);
    } else {
        Responder r = std::move(answers_.front());
        answers_.pop_front();
        b = r(d);
    }
    lines_.push_back(line + " -> " + std::to_string(b) + (dflt ? " (default)" : ""));
    return b;
}

int ScriptedBackend::message_box(const MessageBox& box) {
    std::string line = "box \"" + box.title + "\" " + buttons_name(box.buttons) + icon_name(box.icon) +
                       " default " + std::to_string(box.default_button) + ": " + box.message;
    int b;
    bool dflt = answers_.empty();
    if (dflt) {
        b = default_button(box_dialog(box));
    } else {
        Responder r = std::move(answers_.front());
        answers_.pop_front();
        Dialog d;
        Control c;
        c.text = box.message;
        d.controls.push_back(c);
        d.caption = box.title;
        b = r(d);
    }
    lines_.push_back(line + " -> " + std::to_string(b) + (dflt ? " (default)" : ""));
    return b;
}

void ScriptedBackend::dialog_shown(const Dialog& d) {
    lines_.push_back("show " + std::to_string(d.id) + " " + type_name(d.type) + " \"" + d.caption + "\"");
}

void ScriptedBackend::dialog_changed(const Dialog& d, int control) {
    if (control == 0) lines_.push_back("title " + std::to_string(d.id) + " \"" + d.caption + "\"");
}

void ScriptedBackend::dialog_hidden(const Dialog& d) { lines_.push_back("hide " + std::to_string(d.id)); }

std::optional<Event> ScriptedBackend::peek_event() {
    if (events_.empty()) return std::nullopt;
    Pending& p = events_.front();
    if (p.after > 0) {
        --p.after;
        return std::nullopt;
    }
    Event e = p.event;
    events_.pop_front();
    return e;
}

void ScriptedBackend::beep() { lines_.push_back("beep"); }

void ScriptedBackend::window_filled(const MainWindow& w) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(w.colour & 0xFFFFFF));
    lines_.push_back(std::string("fill ") + buf);
}

void ScriptedBackend::show_help(const std::string& path) { lines_.push_back("help " + path); }

void ScriptedBackend::note(std::string_view line) { lines_.push_back("note " + std::string(line)); }

}  // namespace platform
