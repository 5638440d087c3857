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
