/*
 * Answers dialogs with nobody at the screen. A dialog's caption and text are printed to stderr and
 * logged, then a button is chosen by rule: Cancel on a page that has it, the default button
 * otherwise. run_modal does this and message_box goes through it, while wait_event applies the
 * Cancel rule to pages already shown.
 */
#include <cstdio>
#include <string>

#include "platform/backends.hpp"

namespace platform {

namespace {

class Unattended : public Backend {
public:
    int run_modal(Dialog& d) override {
        show(d.caption, dialog_text(d));
        int b = d.page && d.control(kCancel) ? kCancel : default_button(d);
        auto buttons = d.buttons();
        // A single button leaves no choice to report. The name starts as the button's number and
        // stays so if no button has that id.
        if (buttons.size() > 1) {
            std::string name = std::to_string(b);
            for (const Control* c : buttons)
                if (c->id == b) name = plain(c->text);
            answered(d.caption, name);
        }
        return b;
    }

    int message_box(const MessageBox& box) override {
        Dialog d = box_dialog(box);
        return run_modal(d);
    }

    std::optional<Event> peek_event() override { return std::nullopt; }

    // Nobody can fill in a page the program waits on: its Cancel, noted.
    Event wait_event(const Kit& k) override {
        for (int id : k.shown_dialogs()) {
            const Dialog* d = k.dialog(id);
            if (!d || !d->page || !d->control(kCancel)) continue;
            answered(d->caption, "Cancel");
            return Event{Event::Type::PushButton, id, kCancel};
        }
        return Backend::wait_event(k);
    }

    void note(std::string_view line) override {
        // A string_view need not end in a zero byte, so its length is given as the precision.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(stderr);
    }

private:
    void show(const std::string& caption, const std::string& text) {
        auto lines = text_lines(text);
        std::fprintf(stderr, "%s:", caption.c_str());
        for (const auto& l : lines) std::fprintf(stderr, " %s\n", l.c_str());
        std::fflush(stderr);
        for (const auto& l : lines) log(l);
    }

    void answered(const std::string& caption, const std::string& name) {
        std::string line = caption + ": " + name + " (default answer, unattended run)";
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        log(line);
    }
};

}  // namespace

std::unique_ptr<Backend> make_unattended_backend() { return std::make_unique<Unattended>(); }

}  // namespace platform
