/*
 * Runs dialogs on a text terminal: questions, pages and the status line are written to stderr, and
 * answers are read from /dev/tty. A progress dialog is held as a copy in status_ and drawn as one
 * line; run_modal, choose and note take that line away before they write and draw it again
 * afterwards. Questions are asked by ask or ask_page, and a page that is shown without a modal
 * call is filled in by wait_event, which queues the outcome as events. Ctrl-C means Cancel while a
 * cancellable status is up, and during a question the earlier SIGINT action is back in force.
 */
#include <cerrno>
#include <chrono>
#include <deque>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <algorithm>
#include <poll.h>
#include <sys/ioctl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/backends.hpp"
#include "platform/stop.hpp"

namespace platform {

namespace {

// Set by on_sigint and taken by peek_event, which turns it into a press of Cancel. While it is
// still set, another Ctrl-C becomes a request to stop the run.
volatile std::sig_atomic_t g_cancel = 0;

extern "C" void on_sigint(int) {
    if (g_cancel) {
        // The program did not look in time: a second Ctrl-C ends the run
        // at its next check, without the question.
        request_stop(SIGINT);
        return;
    }
    g_cancel = 1;
}

// The key is the first character of the label with ASCII letters made upper case, so "save"
// answers to S. An empty label gives '?'.
char key_of(const Control* b) {
    std::string s = plain(b->text);
    char c = s.empty() ? '?' : s[0];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

class Terminal : public Backend {
public:
    ~Terminal() override {
        erase();  // a program stopped at once leaves no status line behind
        // The saved action lives in this object, so it has to be put back before the object is
        // gone.
        restore_sigint();
        if (tty_ >= 0) ::close(tty_);
    }

    int run_modal(Dialog& d) override {
        erase();
        // Read before restore_sigint clears handler_, so that the handler comes back only if it
        // was there before the question.
        bool had_handler = handler_;
        restore_sigint();  // Ctrl-C at a question ends the run
        int b = ask(d);
        if (had_handler) install_sigint();
        if (status_) draw(true);
        return b;
    }

    int message_box(const MessageBox& box) override {
        Dialog d = box_dialog(box);
        return run_modal(d);
    }

    void dialog_shown(const Dialog& d) override {
        if (d.page) return;  // asked for when the program waits for events
        status_ = d;
        // Without a Cancel control nothing is installed here, and Ctrl-C keeps the action in
        // force.
        if (d.control(kCancel)) install_sigint();
        draw(true);
    }

    void dialog_changed(const Dialog& d, int) override {
        // Dialogs other than the one on the status line, pages among them, are ignored by their
        // id.
        if (!status_ || status_->id != d.id) return;
        status_ = d;
        // Not forced, so a quick series of changes may skip drawing; status_ already holds the
        // newest values for the next one.
        draw(false);
    }

    void dialog_hidden(const Dialog& d) override {
        if (!status_ || status_->id != d.id) return;
        erase();
        status_.reset();
        restore_sigint();
        // Cleared after the handler is gone, so that a Ctrl-C arriving in between cannot cancel
        // the next dialog.
        g_cancel = 0;
    }

    std::optional<Event> peek_event() override {
        // The program looks once per item: a good moment for a change that
        // came too soon after the last drawing.
        if (dirty_) draw(false);
        if (!g_cancel) return std::nullopt;
        // Cleared as it is delivered, so one Ctrl-C gives one Cancel press.
        g_cancel = 0;
        return Event{Event::Type::PushButton, status_ ? status_->id : 0, kCancel};
    }

    void beep() override {
        std::fputs("\a", stderr);
        std::fflush(stderr);
    }

    // A page shown while the program waits: filled in on the terminal, the
    // fields set coming as field changes before the press.
    Event wait_event(const Kit& k) override {
        // Events left from a filled-in page go out one per call before anything is asked again. If
        // fields 12 and 15 were set and a button pressed, three calls return the two changes and
        // then the press.
        if (!pending_.empty()) {
            Event e = pending_.front();
            pending_.pop_front();
            return e;
        }
        const Dialog* shown = k.dialog(k.current_dialog());
        // When the current dialog is not a visible page, a shown page is taken instead; the loop
        // does not stop at a match, so the last one listed wins.
        if (!shown || !shown->shown || !shown->page) {
            for (int id : k.shown_dialogs())
                if (const Dialog* d = k.dialog(id); d && d->page) shown = d;
        }
        // With no page to ask about, no answer could ever arrive, so the wait ends as a close
        // request.
        if (!shown || !shown->shown || !shown->page) return Event{Event::Type::CloseRequest, 0, 0};
        // The form fills in a copy, since the kit is const here; the new values reach the program
        // through the queued events.
        Dialog d = *shown;
        erase();
        const bool had_handler = handler_;
        restore_sigint();
        // Modal pages run through ask_page too and leave their fields in this list, so it must be
        // emptied before the page is asked.
        set_order_.clear();
        const int b = ask_page(d);
        if (had_handler) install_sigint();
        // Each id is listed once, so a field set twice gives one event carrying its final value.
        for (int id : set_order_) {
            const Control* now = d.control(id);
            const Control* was = shown->control(id);
            if (!now || !was) continue;
            Event e{Event::Type::FieldChanged, d.id, id};
            e.entered = id;
            e.edit = FieldEdit{};
            if (now->kind == ControlKind::Edit || now->kind == ControlKind::RealField) e.edit->text = now->text;
            else if (now->kind == ControlKind::CheckBox || now->kind == ControlKind::Radio) e.edit->checked = now->checked ? 1 : 0;
            else continue;  // grids are filled in through modal pages only
            pending_.push_back(std::move(e));
        }
        pending_.push_back(Event{Event::Type::PushButton, d.id, b});
        // The queue now holds at least the button press, so this call returns from the first
        // branch and goes no deeper.
        return wait_event(k);
    }

    std::optional<std::string> choose_save_file(const std::string& filter, const std::string& title,
                                                const std::string& suggested) override {
        return choose(true, filter, title, suggested);
    }
    std::optional<std::string> choose_open_file(const std::string& filter, const std::string& title,
                                                const std::string& start) override {
        return choose(false, filter, title, start);
    }

    void note(std::string_view line) override {
        erase();
        // A string_view need not end in a null character, so its length is passed along.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        if (status_) draw(true);
        std::fflush(stderr);
    }

private:
    std::optional<std::string> choose(bool save, const std::string& filter, const std::string& title,
                                      const std::string& start) {
        erase();
        const bool had_handler = handler_;
        restore_sigint();
        // The path prompting is shared code; this callback lends it the terminal for showing a
        // prompt and reading a line. A missing line is handed on as nullopt, after a newline that
        // closes the open prompt.
        auto r = prompt_for_path(save, filter, title, start, [this](const std::string& prompt) {
            std::fputs(prompt.c_str(), stderr);
            std::fflush(stderr);
            auto line = read_line();
            if (!line) std::fputs("\n", stderr);
            return line;
        });
        if (had_handler) install_sigint();
        if (status_) draw(true);
        return r;
    }

    void install_sigint() {
        // Installing twice would store on_sigint itself in old_, and the action from before could
        // not be put back.
        if (handler_) return;
        struct sigaction sa {};
        sa.sa_handler = on_sigint;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(SIGINT, &sa, &old_);
        handler_ = true;
    }

    void restore_sigint() {
        if (!handler_) return;
        sigaction(SIGINT, &old_, nullptr);
        handler_ = false;
    }

    // The status line: caption, phase texts, counter, progress bar.
    void draw(bool force) {
        if (!status_) return;
        auto now = std::chrono::steady_clock::now();
        // Unforced drawing is held to once in 200 ms, since the progress may change far more
        // often. A skipped change sets dirty_, and peek_event tries again later. The limit does
        // not apply while no line is on the screen.
        if (!force && drawn_ && now - last_ < std::chrono::milliseconds(200)) {
            dirty_ = true;
            return;
        }
        last_ = now;
        dirty_ = false;
        std::string s = plain(status_->caption);
        const Control* bar = nullptr;
        for (const auto& c : status_->controls) {
            if (c.kind == ControlKind::ProgressBar) {
                bar = &c;
                continue;
            }
            if (c.kind != ControlKind::Text && c.kind != ControlKind::Edit) continue;
            // Only the first line of a text goes into the status, without its leading spaces; an
            // empty or blank one adds no separator either.
            auto lines = text_lines(c.text);
            std::string t = lines.empty() ? std::string() : lines.front();
            std::size_t a = t.find_first_not_of(' ');
            if (a == std::string::npos) continue;
            s += " | " + t.substr(a);
        }
        if (bar) {
            constexpr int kWidth = 30;
            // With lo 0, hi 200 and pos 50, done is 50 * 30 / 200 = 7, which draws 7 '#' and 23
            // '.' followed by "50/200". The product is formed in long long so that large counts do
            // not overflow it. A span of zero or less shows an empty bar, and the limits below
            // keep both repeat counts from going negative.
            int span = bar->hi - bar->lo;
            int done = span > 0 ? static_cast<int>(static_cast<long long>(bar->pos - bar->lo) * kWidth / span) : 0;
            if (done < 0) done = 0;
            if (done > kWidth) done = kWidth;
            s += " [" + std::string(static_cast<std::size_t>(done), '#') +
                 std::string(static_cast<std::size_t>(kWidth - done), '.') + "] " + std::to_string(bar->pos) + "/" +
                 std::to_string(bar->hi);
        }
        if (status_->control(kCancel)) s += "  (Ctrl-C: Cancel)";
        // A line wider than the terminal would wrap, and the redraw would
        // then add a line each time instead of replacing the status.
        winsize ws{};
        // At 80 columns, a line of 80 bytes or more is cut to 79.
        if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1 && s.size() >= ws.ws_col)
            s.resize(static_cast<std::size_t>(ws.ws_col) - 1);
        // The carriage return goes back to the first column and the escape sequence clears to the
        // end of the line, so a shorter status leaves no tail of the longer one.
        std::fprintf(stderr, "\r\x1b[K%s", s.c_str());
        std::fflush(stderr);
        drawn_ = true;
    }

    void erase() {
        // Without this check, the line cleared could hold other output, such as a prompt.
        if (!drawn_) return;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }

    int tty() {
        // Opened on first use and then kept. The value -1 means not tried yet and -2 means the
        // open failed, so a run without a terminal tries just once. Using /dev/tty keeps questions
        // working when standard input is redirected.
        if (tty_ == -1) {
            tty_ = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
            if (tty_ < 0) tty_ = -2;
        }
        return tty_;
    }

    // Reads one line from the terminal; nullopt at end of input or without one.
    std::optional<std::string> read_line() {
        int fd = tty();
        if (fd < 0) return std::nullopt;
        std::string line;
        char c;
        for (;;) {
            // Ctrl-C at a question (also one that came just before the
            // read): the default answer, and the run ends. The wait is cut
            // short now and then so that no such request is missed.
            if (stop_requested()) return std::nullopt;
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, 100);
            // Zero means that the 100 ms passed without input; both cases go back to the check for
            // a stop request.
            if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
            // Read byte by byte, so that text typed ahead after the newline stays for the next
            // question.
            ssize_t r = ::read(fd, &c, 1);
            if (r < 0 && errno == EINTR) continue;
            // At the end of input, characters already read still count as a line; nullopt is
            // returned only when there are none.
            if (r <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
            if (c == '\n') return line;
            if (c != '\r') line.push_back(c);
        }
    }

    // Width that printed rows are cut to: the terminal's, else 160.
    static std::size_t row_width() {
        winsize ws{};
        // An 80-column terminal gives 79. If stderr is not a terminal, or reports 20 columns or
        // fewer, the fixed width is used.
        if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 20) return ws.ws_col - 1u;
        return 160;
    }

