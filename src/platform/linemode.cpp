/*
 * Drives dialogs through a pair of text streams: they are printed as plain text, and input lines
 * become events. wait_event hands out a queued event first, else prints the shown dialogs if
 * something has changed and reads a line. A line starting with a colon names a command and goes
 * through word; another line fills an edit field and presses the default button. For a grid,
 * headings_over finds the texts standing above its columns and grid_table lays both out in
 * character columns. Modal boxes bypass that loop and read their answer straight from the same
 * input.
 */
#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/backends.hpp"

namespace platform {

namespace {

// The form in which typed words and captions are compared: spaces dropped and ASCII letters
// raised, so "save as" and "Save As" both give SAVEAS.
std::string squeeze(std::string_view s) {
    std::string out;
    for (char c : plain(s))
        if (c != ' ') out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    return out;
}

// Strips spaces, not tabs, from both ends. A text of nothing but spaces has no first character to
// measure from, so it returns empty before the length is worked out.
std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A text that heads some of a grid's columns stands on top of them: its
// bottom at most this many dialog units above the grid's top.
constexpr int kHeadingGap = 6;

// The pointer aims into the dialog's own controls, so a Heading is good only while those stay in
// place; print also compares these pointers to tell which texts are used up. Column numbers count
// from 1.
struct Heading {
    const Control* text;
    int first, last;  // the columns whose middles lie under it
};

// Columns count from 1, the widths vector from 0. A column past the end of the vector counts as 40
// wide, so a grid may list fewer widths than it has columns.
int column_width(const Control& g, int column) {
    const auto i = static_cast<std::size_t>(column - 1);
    return i < g.widths.size() ? g.widths[i] : 40;
}

// The texts over the grid's columns: each covers the columns whose middles
// lie under it, and its own middle lies over them (a caption over a whole
// grid is no column heading).
std::vector<Heading> headings_over(const Dialog& d, const Control& g) {
    std::vector<Heading> out;
    for (const auto& t : d.controls) {
        if (t.kind != ControlKind::Text || !t.visible) continue;
        const int bottom = t.y + t.h;
        // With the grid's top at 100, bottoms from 94 to 100 pass. Sideways the text must overlap
        // the grid; touching its edge is not enough.
        if (bottom > g.y || bottom < g.y - kHeadingGap || t.x + t.w <= g.x || t.x >= g.x + g.w) continue;
        int first = 0, last = 0, left = 0, right = 0;
        for (int col = 1, x = g.x; col <= g.columns; x += column_width(g, col), ++col) {
            // Positions are doubled so that odd widths need no halves. In a grid at x 10 with two
            // columns 40 wide the doubled middles are 60 and 140; a text at x 50, 40 wide, spans
            // 100 to 180 and so heads column 2 alone.
            const int middle2 = 2 * x + column_width(g, col);
            if (middle2 < 2 * t.x || middle2 > 2 * (t.x + t.w)) continue;
            if (first == 0) first = col, left = x;
            last = col, right = x + column_width(g, col);
        }
        // left and right are the outer edges of the covered columns. Widen the text of the example
        // to 200 and it still covers column 2 alone, but its doubled middle is 300, beyond 180, so
        // it is dropped.
        const int middle2 = 2 * t.x + t.w;
        if (first != 0 && middle2 >= 2 * left && middle2 <= 2 * right) out.push_back({&t, first, last});
    }
    return out;
}

// A grid as a table of its filled rows, under the texts that head its
// columns and the grid's own column headings; the first column left-aligned,
// the others right-aligned. Columns with nothing in them are left out.
std::string grid_table(const Control& g, const std::vector<Heading>& over) {
    const auto n = static_cast<std::size_t>(std::max(g.columns, 0));
    // Measured in characters of the trimmed cells, not in the dialog units used for finding the
    // headings.
    std::vector<std::size_t> width(n, 0);
    for (int r = 1; r <= g.rows; ++r)
        for (std::size_t col = 0; col < n; ++col)
            width[col] = std::max(width[col], trimmed(g.cell(static_cast<int>(col) + 1, r)->text).size());
    std::vector<bool> shown(n);
    for (std::size_t col = 0; col < n; ++col) shown[col] = width[col] > 0;
    // A non-blank text above keeps its columns even when all their cells are empty. The grid's own
    // headings have no such effect: they only widen columns already shown.
    for (const Heading& h : over)
        if (!trimmed(h.text->text).empty())
            for (int col = h.first; col <= h.last; ++col) shown[static_cast<std::size_t>(col - 1)] = true;
    auto head = [&](std::size_t col) { return col < g.headings.size() ? trimmed(g.headings[col]) : std::string(); };
    bool any_head = false;
    for (std::size_t col = 0; col < n; ++col)
        if (shown[col]) {
            width[col] = std::max(width[col], head(col).size());
            any_head = any_head || !head(col).empty();
        }
    // Where each shown column starts; a heading wider than its columns
    // widens each of them alike.
    std::vector<std::size_t> start(n, 0);
    // Turns widths into starting positions, with two spaces between shown columns. It has to run
    // again after a width changes, because span and row rely on start.
    auto place = [&] {
        std::size_t at = 0;
        bool first = true;
        for (std::size_t col = 0; col < n; ++col) {
            if (!shown[col]) continue;
            if (!first) at += 2;
            start[col] = at;
            at += width[col];
            first = false;
        }
    };
    // Measures from the first shown column under the heading to the end of the last, gaps
    // included: widths 4 and 4 give 10. With none shown it returns false and leaves from and size
    // untouched.
    auto span = [&](const Heading& h, std::size_t& from, std::size_t& size) {
        bool any = false;
        for (int c = h.first; c <= h.last; ++c) {
            const auto col = static_cast<std::size_t>(c - 1);
            if (!shown[col]) continue;
            if (!any) from = start[col];
            size = start[col] + width[col] - from;
            any = true;
        }
        return any;
    };
    place();
    for (const Heading& h : over) {
        std::size_t from = 0, size = 0;
        const std::size_t need = trimmed(h.text->text).size();
        if (need == 0 || !span(h, from, size) || need <= size) continue;
        std::size_t count = 0;
        for (int c = h.first; c <= h.last; ++c) count += shown[static_cast<std::size_t>(c - 1)] ? 1 : 0;
        std::size_t extra = need - size;
        for (int c = h.first; c <= h.last && count > 0; ++c)
            if (shown[static_cast<std::size_t>(c - 1)]) {
                // The share is rounded up, so nothing is left over at the end. A heading of 15
                // over widths 4 and 4 lacks 5: the first column gets (5 + 1) / 2 = 3, the second
                // the remaining 2, and 7 + 2 + 6 makes 15.
                const std::size_t add = (extra + count - 1) / count;
                width[static_cast<std::size_t>(c - 1)] += add;
                extra -= add;
                --count;
            }
        // Columns further right have moved, so the next heading must be measured from new starts.
        // Widths only grow here, so headings handled earlier still fit.
        place();
    }

    // Pads the line up to the end of the text, then overwrites in place; an empty text still pads
    // the line up to its position.
    auto put = [](std::string& line, std::size_t at, const std::string& t) {
        if (line.size() < at + t.size()) line.resize(at + t.size(), ' ');
        line.replace(at, t.size(), t);
    };
    auto cut = [](std::string line) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line + "\n";
    };
    std::string out, line;
    for (const Heading& h : over) {
        std::size_t from = 0, size = 0;
        const std::string t = trimmed(h.text->text);
        if (t.empty() || !span(h, from, size)) continue;
        // Cannot wrap below zero: the widening loop has made each span at least as wide as its
        // heading.
        const std::size_t room = size - t.size();
        put(line, from + (h.text->align == Align::Left ? 0 : h.text->align == Align::Right ? room : room / 2), t);
    }
    if (!line.empty()) out += cut(line);
    auto row = [&](auto text_of) {
        std::string l;
        for (std::size_t col = 0; col < n; ++col) {
            if (!shown[col]) continue;
            const std::string t = text_of(col);
            // Left alignment belongs to the grid's column 1, not to the first column shown; if
            // column 1 is left out, all the others are right-aligned. The width covers the longest
            // cell and heading, so the subtraction stays at zero or above.
            put(l, start[col] + (col == 0 ? 0 : width[col] - t.size()), t);
        }
        return l;
    };
    if (any_head) out += cut(row(head));
    for (int r = 1; r <= g.rows; ++r) {
        const std::string l = row([&](std::size_t col) { return trimmed(g.cell(static_cast<int>(col) + 1, r)->text); });
        // Empty cells still pad the line, so a blank row comes back as spaces and has to be tested
        // for content, not for length.
        if (l.find_first_not_of(' ') != std::string::npos) out += cut(l);
    }
    return out;
}

// One input stream serves commands, modal answers and file prompts alike, so its lines must come
// in the order in which the program asks for them.
class LineMode : public Backend {
public:
    LineMode(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

    // Asks only when there is a choice: a single button is returned at once without reading a
    // line, and no buttons at all give kOK. A blank line, the end of the input or an unmatched
    // answer gives the default button.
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
        // Only the first letter counts, and the first button in order wins: "cancel" and "c"
        // choose alike, and two buttons with the same initial cannot be told apart.
        for (const Control* b : buttons)
            if (!squeeze(b->text).empty() && squeeze(b->text)[0] == a[0]) return b->id;
        return dflt;
    }

