/*
 * Dialog and text helpers shared by the backends. box_dialog turns a message box into a Dialog,
 * and as_shown passes a copy of the resource boxes to fit_box, which measures them with text_lines
 * and plain and then places text and buttons. prompt_for_path is a separate loop that talks to the
 * user only through its ask callback and looks up each name before accepting it.
 */
#include <unistd.h>

#include <algorithm>

#include "fortio/path.hpp"
#include "platform/backends.hpp"
#include "platform/resources.hpp"

namespace platform {

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

std::string dialog_text(const Dialog& d) {
    for (const auto& c : d.controls)
        if (c.kind == ControlKind::Text) return c.text;
    return {};
}

int default_button(const Dialog& d) {
    auto buttons = d.buttons();
    // The focus counts only when it names a button; otherwise the first DefaultButton is taken,
    // then the first button, and kOK when there are none.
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
    // The same id gets both the focus and the DefaultButton kind, so default_button finds it in
    // its first pass.
    d.focus = box.default_button;
    return d;
}

void fit_box(Dialog& d) {
    // Room for a character and a line of the boxes' font, in dialog units,
    // and the widest text before a line wraps.
    constexpr int kCharW = 5, kLineH = 9, kMaxText = 460, kMargin = 10, kGap = 8, kButtonH = 14;
    // These pointers lead into d.controls, so no control may be added or removed until the layout
    // is done.
    Control* text = nullptr;
    std::vector<Control*> buttons;
    for (auto& c : d.controls) {
        if (c.kind == ControlKind::Text && !text) text = &c;
        if (c.kind == ControlKind::PushButton || c.kind == ControlKind::DefaultButton) buttons.push_back(&c);
    }
    int text_w = 0, rows = 0;
    if (text)
        for (const auto& l : text_lines(text->text)) {
            const int w = static_cast<int>(l.size()) * kCharW;
            // Rounded up to whole rows: 200 characters are 1000 units wide and take 3 rows of 460.
            // An empty line still takes one.
            rows += std::max(1, (w + kMaxText - 1) / kMaxText);
            text_w = std::max(text_w, std::min(w, kMaxText));
        }
    int row_w = 0;
    for (Control* b : buttons) {
        // Measured without the accelerator marks. "OK" needs 20 units and is raised to 40;
        // "Cancel" comes to exactly 40.
        b->w = std::max(40, static_cast<int>(plain(b->text).size()) * kCharW + 10);
        b->h = kButtonH;
        row_w += b->w + (row_w > 0 ? kGap : 0);
    }
    // The widest of text, button row and 120 sets the width. Yes and No make a row of 88, so a
    // short text gives a box 140 wide with its first button at x = 26.
    const int inner = std::max({text_w, row_w, 120});
    d.w = inner + 2 * kMargin;
    int y = kGap;
    if (text) {
        text->x = kMargin, text->y = y, text->w = inner, text->h = std::max(1, rows) * kLineH;
        y += text->h + kGap;
    }
    int x = (d.w - row_w) / 2;
    for (Control* b : buttons) {
        b->x = x, b->y = y;
        x += b->w + kGap;
    }
    // One text row gives 8 + 9 + 8 + 14 + 8 = 47.
    d.h = y + kButtonH + kGap;
}

Dialog as_shown(const Dialog& d) {
    // Works on a copy, so the caller's dialog keeps its own layout.
    Dialog s = d;
    if (d.id >= kDlgError && d.id <= kDlgYesNoCancel) fit_box(s);
    return s;
}

std::string plain(std::string_view caption) {
    std::string s;
    for (char c : caption)
        if (c != '&') s.push_back(c);
    return s;
}

std::vector<std::string> text_lines(std::string_view text) {
    // Starting with one line means an empty text still yields one empty line.
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // Skips the second half of a "\r\n" pair, which would otherwise add an empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.emplace_back();
        } else {
            out.back().push_back(c);
        }
    }
    // Trailing blanks would widen the box that fit_box lays out.
    for (auto& l : out)
        while (!l.empty() && l.back() == ' ') l.pop_back();
    return out;
}

std::optional<std::string> prompt_for_path(bool save, const std::string& filter, const std::string& title,
                                           const std::string& start,
                                           const std::function<std::optional<std::string>(const std::string&)>& ask) {
    auto trim = [](std::string t) {
        const std::size_t a = t.find_first_not_of(' ');
        if (a == std::string::npos) return std::string();
        return t.substr(a, t.find_last_not_of(' ') - a + 1);
    };
    // The descriptions of "desc|pattern|desc|pattern|".
    std::string kinds;
    std::size_t at = 0;
    // Fields alternate between description and pattern, so "Text|*.txt|All|*.*|" gives "Text,
    // All". A missing final bar is treated as standing at the end.
    for (bool desc = true; at < filter.size(); desc = !desc) {
        std::size_t bar = filter.find('|', at);
        if (bar == std::string::npos) bar = filter.size();
        if (desc && bar > at) kinds += (kinds.empty() ? "" : ", ") + filter.substr(at, bar - at);
        at = bar + 1;
    }
    const std::string first = trim(start);
    std::string prompt = "\n== " + title + " ==\n";
    if (!kinds.empty()) prompt += "Files: " + kinds + "\n";
    prompt += "Path (" + (first.empty() ? std::string() : "Enter = " + first + ", ") + "- cancels): ";
    for (;;) {
        std::optional<std::string> line = ask(prompt);
        if (!line) return std::nullopt;
        std::string name = trim(*line);
        if (name == "-") return std::nullopt;
        if (name.empty()) name = first;
        // Enter without a start name has nothing to take, so the prompt is repeated.
        if (name.empty()) continue;
        const bool there = fortio::exists_any_case(name);
        // Saving to a new name or opening an existing one needs no question; the other two cases
        // do.
        if (save != there) return name;
        const std::string question = save ? name + " already exists. Replace it? (y/N): "
                                          : name + " does not exist. Use this name anyway? (y/N): ";
        std::optional<std::string> yes = ask(question);
        if (!yes) return std::nullopt;
        const std::string a = trim(*yes);
        // Any other answer, an empty one included, goes back to the path prompt; only the end of
        // the input cancels here.
        if (!a.empty() && (a[0] == 'y' || a[0] == 'Y')) return name;
    }
}

}  // namespace platform