    // A page with fields to fill: the controls with their numbers and
    // values, grid rows with their numbers (disabled rows marked "x"),
    // then a button key or a line "NUMBER VALUE" (a grid: "NUMBER ROW
    // VALUE", into its editable column).
    int ask_page(Dialog& d) {
        // Limits only what is printed: the remaining rows are given as a count, and set_value does
        // not check a row number against this limit.
        constexpr int kRowsShown = 40;
        const std::size_t width = row_width();
        // A tab counts as one character but can move the cursor several columns, so it becomes a
        // space before the text is cut to the width.
        auto cut = [&](std::string t) {
            for (auto& ch : t)
                if (ch == '\t') ch = ' ';
            if (t.size() > width) t.resize(width);
            return t + "\n";
        };
        // The page is built anew from d on each pass, so a value just set is visible at once. An
        // answer that fits nothing changes nothing and shows the page again.
        for (;;) {
            std::string page = "\n== " + plain(d.caption) + " ==\n";
            for (const auto& c : d.controls) {
                if (!c.visible) continue;
                const std::string id = std::to_string(c.id);
                const std::string off = c.enabled ? "" : " (disabled)";
                switch (c.kind) {
                    case ControlKind::Text:
                    case ControlKind::GroupBox:
                        for (const auto& l : text_lines(c.text))
                            if (!l.empty()) page += cut(l);
                        break;
                    case ControlKind::PushButton:
                    case ControlKind::DefaultButton:
                        // A button in a group box (a file chooser's, its
                        // caption the file) is listed there, by number.
                        if (in_group(d, c)) page += cut("  " + id + " [" + plain(c.text) + "]" + off);
                        break;
                    case ControlKind::Radio:
                        page += cut("  " + id + (c.checked ? " (*) " : " ( ) ") + plain(c.text) + off);
                        break;
                    case ControlKind::CheckBox:
                        page += cut("  " + id + (c.checked ? " [x] " : " [ ] ") + plain(c.text) + off);
                        break;
                    case ControlKind::Edit:
                    case ControlKind::RealField:
                        page += cut("  " + id + " <" + c.text + ">" + off);
                        break;
                    case ControlKind::Grid: {
                        page += cut("  grid " + id + ", " + std::to_string(c.rows) + " rows (x: disabled row)");
                        const int shown = std::min(c.rows, kRowsShown);
                        for (int r = 1; r <= shown; ++r) {
                            std::string row = std::to_string(r);
                            // Pads the row number to five places so that the cells line up: row 7
                            // is printed after four spaces.
                            row = std::string(row.size() < 5 ? 5 - row.size() : 0, ' ') + row;
                            row += c.row_enabled(r) ? "   " : " x ";
                            for (int col = 1; col <= c.columns; ++col) {
                                if (col > 1) row += " | ";
                                row += c.cell(col, r)->text;
                            }
                            while (!row.empty() && row.back() == ' ') row.pop_back();
                            page += cut(row);
                        }
                        if (c.rows > shown) page += cut("  ... " + std::to_string(c.rows - shown) + " more rows");
                        break;
                    }
                    default: break;
                }
            }
            const int dflt = default_button(d);
            std::string prompt = "number and value sets a field; ";
            std::string dname;
            std::string keys;  // the keys that press a button
            for (const Control* b : d.buttons()) {
                const std::string name = plain(b->text);
                if (in_group(d, *b)) continue;
                if (!b->enabled) {
                    prompt += "(" + name + " off) ";
                    continue;
                }
                // A key that is a digit, or one an earlier button took, is
                // no key: the button's number presses it.
                const char k = key_of(b);
                // If Save comes first and takes S, a later Skip with id 12 is offered as
                // "12=Skip". The test for an empty name also guards the other branch, where
                // substr(1) would throw on an empty string.
                if ((k >= '0' && k <= '9') || keys.find(k) != std::string::npos || name.empty()) {
                    prompt += std::to_string(b->id) + "=" + name + " ";
                } else {
                    keys.push_back(k);
                    prompt += "[" + std::string(1, k) + "]" + name.substr(1) + " ";
                }
                // Stays empty when the default button is disabled or sits in a group box; an empty
                // line is then no answer and the page is shown again.
                if (b->id == dflt) dname = name;
            }
            if (!dname.empty()) prompt += "(Enter = " + dname + ")";
            std::fputs((page + prompt + ": ").c_str(), stderr);
            std::fflush(stderr);
            auto line = read_line();
            if (!line) {
                std::fputs("\n", stderr);
                // Reached at the end of input, without a terminal, or on a request to stop. Cancel
                // is preferred so that a half-filled page is not accepted by default.
                return d.control(kCancel) ? kCancel : dflt;
            }
            std::istringstream in(*line);
            std::string word;
            if (!(in >> word)) {
                if (!dname.empty()) return dflt;
                continue;
            }
            // A word with any character other than a digit is taken as a key, and just its first
            // character counts: "save" does the same as "s".
            if (word.find_first_not_of("0123456789") != std::string::npos) {
                char k = word[0];
                if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 32);
                if (keys.find(k) == std::string::npos) continue;
                for (const Control* b : d.buttons())
                    if (b->enabled && key_of(b) == k) return b->id;
                continue;
            }
            // Nine digits always fit an int, so stoi cannot throw out_of_range; a longer number is
            // treated as an unknown control.
            Control* c = word.size() <= 9 ? d.control(std::stoi(word)) : nullptr;
            if (!c || !c->enabled) continue;
            if (c->kind == ControlKind::PushButton || c->kind == ControlKind::DefaultButton) return c->id;
            std::string rest;
            std::getline(in, rest);
            // Only the one separating space is dropped, so "3  ab" gives an edit field the value "
            // ab".
            if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
            set_value(d, *c, rest);
            // The field last set holds the focus (the page's help asks
            // about it).
            d.focus = c->id;
            // Taking the id out first keeps it in the list once and moves it to the end, which
            // wait_event relies on for its order of events.
            std::erase(set_order_, c->id);
            set_order_.push_back(c->id);
        }
    }

