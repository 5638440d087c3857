#include <unistd.h>

#include "platform/backends.hpp"

namespace platform {

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

std::string dialog_text(const Dialog& d) {
    for (const auto& c : d.controls)
        if (c.kind == ControlKind::Text) return c.text;
    return {};
}

int default_button(const Dialog& d) {
    auto buttons = d.buttons();
    for (const Control* b : buttons)
        if (b->id == d.focus) return b->id;
    for (const Control* b : buttons)
        if (b->kind == ControlKind::DefaultButton) return b->id;
    return buttons.empty() ? kOK : buttons.front()->id;
}

Dialog box_dialog(const MessageBox& box) {
    Dialog d;
    d.caption = box.title;
    Control t;
    t.text = box.message;
    d.controls.push_back(t);
    auto add = [&](int id, const char* text) {
        Control c;
        c.id = id;
        c.kind = id == box.default_button ? ControlKind::DefaultButton : ControlKind::PushButton;
        c.text = text;
        d.controls.push_back(c);
    };
    switch (box.buttons) {
        case Buttons::OK: add(kOK, "OK"); break;
        case Buttons::OKCancel: add(kOK, "OK"), add(kCancel, "Cancel"); break;
        case Buttons::YesNo: add(kYes, "Yes"), add(kNo, "No"); break;
        case Buttons::YesNoCancel: add(kYes, "Yes"), add(kNo, "No"), add(kCancel, "Cancel"); break;
        case Buttons::RetryCancel: add(kRetry, "Retry"), add(kCancel, "Cancel"); break;
    }
    d.focus = box.default_button;
    return d;
}

std::string plain(std::string_view caption) {
    std::string s;
    for (char c : caption)
        if (c != '&') s.push_back(c);
    return s;
}

std::vector<std::string> text_lines(std::string_view text) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.emplace_back();
        } else {
            out.back().push_back(c);
        }
    }
    for (auto& l : out)
        while (!l.empty() && l.back() == ' ') l.pop_back();
    return out;
}

}  // namespace platform
