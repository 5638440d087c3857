#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/backends.hpp"

namespace platform {

namespace {

std::string squeeze(std::string_view s) {
    std::string out;
    for (char c : plain(s))
        if (c != ' ') out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    return out;
}

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

class LineMode : public Backend {
public:
    LineMode(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

    int run_modal(Dialog& d) override {
        print_box(d.caption, dialog_text(d));
        const auto buttons = d.buttons();
        const int dflt = default_button(d);
        if (buttons.size() < 2) return buttons.empty() ? kOK : buttons.front()->id;
        std::string prompt;
        for (const Control* b : buttons) prompt += "[" + plain(b->text) + "] ";
        std::fprintf(out_, "%s(Enter = %s): ", prompt.c_str(), plain(d.control(dflt) ? d.control(dflt)->text : "").c_str());
        std::fflush(out_);
        std::string line;
        if (!read_line(line)) return dflt;
        const std::string a = squeeze(line);
        if (a.empty()) return dflt;
        for (const Control* b : buttons)
            if (!squeeze(b->text).empty() && squeeze(b->text)[0] == a[0]) return b->id;
        return dflt;
    }

    int message_box(const MessageBox& box) override {
        Dialog d = box_dialog(box);
        return run_modal(d);
    }

    void dialog_shown(const Dialog&) override { dirty_ = true; }
    void dialog_changed(const Dialog&, int) override { dirty_ = true; }
    void dialog_hidden(const Dialog&) override { dirty_ = true; }
    std::optional<Event> peek_event() override { return std::nullopt; }
    void beep() override { std::fputs("(beep)\n", out_); }
    void note(std::string_view line) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    void show_help(const std::string& path) override { std::fprintf(out_, "help: %s\n", path.c_str()); }

    Event wait_event(const Kit& k) override {
        if (!pending_.empty()) {
            Event e = pending_.front();
            pending_.pop_front();
            return e;
        }
        for (;;) {
            if (dirty_) print(k);
            dirty_ = false;
            std::string line;
            if (!read_line(line)) return Event{Event::Type::CloseRequest, 0, 0};
            const int dialog = k.current_dialog();
            const Dialog* d = k.dialog(dialog);
            if (!line.empty() && line[0] == ':') {
                if (auto e = word(k, d, line.substr(1))) return *e;
                std::fprintf(out_, "no such command: %s\n", line.c_str());
                std::fflush(out_);
                continue;
            }
            if (!d) continue;
            // The line typed into the focused edit field (else the first),
            // then the default button pressed.
            int field = 0;
            for (const auto& c : d->controls)
                if (c.kind == ControlKind::Edit && (field == 0 || c.id == d->focus)) field = c.id;
            Event press{Event::Type::PushButton, dialog, default_button(*d)};
            if (field == 0) return press;
            Event typed{Event::Type::FieldChanged, dialog, field};
            typed.entered = d->focus;
            typed.edit = FieldEdit{};
            typed.edit->text = line;
            pending_.push_back(press);
            return typed;
        }
    }

private:
    bool read_line(std::string& line) {
        line.clear();
        for (int c; (c = std::fgetc(in_)) != EOF;) {
            if (c == '\n') return true;
            if (c != '\r') line.push_back(static_cast<char>(c));
        }
        return !line.empty();
    }

    // The menu item, toolbar button or push button a ":" line names.
    std::optional<Event> word(const Kit& k, const Dialog* d, const std::string& text) {
        const std::string w = squeeze(text);
        if (w.empty()) return std::nullopt;
        if (w.find_first_not_of("0123456789") == std::string::npos && w.size() < 9)
            return Event{Event::Type::Menu, 0, std::stoi(w)};
        auto matches = [&](std::string_view caption, bool exact) {
            const std::string c = squeeze(caption);
            return exact ? c == w : c.rfind(w, 0) == 0;
        };
        for (bool exact : {true, false}) {
            for (const auto& entry : k.window().menu.entries) {
                if (entry.items.empty() && entry.id != 0 && matches(entry.text, exact))
                    return Event{Event::Type::Menu, 0, entry.id};
                for (const auto& item : entry.items)
                    if (item.id != 0 && item.enabled && matches(item.text, exact))
                        return Event{Event::Type::Menu, 0, item.id};
            }
            for (const auto& b : k.window().toolbar)
                if (matches(b.label, exact)) return Event{Event::Type::Menu, 0, b.command};
            if (d)
                for (const Control* b : d->buttons())
                    if (b->enabled && matches(b->text, exact)) return Event{Event::Type::PushButton, d->id, b->id};
        }
        return std::nullopt;
    }

    void print_box(const std::string& caption, const std::string& text) {
        std::string out = "== " + plain(caption) + " ==\n";
        for (const auto& l : text_lines(text)) out += l + "\n";
        std::fputs(out.c_str(), out_);
        std::fflush(out_);
    }

    // The shown dialogs: grids as tables of their filled rows, then the
    // texts and fields that hold something.
    void print(const Kit& k) {
        std::string out;
        for (int id : k.shown_dialogs()) {
            const Dialog* d = k.dialog(id);
            if (!d) continue;
            out += "== " + plain(d->caption) + " ==\n";
            for (const auto& c : d->controls) {
                if (!c.visible) continue;
                if (c.kind == ControlKind::Grid) {
                    std::vector<std::size_t> width(static_cast<std::size_t>(c.columns), 0);
                    for (int r = 1; r <= c.rows; ++r)
                        for (int col = 1; col <= c.columns; ++col)
                            width[static_cast<std::size_t>(col - 1)] =
                                std::max(width[static_cast<std::size_t>(col - 1)], trimmed(c.cell(col, r)->text).size());
                    for (int r = 1; r <= c.rows; ++r) {
                        std::string line;
                        bool any = false;
                        for (int col = 1; col <= c.columns; ++col) {
                            const std::size_t w = width[static_cast<std::size_t>(col - 1)];
                            if (w == 0) continue;
                            const std::string t = trimmed(c.cell(col, r)->text);
                            any = any || !t.empty();
                            if (col == 1)
                                line += t + std::string(w - t.size(), ' ');
                            else
                                line += "  " + std::string(w - t.size(), ' ') + t;
                        }
                        if (any) {
                            while (!line.empty() && line.back() == ' ') line.pop_back();
                            out += line + "\n";
                        }
                    }
                    out += "\n";
                }
            }
            for (const auto& c : d->controls)
                if (c.visible && (c.kind == ControlKind::Text || c.kind == ControlKind::Edit))
                    for (const auto& l : text_lines(c.text))
                        if (!trimmed(l).empty()) out += l + "\n";
        }
        std::fputs(out.c_str(), out_);
        std::fflush(out_);
    }

    std::FILE* in_;
    std::FILE* out_;
    bool dirty_ = true;
    std::deque<Event> pending_;
};

}  // namespace

std::unique_ptr<Backend> make_line_backend(std::FILE* in, std::FILE* out) {
    return std::make_unique<LineMode>(in, out);
}

}  // namespace platform