    // The control's whole rectangle has to lie inside the box, touching edges included. In a box
    // at x 10 with width 100, a button of width 50 still fits at x 60 but not at x 61.
    static bool in_group(const Dialog& d, const Control& b) {
        for (const auto& g : d.controls)
            if (g.kind == ControlKind::GroupBox && b.x >= g.x && b.y >= g.y && b.x + b.w <= g.x + g.w &&
                b.y + b.h <= g.y + g.h)
                return true;
        return false;
    }

    // A "control value" line applied to the page's record.
    static void set_value(Dialog& d, Control& c, const std::string& value) {
        std::string v = value;
        while (!v.empty() && (v.back() == ' ' || v.back() == '\r')) v.pop_back();
        switch (c.kind) {
            case ControlKind::Radio:
                // The chosen button belongs to the group being cleared, so it is set after the
                // loop. The value typed after the number is ignored.
                for (auto& o : d.controls)
                    if (o.kind == ControlKind::Radio && o.group == c.group) o.checked = false;
                c.checked = true;
                break;
            // The number alone flips the box, "0" clears it, and any other text checks it.
            case ControlKind::CheckBox: c.checked = v.empty() ? !c.checked : v != "0"; break;
            case ControlKind::Edit:
            case ControlKind::RealField:
                // A limit of zero or less means that the text is not cut.
                c.text = c.limit > 0 ? v.substr(0, static_cast<std::size_t>(c.limit)) : v;
                break;
            case ControlKind::Grid: {
                // For the typed line "7 3 12.5", grid 7 was already found and v is "3 12.5": row 3
                // gets the text "12.5". A missing row number or a disabled row leaves the grid as
                // it was.
                std::istringstream in(v);
                int row = 0;
                if (!(in >> row) || !c.row_enabled(row)) break;
                // Each bit of read_only marks a column, the lowest bit column 1. With the value 3,
                // columns 1 and 2 are passed over and column 3 takes the text.
                int col = 1;
                while (col <= c.columns && (c.read_only & (1u << (col - 1)))) ++col;
                GridCell* g = c.cell(col, row);
                if (!g) break;
                std::string text;
                std::getline(in, text);
                const std::size_t a = text.find_first_not_of(' ');
                g->kind = GridCell::Kind::Text;
                // A row number with nothing after it empties the cell.
                g->text = a == std::string::npos ? std::string() : text.substr(a);
                break;
            }
            default: break;
        }
    }