    int message_box(const MessageBox& box) override {
        Dialog d = box_dialog(box);
        return run_modal(d);
    }

    // Printing waits for wait_event, so several changes between two reads produce one printout.
    void dialog_shown(const Dialog&) override { dirty_ = true; }
    void dialog_changed(const Dialog&, int) override { dirty_ = true; }
    void dialog_hidden(const Dialog&) override { dirty_ = true; }
    std::optional<Event> peek_event() override { return std::nullopt; }
    void beep() override { std::fputs("(beep)\n", out_); }
    // A string_view need not end in a null character, hence the explicit length. Notes go to
    // stderr, apart from the dialog text on out_.
    void note(std::string_view line) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    void show_help(const std::string& path) override { std::fprintf(out_, "help: %s\n", path.c_str()); }

    std::optional<std::string> choose_save_file(const std::string& filter, const std::string& title,
                                                const std::string& suggested) override {
        return choose(true, filter, title, suggested);
    }
    std::optional<std::string> choose_open_file(const std::string& filter, const std::string& title,
                                                const std::string& start) override {
        return choose(false, filter, title, start);
    }

    Event wait_event(const Kit& k) override {
        // The queued press must go out before anything is printed or read, so that it directly
        // follows the text typed with it.
        if (!pending_.empty()) {
            Event e = pending_.front();
            pending_.pop_front();
            return e;
        }
        for (;;) {
            if (dirty_) print(k);
            // Cleared after printing, so a mistyped command or an ignored line does not print the
            // dialogs again.
            dirty_ = false;
            std::string line;
            if (!read_line(line)) {
                // No more commands: a page waited on ends with its Cancel.
                for (int id : k.shown_dialogs())
                    if (const Dialog* p = k.dialog(id); p && p->page && p->control(kCancel)) {
                        // Each call cancels one page, the first found among the shown dialogs;
                        // once no shown page has a Cancel, the caller gets a CloseRequest.
                        note(plain(p->caption) + ": Cancel (end of the commands)");
                        return Event{Event::Type::PushButton, id, kCancel};
                    }
                return Event{Event::Type::CloseRequest, 0, 0};
            }
            const int dialog = k.current_dialog();
            const Dialog* d = k.dialog(dialog);
            if (!line.empty() && line[0] == ':') {
                if (auto e = word(k, d, line.substr(1))) return *e;
                std::fprintf(out_, "no such command: %s\n", line.c_str());
                std::fflush(out_);
                continue;
            }
            // With no current dialog there is nothing to type into, so only colon lines have an
            // effect.
            if (!d) continue;
            // The line typed into the focused edit field (else the first),
            // then the default button pressed.
            int field = 0;
            // With edit fields 3 and 5, focus on 5 replaces the first find, 3; focus on neither
            // leaves 3.
            for (const auto& c : d->controls)
                if (c.kind == ControlKind::Edit && (field == 0 || c.id == d->focus)) field = c.id;
            // The default button is settled now, before the program has handled the typed text.
            Event press{Event::Type::PushButton, dialog, default_button(*d)};
            if (field == 0) return press;
            Event typed{Event::Type::FieldChanged, dialog, field};
            typed.entered = d->focus;
            typed.edit = FieldEdit{};
            typed.edit->text = line;
            // One line yields two events: the text is returned now and the press is kept for the
            // next call. An empty line is sent as empty text in the same way.
            pending_.push_back(press);
            return typed;
        }
    }

private:
    std::optional<std::string> choose(bool save, const std::string& filter, const std::string& title,
                                      const std::string& start) {
        // The end of the input is passed on as no answer, while a blank line is passed on as an
        // empty string.
        return prompt_for_path(save, filter, title, start, [this](const std::string& prompt) {
            std::fputs(prompt.c_str(), out_);
            std::fflush(out_);
            std::string line;
            return read_line(line) ? std::optional<std::string>(line) : std::nullopt;
        });
    }