    // The title and texts are put together once, while the list and the options are written out on
    // each pass because answers change their marks. Picking an entry or option only updates d and
    // asks again; a button key or an empty line ends the question.
    int ask(Dialog& d) {
        if (d.page) return ask_page(d);
        std::string out = "\n== " + plain(d.caption) + " ==\n";
        const Control* list = nullptr;
        const Control* group = nullptr;  // shown above the radio buttons
        // These point into d.controls. The loop changes fields of the controls but never adds or
        // removes any, so the pointers stay valid and show the new state.
        std::vector<const Control*> radios;
        for (const auto& c : d.controls) {
            switch (c.kind) {
                case ControlKind::GroupBox:
                    // With several enabled group boxes, the last one gives the heading.
                    if (c.enabled) group = &c;
                    break;
                case ControlKind::Text:
                case ControlKind::Edit:
                    if (!c.enabled) break;
                    for (const auto& l : text_lines(c.text))
                        if (!l.empty()) out += l + "\n";
                    break;
                case ControlKind::List: list = &c; break;
                case ControlKind::Radio: radios.push_back(&c); break;
                default: break;
            }
        }
        auto buttons = d.buttons();
        int dflt = default_button(d);
        for (;;) {
            std::string page = out;
            // The selection counts from 1, so a value of 0 marks no entry.
            if (list)
                for (std::size_t i = 0; i < list->items.size(); ++i)
                    page += std::string(static_cast<int>(i) + 1 == list->selected ? " > " : "   ") + list->items[i] +
                            "\n";
            if (group && !radios.empty()) page += group->text + "\n";
            // Disabled options are left out but keep their place in the count: with the second one
            // disabled, r1 and r3 are offered.
            for (std::size_t i = 0; i < radios.size(); ++i)
                if (radios[i]->enabled)
                    page += "  r" + std::to_string(i + 1) + (radios[i]->checked ? " (*) " : " ( ) ") +
                            radios[i]->text + "\n";
            std::string prompt;
            if (list) prompt += "number selects an entry; ";
            if (!radios.empty() && radios.front()->enabled) prompt += "r1.. an option; ";
            for (const Control* b : buttons) {
                std::string name = plain(b->text);
                prompt += "[" + std::string(1, key_of(b)) + "]" + name.substr(1) + " ";
            }
            std::string dname;
            for (const Control* b : buttons)
                if (b->id == dflt) dname = plain(b->text);
            prompt += "(Enter = " + dname + "): ";
            std::fputs((page + prompt).c_str(), stderr);
            std::fflush(stderr);
            auto line = read_line();
            if (!line) {
                std::fputs("\n", stderr);
                return dflt;
            }
            std::string a;
            // Blanks are dropped wherever they stand, so "r 2" is read as "r2".
            for (char c : *line)
                if (c != ' ' && c != '\t') a.push_back(c);
            if (a.empty()) return dflt;
            if (list && a.find_first_not_of("0123456789") == std::string::npos) {
                // At most six digits are converted, which keeps stoi within the range of int.
                int n = std::stoi(a.substr(0, 6));
                if (n >= 1 && n <= static_cast<int>(list->items.size())) {
                    // The caller finds the choice in d; list is a const pointer and cannot be
                    // written through.
                    d.control(list->id)->selected = n;
                    list = d.control(list->id);
                }
                continue;
            }
            if ((a[0] == 'r' || a[0] == 'R') && a.size() > 1 &&
                a.find_first_not_of("0123456789", 1) == std::string::npos) {
                std::size_t n = static_cast<std::size_t>(std::stoi(a.substr(1, 6)));
                if (n >= 1 && n <= radios.size() && radios[n - 1]->enabled) {
                    // All radio buttons of the dialog act as one set here, whereas set_value keeps
                    // to the group of the chosen one.
                    for (auto& c : d.controls)
                        if (c.kind == ControlKind::Radio) c.checked = c.id == radios[n - 1]->id;
                }
                continue;
            }
            char k = a[0];
            if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 32);
            for (const Control* b : buttons)
                if (key_of(b) == k) return b->id;
        }
    }

    std::optional<Dialog> status_;
    // True while the status line stands on the screen.
    bool drawn_ = false;
    bool dirty_ = false;
    std::chrono::steady_clock::time_point last_{};
    bool handler_ = false;
    // Meaningful only while handler_ is true.
    struct sigaction old_ {};
    int tty_ = -1;
    std::deque<Event> pending_;  // of a page filled in during a wait
    std::vector<int> set_order_;  // fields the page form set, the last last
};

}  // namespace

std::unique_ptr<Backend> make_terminal_backend() { return std::make_unique<Terminal>(); }

}  // namespace platform