    // Returns false only when the input ends with nothing collected, so a last line without a
    // newline still counts. Carriage returns are dropped, which lets CRLF input work.
    bool read_line(std::string& line) {
        line.clear();
        // c is an int because EOF must stay distinct from every byte value.
        for (int c; (c = std::fgetc(in_)) != EOF;) {
            if (c == '\n') return true;
            if (c != '\r') line.push_back(static_cast<char>(c));
        }
        return !line.empty();
    }

    // The menu item, toolbar button or push button a ":" line names.
    std::optional<Event> word(const Kit& k, const Dialog* d, const std::string& text) {
        // The limit of eight digits keeps std::stoi within int; a longer number is looked up as a
        // caption instead. A short number is sent as a menu command without being looked up.
        const std::string w = squeeze(text);
        if (w.empty()) return std::nullopt;
        if (w.find_first_not_of("0123456789") == std::string::npos && w.size() < 9)
            return Event{Event::Type::Menu, 0, std::stoi(w)};
        auto matches = [&](std::string_view caption, bool exact) {
            const std::string c = squeeze(caption);
            return exact ? c == w : c.rfind(w, 0) == 0;
        };
        // Exact captions are tried everywhere before prefixes, so "save" finds Save even if Save
        // As stands earlier. Within a pass the menu goes first, then the toolbar, then the
        // dialog's buttons.
        for (bool exact : {true, false}) {
            for (const auto& entry : k.window().menu.entries) {
                // An entry without items is a command itself; one with items only opens a list, so
                // its items are compared instead.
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

    // The shown dialogs: grids as tables under the texts that head their
    // columns, then the other texts and the fields that hold something.
    void print(const Kit& k) {
        std::string out;
        for (int id : k.shown_dialogs()) {
            const Dialog* d = k.dialog(id);
            if (!d) continue;
            out += "== " + plain(d->caption) + " ==\n";
            std::vector<const Control*> headings;
            // Grids need their own pass first: a heading may stand before its grid in the
            // controls, and the second pass must already know which texts to skip.
            for (const auto& c : d->controls) {
                if (!c.visible || c.kind != ControlKind::Grid) continue;
                const std::vector<Heading> over = headings_over(*d, c);
                for (const Heading& h : over) headings.push_back(h.text);
                out += grid_table(c, over) + "\n";
            }
            for (const auto& c : d->controls)
                if (c.visible && (c.kind == ControlKind::Text || c.kind == ControlKind::Edit) &&
                    std::find(headings.begin(), headings.end(), &c) == headings.end())
                    for (const auto& l : text_lines(c.text))
                        if (!trimmed(l).empty()) out += l + "\n";
        }
        std::fputs(out.c_str(), out_);
        std::fflush(out_);
    }

    // Neither stream is closed here; both must stay open as long as the backend is in use.
    std::FILE* in_;
    std::FILE* out_;
    // Starts true so that the first wait_event prints before it reads.
    bool dirty_ = true;
    std::deque<Event> pending_;
};

}  // namespace

std::unique_ptr<Backend> make_line_backend(std::FILE* in, std::FILE* out) {
    return std::make_unique<LineMode>(in, out);
}

}  // namespace platform
